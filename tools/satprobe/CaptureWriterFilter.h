// The sink at the end of the test program's tuner graph: one input pin that
// accepts every stream and drops every sample. The filter carries a system
// reference clock, so the graph has a clock without any renderer.
// Created directly (not through COM) with a reference count of 0; the
// creator adds the first reference, e.g. by adding it to the graph.
#pragma once

#include "dshow/Streams.h"

class CCaptureWriterFilter;

class CCaptureInputPin : public CBaseInputPin {
public:
    CCaptureInputPin(CCaptureWriterFilter* filter, CCritSec* lock, HRESULT* phr);

    HRESULT CheckMediaType(const CMediaType* type) override;
    STDMETHODIMP Receive(IMediaSample* sample) override;
};

class CCaptureWriterFilter : public CBaseFilter {
public:
    // *phr: S_OK, or the failure to create the system clock.
    explicit CCaptureWriterFilter(HRESULT* phr);
    ~CCaptureWriterFilter() override;

    DECLARE_IUNKNOWN
    // IReferenceClock is answered with the system clock the filter holds.
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

private:
    CCritSec m_lock;
    CCaptureInputPin m_input;
    IReferenceClock* m_pSystemClock = nullptr;
};
