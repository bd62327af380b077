// The non-delegating unknown: reference counting and interface lookup of an
// object that may be aggregated by an outer one.
#pragma once

#include <windows.h>
#include <unknwn.h>

// Same slot layout as IUnknown, so an outer object that holds it as an
// IUnknown reaches the inner object's own methods.
struct INonDelegatingUnknown {
    virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;
};

class CUnknown : public INonDelegatingUnknown {
public:
    // outer: the controlling unknown when aggregated, else null.
    CUnknown(LPCTSTR objectName, LPUNKNOWN outer, HRESULT* phr = nullptr);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    // The unknown that IUnknown calls go to: the outer one, or this object.
    LPUNKNOWN GetOwner() const { return m_owner; }

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    // Objects of this module alive now (for DllCanUnloadNow).
    static LONG ObjectsActive();

protected:
    volatile LONG m_cRef = 0;

private:
    LPUNKNOWN m_owner;
};

// Hands out an interface pointer with a reference added.
HRESULT GetInterface(LPUNKNOWN unknown, void** ppv);

// IUnknown of a CUnknown-derived class that also implements COM interfaces:
// everything goes to the owner.
#define DECLARE_IUNKNOWN                                                       \
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {            \
        return GetOwner()->QueryInterface(riid, ppv);                          \
    }                                                                          \
    STDMETHODIMP_(ULONG) AddRef() override { return GetOwner()->AddRef(); }    \
    STDMETHODIMP_(ULONG) Release() override { return GetOwner()->Release(); }
