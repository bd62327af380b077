// CheckDriver and DeleteDTV through their ordinals on the stand-in driver's
// device, installed here as an installer would install the real drivers.
// Runs in a Wine prefix of its own, made fresh for each run.
#include <windows.h>

#include <gtest/gtest.h>

#include "setup/library/tests/SetupExportsSupport.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::RunProgramToEnd;
using lumarq::test::WindowsPath;

// Runs the 64-bit device installer on the stand-in driver's INF; its exit
// code, or -1 when it could not be started or did not end.
long InstallStandInDevice() {
    return RunProgramToEnd("\"" + WindowsPath(SIM_DEVINSTALL_PATH) + "\" \"" + WindowsPath(SIM_DTV_INF_PATH) +
                           "\" Root\\LumarqSimDtv");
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
