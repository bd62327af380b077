// The private interface of the "DVB TS Dump" filter. The device layer reads
// method 1 and hands the value to the "DVB Source" filter, which then reads
// the dump's stream (TsDumpRing.h).
#pragma once

#include <windows.h>
#include <unknwn.h>

MIDL_INTERFACE("D966B9BA-9AB0-4C24-9064-08610D68A97C")
ITsDumpStream : public IUnknown {
    // The stream number under which a TsDumpRingReader opens what the dump
    // receives; 0 when the dump has no stream.
    STDMETHOD_(int, GetStreamNumber)() PURE;  // 1
};
__CRT_UUID_DECL(ITsDumpStream, 0xD966B9BA, 0x9AB0, 0x4C24, 0x90, 0x64, 0x08, 0x61, 0x0D, 0x68, 0xA9, 0x7C)
inline constexpr const IID& IID_ITsDumpStream = __uuidof(ITsDumpStream);
