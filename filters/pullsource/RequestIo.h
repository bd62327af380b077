// The queue of asynchronous reads behind an IAsyncReader output pin: requests
// are completed one at a time, in the order queued, by one worker thread that
// reads the filter's byte stream.
#pragma once

#include <dshow.h>

#include <list>
#include <memory>

#include "dshow/Sync.h"
#include "filters/pullsource/ByteStream.h"

// One queued read.
class CReadRequest {
public:
    CReadRequest(IByteStream* stream, LONGLONG position, LONG length, BOOL aligned, BYTE* buffer,
                 IMediaSample* sample, DWORD_PTR cookie);

    // Reads under the stream's lock. A read of fewer bytes than asked gives
    // S_FALSE, unless the stream timed out: that is S_OK with what came.
    // ActualLength tells how many bytes arrived, also on a failure.
    HRESULT Complete();
    // Drops the request unread (a flush): the result stays VFW_E_TIMEOUT.
    void Cancel() { m_result = VFW_E_TIMEOUT; }

    HRESULT Result() const { return m_result; }
    LONGLONG Position() const { return m_position; }
    LONG ActualLength() const { return m_actual; }
    IMediaSample* Sample() const { return m_sample; }
    DWORD_PTR Cookie() const { return m_cookie; }

private:
    IByteStream* m_stream;
    LONGLONG m_position;
    LONG m_length;
    BOOL m_aligned;
    BYTE* m_buffer;
    IMediaSample* m_sample;
    DWORD_PTR m_cookie;
    HRESULT m_result = VFW_E_TIMEOUT;
    LONG m_actual = 0;
};

class CRequestIo {
public:
    // stream: only kept; it may be a member of the owner that is constructed
    // after the engine.
    explicit CRequestIo(IByteStream* stream);
    ~CRequestIo();
    CRequestIo(const CRequestIo&) = delete;
    CRequestIo& operator=(const CRequestIo&) = delete;

    // Queues a read into buffer; the worker thread starts with the first one.
    // VFW_E_BADALIGN, VFW_E_WRONG_STATE while flushing, E_OUTOFMEMORY, or the
    // thread's start failure.
    HRESULT Request(LONGLONG position, LONG length, BOOL aligned, BYTE* buffer, IMediaSample* sample,
                    DWORD_PTR cookie);
    // The next completed request: its sample, cookie and bytes read. A short
    // read is S_OK only when it ends at the stream's end, else E_FAIL.
    // VFW_E_TIMEOUT when none completes in time, VFW_E_WRONG_STATE when a
    // flush left nothing to return.
    HRESULT WaitForNext(DWORD timeoutMs, IMediaSample** sample, DWORD_PTR* cookie, LONG* actual);
    // One read completed on the caller's thread.
    HRESULT SyncReadAligned(LONGLONG position, LONG length, BYTE* buffer, LONG* actual, IMediaSample* sample);
    HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer);
    // The stream's Size.
    HRESULT Length(LONGLONG* total, LONGLONG* available);
    LONG Alignment();
    BOOL IsAligned(LONGLONG value);

    // Refuses new requests and hands back the queued ones unread; returns
    // once the request being completed is done.
    HRESULT BeginFlush();
    HRESULT EndFlush();
    BOOL IsFlushing();

private:
    static DWORD WINAPI WorkerProc(void* self);
    void ProcessRequests();
    HRESULT StartWorker();
    // Requests move between the lists by splicing, so completing one
    // allocates nothing.
    using RequestList = std::list<std::unique_ptr<CReadRequest>>;
    BOOL TakeWork(RequestList& taken);
    std::unique_ptr<CReadRequest> TakeDone();
    void PutDone(RequestList& completed);

    IByteStream* m_stream;
    CCritSec m_engineLock;  // flushes against each other and the worker start
    CCritSec m_listLock;    // both lists, the flushing flag and the counters
    BOOL m_flushing = FALSE;
    RequestList m_work;
    RequestList m_done;
    CAMEvent m_workEvent{TRUE};
    CAMEvent m_doneEvent{TRUE};
    CAMEvent m_allDoneEvent{FALSE};
    CAMEvent m_stopEvent{TRUE};
    LONG m_itemsOut = 0;
    BOOL m_waitingForFlush = FALSE;
    HANDLE m_thread = nullptr;
};
