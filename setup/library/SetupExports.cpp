// The five exports an installer calls, by ordinal (Setup.def). Their results
// are all an installer gets: none sets an error code.
#include <windows.h>

#include "setup/library/BitmapColour.h"
#include "setup/library/DriverDevices.h"
#include "setup/library/InfFileCleaner.h"
#include "setup/library/OsKind.h"

extern "C" {

// 1 when both checked driver devices open, else 0.
int __cdecl CheckDriver() {
    return setup::CheckDriverDevices() ? 1 : 0;
}

// 1 when both removal steps succeeded; the argument carries nothing.
int __stdcall DeleteDTV(int) {
    return setup::DeleteDriverDevices(setup::RemoveFirstDevice, setup::ShowRemovalFailure) ? 1 : 0;
}

// 1 when the colour of the bitmap's top-left pixel was stored.
int __stdcall GetBmpRGB(const char* path, int* red, int* green, int* blue) {
    return setup::ReadTopLeftColour(path, red, green, blue) ? 1 : 0;
}

// 1 unless an INF or PNF of the maker's receivers stayed behind.
int __stdcall RemoveInfFile(const char* infFolder) {
    if (!infFolder)
        return 1;
    return setup::RemoveMakerInfFiles(infFolder, setup::GetOsKind()) ? 1 : 0;
}

// Shows the installer's failure text; always 1.
int __stdcall SetupFindFailed(const char* text) {
    MessageBoxA(nullptr, text ? text : "", "Setup", MB_OK | MB_SETFOREGROUND);
    return 1;
}

}  // extern "C"
