/*
 * Offers a byte stream through one output pin, which sends its type questions and Length to the
 * virtual hooks here and its reads to the request engine. One stored media type answers the type
 * hooks, so it has to be set before the pin connects.
 */
#include "filters/pullsource/PullSourceFilter.h"

CPullSourceFilter::CPullSourceFilter(LPCTSTR objectName, LPUNKNOWN outer, REFCLSID clsid, IByteStream* stream,
                                     LPCWSTR outputPinName, HRESULT* phr)
    : CBaseFilter(objectName, outer, &m_filterLock, clsid, phr),
      m_io(stream),
      m_outputPin(this, &m_filterLock, &m_io, outputPinName, phr) {}

CPullSourceFilter::~CPullSourceFilter() = default;

int CPullSourceFilter::GetPinCount() { return 1; }

CBasePin* CPullSourceFilter::GetPin(int n) { return n == 0 ? &m_outputPin : nullptr; }

HRESULT CPullSourceFilter::CheckOutputType(const CMediaType* type) {
    return (*type->Type() == *m_outputType.Type() && *type->Subtype() == *m_outputType.Subtype()) ? S_OK
                                                                                                 : S_FALSE;
}

HRESULT CPullSourceFilter::GetOutputType(int position, CMediaType* type) {
    if (position < 0)
        return E_INVALIDARG;
    // VFW_S_NO_MORE_ITEMS is a success code, so a caller must compare with S_OK, not SUCCEEDED,
    // before it uses the type.
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    *type = m_outputType;
    return S_OK;
}

HRESULT CPullSourceFilter::EnumOutputTypes(IEnumMediaTypes** types) { return m_outputPin.EnumOwnMediaTypes(types); }

HRESULT CPullSourceFilter::GetLength(LONGLONG* total, LONGLONG* available) {
    return m_io.Length(total, available);
}
