/*
 * Implements the COM enumerators that hand out a filter's pins and a pin's media types. Both hold
 * a reference on the object they walk and an index into it, and ask that object for items as the
 * caller steps through Next and Skip. The pin enumerator also records the filter's pin version and
 * refuses to go on once that changes, until Reset takes the new one. The media type enumerator has
 * no such check and reads the pin's list afresh on each call.
 */
#include "dshow/Enum.h"

#include <new>

#include "dshow/Filter.h"
#include "dshow/MediaType.h"
#include "dshow/Pin.h"

// ---------------------------------------------------------------- pins

CEnumPins::CEnumPins(CBaseFilter* filter, const CEnumPins* copyFrom)
    : CUnknown(TEXT("Pin enumerator"), nullptr),
      m_pFilter(filter),
      m_position(copyFrom ? copyFrom->m_position : 0),
      m_version(copyFrom ? copyFrom->m_version : filter->GetPinVersion()) {
    // This reference keeps the filter alive while the enumerator exists; the destructor gives it
    // back.
    m_pFilter->AddRef();
}

CEnumPins::~CEnumPins() { m_pFilter->Release(); }

STDMETHODIMP CEnumPins::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IEnumPins)
        return GetInterface(static_cast<IEnumPins*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

BOOL CEnumPins::OutOfSync() const { return m_version != m_pFilter->GetPinVersion(); }

STDMETHODIMP CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched) {
    if (!pins)
        return E_POINTER;
    // Without fetched the caller cannot learn how many entries were filled, so it may be left out
    // only for a single item, where the return code tells.
    if (!fetched && count != 1)
        return E_INVALIDARG;
    if (OutOfSync())
        return VFW_E_ENUM_OUT_OF_SYNC;
    ULONG taken = 0;
    while (taken < count && m_position < m_pFilter->GetPinCount()) {
        CBasePin* pin = m_pFilter->GetPin(m_position++);
        if (!pin)
            break;
        pins[taken] = pin;
        pin->AddRef();
        ++taken;
    }
    if (fetched)
        *fetched = taken;
    // Asking for 3 with 2 pins left fills two entries, sets fetched to 2 and returns S_FALSE. The
    // caller still has to release those two.
    return taken == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumPins::Skip(ULONG count) {
    if (OutOfSync())
        return VFW_E_ENUM_OUT_OF_SYNC;
    // A skip past the end moves nothing: at position 1 of 3 pins two are left, so Skip(2) succeeds
    // and Skip(3) returns S_FALSE.
    if (static_cast<ULONG>(m_pFilter->GetPinCount() - m_position) < count)
        return S_FALSE;
    m_position += static_cast<int>(count);
    return S_OK;
}

STDMETHODIMP CEnumPins::Reset() {
    m_position = 0;
    m_version = m_pFilter->GetPinVersion();
    return S_OK;
}

STDMETHODIMP CEnumPins::Clone(IEnumPins** clone) {
    if (!clone)
        return E_POINTER;
    *clone = nullptr;
    if (OutOfSync())
        return VFW_E_ENUM_OUT_OF_SYNC;
    // The copy takes over position and version, so it goes on from the same pin and falls out of
    // sync at the same change.
    auto* copy = new (std::nothrow) CEnumPins(m_pFilter, this);
    if (!copy)
        return E_OUTOFMEMORY;
    copy->AddRef();
    *clone = copy;
    return S_OK;
}

// ---------------------------------------------------------------- media types

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, const CEnumMediaTypes* copyFrom)
    : CUnknown(TEXT("Media type enumerator"), nullptr),
      m_pPin(pin),
      m_position(copyFrom ? copyFrom->m_position : 0) {
    m_pPin->AddRef();
}

CEnumMediaTypes::~CEnumMediaTypes() { m_pPin->Release(); }

STDMETHODIMP CEnumMediaTypes::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IEnumMediaTypes)
        return GetInterface(static_cast<IEnumMediaTypes*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Asks the pin for index 0, 1, 2 and so on until the answer is not S_OK. A GetMediaType override
// must therefore refuse some index, or this loop does not end.
int CEnumMediaTypes::CountTypes() const {
    int count = 0;
    CMediaType type;
    while (m_pPin->GetMediaType(count, &type) == S_OK)
        ++count;
    return count;
}

STDMETHODIMP CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
    if (!types)
        return E_POINTER;
    if (!fetched && count != 1)
        return E_INVALIDARG;
    ULONG taken = 0;
    while (taken < count) {
        CMediaType type;
        if (m_pPin->GetMediaType(m_position, &type) != S_OK)
            break;
        // type is destroyed at the end of this pass, so the caller gets a separate copy, to be
        // freed with DeleteMediaType.
        AM_MEDIA_TYPE* copy = CreateMediaType(&type);
        if (!copy) {
            // The caller is told that nothing was fetched and will free nothing, so the copies
            // already in the array are freed here.
            while (taken > 0)
                DeleteMediaType(types[--taken]);
            if (fetched)
                *fetched = 0;
            return E_OUTOFMEMORY;
        }
        types[taken++] = copy;
        ++m_position;
    }
    if (fetched)
        *fetched = taken;
    return taken == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumMediaTypes::Skip(ULONG count) {
    if (static_cast<ULONG>(CountTypes() - m_position) < count)
        return S_FALSE;
    m_position += static_cast<int>(count);
    return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Reset() {
    m_position = 0;
    return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Clone(IEnumMediaTypes** clone) {
    if (!clone)
        return E_POINTER;
    auto* copy = new (std::nothrow) CEnumMediaTypes(m_pPin, this);
    *clone = copy;
    if (!copy)
        return E_OUTOFMEMORY;
    copy->AddRef();
    return S_OK;
}
