// The upstream pin's asynchronous reader, read in order from position 0, one
// request at a time through Request and WaitForNext. A read waits for its
// request only a short while: the caller then gets VFW_E_TIMEOUT and the
// request stays asked (the next Read goes on waiting for it), so a writer
// thread never sits in the upstream beyond the time-out and can see that it
// is asked to stop; BeginCancel flushes the upstream reader, which hands the
// request back at once.
#pragma once

#include <dshow.h>

#include "filters/timeshift/TimeShiftStream.h"

class CUpstreamReader : public IUpstreamSource {
public:
    // Largest request; a read asks for no more than it wants.
    static constexpr LONG kPieceSize = 0x10000;
    // How long the destructor waits for a request that a flush hands back.
    static constexpr DWORD kHandBackWaitMs = 5000;

    // waitMs: how long one Read waits for the upstream.
    CUpstreamReader(IAsyncReader* reader, DWORD waitMs);
    ~CUpstreamReader() override;
    CUpstreamReader(const CUpstreamReader&) = delete;
    CUpstreamReader& operator=(const CUpstreamReader&) = delete;

    // Not for two threads at once. Hands out the bytes of one answer of the
    // upstream (fewer than length when the answer was smaller: a live
    // upstream answers with what came in time); S_FALSE once the upstream's
    // stream has ended; a failure moves nothing.
    HRESULT Read(BYTE* buffer, LONG length, LONG* bytesRead) override;
    // BeginCancel may come while a Read waits; EndCancel once nobody reads.
    void BeginCancel() override { m_reader->BeginFlush(); }
    void EndCancel() override;

    IAsyncReader* Reader() const { return m_reader; }
    // Stream position of the next byte handed out.
    LONGLONG Position() const { return m_position; }

private:
    HRESULT PrepareSample();
    HRESULT Ask(LONG length);
    HRESULT Collect(DWORD waitMs);

    IAsyncReader* m_reader;
    const DWORD m_waitMs;
    IMemAllocator* m_allocator = nullptr;
    IMediaSample* m_sample = nullptr;  // held for our life: the one request's buffer
    LONG m_sampleSize = 0;
    LONG m_alignment = 1;
    bool m_pending = false;  // the sample is with the upstream
    LONG m_asked = 0;
    LONG m_held = 0;  // bytes of the last answer not handed out yet
    LONG m_offset = 0;
    bool m_ended = false;  // the upstream said its stream ends with the last answer
    LONGLONG m_total = 0;  // the upstream's length when last asked
    LONGLONG m_position = 0;
};
