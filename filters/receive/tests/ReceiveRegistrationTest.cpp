// Self-registration of qvRcv: the filter under its name with its merit,
// found by the platform's mapper, and the property page. Whatever was
// registered before the test is registered again after it.
#include <windows.h>
#include <dshow.h>

#include <gtest/gtest.h>

#include <string>

#include "lumarq/ReceiveInterfaces.h"

namespace {

using NoArgumentFn = HRESULT(WINAPI*)();

// The braced text form takes 38 characters and a terminator, so 40 are enough.
std::wstring GuidText(REFGUID guid) {
    WCHAR text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// Any failure to open the key counts as absent, not only a missing key.
bool KeyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A null name reads the key's default value. A value that is absent, isn't a string or doesn't fit
// yields "<missing>", so a failed comparison shows the reason in its output.
std::wstring ReadString(const std::wstring& path, const WCHAR* name) {
    WCHAR value[MAX_PATH] = {};
    // The size is in bytes, not characters: 520 for 260 wide characters.
    DWORD bytes = sizeof value;
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

// The filter's name among the filters the mapper finds with an output of
// streams at its merit.
bool MapperFinds(const WCHAR* friendlyName) {
    IFilterMapper2* mapper = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                reinterpret_cast<void**>(&mapper))))
        return false;
    IEnumMoniker* found = nullptr;
    // Types are passed as pairs of major type and subtype, so the count given below is 1 for these
    // two GUIDs; GUID_NULL leaves the subtype open.
    GUID types[2] = {MEDIATYPE_Stream, GUID_NULL};
    bool listed = false;
    // The merit is a lower bound, so a filter registered below it would not be listed. An output
    // pin is required, an input pin is not.
    if (SUCCEEDED(mapper->EnumMatchingFilters(&found, 0, FALSE, 0x00100050, FALSE, 0, nullptr, nullptr, nullptr,
                                              FALSE, TRUE, 1, types, nullptr, nullptr))) {
        IMoniker* moniker = nullptr;
        // The loop goes on after a match so that each moniker fetched is also released.
        while (found->Next(1, &moniker, nullptr) == S_OK) {
            IPropertyBag* bag = nullptr;
            if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
                VARIANT name;
                VariantInit(&name);
                if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR &&
                    lstrcmpW(name.bstrVal, friendlyName) == 0)
                    listed = true;
                VariantClear(&name);
                bag->Release();
            }
            moniker->Release();
        }
        found->Release();
    }
    mapper->Release();
    return listed;
}

TEST(ReceiveRegistrationTest, RegistersAndUnregistersItself) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HMODULE module = LoadLibraryW(L"qvRcv.dll");
    ASSERT_NE(nullptr, module);
    auto registerServer =
        reinterpret_cast<NoArgumentFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    auto unregisterServer =
        reinterpret_cast<NoArgumentFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    ASSERT_TRUE(registerServer && unregisterServer);
    const std::wstring serverKey = L"CLSID\\" + GuidText(CLSID_ReceiveFilter);
    const std::wstring instanceKey =
        L"CLSID\\" + GuidText(CLSID_LegacyAmFilterCategory) + L"\\Instance\\" + GuidText(CLSID_ReceiveFilter);
    // Must be read before registering, which creates this very key.
    const bool wasRegistered = KeyExists(serverKey);

    ASSERT_EQ(S_OK, registerServer());
    WCHAR path[MAX_PATH];
    // The expected server path is that of the module actually loaded, wherever the loader found
    // it.
    GetModuleFileNameW(module, path, MAX_PATH);
    EXPECT_EQ(L"DVB Receive Filter", ReadString(serverKey, nullptr));
    EXPECT_EQ(path, ReadString(serverKey + L"\\InprocServer32", nullptr));
    EXPECT_EQ(L"DVB Receive Filter", ReadString(instanceKey, L"FriendlyName"));
    BYTE data[512] = {};
    DWORD bytes = sizeof data;
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CLASSES_ROOT, instanceKey.c_str(), L"FilterData", RRF_RT_REG_BINARY,
                                          nullptr, data, &bytes));
    ASSERT_GE(bytes, 8u);
    // The merit is stored little-endian in bytes 4 to 7: 50 00 10 00 is put together as 0x50 |
    // 0x10 << 16, which is 0x00100050. The size check above covers these bytes.
    EXPECT_EQ(0x00100050u, static_cast<DWORD>(data[4] | (data[5] << 8) | (data[6] << 16) | (data[7] << 24)));
    EXPECT_EQ(L"Marbrel Receive PropertyPage", ReadString(L"CLSID\\" + GuidText(CLSID_ReceivePage), nullptr));
    EXPECT_TRUE(MapperFinds(L"DVB Receive Filter"));

    ASSERT_EQ(S_OK, unregisterServer());
    EXPECT_FALSE(KeyExists(serverKey));
    EXPECT_FALSE(KeyExists(instanceKey));
    EXPECT_FALSE(KeyExists(L"CLSID\\" + GuidText(CLSID_ReceivePage)));
    // Comes after the checks for absent keys, which it would otherwise defeat, and before
    // FreeLibrary, since the function pointer leads into the module.
    if (wasRegistered)
        registerServer();
    FreeLibrary(module);
    CoUninitialize();
}

}  // namespace
