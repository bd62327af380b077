// The "DVB TS Dump" stand-in: the sink at the end of a BDA graph. It takes
// any stream on its pin "Input" and writes every byte into its ring
// (TsDumpRing.h), whose stream number its private interface gives out.
#pragma once

#include "dshow/Streams.h"
#include "sim/receivers/TsDumpRing.h"
#include "sim/receivers/TsDumpStream.h"

class CSimTsDumpFilter;

class CSimTsDumpInputPin : public CBaseInputPin {
public:
    CSimTsDumpInputPin(CSimTsDumpFilter* filter, CCritSec* lock, HRESULT* phr, sim::TsDumpRingWriter* ring);

    HRESULT CheckMediaType(const CMediaType* type) override;
    STDMETHODIMP Receive(IMediaSample* sample) override;

private:
    sim::TsDumpRingWriter* m_ring;
};

class CSimTsDumpFilter : public CBaseFilter, public ITsDumpStream {
public:
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // ITsDumpStream
    STDMETHODIMP_(int) GetStreamNumber() override;

private:
    CSimTsDumpFilter(LPUNKNOWN outer, HRESULT* phr);

    CCritSec m_lock;
    sim::TsDumpRingWriter m_ring;
    CSimTsDumpInputPin m_input;
};
