/*
 * Turns the monikers of a device category into pairs of narrow names through COM's system device
 * enumerator. ListDevices walks the category and asks the two name helpers about each moniker. A
 * name that cannot be read comes back empty and the device still enters the list, so callers must
 * expect blank names.
 */
#include "device/DeviceSource.h"

#include <objbase.h>
#include <oleauto.h>
#include <strmif.h>
#include <uuids.h>

#include "lumarq/ComRef.h"

namespace {

std::string Narrow(const wchar_t* text) {
    if (!text)
        return std::string();
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // 0 is a failed conversion and 1 an empty text, since the size includes the terminator.
    if (size <= 1)
        return std::string();
    // Room for the terminator too: "Tuner" needs 6 bytes and is cut back to 5 below.
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(size - 1));
    return narrow;
}

std::string FriendlyNameOf(IMoniker* moniker) {
    ComRef<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.putVoid())))
        return std::string();
    VARIANT value;
    ::VariantInit(&value);
    std::string name;
    if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR)
        name = Narrow(value.bstrVal);
    ::VariantClear(&value);
    return name;
}

std::string DisplayNameOf(IMoniker* moniker) {
    ComRef<IBindCtx> context;
    if (FAILED(::CreateBindCtx(0, context.put())))
        return std::string();
    LPOLESTR name = nullptr;
    if (FAILED(moniker->GetDisplayName(context.get(), nullptr, &name)))
        return std::string();
    // Copied before the COM allocation behind name is freed.
    std::string narrow = Narrow(name);
    ::CoTaskMemFree(name);
    return narrow;
}

}  // namespace

HRESULT CSystemDeviceSource::ListDevices(REFGUID category, std::vector<SystemDevice>& devices) {
    devices.clear();
    ComRef<ICreateDevEnum> enumerator;
    HRESULT hr = ::CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                    enumerator.putVoid());
    if (FAILED(hr))
        return hr;
    ComRef<IEnumMoniker> monikers;
    hr = enumerator->CreateClassEnumerator(category, monikers.put(), 0);
    // An empty category answers S_FALSE with a null enumerator, which FAILED would let through.
    if (hr != S_OK || !monikers)
        return E_UNEXPECTED;
    ComRef<IMoniker> moniker;
    while (monikers->Next(1, moniker.put(), nullptr) == S_OK)
        devices.push_back({FriendlyNameOf(moniker.get()), DisplayNameOf(moniker.get())});
    return devices.empty() ? E_UNEXPECTED : S_OK;
}

std::vector<MediaClassDevice> CSystemDeviceSource::ListMediaDevices() { return ListPresentMediaDevices(); }
