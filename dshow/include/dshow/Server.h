// In-process COM server: the class table, the class factory and
// self-registration of servers and filters.
//
// A server module defines the table and links DllEntry (dshow_add_server in
// dshow/CMakeLists.txt does both the export file and the link):
//
//   CFactoryTemplate g_Templates[] = {
//       {L"My Filter", &CLSID_MyFilter, CMyFilter::CreateInstance, &g_setupMyFilter},
//       {L"My Page", &CLSID_MyPage, CMyPage::CreateInstance},
//   };
//   int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
#pragma once

#include <dshow.h>

#include "dshow/Unknown.h"

// Registration data of a filter for IFilterMapper2 (media types, pins, the
// filter itself). These are this library's own types.
struct AMOVIESETUP_MEDIATYPE {
    const CLSID* clsMajorType;
    const CLSID* clsMinorType;
};

struct AMOVIESETUP_PIN {
    const WCHAR* strName;
    BOOL bRendered;
    BOOL bOutput;
    BOOL bZero;
    BOOL bMany;
    const CLSID* clsConnectsToFilter;
    const WCHAR* strConnectsToPin;
    UINT nMediaTypes;
    const AMOVIESETUP_MEDIATYPE* lpMediaType;
};

struct AMOVIESETUP_FILTER {
    const CLSID* clsID;
    const WCHAR* strName;
    DWORD dwMerit;
    UINT nPins;
    const AMOVIESETUP_PIN* lpPin;
};

// Makes an object for the factory: the object (its reference count 0) and
// *phr set, or null when memory runs out.
typedef CUnknown* (*LPFNNewCOMObject)(LPUNKNOWN outer, HRESULT* phr);

struct CFactoryTemplate {
    const WCHAR* m_Name;
    const CLSID* m_ClsID;
    LPFNNewCOMObject m_lpfnNew;
    // Filter registration data; null for classes that are not filters.
    const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter = nullptr;
    // Filter category; null: the DirectShow filters category.
    const CLSID* m_pCategory = nullptr;
    // Instance name in the category (the device moniker's name); null: the
    // class identifier.
    const WCHAR* m_pInstanceName = nullptr;

    BOOL IsClassID(REFCLSID clsid) const { return IsEqualCLSID(*m_ClsID, clsid); }
    CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr) const { return m_lpfnNew(outer, phr); }
};

// Defined by each server module.
extern CFactoryTemplate g_Templates[];
extern int g_cTemplates;

class CClassFactory : public IClassFactory {
public:
    explicit CClassFactory(const CFactoryTemplate* entry);
    virtual ~CClassFactory();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) override;
    STDMETHODIMP LockServer(BOOL lock) override;

    // LockServer calls outstanding and class objects alive (for
    // DllCanUnloadNow: the module stays while either is there).
    static LONG ServerLocks();
    static LONG FactoriesAlive();

private:
    const CFactoryTemplate* m_entry;
    volatile LONG m_cRef = 0;
};

// The module (DLL or program) this library was linked into: its resources
// and its file name.
HINSTANCE ModuleInstance();

// Writes or removes HKEY_CLASSES_ROOT\CLSID\{clsid} with its name and
// InprocServer32 (this module's path, ThreadingModel "Both").
HRESULT RegisterServer(REFCLSID clsid, const WCHAR* name, BOOL doRegister);
// Registers or unregisters a filter with IFilterMapper2 in a category
// (null: DirectShow filters) under an instance name (null: the class
// identifier). COM must be initialised.
HRESULT RegisterFilter(const AMOVIESETUP_FILTER& filter, const CLSID* category,
                       const WCHAR* instanceName, BOOL doRegister);
// Every class of g_Templates: servers, then filters (the reverse order when
// unregistering). Initialises COM for the call.
HRESULT AMovieDllRegisterServer2(BOOL doRegister);
// The class object of g_Templates for DllGetClassObject.
HRESULT AMovieGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
// S_OK when no object, class object or server lock is left.
HRESULT AMovieCanUnloadNow();
