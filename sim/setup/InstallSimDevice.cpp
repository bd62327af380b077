// Installs devices from an INF as a device installer does:
//   simdevinstall <INF path> <hardware id>
//     creates a root-enumerated device, registers it and installs the INF's
//     driver for it;
//   simdevinstall --update <INF path> <hardware id>
//     installs the INF's driver for the devices present with that id (a bus
//     driver's children).
// Exit code 0 on success; the failing step is printed.
#include <windows.h>

#include <newdev.h>
#include <setupapi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Fail(const char* step) {
    std::fprintf(stderr, "simdevinstall: %s failed (error %lu)\n", step, GetLastError());
    return 1;
}

int InstallDriver(const char* infPath, const std::string& hardwareId) {
    BOOL rebootRequired = FALSE;
    if (!UpdateDriverForPlugAndPlayDevicesA(nullptr, hardwareId.c_str(), infPath, INSTALLFLAG_FORCE,
                                            &rebootRequired))
        return Fail("installing the driver");
    return 0;
}

int CreateRootDevice(const char* infPath, const std::string& hardwareId) {
    GUID classGuid;
    char className[MAX_CLASS_NAME];
    if (!SetupDiGetINFClassA(infPath, &classGuid, className, sizeof(className), nullptr))
        return Fail("reading the INF's class");

    HDEVINFO set = SetupDiCreateDeviceInfoList(&classGuid, nullptr);
    if (set == INVALID_HANDLE_VALUE)
        return Fail("SetupDiCreateDeviceInfoList");
    int result = 0;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    // The hardware id list is a multi-string: the id and a second terminator.
    const std::string ids = hardwareId + '\0' + '\0';
    if (!SetupDiCreateDeviceInfoA(set, className, &classGuid, nullptr, nullptr, DICD_GENERATE_ID, &device))
        result = Fail("SetupDiCreateDeviceInfo");
    else if (!SetupDiSetDeviceRegistryPropertyA(set, &device, SPDRP_HARDWAREID,
                                                reinterpret_cast<const BYTE*>(ids.data()),
                                                static_cast<DWORD>(ids.size())))
        result = Fail("setting the hardware id");
    else if (!SetupDiCallClassInstaller(DIF_REGISTERDEVICE, set, &device))
        result = Fail("registering the device");
    SetupDiDestroyDeviceInfoList(set);
    if (result != 0)
        return result;
    return InstallDriver(infPath, hardwareId);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: simdevinstall <INF path> <hardware id>\n"
                 "       simdevinstall --update <INF path> <hardware id>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--update") == 0)
        return InstallDriver(argv[2], argv[3]);
    if (argc == 3 && argv[1][0] != '-')
        return CreateRootDevice(argv[1], argv[2]);
    return Usage();
}
