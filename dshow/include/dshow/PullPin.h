// Reads an upstream IAsyncReader on a thread of its own and hands each
// sample to Receive, in the manner of a pulling input pin.
#pragma once

#include <dshow.h>

#include <atomic>

#include "dshow/MediaType.h"
#include "dshow/Sync.h"
#include "dshow/Thread.h"

class CPullPin : protected CAMThread {
public:
    CPullPin();
    ~CPullPin() override;

    // Takes the reader of the upstream pin (unknown) and agrees an allocator
    // with it (allocator: the preferred one, may be null). sync: read with
    // SyncReadAligned instead of Request and WaitForNext. The range is set
    // to the whole stream.
    HRESULT Connect(IUnknown* upstream, IMemAllocator* allocator, BOOL sync);
    HRESULT Disconnect();

    // Properties may be null: 4 buffers of 64 KiB, the reader's alignment.
    virtual HRESULT DecideAllocator(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props);

    // Range in byte positions times UNITS; a running reader starts over
    // from the new start, flushing downstream.
    HRESULT Seek(REFERENCE_TIME start, REFERENCE_TIME stop);
    HRESULT Duration(REFERENCE_TIME* duration);
    // Start and stop the reading thread.
    HRESULT Active();
    HRESULT Inactive();

    // The upstream reader with a reference added, or null.
    IAsyncReader* GetReader();
    IMemAllocator* Allocator() const { return m_pAlloc; }

    LONGLONG AlignDown(LONGLONG value, LONG alignment) const { return value - value % alignment; }
    LONGLONG AlignUp(LONGLONG value, LONG alignment) const { return AlignDown(value + alignment - 1, alignment); }

protected:
    // Each sample read; anything but S_OK stops reading (errors also reach
    // OnError, unless reading was being stopped).
    virtual HRESULT Receive(IMediaSample* sample) = 0;
    // The range was read to its end.
    virtual HRESULT EndOfStream() = 0;
    // Reading failed with this code and stopped. A failure caused by a stop
    // or seek (the flush and decommit that end a wait) is not reported.
    virtual void OnError(HRESULT hr) = 0;
    // A seek while reading flushes downstream.
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;

private:
    DWORD ThreadProc() override;
    void Process();
    HRESULT ReadOne(IMediaSample* sample);
    HRESULT StartThread();
    void StopThread();

    enum Command : DWORD { CMD_EXIT };

    // Set before the reader is flushed and the allocator decommitted, so the
    // worker knows the failures that follow are the stop's doing.
    std::atomic<bool> m_stopping{false};

    CCritSec m_AccessLock;
    IAsyncReader* m_pReader = nullptr;
    IMemAllocator* m_pAlloc = nullptr;
    BOOL m_bSync = FALSE;
    BOOL m_bActive = FALSE;
    REFERENCE_TIME m_tStart = 0;
    REFERENCE_TIME m_tStop = 0;
    REFERENCE_TIME m_tDuration = 0;
};
