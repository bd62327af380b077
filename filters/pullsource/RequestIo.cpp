/*
 * Reads a byte stream either through a queue served by one worker thread or directly on the
 * caller's thread. A queued request is listed as work, counted as out while it is read, then
 * listed as done until a waiter collects it. The list lock guards both lists and the count and is
 * not held during a read. A flush moves unread work to the done list and waits for the count to
 * reach zero.
 */
#include "filters/pullsource/RequestIo.h"

#include <new>

CReadRequest::CReadRequest(IByteStream* stream, LONGLONG position, LONG length, BOOL aligned, BYTE* buffer,
                           IMediaSample* sample, DWORD_PTR cookie)
    : m_stream(stream),
      m_position(position),
      m_length(length),
      m_aligned(aligned),
      m_buffer(buffer),
      m_sample(sample),
      m_cookie(cookie) {}

HRESULT CReadRequest::Complete() {
    // Seek and read share one hold of the lock; otherwise a synchronous read on another thread
    // could move the stream's pointer between them.
    m_stream->Lock();
    m_actual = 0;
    HRESULT hr = m_stream->SetPointer(m_position);
    // S_FALSE from SetPointer also skips the read and becomes the result, with 0 bytes.
    if (hr == S_OK) {
        LONG got = 0;
        hr = m_stream->Read(m_buffer, m_length, m_aligned, &got);
        m_actual = got;
        // A live stream that waited in vain is neither at its end nor broken:
        // the reader takes what came and asks again.
        if (hr == VFW_E_TIMEOUT)
            hr = S_OK;
        else if (SUCCEEDED(hr) && got < m_length)
            hr = S_FALSE;
    }
    m_stream->Unlock();
    m_result = hr;
    return hr;
}

CRequestIo::CRequestIo(IByteStream* stream) : m_stream(stream) {}

CRequestIo::~CRequestIo() {
    // The flush empties the queue and waits out the read in progress, so the worker has nothing
    // left to do when the stop event ends it. The thread must be gone before the lists and events
    // it uses are destroyed.
    BeginFlush();
    m_stopEvent.Set();
    if (m_thread) {
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
}

LONG CRequestIo::Alignment() { return m_stream->Alignment(); }

BOOL CRequestIo::IsAligned(LONGLONG value) {
    LONG alignment = Alignment();
    // An alignment of 0 or 1 accepts every value, which also avoids dividing by zero. With 4, 992
    // passes and 1002 (remainder 2) does not.
    return alignment <= 1 || value % alignment == 0;
}

HRESULT CRequestIo::Request(LONGLONG position, LONG length, BOOL aligned, BYTE* buffer, IMediaSample* sample,
                            DWORD_PTR cookie) {
    if (aligned && (!IsAligned(position) || !IsAligned(length) || !IsAligned(reinterpret_cast<INT_PTR>(buffer))))
        return VFW_E_BADALIGN;
    std::unique_ptr<CReadRequest> request(new (std::nothrow)
                                              CReadRequest(m_stream, position, length, aligned, buffer, sample, cookie));
    if (!request)
        return E_OUTOFMEMORY;
    // The worker runs before the request is listed, so a request that was
    // accepted is always completed or handed back by a flush.
    HRESULT hr = StartWorker();
    if (FAILED(hr))
        return hr;
    CAutoLock lock(&m_listLock);
    // Tested under the same lock as the insertion: a flush either finds this request in the work
    // list or has it refused here.
    if (m_flushing)
        return VFW_E_WRONG_STATE;
    try {
        m_work.push_back(std::move(request));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    m_workEvent.Set();
    return S_OK;
}

HRESULT CRequestIo::StartWorker() {
    // Two first requests at once create only one thread. BeginFlush holds this lock throughout, so
    // a Request made meanwhile waits here until the flush is over.
    CAutoLock lock(&m_engineLock);
    if (m_thread)
        return S_OK;
    DWORD id = 0;
    m_thread = CreateThread(nullptr, 0, WorkerProc, this, 0, &id);
    if (!m_thread)
        return HRESULT_FROM_WIN32(GetLastError());
    return S_OK;
}

HRESULT CRequestIo::WaitForNext(DWORD timeoutMs, IMediaSample** sample, DWORD_PTR* cookie, LONG* actual) {
    if (!sample || !cookie)
        return E_POINTER;
    *sample = nullptr;
    *cookie = 0;
    if (actual)
        *actual = 0;
    for (;;) {
        if (!m_doneEvent.Wait(timeoutMs))
            return VFW_E_TIMEOUT;
        std::unique_ptr<CReadRequest> request = TakeDone();
        if (request) {
            *sample = request->Sample();
            *cookie = request->Cookie();
            if (actual)
                *actual = request->ActualLength();
            HRESULT hr = request->Result();
            if (hr == S_FALSE) {
                // Short of the end of the stream, a short read is a fault.
                LONGLONG total = m_stream->Size(nullptr);
                // In a stream of 10000 bytes, 1808 bytes read at 8192 end at 10000 and give S_OK;
                // 904 bytes at 4096 end at 5000 and give E_FAIL.
                hr = request->Position() + request->ActualLength() == total ? S_OK : E_FAIL;
            }
            return hr;
        }
        CAutoLock lock(&m_listLock);
        if (m_flushing && !m_waitingForFlush)
            return VFW_E_WRONG_STATE;
        // Another waiter took the request that set the event: wait again.
    }
}

HRESULT CRequestIo::SyncReadAligned(LONGLONG position, LONG length, BYTE* buffer, LONG* actual,
                                    IMediaSample* sample) {
    if (!IsAligned(position) || !IsAligned(length) || !IsAligned(reinterpret_cast<INT_PTR>(buffer)))
        return VFW_E_BADALIGN;
    // Bypasses both lists; only the stream's lock orders this read against the worker's. A short
    // read stays S_FALSE here, even at the end of the stream.
    CReadRequest request(m_stream, position, length, TRUE, buffer, sample, 0);
    HRESULT hr = request.Complete();
    if (actual)
        *actual = request.ActualLength();
    return hr;
}

HRESULT CRequestIo::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
    if (IsAligned(position) && IsAligned(length) && IsAligned(reinterpret_cast<INT_PTR>(buffer)))
        return SyncReadAligned(position, length, buffer, nullptr, nullptr);
    // One misaligned value is enough to take this path, where the stream is told that the read is
    // not aligned.
    CReadRequest request(m_stream, position, length, FALSE, buffer, nullptr, 0);
    return request.Complete();
}

HRESULT CRequestIo::Length(LONGLONG* total, LONGLONG* available) {
    if (!total || !available)
        return E_POINTER;
    *total = m_stream->Size(available);
    return S_OK;
}

HRESULT CRequestIo::BeginFlush() {
    CAutoLock engine(&m_engineLock);
    {
        CAutoLock lock(&m_listLock);
        m_flushing = TRUE;
        for (auto& request : m_work)
            request->Cancel();
        // Cancelled requests go behind those already completed; the one being read is appended
        // later by PutDone.
        m_done.splice(m_done.end(), m_work);
        m_workEvent.Reset();
        if (m_itemsOut > 0)
            m_waitingForFlush = TRUE;
    }
    // The request being completed finishes before the flush returns.
    for (;;) {
        {
            // The list lock is released before each wait because PutDone needs it to lower the
            // count. The count, not the event, decides when the flush is over.
            CAutoLock lock(&m_listLock);
            if (m_itemsOut == 0) {
                m_waitingForFlush = FALSE;
                break;
            }
        }
        m_allDoneEvent.Wait();
    }
    // Releases every waiter: they find the unread requests or, with none
    // left, VFW_E_WRONG_STATE.
    m_doneEvent.Set();
    return S_OK;
}

HRESULT CRequestIo::EndFlush() {
    CAutoLock engine(&m_engineLock);
    CAutoLock lock(&m_listLock);
    m_flushing = FALSE;
    // A flush leaves the event set even with an empty list, so it is matched to the list again.
    // Requests not yet collected survive and can still be fetched.
    if (m_done.empty())
        m_doneEvent.Reset();
    else
        m_doneEvent.Set();
    return S_OK;
}

BOOL CRequestIo::IsFlushing() {
    CAutoLock lock(&m_listLock);
    return m_flushing;
}

BOOL CRequestIo::TakeWork(RequestList& taken) {
    CAutoLock lock(&m_listLock);
    if (m_work.empty()) {
        m_workEvent.Reset();
        return FALSE;
    }
    taken.splice(taken.end(), m_work, m_work.begin());
    if (m_work.empty())
        m_workEvent.Reset();
    // Counted in the same locked step that unlists the request; otherwise a flush could see no
    // work and nothing out just before a read starts.
    ++m_itemsOut;
    return TRUE;
}

std::unique_ptr<CReadRequest> CRequestIo::TakeDone() {
    CAutoLock lock(&m_listLock);
    if (m_done.empty()) {
        // A flush that still waits for a request sets the event again when
        // it is done; until then waiters sleep.
        if (m_waitingForFlush)
            m_doneEvent.Reset();
        return nullptr;
    }
    std::unique_ptr<CReadRequest> request = std::move(m_done.front());
    m_done.pop_front();
    // While flushing the event stays set so that every waiter returns.
    if (m_done.empty() && !m_flushing)
        m_doneEvent.Reset();
    return request;
}

void CRequestIo::PutDone(RequestList& completed) {
    CAutoLock lock(&m_listLock);
    // The request is listed before the count drops, so a flush that sees zero can hand it back.
    // Splicing also empties the worker's list, so its front is the next request taken.
    m_done.splice(m_done.end(), completed);
    m_doneEvent.Set();
    if (--m_itemsOut == 0 && m_waitingForFlush)
        m_allDoneEvent.Set();
}

void CRequestIo::ProcessRequests() {
    RequestList current;
    while (TakeWork(current)) {
        current.front()->Complete();
        PutDone(current);
    }
}

DWORD WINAPI CRequestIo::WorkerProc(void* self) {
    auto* io = static_cast<CRequestIo*>(self);
    HANDLE events[2] = {io->m_stopEvent, io->m_workEvent};
    for (;;) {
        DWORD which = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        // When both events are set, the wait reports the lower index, so stopping wins over work.
        // A failed wait ends the thread too.
        if (which != WAIT_OBJECT_0 + 1)
            return 0;
        io->ProcessRequests();
    }
}
