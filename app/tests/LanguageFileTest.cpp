/*
 * Follows a user interface text from the language setting to the screen: the setting is checked as
 * a plain file name, a path is made from it, a key is looked up in that file, and a command's text
 * is split into prompt and tooltip. The lookup works on a path and keeps nothing between calls.
 * Failure has no separate signal: a missing file, a missing key and an empty value all give empty
 * text.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/LanguageFile.h"
#include "app/tests/LanguageTestFiles.h"
#include "testsupport/TempFolder.h"

namespace {

TEST(LanguageFilePath, IsBuiltFromProgramFolderAndLanguage)
{
    EXPECT_STREQ("C:\\Prog\\Language\\English.txt",
                 MakeLanguageFilePath("C:\\Prog", "English").GetString());
    // A backslash at the end of the program folder is not doubled. An empty language is not
    // refused here and leaves just the extension as the file name.
    EXPECT_STREQ("C:\\Prog\\Language\\English.txt",
                 MakeLanguageFilePath("C:\\Prog\\", "English").GetString());
    EXPECT_STREQ("C:\\Prog\\Language\\.txt", MakeLanguageFilePath("C:\\Prog", "").GetString());
}

TEST(LanguageFilePath, EmptyLanguageFindsOnlyAFileNamedDotTxt)
{
    lumarq::test::TempFolder folder;
    const CString path = MakeLanguageFilePath(folder.Path().c_str(), "");
    EXPECT_STREQ("", GetLangString(path, "String1").GetString());

    // The folder must exist before the file can be written into it; the lookup above ran without
    // either and gave empty text.
    CreateDirectoryA(folder.File("Language").c_str(), nullptr);
    WriteLanguageFile(folder.File("Language\\.txt"), "String1=found\n");
    EXPECT_STREQ("found", GetLangString(path, "String1").GetString());
}

// The "Language" setting names a file of the Language folder; nothing in it
// may lead out of that folder.
TEST(LanguageName, OnlyPlainFileNamesAreLanguages)
{
    // These come close to refused names: two dots without a separator stay in the folder, Console
    // and Nullish only begin like device names, and COM10 and LPT are not device names.
    for (const char* accepted : {"", "English", "Deutsch", "Espa\xF1ol", "Chinese (Traditional)",
                                 "zh-TW", "v1.2", "..English", "Console", "Nullish", "COM10", "LPT"}) {
        EXPECT_TRUE(IsLanguageName(accepted)) << accepted;
    }
    // Separators, colons, wildcards and control characters are refused wherever they stand. Device
    // names are refused in any case, also with an extension, as in "Aux.English", or with a blank
    // after them, as in "lpt9 ".
    for (const char* refused : {"..\\English", "../English", "..\\..\\Windows\\win", "Sub\\English",
                                "Sub/English", "\\English", "C:English", "C:\\Lang\\English",
                                "\\\\server\\share\\English", "English:stream", "English\\",
                                "Eng*", "Eng?", "Eng\"lish", "Eng<lish", "Eng>lish", "Eng|lish",
                                "Eng\tlish", "Eng\nlish", "CON", "nul", "Aux.English", "COM1", "lpt9 ",
                                "PRN"}) {
        EXPECT_FALSE(IsLanguageName(refused)) << refused;
    }
}

// The content is a std::string because some cases hold zero bytes, at which a plain C string would
// end.
struct LookupCase {
    const char* name;
    std::string content;
    const char* key;
    const char* expected;
};

// Google Test finds this by argument type and shows the name for a case; without it, it would
// print the bytes of the struct.
void PrintTo(const LookupCase& lookup, std::ostream* out) { *out << lookup.name; }

class GetLangStringLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(GetLangStringLookup, FindsTheFirstMatchingLine)
{
    lumarq::test::TempFolder folder;
    const std::string file = WriteLanguageFile(folder.File("English.txt"), GetParam().content);
    EXPECT_EQ(std::string(GetParam().expected),
              std::string(GetLangString(file.c_str(), GetParam().key).GetString()));
}

// One case keeps a pointer to this text as its expected value, so the string has to outlive the
// tests, as it does at namespace scope.
const std::string kLongValue(20000, 'v');

// A line is split at its first equals sign, so "5=a=b" gives key 5 and value "a=b". Keys match
// without regard to case but with their blanks. The first match ends the search even when its
// value is empty. The binary cases give the length 18 (10 for the first line, 8 for the second),
// because without it the string would end at the first zero byte and lose the second line.
INSTANTIATE_TEST_SUITE_P(
    Lines, GetLangStringLookup,
    testing::Values(
        LookupCase{"FirstOfTwoCaseVariantsWins", "string93=Stop?\nSTRING93=Other\n", "String93",
                   "Stop?"},
        LookupCase{"ValueKeepsLaterEquals", "5=a=b\n", "5", "a=b"},
        LookupCase{"BlanksOfValueKept", "String1=  x  \n", "String1", "  x  "},
        LookupCase{"BlanksOfKeyAreTheKey", " String1=x\n", "String1", ""},
        LookupCase{"CrLfLineEnds", "String1=one\r\nString2=two\r\n", "String1", "one"},
        LookupCase{"LfLineEnds", "String1=one\nString2=two\n", "String2", "two"},
        LookupCase{"LastLineWithoutLineEnd", "String1=one\nString2=two", "String2", "two"},
        LookupCase{"LineWithoutEqualsIsNoKey", "String1\nString1=x\n", "String1", "x"},
        LookupCase{"EmptyValueStillWins", "String1=\nString1=x\n", "String1", ""},
        LookupCase{"EmptyKeyNeverMatches", "=value\n", "", ""},
        LookupCase{"MissingKey", "String1=x\n", "String2", ""},
        LookupCase{"EmptyFile", "", "String1", ""},
        LookupCase{"LongLineWhole", "String1=" + kLongValue + "\n", "String1", kLongValue.c_str()},
        LookupCase{"LineBeforeBinary",
                   std::string("String1=x\n\0\0\xff\x01=\0\x02\n", 18) + "String2=y\n", "String1",
                   "x"},
        LookupCase{"LineAfterBinary",
                   std::string("String1=x\n\0\0\xff\x01=\0\x02\n", 18) + "String2=y\n", "String2",
                   "y"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(GetLangString, MissingFileGivesEmptyText)
{
    lumarq::test::TempFolder folder;
    EXPECT_STREQ("", GetLangString(folder.File("Absent.txt").c_str(), "String1").GetString());
    EXPECT_STREQ("", GetLangString("", "String1").GetString());
}

TEST(GetLangString, RereadsTheFileOnEveryCall)
{
    lumarq::test::TempFolder folder;
    const std::string file = WriteLanguageFile(folder.File("English.txt"), "String1=old\n");
    EXPECT_STREQ("old", GetLangString(file.c_str(), "String1").GetString());
    // The same path gets new content, so a lookup that remembered the file by its path would still
    // answer "old".
    WriteLanguageFile(file, "String1=new\n");
    EXPECT_STREQ("new", GetLangString(file.c_str(), "String1").GetString());
}

TEST(CommandTextParts, PromptBeforeTheFirstAndTooltipAfterTheLastLineFeed)
{
    // In "a\nb\nc" the middle line is in neither part. Text without a line feed serves as both,
    // but one that ends in a line feed has an empty tooltip and does not fall back to the prompt.
    struct Row {
        const char* text;
        const char* before;
        const char* after;
    } const rows[] = {
        {"Maximise the window\nRestore", "Maximise the window", "Restore"},
        {"a\nb\nc", "a", "c"},
        {"No line feed", "No line feed", "No line feed"},
        {"\nTip", "", "Tip"},
        {"Prompt\n", "Prompt", ""},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(row.before, GetPartBeforeNewline(row.text).GetString()) << row.text;
        EXPECT_STREQ(row.after, GetPartAfterNewline(row.text).GetString()) << row.text;
    }
}

}  // namespace
