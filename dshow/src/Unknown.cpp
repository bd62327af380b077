/*
 * Keeps a COM object's own reference count and identity apart from the IUnknown that its clients
 * see, so that the object can stand alone or inside an aggregating outer, while a shared counter
 * tracks how many such objects exist.
 */
#include "dshow/Unknown.h"

namespace {
volatile LONG g_objectsActive = 0;
}

// Without an outer, the object's non-delegating interface poses as its IUnknown, which relies on
// both having the same vtable order.
CUnknown::CUnknown(LPCTSTR, LPUNKNOWN outer, HRESULT*)
    : m_owner(outer ? outer
                    : reinterpret_cast<LPUNKNOWN>(static_cast<INonDelegatingUnknown*>(this))) {
    InterlockedIncrement(&g_objectsActive);
}

CUnknown::~CUnknown() { InterlockedDecrement(&g_objectsActive); }

LONG CUnknown::ObjectsActive() { return g_objectsActive; }

HRESULT STDMETHODCALLTYPE CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown)
        return GetInterface(reinterpret_cast<LPUNKNOWN>(static_cast<INonDelegatingUnknown*>(this)), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingAddRef() { return InterlockedIncrement(&m_cRef); }

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingRelease() {
    LONG count = InterlockedDecrement(&m_cRef);
    if (count == 0) {
        // A destructor that hands out and drops references must not come
        // back here.
        m_cRef = 1;
        delete this;
        return 0;
    }
    return count;
}

HRESULT GetInterface(LPUNKNOWN unknown, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = unknown;
    // Counts through the pointer handed out, so an aggregated interface counts on the outer.
    unknown->AddRef();
    return S_OK;
}
