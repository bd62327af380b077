/*
 * Runs OsKindOf over a table of platform and version numbers, without asking the running system.
 * The platform decides first: version 5.0 gives 1 on the 9x platform but 3 on NT.
 */
#include <gtest/gtest.h>

#include "setup/library/OsKind.h"

namespace {

TEST(OsKindOf, FollowsThePlatformAndVersion) {
    const struct {
        DWORD platform;
        DWORD major;
        DWORD minor;
        int kind;
    } cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0},   // 95
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1},  // 98
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 1},  // Me
        {VER_PLATFORM_WIN32_WINDOWS, 5, 0, 1},
        {VER_PLATFORM_WIN32_NT, 3, 51, 2},
        {VER_PLATFORM_WIN32_NT, 4, 0, 2},
        {VER_PLATFORM_WIN32_NT, 5, 0, 3},  // 2000
        {VER_PLATFORM_WIN32_NT, 5, 2, 3},  // Server 2003
        {VER_PLATFORM_WIN32_NT, 6, 0, 1},  // Vista and later, as 98
        {VER_PLATFORM_WIN32_NT, 10, 0, 1},
        {VER_PLATFORM_WIN32s, 3, 10, 0},
    };
    // The failing platform and version are printed, because the cases have no names.
    for (const auto& c : cases) {
        EXPECT_EQ(c.kind, setup::OsKindOf(c.platform, c.major, c.minor))
            << c.platform << " " << c.major << "." << c.minor;
    }
}

}  // namespace
