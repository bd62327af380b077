/*
 * Offers a tuner filter an upstream neighbour with one output pin, and uses that pin's media-type
 * check to build the tuner's inner connection. GetMediaType proposes a single antenna type;
 * CheckMediaType then goes from the connected pin to its filter, asks that filter for
 * IBDA_Topology, makes whatever pins are missing and joins them. A failure on that path becomes
 * the answer to the type check, so a filter without IBDA_Topology is refused. The provider filter
 * owns the pin and deletes it with itself.
 */
#include "device/NetworkProvider.h"

#include <bdaiface.h>
#include <bdamedia.h>

#include <new>

#include "lumarq/ComRef.h"

namespace {

// Room the tuner gets for its pin types.
constexpr ULONG kMaxPinTypes = 20;

}  // namespace

CNetworkProviderFilter::CNetworkProviderFilter(HRESULT* phr)
    : CSource(TEXT("Network Provider"), nullptr, CLSID_NULL) {
    *phr = S_OK;
    // The pin's constructor is given phr too, so success is stored before it runs; storing it
    // afterwards would wipe out an error set there.
    m_pPin = new (std::nothrow) CAntennaOutputPin(this, phr);
    if (!m_pPin)
        *phr = E_OUTOFMEMORY;
}

CNetworkProviderFilter::~CNetworkProviderFilter() { delete m_pPin; }

int CNetworkProviderFilter::GetPinCount() { return 1; }

CBasePin* CNetworkProviderFilter::GetPin(int n) { return n == 0 ? m_pPin : nullptr; }

CAntennaOutputPin::CAntennaOutputPin(CNetworkProviderFilter* filter, HRESULT* phr)
    : CBaseOutputPin(TEXT("Input"), filter, &m_pinLock, phr, L"Antenna Output") {}

CAntennaOutputPin::~CAntennaOutputPin() = default;

HRESULT CAntennaOutputPin::CheckMediaType(const CMediaType*) { return CreateTunerTopology(); }

HRESULT CAntennaOutputPin::GetMediaType(int position, CMediaType* type) {
    if (position != 0)
        return VFW_S_NO_MORE_ITEMS;
    type->InitMediaType();
    type->SetType(&KSDATAFORMAT_TYPE_BDA_ANTENNA);
    type->SetSubtype(&MEDIASUBTYPE_None);
    type->SetFormatType(&FORMAT_None);
    return S_OK;
}

HRESULT CAntennaOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES*) {
    CAutoLock lock(&m_pinLock);
    ALLOCATOR_PROPERTIES request = {};
    request.cBuffers = 1;
    request.cbBuffer = 1;
    request.cbAlign = 1;
    ALLOCATOR_PROPERTIES actual = {};
    HRESULT hr = allocator->SetProperties(&request, &actual);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CAntennaOutputPin::CreateTunerTopology() {
    IPin* downstream = GetConnected();
    if (!downstream)
        return E_FAIL;
    ComRef<IPin> pin;
    if (FAILED(downstream->QueryInterface(IID_IPin, pin.putVoid())))
        return E_FAIL;
    PIN_INFO info = {};
    if (FAILED(pin->QueryPinInfo(&info)) || !info.pFilter)
        return E_FAIL;
    ComRef<IBaseFilter> filter;
    HRESULT hr = info.pFilter->QueryInterface(IID_IBaseFilter, filter.putVoid());
    ComRef<IBDA_Topology> topology;
    if (SUCCEEDED(hr))
        hr = info.pFilter->QueryInterface(IID_IBDA_Topology, topology.putVoid());
    // QueryPinInfo hands over a counted filter pointer. It is released before hr is tested, so
    // both outcomes give it back; filter and topology hold references of their own.
    info.pFilter->Release();
    if (FAILED(hr))
        return E_FAIL;

    // These ids stand when the tuner already has its pins; CreatePin replaces one only when that
    // pin had to be made.
    ULONG inputPinId = 0;
    ULONG outputPinId = 1;
    ULONG pinTypes[kMaxPinTypes] = {};
    ULONG pinTypeCount = 0;
    hr = topology->GetPinTypes(&pinTypeCount, kMaxPinTypes, pinTypes);
    if (FAILED(hr))
        return hr;

    // The tuner's pins are made on demand: the first from the first pin
    // type, the second from the second.
    ComRef<IEnumPins> pins;
    hr = filter->EnumPins(pins.put());
    if (FAILED(hr))
        return hr;
    // Each call moves the one enumerator on, so the second call asks for the second pin. Only its
    // presence matters, so the pin is released at once.
    auto hasNextPin = [&pins]() {
        IPin* next = nullptr;
        if (pins->Next(1, &next, nullptr) != S_OK || !next)
            return false;
        next->Release();
        return true;
    };
    if (!hasNextPin())
        hr = topology->CreatePin(pinTypes[0], &inputPinId);
    if (SUCCEEDED(hr) && !hasNextPin())
        hr = topology->CreatePin(pinTypes[1], &outputPinId);
    if (FAILED(hr))
        return hr;

    return topology->CreateTopology(inputPinId, outputPinId);
}
