// For tests only: what the "DVB Splitter" stand-in was asked, in order, so
// that a test can see the order in which the device layer drives it. One
// word per call, separated by spaces: "Pause", "Run", "Stop" (from the
// graph), "BeginFlush", "EndFlush" (on its input pin), "GetRenderFlag",
// "SetTrickSpeed(n)" and "SetOutputSwitch(n)".
#pragma once

#include <windows.h>
#include <unknwn.h>

MIDL_INTERFACE("5B0E6F1C-3D47-4A2B-9C1E-7F3A2D8B6E41")
ISimSplitterCallLog : public IUnknown {
    // Copies the log (cut to size - 1 characters, NUL-terminated) and
    // starts it anew; answers the number of characters copied, -1 for no
    // buffer.
    STDMETHOD_(int, TakeCallLog)(char* buffer, int size) PURE;
};
__CRT_UUID_DECL(ISimSplitterCallLog, 0x5B0E6F1C, 0x3D47, 0x4A2B, 0x9C, 0x1E, 0x7F, 0x3A, 0x2D, 0x8B, 0x6E, 0x41)
inline constexpr const IID& IID_ISimSplitterCallLog = __uuidof(ISimSplitterCallLog);
