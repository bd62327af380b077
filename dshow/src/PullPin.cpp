/*
 * Pulls data from an upstream IAsyncReader on a worker thread and hands each filled sample to
 * Receive. Connect obtains the reader, an allocator and the total length; Active commits the
 * allocator and starts the worker, which runs Process. Positions are byte offsets multiplied by
 * UNITS, so they fit the time fields of a sample. Control calls are serialized by m_AccessLock,
 * while Process takes no lock and watches m_stopping instead. The worker is joined before the
 * range changes or the reader is released.
 */
#include "dshow/PullPin.h"

CPullPin::CPullPin() = default;

CPullPin::~CPullPin() { Disconnect(); }

HRESULT CPullPin::Connect(IUnknown* upstream, IMemAllocator* allocator, BOOL sync) {
    if (!upstream)
        return E_POINTER;
    CAutoLock lock(&m_AccessLock);
    if (m_pReader)
        return VFW_E_ALREADY_CONNECTED;
    HRESULT hr = upstream->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&m_pReader));
    if (FAILED(hr)) {
        // A non-null reader marks the pin as connected, so it has to be null again before Connect
        // can be retried.
        m_pReader = nullptr;
        return hr;
    }
    hr = DecideAllocator(allocator, nullptr);
    if (FAILED(hr)) {
        Disconnect();
        return hr;
    }
    LONGLONG total = 0;
    LONGLONG available = 0;
    hr = m_pReader->Length(&total, &available);
    if (FAILED(hr)) {
        Disconnect();
        return hr;
    }
    // UNITS is 10,000,000, so a stream of 1,000 bytes gets a duration of 10,000,000,000.
    m_tDuration = total * UNITS;
    m_tStart = 0;
    m_tStop = m_tDuration;
    m_bSync = sync;
    return S_OK;
}

HRESULT CPullPin::Disconnect() {
    CAutoLock lock(&m_AccessLock);
    // Cleared before StopThread, which would otherwise commit the allocator again just before its
    // release. Connect calls this method with the lock already held, so the lock must allow its
    // owner to enter twice.
    m_bActive = FALSE;
    StopThread();
    if (m_pReader) {
        m_pReader->Release();
        m_pReader = nullptr;
    }
    if (m_pAlloc) {
        m_pAlloc->Release();
        m_pAlloc = nullptr;
    }
    return S_OK;
}

HRESULT CPullPin::DecideAllocator(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
    ALLOCATOR_PROPERTIES request = {};
    if (props) {
        request = *props;
    } else {
        request.cBuffers = 4;
        request.cbBuffer = 64 * 1024;
    }
    if (request.cbAlign == 0)
        request.cbAlign = 1;
    if (m_pAlloc) {
        m_pAlloc->Release();
        m_pAlloc = nullptr;
    }
    return m_pReader->RequestAllocator(allocator, &request, &m_pAlloc);
}

HRESULT CPullPin::Duration(REFERENCE_TIME* duration) {
    if (!duration)
        return E_POINTER;
    CAutoLock lock(&m_AccessLock);
    *duration = m_tDuration;
    return S_OK;
}

HRESULT CPullPin::Seek(REFERENCE_TIME start, REFERENCE_TIME stop) {
    CAutoLock lock(&m_AccessLock);
    if (start < 0 || stop < start)
        return E_INVALIDARG;
    // A worker that has finished its range still waits for CMD_EXIT, so a seek after the end of
    // the stream also restarts reading.
    BOOL restart = m_bActive && ThreadExists();
    if (restart) {
        BeginFlush();
        StopThread();
        EndFlush();
    }
    m_tStart = start;
    m_tStop = stop;
    return restart ? StartThread() : S_OK;
}

HRESULT CPullPin::Active() {
    CAutoLock lock(&m_AccessLock);
    if (!m_pReader || !m_pAlloc)
        return VFW_E_NOT_CONNECTED;
    if (m_bActive)
        return S_OK;
    HRESULT hr = m_pAlloc->Commit();
    if (FAILED(hr))
        return hr;
    m_bActive = TRUE;
    return StartThread();
}

HRESULT CPullPin::Inactive() {
    CAutoLock lock(&m_AccessLock);
    if (!m_bActive)
        return S_OK;
    m_bActive = FALSE;
    StopThread();
    // StopThread decommits only when there is a worker; this call covers the case without one.
    return m_pAlloc->Decommit();
}

IAsyncReader* CPullPin::GetReader() {
    CAutoLock lock(&m_AccessLock);
    if (m_pReader)
        m_pReader->AddRef();
    return m_pReader;
}

HRESULT CPullPin::StartThread() {
    if (ThreadExists())
        return S_OK;
    m_stopping = false;
    return Create() ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

void CPullPin::StopThread() {
    if (!ThreadExists())
        return;
    // Set before the waits are broken, so that the errors they return are not reported through
    // OnError.
    m_stopping = true;
    // A flush of the reader ends a wait for an asynchronous request; the
    // allocator is decommitted so that a wait for a free sample ends too.
    m_pReader->BeginFlush();
    if (m_pAlloc)
        m_pAlloc->Decommit();
    CallWorker(CMD_EXIT);
    Close();
    m_pReader->EndFlush();
    // Still active means that the stop belongs to a seek, and the next worker needs a committed
    // allocator.
    if (m_pAlloc && m_bActive)
        m_pAlloc->Commit();
}

DWORD CPullPin::ThreadProc() {
    Process();
    // Process may return long before anyone stops the pin. The thread stays here to answer, so
    // that CallWorker in StopThread gets its reply.
    while (GetRequest() != CMD_EXIT)
        Reply(static_cast<DWORD>(E_UNEXPECTED));
    Reply(S_OK);
    return 0;
}

void CPullPin::Process() {
    ALLOCATOR_PROPERTIES props = {};
    m_pAlloc->GetProperties(&props);
    LONG alignment = props.cbAlign > 0 ? props.cbAlign : 1;
    REFERENCE_TIME stopAligned = AlignUp(m_tStop / UNITS, alignment) * UNITS;
    REFERENCE_TIME current = AlignDown(m_tStart / UNITS, alignment) * UNITS;

    while (current < m_tStop) {
        if (m_stopping)
            return;
        IMediaSample* sample = nullptr;
        HRESULT hr = m_pAlloc->GetBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr)) {
            if (!m_stopping)
                OnError(hr);
            return;
        }
        // With 65,536-byte samples and a stop at byte 100,000, alignment 1, the first sample
        // covers 0 to 65,536 and the second is cut from 131,072 to 100,000, both times UNITS.
        REFERENCE_TIME sampleStop = current + static_cast<REFERENCE_TIME>(sample->GetSize()) * UNITS;
        if (sampleStop > stopAligned)
            sampleStop = stopAligned;
        sample->SetTime(&current, &sampleStop);
        hr = ReadOne(sample);
        if (FAILED(hr)) {
            sample->Release();
            if (!m_stopping)
                OnError(hr);
            return;
        }
        hr = Receive(sample);
        sample->Release();
        // A success code other than S_OK also ends the loop, but quietly: neither OnError nor
        // EndOfStream is called.
        if (hr != S_OK) {
            if (FAILED(hr) && !m_stopping)
                OnError(hr);
            return;
        }
        current = sampleStop;
    }
    EndOfStream();
}

HRESULT CPullPin::ReadOne(IMediaSample* sample) {
    if (m_bSync)
        return m_pReader->SyncReadAligned(sample);
    HRESULT hr = m_pReader->Request(sample, 0);
    if (FAILED(hr))
        return hr;
    IMediaSample* done = nullptr;
    DWORD_PTR cookie = 0;
    hr = m_pReader->WaitForNext(INFINITE, &done, &cookie);
    return hr;
}
