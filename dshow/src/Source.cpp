/*
 * Implements a source filter that owns a list of stream pins, each pushing samples downstream from
 * its own worker thread. A stream adds itself to the filter on construction and removes itself on
 * destruction; the list is guarded by the filter's state lock. Active starts the worker and sends
 * CMD_INIT and then CMD_PAUSE, after which the worker fills and delivers samples until a new
 * command is pending. Inactive decommits the allocator before it stops the worker.
 */
#include "dshow/Source.h"

#include <algorithm>
#include <new>

// ---------------------------------------------------------------- filter

CSource::CSource(LPCTSTR objectName, LPUNKNOWN outer, CLSID clsid, HRESULT* phr)
    : CBaseFilter(objectName, outer, &m_cStateLock, clsid, phr) {}

CSource::CSource(LPCTSTR objectName, LPUNKNOWN outer, CLSID clsid)
    : CBaseFilter(objectName, outer, &m_cStateLock, clsid) {}

CSource::~CSource() {
    // Each stream removes itself from the list as it goes.
    while (!m_streams.empty())
        delete m_streams.back();
}

int CSource::GetPinCount() {
    CAutoLock lock(&m_cStateLock);
    return static_cast<int>(m_streams.size());
}

CBasePin* CSource::GetPin(int n) {
    CAutoLock lock(&m_cStateLock);
    if (n < 0 || n >= static_cast<int>(m_streams.size()))
        return nullptr;
    return m_streams[n];
}

HRESULT CSource::AddPin(CSourceStream* stream) {
    CAutoLock lock(&m_cStateLock);
    try {
        // Running out of memory becomes an HRESULT here, so that no exception leaves the method.
        m_streams.push_back(stream);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    IncrementPinVersion();
    return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* stream) {
    CAutoLock lock(&m_cStateLock);
    auto found = std::find(m_streams.begin(), m_streams.end(), stream);
    if (found == m_streams.end())
        return S_FALSE;
    m_streams.erase(found);
    IncrementPinVersion();
    return S_OK;
}

// ---------------------------------------------------------------- stream pin

CSourceStream::CSourceStream(LPCTSTR objectName, HRESULT* phr, CSource* filter, LPCWSTR pinName)
    : CBaseOutputPin(objectName, filter, filter->pStateLock(), phr, pinName), m_pSourceFilter(filter) {
    HRESULT hr = filter->AddPin(this);
    // Only a failure is written, so that a success here does not hide an error already reported by
    // the base class.
    if (FAILED(hr) && phr)
        *phr = hr;
}

CSourceStream::~CSourceStream() {
    // The worker uses this pin, so it has to end before the pin leaves the list and its memory
    // goes.
    StopThread();
    m_pSourceFilter->RemovePin(this);
}

HRESULT CSourceStream::GetMediaType(CMediaType*) { return E_UNEXPECTED; }

HRESULT CSourceStream::GetMediaType(int position, CMediaType* type) {
    if (position < 0)
        return E_INVALIDARG;
    // One type is offered: position 0 yields it, position 1 ends the enumeration with a success
    // code, and -1 is an error. A stream with several types has to replace this method and
    // CheckMediaType, which compares with the single type only.
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    return GetMediaType(type);
}

HRESULT CSourceStream::CheckMediaType(const CMediaType* type) {
    CMediaType offered;
    if (GetMediaType(&offered) != S_OK)
        return E_FAIL;
    return offered == *type ? S_OK : E_INVALIDARG;
}

HRESULT CSourceStream::Active() {
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    if (ThreadExists())
        return S_OK;
    if (!Create())
        return HRESULT_FROM_WIN32(GetLastError());
    // The reply carries the result of OnThreadCreate. On failure the worker returns by itself, so
    // Close only has to wait for it and no CMD_EXIT is sent.
    hr = static_cast<HRESULT>(CallWorker(CMD_INIT));
    if (FAILED(hr)) {
        Close();
        return hr;
    }
    return static_cast<HRESULT>(CallWorker(CMD_PAUSE));
}

HRESULT CSourceStream::Inactive() {
    // Decommitting first frees a thread that waits for a sample.
    HRESULT hr = CBaseOutputPin::Inactive();
    StopThread();
    return hr;
}

void CSourceStream::StopThread() {
    if (!ThreadExists())
        return;
    // The pending command makes DoBufferProcessingLoop return; the worker then picks up CMD_STOP
    // in its command loop and is ready for CMD_EXIT.
    CallWorker(CMD_STOP);
    CallWorker(CMD_EXIT);
    Close();
}

DWORD CSourceStream::ThreadProc() {
    DWORD command;
    while ((command = GetRequest()) != CMD_INIT) {
        if (command == CMD_EXIT) {
            Reply(S_OK);
            return 0;
        }
        Reply(static_cast<DWORD>(E_UNEXPECTED));
    }
    HRESULT hr = OnThreadCreate();
    if (FAILED(hr)) {
        // Cleanup runs even when setup failed, so OnThreadDestroy must cope with a setup that is
        // only partly done.
        OnThreadDestroy();
        Reply(static_cast<DWORD>(hr));
        return 1;
    }
    Reply(S_OK);
    for (;;) {
        command = GetRequest();
        switch (command) {
        case CMD_PAUSE:
            // The reply precedes the loop; otherwise Active would block until streaming ended.
            Reply(S_OK);
            DoBufferProcessingLoop();
            break;
        case CMD_STOP:
            Reply(S_OK);
            break;
        case CMD_EXIT:
            OnThreadDestroy();
            Reply(S_OK);
            return 0;
        default:
            Reply(static_cast<DWORD>(E_UNEXPECTED));
            break;
        }
    }
}

HRESULT CSourceStream::DoBufferProcessingLoop() {
    OnThreadStartPlay();
    // This only looks at the command and leaves it pending for GetRequest in ThreadProc.
    while (!CheckRequest(nullptr)) {
        IMediaSample* sample = nullptr;
        HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr)) {
            // Decommitted: a stop command is on its way.
            Sleep(1);
            continue;
        }
        hr = FillBuffer(sample);
        if (hr == S_OK) {
            hr = Deliver(sample);
            sample->Release();
            // The downstream pin refused: it is flushing or has stopped.
            if (hr != S_OK)
                return S_OK;
            continue;
        }
        // Anything but S_OK from FillBuffer ends the stream. S_FALSE is a normal end, while a
        // failure also raises EC_ERRORABORT after the end of stream is delivered.
        sample->Release();
        DeliverEndOfStream();
        if (FAILED(hr))
            m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
        return hr;
    }
    return S_OK;
}
