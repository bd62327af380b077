// The program's own minimal Network Provider: the upstream filter a BDA
// tuner needs in the graph. Connecting its pin "Antenna Output" to the
// tuner's antenna input makes the tuner create its pins and topology; the
// program tunes through the tuner's control nodes itself.
//
// Created directly (not through COM) with a reference count of 0; the
// creator adds the first reference, e.g. by adding it to the graph.
#pragma once

#include "dshow/Source.h"

class CAntennaOutputPin;

class CNetworkProviderFilter : public CSource {
public:
    // *phr: S_OK, or E_OUTOFMEMORY when the pin could not be made.
    explicit CNetworkProviderFilter(HRESULT* phr);
    ~CNetworkProviderFilter() override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

private:
    CAntennaOutputPin* m_pPin = nullptr;
};

class CAntennaOutputPin : public CBaseOutputPin {
public:
    CAntennaOutputPin(CNetworkProviderFilter* filter, HRESULT* phr);
    ~CAntennaOutputPin() override;

    // Creates the downstream tuner's topology; its result accepts or
    // refuses the connection. The type itself is not examined.
    HRESULT CheckMediaType(const CMediaType* type) override;
    // Position 0: BDA antenna, no subtype, no format.
    HRESULT GetMediaType(int position, CMediaType* type) override;
    // One buffer of one byte: nothing flows on an antenna connection.
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

private:
    HRESULT CreateTunerTopology();

    CCritSec m_pinLock;
};
