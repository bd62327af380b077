/*
 * Creates COM objects through a class factory and writes or removes their registration. The
 * factory holds a template entry and calls its creation function, while two global counters,
 * changed with interlocked operations, track server locks and living factories. RegisterServer
 * writes the class keys itself; RegisterFilter goes through the system's filter mapper to register
 * but deletes the registry key directly to unregister. Both treat a key that is already gone as a
 * successful removal.
 */
#include "dshow/Server.h"

#include <string>
#include <vector>

namespace {

volatile LONG g_serverLocks = 0;
volatile LONG g_factoriesAlive = 0;

std::wstring ClassKeyPath(REFCLSID clsid) {
    // The text form of a GUID has 38 characters, 39 with its null, so 40 are enough.
    WCHAR text[40];
    StringFromGUID2(clsid, text, 40);
    return std::wstring(L"CLSID\\") + text;
}

LONG SetStringValue(HKEY key, const WCHAR* name, const std::wstring& value) {
    // The registry expects the size in bytes with the terminating null: "Both" is stored as (4 +
    // 1) * 2 = 10 bytes.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
}

}  // namespace

// ---------------------------------------------------------------- class factory

CClassFactory::CClassFactory(const CFactoryTemplate* entry) : m_entry(entry) {
    InterlockedIncrement(&g_factoriesAlive);
}

CClassFactory::~CClassFactory() { InterlockedDecrement(&g_factoriesAlive); }

LONG CClassFactory::ServerLocks() { return g_serverLocks; }

LONG CClassFactory::FactoriesAlive() { return g_factoriesAlive; }

STDMETHODIMP CClassFactory::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory)
        return GetInterface(static_cast<IClassFactory*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CClassFactory::AddRef() { return InterlockedIncrement(&m_cRef); }

STDMETHODIMP_(ULONG) CClassFactory::Release() {
    // The count is kept in a local because the member no longer exists once the object is deleted.
    LONG count = InterlockedDecrement(&m_cRef);
    if (count == 0)
        delete this;
    return count;
}

STDMETHODIMP CClassFactory::CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // An aggregated object hands out its inner unknown only.
    if (outer && riid != IID_IUnknown)
        return E_NOINTERFACE;
    HRESULT hr = S_OK;
    CUnknown* object = m_entry->CreateInstance(outer, &hr);
    // A null object with a success code is reported as lack of memory, so the caller never sees
    // success without an object.
    if (!object)
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    // The object was built but its construction reported an error. No reference has been taken on
    // it yet, so it is deleted directly.
    if (FAILED(hr)) {
        delete object;
        return hr;
    }
    // This reference holds the object during the query. Once it is released, only the reference
    // that a successful query gave the caller remains. The non-delegating calls reach the object
    // itself; under aggregation the ordinary ones would go to the outer object.
    object->NonDelegatingAddRef();
    hr = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();
    return hr;
}

STDMETHODIMP CClassFactory::LockServer(BOOL lock) {
    // Each lock has to be matched by one unlock, since the counter is shared by all factories.
    if (lock)
        InterlockedIncrement(&g_serverLocks);
    else
        InterlockedDecrement(&g_serverLocks);
    return S_OK;
}

// ---------------------------------------------------------------- registration

HRESULT RegisterServer(REFCLSID clsid, const WCHAR* name, BOOL doRegister) {
    std::wstring path = ClassKeyPath(clsid);
    if (!doRegister) {
        LONG result = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
        return (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) ? S_OK : HRESULT_FROM_WIN32(result);
    }

    WCHAR module[MAX_PATH];
    DWORD length = GetModuleFileNameW(ModuleInstance(), module, MAX_PATH);
    // A return value equal to the buffer size means that the path was cut off, and a truncated
    // path must not be registered.
    if (length == 0 || length == MAX_PATH)
        return E_FAIL;

    HKEY classKey = nullptr;
    LONG result = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                  &classKey, nullptr);
    if (result != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(result);
    // A null value name writes the key's default value, here the readable class name and below the
    // module path. Each later step runs only while result is still ERROR_SUCCESS, and the keys
    // that were opened are closed on either outcome.
    result = SetStringValue(classKey, nullptr, name);
    HKEY serverKey = nullptr;
    if (result == ERROR_SUCCESS)
        result = RegCreateKeyExW(classKey, L"InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr, &serverKey,
                                 nullptr);
    if (result == ERROR_SUCCESS) {
        result = SetStringValue(serverKey, nullptr, module);
        if (result == ERROR_SUCCESS)
            result = SetStringValue(serverKey, L"ThreadingModel", L"Both");
        RegCloseKey(serverKey);
    }
    RegCloseKey(classKey);
    // ERROR_SUCCESS converts to S_OK, so one return serves both outcomes.
    return HRESULT_FROM_WIN32(result);
}

HRESULT RegisterFilter(const AMOVIESETUP_FILTER& filter, const CLSID* category, const WCHAR* instanceName,
                       BOOL doRegister) {
    const CLSID* where = category ? category : &CLSID_LegacyAmFilterCategory;
    if (!doRegister) {
        // The mapper keeps the registration under the category's Instance
        // key, so removing that key unregisters the filter. (Wine's mapper
        // overruns a fixed buffer on instance names longer than 39
        // characters when asked to unregister.)
        std::wstring path = ClassKeyPath(*where) + L"\\Instance\\";
        if (instanceName) {
            path += instanceName;
        } else {
            // Without an instance name the filter's own class id names the key, giving
            // CLSID\{category}\Instance\{filter}.
            WCHAR text[40];
            StringFromGUID2(*filter.clsID, text, 40);
            path += text;
        }
        LONG result = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
        return (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) ? S_OK : HRESULT_FROM_WIN32(result);
    }

    IFilterMapper2* mapper = nullptr;
    // COM must already be initialized on the calling thread, or this call fails.
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                  reinterpret_cast<void**>(&mapper));
    if (FAILED(hr))
        return hr;
    // The mapper's pin records take the same fields as ours.
    std::vector<std::vector<REGPINTYPES>> types(filter.nPins);
    // The pin records point into the strings of the filter description and into the types vectors,
    // so all of these must stay unchanged until the mapper's RegisterFilter returns. Each inner
    // vector is filled completely before its data pointer is taken, because growth could move its
    // storage.
    std::vector<REGFILTERPINS> pins(filter.nPins);
    for (UINT i = 0; i < filter.nPins; ++i) {
        const AMOVIESETUP_PIN& pin = filter.lpPin[i];
        for (UINT t = 0; t < pin.nMediaTypes; ++t)
            types[i].push_back({pin.lpMediaType[t].clsMajorType, pin.lpMediaType[t].clsMinorType});
        pins[i].strName = const_cast<LPWSTR>(pin.strName);
        pins[i].bRendered = pin.bRendered;
        pins[i].bOutput = pin.bOutput;
        pins[i].bZero = pin.bZero;
        pins[i].bMany = pin.bMany;
        pins[i].clsConnectsToFilter = pin.clsConnectsToFilter;
        pins[i].strConnectsToPin = pin.strConnectsToPin;
        pins[i].nMediaTypes = pin.nMediaTypes;
        pins[i].lpMediaType = types[i].empty() ? nullptr : types[i].data();
    }
    REGFILTER2 data = {};
    // Version 1 tells the mapper to read the pins as REGFILTERPINS records, the type used above.
    data.dwVersion = 1;
    data.dwMerit = filter.dwMerit;
    data.cPins = filter.nPins;
    data.rgPins = pins.empty() ? nullptr : pins.data();
    hr = mapper->RegisterFilter(*filter.clsID, filter.strName, nullptr, where, instanceName, &data);
    mapper->Release();
    return hr;
}
