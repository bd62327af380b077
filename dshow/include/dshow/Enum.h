// Enumerators of a filter's pins and of a pin's preferred media types.
#pragma once

#include <dshow.h>

#include "dshow/Unknown.h"

class CBaseFilter;
class CBasePin;

// Walks the filter's pins by index; once the filter's pins change, every call
// but Reset answers VFW_E_ENUM_OUT_OF_SYNC.
class CEnumPins : public CUnknown, public IEnumPins {
public:
    // copyFrom: the enumerator to clone, or null for a fresh one.
    CEnumPins(CBaseFilter* filter, const CEnumPins* copyFrom);
    ~CEnumPins() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumPins** clone) override;

private:
    BOOL OutOfSync() const;

    CBaseFilter* m_pFilter;
    int m_position = 0;
    LONG m_version;
};

// Walks CBasePin::GetMediaType positions; each type handed out is a
// CoTaskMemAlloc copy that the caller frees with DeleteMediaType.
class CEnumMediaTypes : public CUnknown, public IEnumMediaTypes {
public:
    CEnumMediaTypes(CBasePin* pin, const CEnumMediaTypes* copyFrom);
    ~CEnumMediaTypes() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumMediaTypes** clone) override;

private:
    int CountTypes() const;

    CBasePin* m_pPin;
    int m_position = 0;
};
