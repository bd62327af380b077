/*
 * Pins down the rules for a recording's file: whether free space suffices, when the file has to be
 * split, and how its temporary, final and part names are built. Names with a time in them all use
 * the start time from March5(). FitRecordName shortens a name to what the folder leaves of a
 * Windows path. The functions get plain values, and a set of strings stands in for the files on
 * disk, so the tests need no real recordings.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/RecordNames.h"

namespace {

// Day, month, minute and second have one digit each, so a missing leading zero would show; the
// digits read 050309140709, day first.
CTime March5() { return CTime(2009, 3, 5, 14, 7, 9); }

// The limit of 838860800 bytes, 800 MiB, itself still counts as too low.
TEST(RecordNamesTest, FreeSpaceAtTheLimitRefusesOneByteMoreAllows) {
    EXPECT_TRUE(IsRecordSpaceTooLow(0));
    EXPECT_TRUE(IsRecordSpaceTooLow(838860800ULL));
    EXPECT_FALSE(IsRecordSpaceTooLow(838860801ULL));
    // Volumes past 4 GiB free are counted whole, not by their low 32 bits.
    EXPECT_FALSE(IsRecordSpaceTooLow(0x100000000ULL + 100));
}

// 4194304000 bytes, 4000 MiB, already needs a split. 0x100000010 would pass as 16 if cut to 32
// bits. The name has to be exactly NTFS: ntfs, an empty name and a null one are treated like
// FAT32.
TEST(RecordNamesTest, OnlyNtfsTakesFilesPastTheSplitSize) {
    const struct {
        uint64_t size;
        const char* fileSystem;
        bool split;
    } cases[] = {
        {4193999999ULL, "FAT32", false}, {4194304000ULL, "FAT32", true},  {4194304000ULL, "NTFS", false},
        {0x1FA000000ULL, "NTFS", false}, {0x100000010ULL, "FAT32", true}, {4194304000ULL, "ntfs", true},
        {4194304000ULL, "", true},       {4194304000ULL, nullptr, true},  {0, "FAT32", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.split, ShouldSplitRecording(c.size, c.fileSystem))
            << c.size << " on " << (c.fileSystem != nullptr ? c.fileSystem : "(none)");
    }
}

TEST(RecordNamesTest, TemporaryNamesTakeTheStartDigitsAndTheSlotWhenTaken) {
    EXPECT_STREQ("C:\\Rec\\(050309140709).tmp", RecordTempPath("C:\\Rec\\", March5()));
    EXPECT_STREQ("C:\\Rec\\(050309140709)_2.tmp", RecordTempPath("C:\\Rec\\", March5(), 2));
    // Slot 0 gets a suffix too; leaving the slot out is a separate case.
    EXPECT_STREQ("C:\\Rec\\(050309140709)_0.tmp", RecordTempPath("C:\\Rec\\", March5(), 0));
}

// More goes than Windows itself forbids: plus, caret, percent and comma are dropped as well. Dots
// are cut only at the end, so Mid.dle keeps its dot while a name made of dots alone comes back
// empty.
TEST(RecordNamesTest, ProgramNamesLoseWhatWindowsForbidsInFileNames) {
    const struct {
        const char* name;
        const char* clean;
    } cases[] = {
        {"+News/24", "News24"},
        {"Terra One", "Terra One"},
        {"a\\b/c:d*e?f\"g<h>i|j", "abcdefghij"},
        {"^100% Hits, live", "100 Hits live"},
        {"Tab\tLine\nEnd\x7f", "TabLineEnd"},
        {"Trailing. . ", "Trailing"},
        {"...", ""},
        {"", ""},
        {"Mid.dle Dots", "Mid.dle Dots"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.clean, CleanRecordName(c.name)) << c.name;
    EXPECT_STREQ("", CleanRecordName(nullptr));
}

TEST(RecordNamesTest, FinalNamesCarryTheStartTimeAndFmTwoDecimals) {
    EXPECT_STREQ("(05-03-09 14-07-09)", RecordTimeStamp(March5()));
    EXPECT_STREQ("FM Radio98.50 (05-03-09 14-07-09)", FmRecordName(98500000, March5()));
    // The decimals need their leading zero: 98050000 Hz is 98.05, not 98.5.
    EXPECT_STREQ("FM Radio98.05 (05-03-09 14-07-09)", FmRecordName(98050000, March5()));
    EXPECT_STREQ("FM Radio107.00 (05-03-09 14-07-09)", FmRecordName(107000000, March5()));
}

TEST(RecordNamesTest, NamesAreCutToFitAWindowsPath) {
    const CString folder = "C:\\Rec\\";
    EXPECT_STREQ("Short", FitRecordName(folder, "Short", 16));
    const CString longName(std::string(300, 'x').c_str());
    const CString fitted = FitRecordName(folder, longName, 16);
    // The 7 characters of the folder, the 16 kept free and 4 for an extension leave 232 for the
    // name. A classic Windows path holds 259 characters besides its ending zero.
    EXPECT_EQ(259, folder.GetLength() + fitted.GetLength() + 16 + 4);
    // A cut never leaves a trailing dot or blank, which Windows drops.
    const CString dotted(("a" + std::string(250, '.') + "b").c_str());
    const CString cut = FitRecordName(folder, dotted, 16);
    EXPECT_STREQ("a", cut);
    // This folder alone takes 254 characters, so with the 20 reserved ones nothing is left for a
    // name.
    const CString deepFolder(("C:\\" + std::string(250, 'f') + "\\").c_str());
    EXPECT_STREQ("", FitRecordName(deepFolder, "Name", 16));
}

TEST(RecordNamesTest, PartsAreNumberedAndATakenSecondNameCountsOn) {
    EXPECT_STREQ("N.-volume-02", VolumePartName("N", 2));
    EXPECT_STREQ("N.-volume-12", VolumePartName("N", 12));
    std::set<std::string> taken;
    auto exists = [&taken](const CString& path) { return taken.count(static_cast<const char*>(path)) != 0; };
    EXPECT_STREQ("D:\\N.-volume-02.mpg", FreeVolumePartPath("D:\\", "N.-volume-02", exists));
    taken = {"D:\\N.-volume-02.mpg"};
    EXPECT_STREQ("D:\\N.-volume-02(2).mpg", FreeVolumePartPath("D:\\", "N.-volume-02", exists));
    taken = {"D:\\N.-volume-02.mpg", "D:\\N.-volume-02(2).mpg", "D:\\N.-volume-02(3).mpg"};
    EXPECT_STREQ("D:\\N.-volume-02(4).mpg", FreeVolumePartPath("D:\\", "N.-volume-02", exists));
}

TEST(RecordNamesTest, TheFolderOfAPathEndsAtItsLastBackslash) {
    EXPECT_STREQ("C:\\Rec\\", RecordFolderOfPath("C:\\Rec\\(050309140709).tmp"));
    // A backslash in first place has nothing before it and counts as no folder.
    EXPECT_STREQ("", RecordFolderOfPath("\\file.tmp"));
    EXPECT_STREQ("", RecordFolderOfPath("file.tmp"));
}

}  // namespace
