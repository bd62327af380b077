// The removal steps of DeleteDTV with the removal and the notice replaced,
// and the open that CheckDriver makes, on files held the way the viewer
// holds its devices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lumarq/SetupDeviceClasses.h"
#include "setup/library/DriverDevices.h"
#include "setup/library/tests/SetupExportsSupport.h"
#include "testsupport/TempFolder.h"

namespace {

// One run of DeleteDriverDevices: the results that the replaced removal returns for the first and
// second class, and what must follow. removalsTried is 1 when the first step fails, since the
// second must then not be tried.
struct RemovalCase {
    const char* name;
    DWORD firstResult;
    DWORD secondResult;
    bool succeeds;
    int removalsTried;
};

TEST(DeleteDriverDevices, FailsAStepOnAnyFailedRemovalAndSaysSo) {
    const RemovalCase cases[] = {
        {"no devices or both removed", NO_ERROR, NO_ERROR, true, 2},
        {"first refused as invalid", ERROR_INVALID_PARAMETER, NO_ERROR, false, 1},
        {"first refused otherwise", ERROR_ACCESS_DENIED, NO_ERROR, false, 1},
        {"second refused", NO_ERROR, ERROR_NOT_FOUND, false, 2},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GUID> tried;
        int notices = 0;
        // The fake removal records the class before choosing its result, so a list size of 1 means
        // the first call. Nothing is removed and no message box appears.
        const bool succeeded = setup::DeleteDriverDevices(
            [&](const GUID& interfaceClass) {
                tried.push_back(interfaceClass);
                return tried.size() == 1 ? c.firstResult : c.secondResult;
            },
            [&] { ++notices; });
        EXPECT_EQ(c.succeeds, succeeded);
        EXPECT_EQ(c.succeeds ? 0 : 1, notices);
        // Has to stop the test on a mismatch, because the lines below index into the list.
        ASSERT_EQ(static_cast<size_t>(c.removalsTried), tried.size());
        EXPECT_TRUE(IsEqualGUID(SETUP_REMOVED_CLASS_1, tried[0]));
        if (tried.size() > 1) {
            EXPECT_TRUE(IsEqualGUID(SETUP_REMOVED_CLASS_2, tried[1]));
        }
    }
}

// Ordinary files take the place of devices, as CreateFile applies the same sharing rules to them.
// Two handles that both ask for and share reading and writing can coexist.
TEST(OpenDeviceForCheck, OpensWhatAnotherProgramHoldsWithSharing) {
    lumarq::test::TempFolder folder("setup_open_");
    const std::string path = folder.File("device");
    setup::test::WriteFile(path, "x");

    HANDLE viewer = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, viewer);
    HANDLE check = setup::OpenDeviceForCheck(path);
    EXPECT_NE(INVALID_HANDLE_VALUE, check);
    if (check != INVALID_HANDLE_VALUE)
        CloseHandle(check);
    CloseHandle(viewer);

    // A holder that shares nothing still keeps the check out.
    HANDLE exclusive = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, exclusive);
    EXPECT_EQ(INVALID_HANDLE_VALUE, setup::OpenDeviceForCheck(path));
    CloseHandle(exclusive);

    // The check opens existing files only, so a missing path fails and is not created.
    EXPECT_EQ(INVALID_HANDLE_VALUE, setup::OpenDeviceForCheck(folder.File("missing")));
}

}  // namespace
