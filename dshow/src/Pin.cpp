/*
 * Implements the pins of a filter: connecting and agreeing on a media type, choosing the
 * allocator, and passing samples and stream events. Connect on one pin picks candidate types and
 * tries them in turn; for each it prepares itself, calls ReceiveConnection on the peer and then
 * completes its own side, where an output pin settles the allocator. Once connected, the output
 * pin sends samples through the peer's IMemInputPin and the other notices through its IPin.
 * m_Connected, m_mt and the allocator are set up in this sequence and cleared again when an
 * attempt fails or the pin is disconnected.
 */
#include "dshow/Pin.h"

#include <new>

#include "dshow/Allocator.h"
#include "dshow/Enum.h"
#include "dshow/Filter.h"

namespace {

// A check that answers S_FALSE, E_FAIL or E_INVALIDARG refuses the type;
// other errors say more and are passed on.
HRESULT TypeRefusal(HRESULT hr) {
    // S_FALSE is a success code yet still a refusal, so it has to be turned into an error.
    // E_OUTOFMEMORY, for example, passes unchanged.
    return (SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
}

}  // namespace

// ---------------------------------------------------------------- base pin

CBasePin::CBasePin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR pinName,
                   PIN_DIRECTION direction)
    : CUnknown(objectName, nullptr, phr),
      m_pFilter(filter),
      m_pLock(lock),
      m_name(pinName ? pinName : L""),
      m_dir(direction) {}

CBasePin::~CBasePin() {
    if (m_Connected)
        m_Connected->Release();
}

STDMETHODIMP CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IPin)
        return GetInterface(static_cast<IPin*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// A pin has no lifetime of its own: references to it count on the filter's owner, so a client that
// holds a pin keeps the whole filter alive, and releasing a pin does not delete the pin itself.
STDMETHODIMP_(ULONG) CBasePin::NonDelegatingAddRef() { return m_pFilter->GetOwner()->AddRef(); }

STDMETHODIMP_(ULONG) CBasePin::NonDelegatingRelease() { return m_pFilter->GetOwner()->Release(); }

BOOL CBasePin::IsStopped() const { return m_pFilter->IsStopped(); }

// type may be null, for any type, or leave fields as GUID_NULL. The lock is held during the whole
// negotiation, the calls into the peer included.
STDMETHODIMP CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) {
    if (!receivePin)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (m_Connected)
        return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped() && !m_bCanReconnectWhenActive)
        return VFW_E_NOT_STOPPED;
    CMediaType wanted;
    if (type)
        wanted = *type;
    return AgreeMediaType(receivePin, type ? &wanted : nullptr);
}

HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const CMediaType* type) {
    // A complete type leaves nothing to search for, so it is tried once and its result is final.
    if (type && !type->IsPartiallySpecified())
        return AttemptConnection(receivePin, type);

    HRESULT result = VFW_E_NO_ACCEPTABLE_TYPES;
    for (int pass = 0; pass < 2; ++pass) {
        // With m_bTryMyTypesFirst set, pass 0 gives true == true, our own types, and pass 1 false
        // == true, the peer's. With it clear, pass 0 takes the peer's types and pass 1 ours.
        bool ours = (pass == 0) == (m_bTryMyTypesFirst != FALSE);
        IEnumMediaTypes* types = nullptr;
        HRESULT hr = ours ? EnumMediaTypes(&types) : receivePin->EnumMediaTypes(&types);
        // A side that cannot list its types does not end the search; the other side still gets its
        // pass.
        if (FAILED(hr) || !types)
            continue;
        hr = TryMediaTypes(receivePin, type, types);
        types->Release();
        if (SUCCEEDED(hr))
            return hr;
        // Having found no acceptable type says little, so it does not cover up a more telling
        // error from the other pass.
        if (hr != VFW_E_NO_ACCEPTABLE_TYPES)
            result = hr;
    }
    return result;
}

HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* types) {
    HRESULT result = VFW_E_NO_ACCEPTABLE_TYPES;
    for (;;) {
        AM_MEDIA_TYPE* next = nullptr;
        ULONG fetched = 0;
        if (types->Next(1, &next, &fetched) != S_OK || !next)
            return result;
        // The copy lets the enumerator's structure be freed at once, so none of the exits below
        // has to do it.
        CMediaType candidate(*next);
        DeleteMediaType(next);
        if (partial && !candidate.MatchesPartial(partial))
            continue;
        HRESULT hr = AttemptConnection(receivePin, &candidate);
        if (SUCCEEDED(hr))
            return hr;
        // A plain refusal of a type says less than another error.
        if (hr != VFW_E_TYPE_NOT_ACCEPTED)
            result = hr;
    }
}

// Makes one full attempt with one type. On failure the pin is back in its unconnected state, so
// TryMediaTypes can go straight on to the next candidate.
HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType* type) {
    HRESULT hr = CheckConnect(receivePin);
    if (FAILED(hr)) {
        // An override of CheckConnect may have acquired something before it failed, as the output
        // pin does with the peer's IMemInputPin; BreakConnect is what gives it up.
        BreakConnect();
        return hr;
    }
    // The peer is known while the type is checked.
    m_Connected = receivePin;
    m_Connected->AddRef();
    hr = CheckMediaType(type);
    // Only S_OK accepts a type. S_FALSE passes SUCCEEDED, so the comparison must be exact.
    if (hr == S_OK) {
        hr = SetMediaType(type);
        if (SUCCEEDED(hr)) {
            // The type is stored on this side before the peer is asked, and CompleteConnect runs
            // only after the peer has agreed, because the allocator is then settled with a peer
            // that is already connected.
            hr = receivePin->ReceiveConnection(static_cast<IPin*>(this), type);
            if (SUCCEEDED(hr)) {
                hr = CompleteConnect(receivePin);
                if (SUCCEEDED(hr))
                    return hr;
                // The peer has already recorded the connection, so it is told to drop its half as
                // well.
                receivePin->Disconnect();
            }
        }
    } else {
        hr = TypeRefusal(hr);
    }
    // Here BreakConnect runs after m_Connected is cleared, while in Disconnect it runs before. An
    // override must therefore cope with a null m_Connected.
    m_Connected->Release();
    m_Connected = nullptr;
    m_mt.InitMediaType();
    BreakConnect();
    return hr;
}

// The passive half of a connection, called by the peer from its AttemptConnection. The steps
// mirror those there, but the type is fixed: this side takes it or refuses it, and the connector
// moves on to the next.
STDMETHODIMP CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
    if (!connector || !type)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (m_Connected)
        return VFW_E_ALREADY_CONNECTED;
    // The filter has to be stopped unless the pin was set up to reconnect while active.
    if (!IsStopped() && !m_bCanReconnectWhenActive)
        return VFW_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(connector);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    CMediaType offered(*type);
    m_Connected = connector;
    m_Connected->AddRef();
    hr = CheckMediaType(&offered);
    if (hr == S_OK) {
        hr = SetMediaType(&offered);
        if (SUCCEEDED(hr)) {
            hr = CompleteConnect(connector);
            if (SUCCEEDED(hr))
                return hr;
        }
    } else {
        hr = TypeRefusal(hr);
    }
    m_Connected->Release();
    m_Connected = nullptr;
    m_mt.InitMediaType();
    BreakConnect();
    return hr;
}

// Ends this side only; the peer needs its own call. A pin that was not connected returns S_FALSE,
// which is no error.
STDMETHODIMP CBasePin::Disconnect() {
    CAutoLock lock(m_pLock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    if (!m_Connected)
        return S_FALSE;
    // If BreakConnect fails, the connection and its type stay as they are.
    HRESULT hr = BreakConnect();
    if (FAILED(hr))
        return hr;
    m_Connected->Release();
    m_Connected = nullptr;
    m_mt.InitMediaType();
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** pin) {
    if (!pin)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *pin = m_Connected;
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    // The caller owns this reference and must release it.
    m_Connected->AddRef();
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
    if (!type)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (!m_Connected) {
        // The caller's struct may hold anything: clear it, free nothing.
        ZeroMemory(type, sizeof(*type));
        return VFW_E_NOT_CONNECTED;
    }
    // The caller receives its own format block and must free it with FreeMediaType.
    return CopyMediaType(type, &m_mt);
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* info) {
    if (!info)
        return E_POINTER;
    info->pFilter = m_pFilter;
    // pFilter goes out with a reference that the caller must release.
    m_pFilter->AddRef();
    // The name is cut to leave a place for the terminator: with MAX_PIN_NAME at 128, at most 127
    // characters are copied.
    size_t length = m_name.size() < MAX_PIN_NAME - 1 ? m_name.size() : MAX_PIN_NAME - 1;
    m_name.copy(info->achName, length);
    info->achName[length] = L'\0';
    info->dir = m_dir;
    return S_OK;
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* direction) {
    if (!direction)
        return E_POINTER;
    *direction = m_dir;
    return S_OK;
}

STDMETHODIMP CBasePin::QueryId(LPWSTR* id) {
    if (!id)
        return E_POINTER;
    // The terminator is counted in: a name of two characters takes (2 + 1) * 2 = 6 bytes. The
    // caller frees the string with CoTaskMemFree.
    size_t bytes = (m_name.size() + 1) * sizeof(WCHAR);
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*id)
        return E_OUTOFMEMORY;
    CopyMemory(*id, m_name.c_str(), bytes);
    return S_OK;
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* type) {
    if (!type)
        return E_POINTER;
    CMediaType offered(*type);
    // An error from the check also becomes S_FALSE, since the question here is only yes or no.
    return CheckMediaType(&offered) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (!types)
        return E_POINTER;
    auto* enumerator = new (std::nothrow) CEnumMediaTypes(this, nullptr);
    *types = enumerator;
    if (!enumerator)
        return E_OUTOFMEMORY;
    enumerator->AddRef();
    return S_OK;
}

STDMETHODIMP CBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

STDMETHODIMP CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    m_tStart = start;
    m_tStop = stop;
    m_dRate = rate;
    return S_OK;
}

HRESULT CBasePin::SetMediaType(const CMediaType* type) { return m_mt.Set(*type); }

HRESULT CBasePin::CheckConnect(IPin* pin) {
    PIN_DIRECTION peer;
    HRESULT hr = pin->QueryDirection(&peer);
    if (FAILED(hr))
        return hr;
    // Two inputs or two outputs cannot be joined.
    return peer == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::BreakConnect() { return S_OK; }

HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }

// CEnumMediaTypes stops at the first answer that is not S_OK, so a pin without an override offers
// an empty list and relies on the peer's types.
HRESULT CBasePin::GetMediaType(int, CMediaType*) { return E_UNEXPECTED; }

HRESULT CBasePin::Active() { return S_OK; }

HRESULT CBasePin::Inactive() {
    m_bRunTimeError = FALSE;
    return S_OK;
}

HRESULT CBasePin::Run(REFERENCE_TIME) { return S_OK; }

// ---------------------------------------------------------------- input pin

CBaseInputPin::CBaseInputPin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                             LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, phr, pinName, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
    if (m_pAllocator)
        m_pAllocator->Release();
}

STDMETHODIMP CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IMemInputPin)
        return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

// Creates an allocator on first request and offers the same one from then on, until
// NotifyAllocator replaces it or the connection is broken.
STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
    if (!allocator)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (!m_pAllocator) {
        HRESULT hr = S_OK;
        auto* created = new (std::nothrow) CMemAllocator(TEXT("Input allocator"), nullptr, &hr);
        if (!created)
            return E_OUTOFMEMORY;
        if (FAILED(hr)) {
            // No reference has been taken yet, so the object is deleted directly and not released.
            delete created;
            return hr;
        }
        m_pAllocator = created;
        m_pAllocator->AddRef();
    }
    *allocator = m_pAllocator;
    // A second reference, for the caller; the one above belongs to m_pAllocator.
    m_pAllocator->AddRef();
    return S_OK;
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
    if (!allocator)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // The allocator is often the one that GetAllocator gave out and m_pAllocator already holds, so
    // it is referenced before the old one is released.
    allocator->AddRef();
    if (m_pAllocator)
        m_pAllocator->Release();
    m_pAllocator = allocator;
    m_bReadOnly = readOnly;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

// S_OK is the only answer that lets data through. Flushing gives S_FALSE, which tells the sender
// to stop without reporting an error, and it is tested ahead of the runtime error, so it hides
// that error while it lasts.
HRESULT CBaseInputPin::CheckStreaming() {
    if (!IsConnected())
        return VFW_E_NOT_CONNECTED;
    if (IsStopped())
        return VFW_E_WRONG_STATE;
    if (m_bFlushing)
        return S_FALSE;
    if (m_bRunTimeError)
        return VFW_E_RUNTIME_ERROR;
    return S_OK;
}

// Checks the state and takes over a type change; the sample's data is not touched here. A derived
// pin calls this first and uses the sample only on S_OK.
STDMETHODIMP CBaseInputPin::Receive(IMediaSample* sample) {
    if (!sample)
        return E_POINTER;
    HRESULT hr = CheckStreaming();
    if (hr != S_OK)
        return hr;
    AM_MEDIA_TYPE* changed = nullptr;
    // A sample carries a type only when the format changes from it onward; without one there is
    // nothing more to check.
    if (sample->GetMediaType(&changed) != S_OK || !changed)
        return S_OK;
    CMediaType type(*changed);
    DeleteMediaType(changed);
    // After a refusal CheckStreaming returns VFW_E_RUNTIME_ERROR for later samples, until EndFlush
    // or Inactive clears m_bRunTimeError.
    if (CheckMediaType(&type) != S_OK) {
        // A type we cannot take ends this stream.
        m_bRunTimeError = TRUE;
        EndOfStream();
        m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
        return VFW_E_INVALIDMEDIATYPE;
    }
    return SetMediaType(&type);
}

// processed counts the samples accepted before the first answer other than S_OK: if the third of
// four returns S_FALSE, it ends at 2 and S_FALSE is returned.
STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** samples, long count, long* processed) {
    if (!samples || !processed)
        return E_POINTER;
    *processed = 0;
    HRESULT hr = S_OK;
    while (*processed < count) {
        hr = Receive(samples[*processed]);
        if (hr != S_OK)
            break;
        ++*processed;
    }
    return hr;
}

// S_OK means that Receive may block, so an upstream filter should be ready to wait in it.
STDMETHODIMP CBaseInputPin::ReceiveCanBlock() { return S_OK; }

STDMETHODIMP CBaseInputPin::EndOfStream() { return CheckStreaming(); }

// From here CheckStreaming turns samples away with S_FALSE, until EndFlush.
STDMETHODIMP CBaseInputPin::BeginFlush() {
    m_bFlushing = TRUE;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush() {
    m_bFlushing = FALSE;
    // A flush starts the stream afresh, so an earlier type error no longer blocks it.
    m_bRunTimeError = FALSE;
    return S_OK;
}

HRESULT CBaseInputPin::BreakConnect() {
    if (m_pAllocator) {
        // Others may still hold the allocator, so releasing it alone would not shut it down;
        // Decommit does, whoever else has a reference.
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
    m_bRunTimeError = FALSE;
    m_bFlushing = FALSE;
    // Decommitting wakes an upstream thread that waits for a free sample.
    if (m_pAllocator)
        m_pAllocator->Decommit();
    return S_OK;
}

// ---------------------------------------------------------------- output pin

CBaseOutputPin::CBaseOutputPin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                               LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, phr, pinName, PINDIR_OUTPUT) {}

CBaseOutputPin::~CBaseOutputPin() {
    if (m_pAllocator)
        m_pAllocator->Release();
    if (m_pInputPin)
        m_pInputPin->Release();
}

// Beyond the direction, the peer must offer IMemInputPin, the way by which samples travel. The
// pointer is kept in m_pInputPin for the connection and released in BreakConnect.
HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr))
        return hr;
    if (FAILED(pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_pInputPin)))) {
        m_pInputPin = nullptr;
        return VFW_E_NO_TRANSPORT;
    }
    return S_OK;
}

// Relies on m_pInputPin from CheckConnect. The chosen allocator is left in m_pAllocator with one
// reference.
HRESULT CBaseOutputPin::CompleteConnect(IPin*) { return DecideAllocator(m_pInputPin, &m_pAllocator); }

HRESULT CBaseOutputPin::BreakConnect() {
    if (m_pAllocator) {
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    if (m_pInputPin) {
        m_pInputPin->Release();
        m_pInputPin = nullptr;
    }
    return S_OK;
}

// Buffers exist only between Active and Inactive. Without an allocator this fails, and the
// filter's Pause fails with it.
HRESULT CBaseOutputPin::Active() {
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->Commit();
}

HRESULT CBaseOutputPin::Inactive() {
    m_bRunTimeError = FALSE;
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->Decommit();
}

// These notices run downstream and are sent by the Deliver methods; an output pin is not a place
// to receive them, so all three answer with an error.
STDMETHODIMP CBaseOutputPin::EndOfStream() { return E_UNEXPECTED; }

STDMETHODIMP CBaseOutputPin::BeginFlush() { return E_UNEXPECTED; }

STDMETHODIMP CBaseOutputPin::EndFlush() { return E_UNEXPECTED; }

// Tries the peer's allocator first and one of our own if that fails at any step, be it getting it,
// sizing it or announcing it. On success *allocator holds one reference; on failure it is null.
HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
    *allocator = nullptr;
    ALLOCATOR_PROPERTIES props = {};
    // The result may be ignored: CBaseInputPin answers E_NOTIMPL, and props then keeps its zeros,
    // meaning no wishes. An alignment of zero is of no use, so it is raised to 1 below.
    pin->GetAllocatorRequirements(&props);
    if (props.cbAlign == 0)
        props.cbAlign = 1;

    HRESULT hr = pin->GetAllocator(allocator);
    if (SUCCEEDED(hr)) {
        hr = DecideBufferSize(*allocator, &props);
        if (SUCCEEDED(hr)) {
            // The peer is told even when the allocator is its own, since only this call settles
            // which one is used. FALSE says that the samples are not read-only.
            hr = pin->NotifyAllocator(*allocator, FALSE);
            if (SUCCEEDED(hr))
                return S_OK;
        }
    }
    // The rejected allocator is released before InitAllocator overwrites the pointer.
    if (*allocator) {
        (*allocator)->Release();
        *allocator = nullptr;
    }

    hr = InitAllocator(allocator);
    if (FAILED(hr))
        return hr;
    hr = DecideBufferSize(*allocator, &props);
    if (SUCCEEDED(hr)) {
        hr = pin->NotifyAllocator(*allocator, FALSE);
        if (SUCCEEDED(hr))
            return S_OK;
    }
    (*allocator)->Release();
    *allocator = nullptr;
    return hr;
}

// Supplies the fallback allocator for DecideAllocator, with one reference for the caller. It has
// no size yet; DecideBufferSize comes next.
HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** allocator) {
    HRESULT hr = S_OK;
    auto* created = new (std::nothrow) CMemAllocator(TEXT("Output allocator"), nullptr, &hr);
    if (!created)
        return E_OUTOFMEMORY;
    if (FAILED(hr)) {
        delete created;
        return hr;
    }
    *allocator = created;
    created->AddRef();
    return S_OK;
}

// This can wait until a sample is free. Decommitting the allocator, as Inactive does, ends the
// wait with an error, so callers must handle failure while stopping.
HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                          DWORD flags) {
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->GetBuffer(sample, start, stop, flags);
}

// Runs the peer's Receive on the calling thread, so it lasts as long as the peer takes. Any result
// but S_OK, S_FALSE included, means that no more samples should be sent.
HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
    if (!m_pInputPin)
        return VFW_E_NOT_CONNECTED;
    return m_pInputPin->Receive(sample);
}

// Goes through m_Connected, because the end of stream, flushes and new segments belong to IPin,
// while samples use IMemInputPin.
HRESULT CBaseOutputPin::DeliverEndOfStream() {
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    return m_Connected->EndOfStream();
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    return m_Connected->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    return m_Connected->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    return m_Connected->NewSegment(start, stop, rate);
}
