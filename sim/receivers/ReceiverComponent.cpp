/*
 * A DirectShow filter that takes a transport stream from one particular tuner filter and hands it
 * on unchanged. Receive on the input pin calls Pass on the output pin directly, so copying and
 * delivery run on the upstream filter's streaming thread. Both pins accept and offer the same
 * single media type. The tuner profile supplies the filter's own class and the class its input
 * insists on.
 */
#include "sim/receivers/ReceiverComponent.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A whole number of 188-byte packets, 58,656 bytes, so a full buffer of this size ends on a packet
// boundary.
constexpr long kSampleBytes = 312 * 188;
constexpr long kSampleCount = 8;

bool IsTransportStream(const CMediaType* type) {
    return *type->Type() == MEDIATYPE_Stream && *type->Subtype() == MEDIASUBTYPE_MPEG2_TRANSPORT;
}

HRESULT TransportStreamType(int position, CMediaType* type) {
    if (position < 0)
        return E_INVALIDARG;
    // A success code, so callers that test with FAILED alone don't see the end of the list.
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Stream);
    type->SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
    type->SetFormatType(&FORMAT_None);
    return S_OK;
}

// The class of the filter a pin belongs to; CLSID_NULL when unknown.
CLSID FilterClassOf(IPin* pin) {
    CLSID clsid = CLSID_NULL;
    PIN_INFO info = {};
    if (FAILED(pin->QueryPinInfo(&info)) || !info.pFilter)
        return clsid;
    if (FAILED(info.pFilter->GetClassID(&clsid)))
        clsid = CLSID_NULL;
    // QueryPinInfo hands out a reference to the filter, which has to be given back even when
    // GetClassID fails.
    info.pFilter->Release();
    return clsid;
}

}  // namespace

// ---------------------------------------------------------------- output pin

CSimReceiverOutputPin::CSimReceiverOutputPin(CSimReceiverFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseOutputPin(TEXT("Receiver output"), filter, lock, phr, L"Output") {}

HRESULT CSimReceiverOutputPin::CheckMediaType(const CMediaType* type) {
    return IsTransportStream(type) ? S_OK : S_FALSE;
}

HRESULT CSimReceiverOutputPin::GetMediaType(int position, CMediaType* type) {
    return TransportStreamType(position, type);
}

HRESULT CSimReceiverOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    // Starts from what the downstream pin asked for and raises it to this filter's minimum, so a
    // larger request survives. An alignment of 0 becomes 1.
    ALLOCATOR_PROPERTIES wanted = *request;
    wanted.cBuffers = std::max(wanted.cBuffers, kSampleCount);
    wanted.cbBuffer = std::max(wanted.cbBuffer, kSampleBytes);
    wanted.cbAlign = std::max(wanted.cbAlign, 1L);
    ALLOCATOR_PROPERTIES actual = {};
    HRESULT hr = allocator->SetProperties(&wanted, &actual);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CSimReceiverOutputPin::Pass(IMediaSample* sample) {
    // An open output isn't an error: the data is dropped and the tuner keeps streaming.
    if (!IsConnected())
        return S_OK;
    BYTE* source = nullptr;
    HRESULT hr = sample->GetPointer(&source);
    if (FAILED(hr))
        return hr;
    IMediaSample* copy = nullptr;
    // Takes a sample from the output's own allocator, because the incoming one belongs to the
    // upstream connection. This can wait until downstream frees a buffer.
    hr = GetDeliveryBuffer(&copy, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    BYTE* target = nullptr;
    copy->GetPointer(&target);
    const long length = std::min(sample->GetActualDataLength(), copy->GetSize());
    std::memcpy(target, source, static_cast<size_t>(length));
    copy->SetActualDataLength(length);
    // Both queries answer S_OK or S_FALSE, and S_FALSE isn't zero, so they are compared rather
    // than used as booleans.
    copy->SetSyncPoint(sample->IsSyncPoint() == S_OK);
    copy->SetDiscontinuity(sample->IsDiscontinuity() == S_OK);
    hr = Deliver(copy);
    // Drops this method's reference whether or not delivery worked; otherwise the allocator would
    // run out of samples.
    copy->Release();
    return hr;
}

// ---------------------------------------------------------------- input pin

CSimReceiverInputPin::CSimReceiverInputPin(CSimReceiverFilter* filter, CCritSec* lock, HRESULT* phr,
                                           CSimReceiverOutputPin* output, REFCLSID tuner)
    : CBaseInputPin(TEXT("Receiver input"), filter, lock, phr, L"Input"), m_output(output), m_tuner(tuner) {}

HRESULT CSimReceiverInputPin::CheckConnect(IPin* pin) {
    HRESULT hr = CBaseInputPin::CheckConnect(pin);
    if (FAILED(hr))
        return hr;
    // An unknown filter comes back as CLSID_NULL and so fails against a real tuner class.
    return FilterClassOf(pin) == m_tuner ? S_OK : VFW_E_CANNOT_CONNECT;
}

HRESULT CSimReceiverInputPin::CheckMediaType(const CMediaType* type) {
    return IsTransportStream(type) ? S_OK : S_FALSE;
}

HRESULT CSimReceiverInputPin::GetMediaType(int position, CMediaType* type) {
    return TransportStreamType(position, type);
}

STDMETHODIMP CSimReceiverInputPin::Receive(IMediaSample* sample) {
    HRESULT hr = CBaseInputPin::Receive(sample);
    // Tests for S_OK rather than FAILED because the base class returns S_FALSE while flushing, and
    // such samples must not go on.
    if (hr != S_OK)
        return hr;
    return m_output->Pass(sample);
}

// ---------------------------------------------------------------- filter

CUnknown* CSimReceiverFilter::CreateInstance(const sim::TunerProfile& profile, LPUNKNOWN outer, HRESULT* phr) {
    // Gives null when memory runs out instead of throwing across the COM boundary.
    return new (std::nothrow) CSimReceiverFilter(profile, outer, phr);
}

CSimReceiverFilter::CSimReceiverFilter(const sim::TunerProfile& profile, LPUNKNOWN outer, HRESULT* phr)
    : CBaseFilter(TEXT("Sim receiver"), outer, &m_lock, *profile.receiverClsid, phr),
      m_output(this, &m_lock, phr),
      m_input(this, &m_lock, phr, &m_output, *profile.tunerClsid) {}

int CSimReceiverFilter::GetPinCount() { return 2; }

// Must agree with GetPinCount: 0 is the input, 1 the output, other numbers give null. The pins are
// members of the filter, so callers don't own the pointer.
CBasePin* CSimReceiverFilter::GetPin(int n) {
    if (n == 0)
        return &m_input;
    return n == 1 ? &m_output : nullptr;
}
