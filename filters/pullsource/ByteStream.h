// The byte stream behind a pull-source output pin: what the request engine
// reads from. Plain C++ over Win32 types, no DirectShow in it.
#pragma once

#include "framework/PortableTypes.h"

class IByteStream {
public:
    virtual ~IByteStream() = default;

    // Where the next Read starts: S_OK, or S_FALSE when the position is
    // outside the stream.
    virtual HRESULT SetPointer(LONGLONG position) = 0;
    // Reads up to count bytes. *bytesRead counts only bytes that were really
    // read into the buffer: fewer than count (S_OK) when no more are there,
    // VFW_E_TIMEOUT when no more came in time (a live stream; the reader
    // takes what came and goes on), or a failure code. align: the caller
    // asked for an aligned read.
    virtual HRESULT Read(BYTE* buffer, LONG count, BOOL align, LONG* bytesRead) = 0;
    // The total length; *available (may be null) the part that can be read now.
    virtual LONGLONG Size(LONGLONG* available) = 0;
    virtual LONG Alignment() = 0;
    // The engine holds the stream for each request, so reads never overlap.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};
