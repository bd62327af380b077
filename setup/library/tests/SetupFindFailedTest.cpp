// SetupFindFailed shows its text in a box captioned "Setup", found and
// closed here as a user would.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "setup/library/tests/SetupExportsSupport.h"
#include "testsupport/WaitFor.h"

namespace {

HWND FindBox(const char* caption) {
    return FindWindowA("#32770", caption);
}

TEST(SetupFindFailed, ShowsTheTextUntilTheUserClosesTheBox) {
    setup::test::SetupLibrary library;
    ASSERT_TRUE(library.IsLoaded());
    const auto setupFindFailed = library.SetupFindFailed();
    ASSERT_NE(nullptr, setupFindFailed);

    std::atomic<int> result{-1};
    std::atomic<DWORD> showerId{0};
    std::thread shower([&] {
        showerId = GetCurrentThreadId();
        result = setupFindFailed("driver files not found");
    });

    HWND box = nullptr;
    EXPECT_TRUE(lumarq::test::WaitFor([&] { return (box = FindBox("Setup")) != nullptr; }));
    if (box) {
        char text[128] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
        EXPECT_STREQ("driver files not found", text);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    } else {
        // A box that cannot be found cannot be closed: end its message loop
        // so that the test fails instead of waiting for ever.
        lumarq::test::WaitFor([&] {
            PostThreadMessageA(showerId, WM_QUIT, 0, 0);
            return result != -1;
        });
    }
    shower.join();
    EXPECT_EQ(1, result);
}

}  // namespace
