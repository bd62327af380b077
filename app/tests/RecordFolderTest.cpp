/*
 * Checks where recordings go and how the folders for them are tested and made, the latter on a
 * real temporary folder. RecordFolderOf turns the setting, or the program folder when the setting
 * is empty, into a path with a trailing backslash. That backslash matters to CreateFolderPath,
 * which takes whatever follows the last one as a file name and creates just the levels before it.
 * Results are also confirmed through IsFolder, which asks the system directly instead of the code
 * under test.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/RecordFolder.h"
#include "testsupport/TempFolder.h"

namespace {

using lumarq::test::TempFolder;

// The folder as the viewer spells paths: with backslashes.
CString Spelled(const std::string& path) {
    std::string spelled = path;
    std::replace(spelled.begin(), spelled.end(), '/', '\\');
    return CString(spelled.c_str());
}

bool IsFolder(const CString& path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    // The invalid value has every bit set, so it has to be ruled out before the directory bit is
    // tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(RecordFolderTest, TheSettingOrTheGalleryWithATrailingBackslash) {
    const struct {
        const char* setting;
        const char* programFolder;
        const char* folder;
        const char* settingAfter;
    } cases[] = {
        {"D:\\Rec", "C:\\Lumarq", "D:\\Rec\\", "D:\\Rec\\"},
        {"D:\\Rec\\", "C:\\Lumarq", "D:\\Rec\\", "D:\\Rec\\"},
        {"", "C:\\Lumarq", "C:\\Lumarq\\Gallery\\", ""},
        {"", "C:\\Lumarq\\", "C:\\Lumarq\\Gallery\\", ""},
    };
    for (const auto& c : cases) {
        // RecordFolderOf writes the added backslash back into the setting, so each case needs its
        // own copy. An empty setting stays empty even though the gallery folder is returned.
        CString setting = c.setting;
        EXPECT_STREQ(c.folder, RecordFolderOf(setting, c.programFolder).GetString()) << c.setting;
        EXPECT_STREQ(c.settingAfter, setting.GetString()) << c.setting;
    }
}

TEST(RecordFolderTest, CreatesEveryMissingLevel) {
    TempFolder temp;
    const CString base = Spelled(temp.Path()) + "\\";
    EXPECT_TRUE(FolderPathExists(base));
    EXPECT_FALSE(FolderPathExists(base + "a\\"));

    // The doubled backslash makes an empty level, which is skipped, unlike the blank level that
    // the next test sees refused.
    EXPECT_TRUE(CreateFolderPath(base + "a\\b\\\\c\\"));
    EXPECT_TRUE(IsFolder(base + "a\\b\\c"));
    EXPECT_TRUE(FolderPathExists(base + "a\\b\\c\\"));
    EXPECT_TRUE(CreateFolderPath(base + "a\\b\\c\\")) << "an existing folder";
    EXPECT_TRUE(CreateFolderPath(base + " d \\e\\name.tmp")) << "blanks around a level are cut; the file name is not";
    EXPECT_TRUE(IsFolder(base + "d\\e"));
    EXPECT_FALSE(IsFolder(base + "d\\e\\name.tmp"));
}

TEST(RecordFolderTest, RefusesRelativePathsAndBlankLevels) {
    TempFolder temp;
    const CString base = Spelled(temp.Path()) + "\\";
    EXPECT_FALSE(CreateFolderPath(base + "f\\ \\g\\"));
    EXPECT_TRUE(IsFolder(base + "f")) << "the levels before the blank one stay";
    EXPECT_FALSE(IsFolder(base + "f\\g"));

    EXPECT_FALSE(CreateFolderPath("relative\\folder\\"));
    // A drive letter without a backslash after it names a path relative to that drive's current
    // folder.
    EXPECT_FALSE(CreateFolderPath("Q:relative\\folder\\"));
    EXPECT_FALSE(std::filesystem::exists("relative"));
    EXPECT_TRUE(CreateFolderPath(base + "h\\i")) << "after the last backslash stands a file name";
    EXPECT_TRUE(IsFolder(base + "h"));
    EXPECT_FALSE(FolderPathExists(base + "h\\i\\"));
}

}  // namespace
