/*
 * Checks the text and path rules of the recordings list as pure functions: strings and numbers go
 * in, strings or a verdict come out, and no file or window is needed. Several rows put a dot into
 * a folder name, because only the file name's own extension may be kept, replaced or recognized.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include "recordings/RecordListRules.h"

// 3725 seconds are 3600 + 2 * 60 + 5, hence 1:02:05. Hours run on past 24 and negative lengths
// show as zero.
TEST(RecordListRulesTest, LengthsAndDetails) {
    const struct {
        int seconds;
        const char* text;
    } lengths[] = {{0, "0:00:00"}, {59, "0:00:59"}, {3725, "1:02:05"}, {360000, "100:00:00"}, {-5, "0:00:00"}};
    for (const auto& c : lengths)
        EXPECT_STREQ(PlayLengthText(c.seconds), c.text) << c.seconds;

    const CString labels[5] = {"Name", "Created", "Length", "Kind", "Path"};
    // The kind and path come before the seconds here, while the labels and the text put the length
    // third; the two orders are independent.
    RecordDetails details{"News", "03/02/26 08:00:00 PM", "TV", "C:\\Rec\\News.mpg", 3725};
    EXPECT_STREQ(RecordDetailsText(labels, details),
                 "Name: News\nCreated: 03/02/26 08:00:00 PM\nLength: 1:02:05\nKind: TV\nPath: C:\\Rec\\News.mpg");
}

// A name that differs only in case counts as unchanged, though the new path still carries the new
// spelling. Names with a slash or backslash are refused with an empty path, so a rename cannot
// leave the folder.
TEST(RecordListRulesTest, RenamesKeepTheExtension) {
    const struct {
        const char* oldPath;
        const char* newName;
        RenameVerdict verdict;
        const char* newPath;
    } cases[] = {
        {"C:\\Rec\\News.mpg", "Film", RenameVerdict::kRename, "C:\\Rec\\Film.mpg"},
        {"C:\\Rec\\Radio.m2a", "Music", RenameVerdict::kRename, "C:\\Rec\\Music.m2a"},
        {"C:\\Rec\\v1.0\\Show", "Other", RenameVerdict::kRename, "C:\\Rec\\v1.0\\Other"},
        {"C:\\Rec\\News.mpg", "NEWS", RenameVerdict::kUnchanged, "C:\\Rec\\NEWS.mpg"},
        {"C:\\Rec\\News.mpg", "a/b", RenameVerdict::kBadName, ""},
        {"C:\\Rec\\News.mpg", "..\\up", RenameVerdict::kBadName, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newName);
        const CString oldPath = c.oldPath;
        // The + 1 keeps the trailing backslash, so the folder and a name can be joined directly.
        const CString folder = oldPath.Left(oldPath.ReverseFind('\\') + 1);
        const RenamePlan plan = PlanRename(oldPath, folder, c.newName);
        EXPECT_EQ(plan.verdict, c.verdict);
        EXPECT_STREQ(plan.newPath, c.newPath);
        if (c.verdict == RenameVerdict::kRename) {
            EXPECT_STREQ(plan.probePath, folder + c.newName + ".abc");
        }
    }
}

// The list extension is matched without regard to case and only at the very end, so "my.rfl.old"
// gets a second one.
TEST(RecordListRulesTest, PlayListNamesAndPicturePaths) {
    const struct {
        const char* chosen;
        const char* path;
    } names[] = {
        {"C:\\Lists\\evening", "C:\\Lists\\evening.rfl"},
        {"C:\\Lists\\evening.rfl", "C:\\Lists\\evening.rfl"},
        {"C:\\Lists\\evening.RFL", "C:\\Lists\\evening.RFL"},
        {"C:\\Lists\\my.rfl.old", "C:\\Lists\\my.rfl.old.rfl"},
        {"C:\\rfl.d\\list", "C:\\rfl.d\\list.rfl"},
    };
    for (const auto& c : names)
        EXPECT_STREQ(PlayListFilePath(c.chosen), c.path) << c.chosen;

    EXPECT_STREQ(PictureTempPath("C:\\Temp\\", "D:\\Rec\\News(02-03-26 20-00-00).mpg"),
                 "C:\\Temp\\News(02-03-26 20-00-00).bmp");
    EXPECT_STREQ(PictureTempPath("C:\\Temp\\", "D:\\Rec.d\\Show"), "C:\\Temp\\Show.bmp");
    EXPECT_TRUE(IsNetworkPath("\\\\server\\share\\a.mpg"));
    EXPECT_FALSE(IsNetworkPath("C:\\a.mpg"));
    EXPECT_FALSE(IsNetworkPath(""));
}
