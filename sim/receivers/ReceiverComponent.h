// The simulated BDA receiver component that follows a tuner: it takes the
// transport stream of its own tuner only (as hardware joined by a bus would)
// and passes it on unchanged.
#pragma once

#include "dshow/Streams.h"
#include "sim/receivers/TunerProfiles.h"

class CSimReceiverFilter;

class CSimReceiverOutputPin : public CBaseOutputPin {
public:
    CSimReceiverOutputPin(CSimReceiverFilter* filter, CCritSec* lock, HRESULT* phr);

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

    // Copies a sample downstream; S_OK when nothing is connected.
    HRESULT Pass(IMediaSample* sample);
};

class CSimReceiverInputPin : public CBaseInputPin {
public:
    CSimReceiverInputPin(CSimReceiverFilter* filter, CCritSec* lock, HRESULT* phr, CSimReceiverOutputPin* output,
                         REFCLSID tuner);

    // Only the tuner this component belongs to connects.
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;

    STDMETHODIMP Receive(IMediaSample* sample) override;

private:
    CSimReceiverOutputPin* m_output;
    CLSID m_tuner;
};

class CSimReceiverFilter : public CBaseFilter {
public:
    static CUnknown* CreateInstance(const sim::TunerProfile& profile, LPUNKNOWN outer, HRESULT* phr);

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

private:
    CSimReceiverFilter(const sim::TunerProfile& profile, LPUNKNOWN outer, HRESULT* phr);

    CCritSec m_lock;
    CSimReceiverOutputPin m_output;
    CSimReceiverInputPin m_input;
};
