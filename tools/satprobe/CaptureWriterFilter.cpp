/*
 * Ends a graph with a pin that takes any media type and leaves each sample to the base class's
 * checks. The filter and its pin share one lock, and the filter passes requests for a clock on to
 * the system clock it created.
 */
#include "tools/satprobe/CaptureWriterFilter.h"

CCaptureInputPin::CCaptureInputPin(CCaptureWriterFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin(TEXT("inppars"), filter, lock, phr, L"Input") {}

HRESULT CCaptureInputPin::CheckMediaType(const CMediaType*) { return S_OK; }

STDMETHODIMP CCaptureInputPin::Receive(IMediaSample* sample) {
    // The base checks the streaming state; the data itself is not kept.
    return CBaseInputPin::Receive(sample);
}

CCaptureWriterFilter::CCaptureWriterFilter(HRESULT* phr)
    : CBaseFilter(TEXT("CLOCK"), nullptr, &m_lock, GUID_NULL, phr), m_input(this, &m_lock, phr) {
    const HRESULT hr = CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                                        reinterpret_cast<void**>(&m_pSystemClock));
    // An earlier failure from the base classes is kept, so the creator sees the first cause.
    if (FAILED(hr) && phr && SUCCEEDED(*phr))
        *phr = hr;
}

CCaptureWriterFilter::~CCaptureWriterFilter() {
    if (m_pSystemClock)
        m_pSystemClock->Release();
}

STDMETHODIMP CCaptureWriterFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IReferenceClock) {
        if (!ppv)
            return E_POINTER;
        if (!m_pSystemClock) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // The reference handed out is counted by the clock object, not by this filter.
        return m_pSystemClock->QueryInterface(riid, ppv);
    }
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int CCaptureWriterFilter::GetPinCount() { return 1; }

// Any index but 0 gives null, in step with GetPinCount.
CBasePin* CCaptureWriterFilter::GetPin(int n) { return n == 0 ? &m_input : nullptr; }
