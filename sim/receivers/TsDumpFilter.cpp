/*
 * Ends a graph by copying what arrives into a ring: the pin's Receive writes the bytes of each
 * sample it accepts, and the filter owns the ring and hands out its stream number through
 * IDvbTsDumpLink. The pin only borrows the ring by pointer.
 */
#include "sim/receivers/TsDumpFilter.h"

#include <new>

#include "sim/receivers/ReceiverIds.h"

CSimTsDumpInputPin::CSimTsDumpInputPin(CSimTsDumpFilter* filter, CCritSec* lock, HRESULT* phr,
                                       sim::TsDumpRingWriter* ring)
    : CBaseInputPin(TEXT("Dump input"), filter, lock, phr, L"Input"), m_ring(ring) {}

HRESULT CSimTsDumpInputPin::CheckMediaType(const CMediaType*) { return S_OK; }

STDMETHODIMP CSimTsDumpInputPin::Receive(IMediaSample* sample) {
    HRESULT hr = CBaseInputPin::Receive(sample);
    // S_FALSE, given while the pin is flushing, also ends here, so such a sample is not written.
    if (hr != S_OK)
        return hr;
    BYTE* data = nullptr;
    hr = sample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    const long length = sample->GetActualDataLength();
    if (length > 0)
        m_ring->Write(data, static_cast<size_t>(length));
    return S_OK;
}

CUnknown* CSimTsDumpFilter::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
    return new (std::nothrow) CSimTsDumpFilter(outer, phr);
}

CSimTsDumpFilter::CSimTsDumpFilter(LPUNKNOWN outer, HRESULT* phr)
    : CBaseFilter(TEXT("DVB TS Dump"), outer, &m_lock, CLSID_DvbTsDump, phr), m_input(this, &m_lock, phr, &m_ring) {
    // Only a failure is stored, so that success here does not wipe out an error the base class or
    // the pin has already reported.
    HRESULT hr = m_ring.Create();
    if (FAILED(hr))
        *phr = hr;
}

STDMETHODIMP CSimTsDumpFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IDvbTsDumpLink)
        return GetInterface(static_cast<IDvbTsDumpLink*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int CSimTsDumpFilter::GetPinCount() { return 1; }

CBasePin* CSimTsDumpFilter::GetPin(int n) { return n == 0 ? &m_input : nullptr; }

STDMETHODIMP_(int) CSimTsDumpFilter::GetLinkValue() { return m_ring.StreamNumber(); }
