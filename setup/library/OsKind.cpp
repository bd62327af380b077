#include "setup/library/OsKind.h"

namespace setup {

int OsKindOf(DWORD platformId, DWORD majorVersion, DWORD minorVersion) {
    // Vista and later fall under the rule of the 9x platform; the only use
    // of kind 1 is an attempt to delete a file the 9x setup left behind.
    const bool laterThan95 = majorVersion > 4 || (majorVersion == 4 && minorVersion != 0);
    switch (platformId) {
    case VER_PLATFORM_WIN32_WINDOWS:
        return laterThan95 ? 1 : 0;
    case VER_PLATFORM_WIN32_NT:
        if (majorVersion <= 4)
            return 2;
        if (majorVersion == 5)
            return 3;
        return 1;
    default:
        return 0;
    }
}

int GetOsKind() {
    OSVERSIONINFOEXA extended = {};
    extended.dwOSVersionInfoSize = sizeof(extended);
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended)))
        return OsKindOf(extended.dwPlatformId, extended.dwMajorVersion, extended.dwMinorVersion);
    OSVERSIONINFOA basic = {};
    basic.dwOSVersionInfoSize = sizeof(basic);
    if (GetVersionExA(&basic))
        return OsKindOf(basic.dwPlatformId, basic.dwMajorVersion, basic.dwMinorVersion);
    return 0;
}

}  // namespace setup
