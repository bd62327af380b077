// The "DVB TS Dump" stand-in: the sink at the end of a BDA graph. It takes
// any stream on its pin "Input" and writes every byte into its ring
// (TsDumpRing.h), whose stream number its private interface gives out.
#pragma once

#include "dshow/Streams.h"
#include "lumarq/DecoderInterfaces.h"
#include "sim/receivers/TsDumpRing.h"

class CSimTsDumpFilter;

class CSimTsDumpInputPin : public CBaseInputPin {
public:
    CSimTsDumpInputPin(CSimTsDumpFilter* filter, CCritSec* lock, HRESULT* phr, sim::TsDumpRingWriter* ring);

    HRESULT CheckMediaType(const CMediaType* type) override;
    STDMETHODIMP Receive(IMediaSample* sample) override;

private:
    sim::TsDumpRingWriter* m_ring;
};

class CSimTsDumpFilter : public CBaseFilter, public IDvbTsDumpLink {
public:
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // IDvbTsDumpLink: the number under which a TsDumpRingReader opens what
    // the dump receives; 0 when the dump has no stream.
    STDMETHODIMP_(int) GetLinkValue() override;

private:
    CSimTsDumpFilter(LPUNKNOWN outer, HRESULT* phr);

    CCritSec m_lock;
    sim::TsDumpRingWriter m_ring;
    CSimTsDumpInputPin m_input;
};
