/*
 * Finds the present devices of an interface class through SetupAPI, then either opens the first
 * one as a check or removes it. InterfaceList owns the device set, and an SP_DEVINFO_DATA from
 * First is usable only with that set, so removal happens while the list is alive. Errors travel as
 * GetLastError values, which callers must read before another API call replaces them.
 */
#include "setup/library/DriverDevices.h"

#include <setupapi.h>

#include <vector>

#include "lumarq/SetupDeviceClasses.h"

namespace setup {
namespace {

// The present devices of one interface class, closed with the object.
class InterfaceList {
public:
    explicit InterfaceList(const GUID& interfaceClass)
        : m_class(interfaceClass),
          m_set(SetupDiGetClassDevsA(&interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) {}
    ~InterfaceList() {
        if (m_set != INVALID_HANDLE_VALUE)
            SetupDiDestroyDeviceInfoList(m_set);
    }
    // A copy would destroy the same device set twice.
    InterfaceList(const InterfaceList&) = delete;
    InterfaceList& operator=(const InterfaceList&) = delete;

    bool IsValid() const { return m_set != INVALID_HANDLE_VALUE; }
    HDEVINFO Set() const { return m_set; }

    // The first interface: its device path and device. False when there is
    // none or its details cannot be read; GetLastError tells which.
    bool First(std::string& devicePath, SP_DEVINFO_DATA& device) const {
        SP_DEVICE_INTERFACE_DATA item = {};
        item.cbSize = sizeof(item);
        if (!SetupDiEnumDeviceInterfaces(m_set, nullptr, &m_class, 0, &item))
            return false;
        DWORD size = 0;
        // This call has no buffer and is expected to fail; it serves only to fetch the size
        // needed, which stays 0 if even that cannot be told.
        SetupDiGetDeviceInterfaceDetailA(m_set, &item, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A))
            return false;
        std::vector<char> buffer(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
        // SetupAPI wants the size of the fixed structure here, not that of the whole buffer with
        // the path.
        detail->cbSize = sizeof(*detail);
        device = {};
        device.cbSize = sizeof(device);
        if (!SetupDiGetDeviceInterfaceDetailA(m_set, &item, detail, size, nullptr, &device))
            return false;
        devicePath = detail->DevicePath;
        return true;
    }

private:
    GUID m_class;
    HDEVINFO m_set;
};

HANDLE OpenFirstInterface(const GUID& interfaceClass) {
    InterfaceList list(interfaceClass);
    std::string path;
    SP_DEVINFO_DATA device;
    if (!list.IsValid() || !list.First(path, device))
        return INVALID_HANDLE_VALUE;
    // The path is a copy of its own, so the handle stays usable after the list is closed on
    // return.
    return OpenDeviceForCheck(path);
}

}  // namespace

HANDLE OpenDeviceForCheck(const std::string& devicePath) {
    return CreateFileA(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

bool CheckDriverDevices() {
    const HANDLE first = OpenFirstInterface(SETUP_CHECKED_CLASS_1);
    const HANDLE second = OpenFirstInterface(SETUP_CHECKED_CLASS_2);
    // Both opens are tried before judging, so whichever handle did open is closed below even when
    // the other failed.
    const bool bothOpened = first != INVALID_HANDLE_VALUE && second != INVALID_HANDLE_VALUE;
    if (first != INVALID_HANDLE_VALUE)
        CloseHandle(first);
    if (second != INVALID_HANDLE_VALUE)
        CloseHandle(second);
    return bothOpened;
}

DWORD RemoveFirstDevice(const GUID& interfaceClass) {
    InterfaceList list(interfaceClass);
    if (!list.IsValid())
        return GetLastError();
    std::string path;
    SP_DEVINFO_DATA device;
    if (!list.First(path, device)) {
        const DWORD error = GetLastError();
        // Running out of items at index 0 means that no device is present, which counts as
        // success; other errors go back to the caller.
        return error == ERROR_NO_MORE_ITEMS ? NO_ERROR : error;
    }
    if (!SetupDiRemoveDevice(list.Set(), &device)) {
        const DWORD error = GetLastError();
        // A failed removal must not return NO_ERROR, which callers take for success, so a missing
        // error code becomes ERROR_GEN_FAILURE.
        return error == NO_ERROR ? ERROR_GEN_FAILURE : error;
    }
    return NO_ERROR;
}

bool DeleteDriverDevices(const std::function<DWORD(const GUID&)>& removeFirstDevice,
                         const std::function<void()>& reportFailure) {
    for (const GUID* interfaceClass : {&SETUP_REMOVED_CLASS_1, &SETUP_REMOVED_CLASS_2}) {
        if (removeFirstDevice(*interfaceClass) != NO_ERROR) {
            reportFailure();
            return false;
        }
    }
    return true;
}

void ShowRemovalFailure() {
    MessageBoxA(nullptr, "uninstall driver failed", "wrong", MB_OK);
}

}  // namespace setup
