// The in-process server exports of a module built on the base classes: class
// objects, aggregation rules, unloading, and self-registration of the
// server, its filters and a filter category.
#include <gtest/gtest.h>

#include <string>

#include "dshow/tests/TestFilters.h"
#include "dshow/tests/TestServerIds.h"

using namespace dshow_test;

namespace {

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using NoArgumentFn = HRESULT(WINAPI*)();

// A GUID in braces takes 38 characters and the terminator one more, so 40 is enough.
std::wstring GuidText(REFGUID guid) {
    WCHAR text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

bool KeyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A null name reads the key's default value. Failure gives a marker text instead of an empty
// string, so a missing value shows clearly in a failed comparison. The size passed in is in bytes,
// not characters.
std::wstring ReadString(const std::wstring& path, const WCHAR* name) {
    WCHAR value[MAX_PATH] = {};
    DWORD bytes = sizeof(value);
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

// An outer object for aggregation that refuses each interface. A query that ends here is
// recognised by its E_NOINTERFACE. It lives on the stack, so the reference counts are fixed
// numbers and nothing is deleted.
class OuterUnknown : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
};

// Loads the server for each test and calls it through its exports, as COM would, without linking
// to it.
struct ServerFixture : ::testing::Test {
    HMODULE module = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    NoArgumentFn canUnloadNow = nullptr;
    NoArgumentFn registerServer = nullptr;
    NoArgumentFn unregisterServer = nullptr;

    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        module = LoadLibraryW(L"dshow_test_server.dll");
        ASSERT_NE(nullptr, module);
        // The cast goes through void* because GetProcAddress returns a function type unrelated to
        // the real signature, and some compilers warn about a direct cast.
        getClassObject = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        canUnloadNow = reinterpret_cast<NoArgumentFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
        registerServer = reinterpret_cast<NoArgumentFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
        unregisterServer = reinterpret_cast<NoArgumentFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
        ASSERT_TRUE(getClassObject && canUnloadNow && registerServer && unregisterServer);
    }
    // Runs even when an assertion in SetUp failed, hence the null checks. Unregistering comes
    // first, so a test that stopped half way leaves no keys behind, and FreeLibrary comes last
    // because the function pointers lead into the module.
    void TearDown() override {
        if (unregisterServer)
            unregisterServer();
        CoUninitialize();
        if (module)
            FreeLibrary(module);
    }
    // A failure is recorded but does not stop the test, and the result is then null; check it
    // where the test cannot go on without it.
    ComRef<IClassFactory> Factory(REFCLSID clsid) {
        ComRef<IClassFactory> factory;
        EXPECT_EQ(S_OK, getClassObject(clsid, IID_IClassFactory, factory.putVoid()));
        return factory;
    }
};

TEST_F(ServerFixture, ClassObjectsCreateTheTableClassesOnly) {
    // Starts as a non-null value so that the check below proves the failed call cleared it.
    void* unknownClass = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject(CLSID_NULL, IID_IClassFactory, &unknownClass));
    EXPECT_EQ(nullptr, unknownClass);
    void* wrongInterface = nullptr;
    // The class is known here, but its class object is no filter, so the error differs from the
    // one for an unknown class.
    EXPECT_EQ(E_NOINTERFACE, getClassObject(CLSID_DshowTestFilter, IID_IBaseFilter, &wrongInterface));

    ComRef<IClassFactory> factory = Factory(CLSID_DshowTestFilter);
    ASSERT_NE(nullptr, factory.get());
    EXPECT_EQ(S_FALSE, canUnloadNow());  // the class object's code must stay

    ComRef<IBaseFilter> filter;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IBaseFilter, filter.putVoid()));
    EXPECT_EQ(1u, RefCount(filter.get()));
    CLSID clsid;
    filter->GetClassID(&clsid);
    EXPECT_EQ(CLSID_DshowTestFilter, clsid);
    EXPECT_EQ(S_FALSE, canUnloadNow());

    // The filter is created before it turns out to lack the interface; the failed call must still
    // leave the pointer null.
    ComRef<IUnknown> missing;
    EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IMemAllocator, missing.putVoid()));
    EXPECT_EQ(nullptr, missing.get());

    // The filter is gone, but the class object is still held and keeps the module in use.
    filter.Reset();
    EXPECT_EQ(S_FALSE, canUnloadNow());
    // The lock has to outlive the class object it was set through: after the Reset no object is
    // left and the lock alone gives S_FALSE.
    factory->LockServer(TRUE);
    factory.Reset();
    EXPECT_EQ(S_FALSE, canUnloadNow());
    // The lock counts for the whole module, so a newly fetched class object can take it back.
    IClassFactory* again = nullptr;
    getClassObject(CLSID_DshowTestFilter, IID_IClassFactory, reinterpret_cast<void**>(&again));
    again->LockServer(FALSE);
    again->Release();
    // With no filter, no class object and no lock left, the module may go.
    EXPECT_EQ(S_OK, canUnloadNow());
}

TEST_F(ServerFixture, AggregationHandsOutTheInnerUnknownOnly) {
    ComRef<IClassFactory> factory = Factory(CLSID_DshowTestFilter);
    OuterUnknown outer;
    ComRef<IUnknown> inner;
    // An aggregated object may be created only through IUnknown, since the outer object needs the
    // inner, non-delegating one to control its lifetime.
    EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(&outer, IID_IBaseFilter, inner.putVoid()));
    EXPECT_EQ(nullptr, inner.get());
    ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, inner.putVoid()));
    ComRef<IBaseFilter> filter;
    ASSERT_EQ(S_OK, inner->QueryInterface(IID_IBaseFilter, filter.putVoid()));
    IUnknown* identity = nullptr;
    // An interface of the aggregated filter passes its IUnknown calls to the outer object, whose
    // refusal comes back. S_OK would mean that the filter had shown an identity of its own.
    EXPECT_EQ(E_NOINTERFACE, filter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))
        << "goes to the outer object";
    // The filter pointer goes before inner: its Release reaches the outer object, while releasing
    // inner destroys the filter and would leave the pointer dangling.
    filter.Reset();
    inner.Reset();
    factory.Reset();
    EXPECT_EQ(S_OK, canUnloadNow());
}

TEST_F(ServerFixture, RegistersServersFiltersAndCategoriesAndRemovesThem) {
    const std::wstring filterKey = L"CLSID\\" + GuidText(CLSID_DshowTestFilter);
    const std::wstring objectKey = L"CLSID\\" + GuidText(CLSID_DshowTestObject);
    // This category entry is named by the filter's class identifier, the one below by a chosen
    // instance name.
    const std::wstring legacyInstance =
        L"CLSID\\" + GuidText(CLSID_LegacyAmFilterCategory) + L"\\Instance\\" + GuidText(CLSID_DshowTestFilter);
    const std::wstring deviceInstance =
        L"CLSID\\" + GuidText(CLSID_DshowTestCategory) + L"\\Instance\\" + kDshowTestInstance;

    ASSERT_EQ(S_OK, registerServer());
    WCHAR path[MAX_PATH];
    // The registered server path is compared with where the module was really loaded from.
    GetModuleFileNameW(module, path, MAX_PATH);
    EXPECT_EQ(L"Dshow Test Filter", ReadString(filterKey, nullptr));
    EXPECT_EQ(path, ReadString(filterKey + L"\\InprocServer32", nullptr));
    EXPECT_EQ(L"Both", ReadString(filterKey + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_EQ(L"Both", ReadString(objectKey + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_EQ(L"Dshow Test Filter", ReadString(legacyInstance, L"FriendlyName"));
    // The object is registered as a COM class but is not a filter, so it must not appear in the
    // filter category.
    EXPECT_FALSE(KeyExists(L"CLSID\\" + GuidText(CLSID_LegacyAmFilterCategory) + L"\\Instance\\" +
                           GuidText(CLSID_DshowTestObject)));

    // Found by class identifier through the registry.
    ComRef<IBaseFilter> created;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_DshowTestFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     created.putVoid()));
    created.Reset();

    // The device enumerator shows the category entry under its instance name.
    ComRef<ICreateDevEnum> devices;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                     devices.putVoid()));
    ComRef<IEnumMoniker> monikers;
    // For an empty category the enumerator answers S_FALSE with a null pointer, so exactly S_OK is
    // required before Next is called.
    ASSERT_EQ(S_OK, devices->CreateClassEnumerator(CLSID_DshowTestCategory, monikers.put(), 0));
    ComRef<IMoniker> moniker;
    ASSERT_EQ(S_OK, monikers->Next(1, moniker.put(), nullptr));
    LPOLESTR displayName = nullptr;
    ASSERT_EQ(S_OK, moniker->GetDisplayName(nullptr, nullptr, &displayName));
    // The display name holds more than the instance name, so a search is used and not a
    // comparison.
    EXPECT_NE(nullptr, wcsstr(displayName, kDshowTestInstance)) << displayName;
    CoTaskMemFree(displayName);
    ComRef<IBaseFilter> bound;
    // Binding creates the filter from the category entry, which proves that the entry leads to a
    // class that can be created.
    EXPECT_EQ(S_OK, moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, bound.putVoid()));
    bound.Reset();
    moniker.Reset();
    monikers.Reset();

    // The same four places are checked again after removal, including the device entry that was
    // seen above through the enumerator.
    ASSERT_EQ(S_OK, unregisterServer());
    EXPECT_FALSE(KeyExists(filterKey));
    EXPECT_FALSE(KeyExists(objectKey));
    EXPECT_FALSE(KeyExists(legacyInstance));
    EXPECT_FALSE(KeyExists(deviceInstance));
    EXPECT_EQ(S_OK, unregisterServer());  // nothing left to remove is no failure
}

}  // namespace
