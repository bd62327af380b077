// The 9x setup's INF under "other" goes only on systems of kind 1; the
// program runs once per Windows version that Wine reports.
#include <gtest/gtest.h>

#include "setup/library/OsKind.h"
#include "setup/library/tests/SetupExportsSupport.h"
#include "testsupport/TempFolder.h"

namespace {

using setup::test::FileExists;

TEST(QuenproInf, GoesWhenTheOsKindIsOne) {
    ASSERT_EQ(EXPECTED_OS_KIND, setup::GetOsKind());

    lumarq::test::TempFolder folder("setup_quenpro_");
    ASSERT_TRUE(CreateDirectoryA(folder.File("other").c_str(), nullptr));
    const std::string quenpro = folder.File("other\\Quenpro~1.inf");
    setup::test::WriteFile(quenpro, "[Version]\r\n");
    SetFileAttributesA(quenpro.c_str(), FILE_ATTRIBUTE_READONLY);

    setup::test::SetupLibrary library;
    ASSERT_NE(nullptr, library.RemoveInfFile());
    EXPECT_EQ(1, library.RemoveInfFile()(folder.Path().c_str()));
    EXPECT_EQ(EXPECTED_OS_KIND != 1, FileExists(quenpro));
    SetFileAttributesA(quenpro.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
