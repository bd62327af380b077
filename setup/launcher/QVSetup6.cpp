// QVSetup6: sets up the package's 64-bit drivers through the maker's
// driver-setup library, linked by import, so that the program does not start
// without it. No window and no command line; the library's results carry no
// meaning here, so the program always ends with 0.
#include <windows.h>

#include "lumarq/DriverSetupLibrary.h"

namespace {

// The product number the driver-setup library knows this package by.
constexpr int kProduct = 20021;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    CleanTempDirectory();
    CopyAllDirectory_noprod_ni(kProduct);
    del_sys_inf_pnf_FAST(kProduct);
    UpdateDevice_prod_x64(kProduct);
    return 0;
}
