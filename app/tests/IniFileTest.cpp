/*
 * Checks CIniFile against the Windows profile functions, working on a settings file in a temporary
 * folder. What the class writes is read raw, and what it parses is often written raw, so the
 * stored form is fixed and not just the round trip. Variables are filled with values such as 77 or
 * "old" before many reads, because a read that finds nothing must overwrite them. Prefixes are
 * state of the object and act on later reads and writes alike.
 */
#include "IniFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "testsupport/TempFolder.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // The text the system itself reads for a section and key, without prefixes.
    std::string RawValue(const char* section, const char* key) const {
        // Larger than the 255 characters the class reads, and the default "<missing>" tells an
        // absent key from one with an empty value.
        char buffer[1024] = {};
        GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof(buffer), path_.c_str());
        return buffer;
    }
    void RawWrite(const char* section, const char* key, const char* value) const {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(WritePrivateProfileStringA(section, key, value, path_.c_str()));
    }

    // The order of these three members matters: the path is made from the folder and the ini
    // object from the path, and members are initialised in the order of declaration.
    lumarq::test::TempFolder folder_;
    std::string path_ = folder_.File("settings.ini");
    CIniFile ini_{path_.c_str(), 0};
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesZeroAndEmptyText) {
    CString text = "old";
    int number = 77;
    long longNumber = 77;
    unsigned dword = 77;
    NamedRect rect{"old", {1, 2, 3, 4}};

    // Up to the first RawWrite below there is no file at all; after it the file exists and only
    // the section or the key is missing.
    EXPECT_EQ(0, ini_.ReadString("Main", "Name", text));
    EXPECT_STREQ("", text);
    EXPECT_EQ(0, ini_.ReadInt("Main", "Count", number));
    EXPECT_EQ(0, number);
    ini_.ReadLong("Main", "Count", longNumber);
    EXPECT_EQ(0, longNumber);
    ini_.ReadDword("Main", "Count", dword);
    EXPECT_EQ(0u, dword);
    ini_.ReadNamedRect("Main", "Rect", rect);
    EXPECT_STREQ("", rect.name);
    EXPECT_EQ(0, rect.rect.left);
    EXPECT_EQ(0, rect.rect.bottom);

    RawWrite("Other", "Count", "5");
    number = 77;
    ini_.ReadInt("Main", "Count", number);
    EXPECT_EQ(0, number) << "missing section";
    number = 77;
    ini_.ReadInt("Other", "Missing", number);
    EXPECT_EQ(0, number) << "missing key";
}

TEST_F(IniFileTest, NumbersRoundTripInTheirWrittenForm) {
    ASSERT_TRUE(ini_.WriteInt("N", "Int", -42));
    ASSERT_TRUE(ini_.WriteLong("N", "Long", -5L));
    ASSERT_TRUE(ini_.WriteDword("N", "Dword", 4294967295u));
    EXPECT_EQ("-42", RawValue("N", "Int"));
    // WriteLong stores the unsigned form, unlike WriteInt: -5 becomes 4294967296 - 5 = 4294967291.
    // Files written so depend on ReadLong turning it back into -5.
    EXPECT_EQ("4294967291", RawValue("N", "Long"));
    EXPECT_EQ("4294967295", RawValue("N", "Dword"));

    int number = 0;
    long longNumber = 0;
    unsigned dword = 0;
    // The result is the length of the text read, not the number: "-42" has 3 characters, and the
    // stored form of -5 has 10.
    EXPECT_EQ(3, ini_.ReadInt("N", "Int", number));
    EXPECT_EQ(-42, number);
    EXPECT_EQ(10, ini_.ReadLong("N", "Long", longNumber));
    EXPECT_EQ(-5L, longNumber);
    ini_.ReadDword("N", "Dword", dword);
    EXPECT_EQ(4294967295u, dword);

    // The limits matter because of the unsigned form: LONG_MIN is stored as 2147483648, which is
    // above LONG_MAX and must still come back negative.
    for (const long value : {0L, 1L, -1L, LONG_MIN, LONG_MAX}) {
        ASSERT_TRUE(ini_.WriteLong("N", "Long", value));
        ini_.ReadLong("N", "Long", longNumber);
        EXPECT_EQ(value, longNumber);
    }
}

TEST_F(IniFileTest, NumberOfTextThatIsNoNumberIsZero) {
    RawWrite("N", "Word", "abc");
    RawWrite("N", "Lead", "  12abc");
    int number = 77;
    ini_.ReadInt("N", "Word", number);
    EXPECT_EQ(0, number);
    // Digits count up to the first character that is none, so "  12abc" gives 12.
    ini_.ReadInt("N", "Lead", number);
    EXPECT_EQ(12, number);
}

TEST_F(IniFileTest, PrefixesGoBeforeSectionAndKey) {
    // Each setter returns the prefix it replaces, so a caller can put the old one back; the first
    // calls return the empty start value.
    EXPECT_STREQ("", ini_.SetSectionPrefix("Skin_"));
    EXPECT_STREQ("", ini_.SetKeyPrefix("A"));
    ASSERT_TRUE(ini_.WriteString("Main", "X", "value"));

    EXPECT_EQ("value", RawValue("Skin_Main", "AX"));
    EXPECT_EQ("<missing>", RawValue("Main", "X"));
    CString text;
    EXPECT_EQ(5, ini_.ReadString("Main", "X", text));
    EXPECT_STREQ("value", text);

    EXPECT_STREQ("Skin_", ini_.SetSectionPrefix(""));
    EXPECT_STREQ("A", ini_.SetKeyPrefix(""));
    // With the prefixes cleared the same names mean section Main and key X, which were never
    // written; the value is still under Skin_Main and AX.
    ini_.ReadString("Main", "X", text);
    EXPECT_STREQ("", text);
}

TEST_F(IniFileTest, ValuesAreCutTo255Characters) {
    const std::string longValue(300, 'v');
    ASSERT_TRUE(ini_.WriteString("S", "Long", longValue.c_str()));
    CString text;
    // A value of 300 characters comes back without an error as its first 255, and the result is
    // the cut length.
    EXPECT_EQ(255, ini_.ReadString("S", "Long", text));
    EXPECT_EQ(longValue.substr(0, 255), text.str());
}

TEST_F(IniFileTest, ReadNamedRectParsesNameAndFourNumbers) {
    struct Case {
        const char* stored;
        const char* name;
        RECT rect;
    };
    // The numbers are left, top, right and bottom. Missing ones become 0, so "Stop[1,2]" gives 1,
    // 2, 0, 0. Without a bracket even the name is dropped: "Play" alone gives an empty name. An
    // empty name before the bracket is accepted.
    const Case cases[] = {
        {"Play[10,20,30,40]", "Play", {10, 20, 30, 40}},
        {"Play", "", {0, 0, 0, 0}},
        {"Stop[1,2]", "Stop", {1, 2, 0, 0}},
        {"[-3,4,5,6]", "", {-3, 4, 5, 6}},
        {"Two Words[7,8,9,10]", "Two Words", {7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        RawWrite("R", "Rect", c.stored);
        NamedRect value{"old", {99, 99, 99, 99}};
        ini_.ReadNamedRect("R", "Rect", value);
        EXPECT_STREQ(c.name, value.name) << c.stored;
        EXPECT_EQ(c.rect.left, value.rect.left) << c.stored;
        EXPECT_EQ(c.rect.top, value.rect.top) << c.stored;
        EXPECT_EQ(c.rect.right, value.rect.right) << c.stored;
        EXPECT_EQ(c.rect.bottom, value.rect.bottom) << c.stored;
    }
}

TEST_F(IniFileTest, WriteNamedRectRoundTrips) {
    const NamedRect written{"Volume", {-1, 2, 300, 4000}};
    ASSERT_TRUE(ini_.WriteNamedRect("R", "Rect", written));
    EXPECT_EQ("Volume[-1,2,300,4000]", RawValue("R", "Rect"));

    NamedRect read{};
    ini_.ReadNamedRect("R", "Rect", read);
    EXPECT_STREQ("Volume", read.name);
    EXPECT_TRUE(EqualRect(&written.rect, &read.rect));
}

}  // namespace
