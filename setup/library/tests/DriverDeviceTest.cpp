// CheckDriver and DeleteDTV through their ordinals on the stand-in driver's
// device, installed here as an installer would install the real drivers.
// Runs in a Wine prefix of its own, made fresh for each run.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "setup/library/tests/SetupExportsSupport.h"
#include "testsupport/WaitFor.h"

namespace {

std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Runs the 64-bit device installer on the stand-in driver's INF; its exit
// code, or -1 when it could not be started or did not end.
long InstallStandInDevice() {
    std::string commandLine = "\"" + WindowsPath(SIM_DEVINSTALL_PATH) + "\" \"" + WindowsPath(SIM_DTV_INF_PATH) +
                              "\" Root\\LumarqSimDtv";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    CloseHandle(process.hThread);
    DWORD exitCode = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, lumarq::test::kHangLimitMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return static_cast<long>(exitCode);
}

TEST(DriverDevices, AreFoundOpenedAndRemovedThroughTheirInterfaces) {
    setup::test::SetupLibrary library;
    ASSERT_TRUE(library.IsLoaded());
    const auto checkDriver = library.CheckDriver();
    const auto deleteDtv = library.DeleteDTV();
    ASSERT_NE(nullptr, checkDriver);
    ASSERT_NE(nullptr, deleteDtv);

    // Nothing installed: missing, and nothing to remove.
    EXPECT_EQ(0, checkDriver());
    EXPECT_EQ(1, deleteDtv(0));

    ASSERT_EQ(0, InstallStandInDevice());
    // The device starts in the driver host after the installer ended.
    EXPECT_TRUE(lumarq::test::WaitFor([&] { return checkDriver() == 1; }));

    EXPECT_EQ(1, deleteDtv(0));
    EXPECT_TRUE(lumarq::test::WaitFor([&] { return checkDriver() == 0; }));
    EXPECT_EQ(1, deleteDtv(0));
}

}  // namespace
