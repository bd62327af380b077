// The exports of an in-process server over g_Templates. Linked only into
// server modules, through the export file (see dshow_add_server).
#include <new>

#include "dshow/Server.h"

namespace {

// Scans from the front, so if a CLSID appears twice the earlier entry wins. A null result means
// that this module does not serve the class.
const CFactoryTemplate* FindTemplate(REFCLSID clsid) {
    for (int i = 0; i < g_cTemplates; ++i) {
        if (g_Templates[i].IsClassID(clsid))
            return &g_Templates[i];
    }
    return nullptr;
}

}  // namespace

HRESULT AMovieGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // The interface is checked before the class, so a wrong interface on an unknown class gives
    // E_NOINTERFACE.
    if (riid != IID_IUnknown && riid != IID_IClassFactory)
        return E_NOINTERFACE;
    const CFactoryTemplate* entry = FindTemplate(clsid);
    if (!entry)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) CClassFactory(entry);
    if (!factory)
        return E_OUTOFMEMORY;
    // This reference belongs to the caller, who ends it with Release.
    factory->AddRef();
    *ppv = static_cast<IClassFactory*>(factory);
    return S_OK;
}

HRESULT AMovieCanUnloadNow() {
    // One live object, one server lock or one factory is enough to answer S_FALSE, since a client
    // could still call into the module through it.
    return (CUnknown::ObjectsActive() == 0 && CClassFactory::ServerLocks() == 0 &&
            CClassFactory::FactoriesAlive() == 0)
               ? S_OK
               : S_FALSE;
}

HRESULT AMovieDllRegisterServer2(BOOL doRegister) {
    HRESULT init = CoInitialize(nullptr);
    HRESULT result = S_OK;
    // Keeps the first failure only; later ones do not replace it. The registering loops also stop
    // on it, as they test result before each step.
    auto keep = [&result](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    };
    if (doRegister) {
        for (int i = 0; i < g_cTemplates && SUCCEEDED(result); ++i)
            keep(RegisterServer(*g_Templates[i].m_ClsID, g_Templates[i].m_Name, TRUE));
        // Filters follow once the servers are registered, and the removal branch undoes both steps
        // in the opposite order, from the last entry to the first.
        for (int i = 0; i < g_cTemplates && SUCCEEDED(result); ++i) {
            const CFactoryTemplate& entry = g_Templates[i];
            if (entry.m_pAMovieSetup_Filter)
                keep(RegisterFilter(*entry.m_pAMovieSetup_Filter, entry.m_pCategory, entry.m_pInstanceName, TRUE));
        }
    } else {
        // Everything is removed that can be, whatever fails on the way.
        for (int i = g_cTemplates - 1; i >= 0; --i) {
            const CFactoryTemplate& entry = g_Templates[i];
            if (entry.m_pAMovieSetup_Filter)
                keep(RegisterFilter(*entry.m_pAMovieSetup_Filter, entry.m_pCategory, entry.m_pInstanceName, FALSE));
        }
        for (int i = g_cTemplates - 1; i >= 0; --i)
            keep(RegisterServer(*g_Templates[i].m_ClsID, g_Templates[i].m_Name, FALSE));
    }
    // Only a successful CoInitialize may be balanced. S_FALSE, for a thread where COM was already
    // set up, counts as success; RPC_E_CHANGED_MODE does not, and the work above then ran in the
    // existing apartment.
    if (SUCCEEDED(init))
        CoUninitialize();
    return result;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) { return AMovieGetClassObject(clsid, riid, ppv); }

STDAPI DllCanUnloadNow() { return AMovieCanUnloadNow(); }

STDAPI DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }

STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
