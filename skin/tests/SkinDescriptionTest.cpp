// The .SKN reader on small descriptions written in the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/SkinDescription.h"

namespace {

// Small descriptions are passed as text through a MemorySkinProfile to ReadSkinDescription, and
// the resulting groups, objects and counters are compared with literal values. Read returns the
// outcome by value in one struct, so a test can check the success flag beside the records. The
// later tests call the smaller parts directly: the rectangle and number parsers, the profile
// lookup, the picture name check and the BMP check.
struct Loaded {
    bool ok = false;
    std::vector<SkinGroupRecord> groups;
    SkinLoadCounters counters;
};

// The profile is a local and is gone when this returns, so the records that the tests look at
// afterwards must not depend on it.
Loaded Read(const std::string& text) {
    MemorySkinProfile profile(text);
    Loaded loaded;
    loaded.ok = ReadSkinDescription(profile, loaded.groups, loaded.counters);
    return loaded;
}

// The keys must end with a newline, because callers append the next section header directly behind
// them.
std::string Group(int n, const std::string& keys) {
    return "[GROUP_" + std::to_string(n) + "]\n" + keys;
}

TEST(SkinDescription, TwoGroupsAreNumberedAndFoundWithoutCase) {
    const Loaded loaded = Read("[GROUP]\nGROUP_NUM=2\n" + Group(0, "GROUP_NAME=Player\n") +
                               Group(1, "GROUP_NAME=Favorite_List\nGROUP_ZOOM_TYPE=8\n"));
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(2u, loaded.groups.size());
    EXPECT_EQ(0, loaded.groups[0].number);
    EXPECT_EQ(1, loaded.groups[1].number);
    EXPECT_EQ(0, loaded.groups[0].name.CompareNoCase("player"));
    EXPECT_EQ(8, loaded.groups[1].zoomType);
}

// The sections are written with INFO before SLD and the counts with SLD before INFO, so the
// expected order below comes from the reader's kind order and not from the order of the count
// keys.
TEST(SkinDescription, ObjectsComeInKindOrderAndCarryTheWorkingRecord) {
    const Loaded loaded = Read("[GROUP]\nGROUP_NUM=1\n" +
                               Group(0,
                                     "GROUP_NAME=Player\nGROUP_SIZE=9\nBMP_SIZE=2\nBTN_SIZE=1\nSLD_SIZE=1\n"
                                     "EDIT_SIZE=1\nINFO_SIZE=1\nBTN_STYLE=2\nBTN_FONT_COLOR_NOR=255\n") +
                               "[GROUP_0_BASE]\nBASE_0=Player_Base_Mask\nBASE_2=Player_Base_Normal\n"
                               "[GROUP_0_BMP]\nBMP_0=Digit_0[1,2,11,22]\nBMP_1=Digit_1[11,2,21,22]\n"
                               "BMP_BASEBMP=Digits\n"
                               "[GROUP_0_BTN]\nBTN_0=Play[10,20,40,50]\nBTN_0_MOVETYPE=1\n"
                               "[GROUP_0_INFO]\nINFO_0=Display[0,0,5,5]\nINFO_0_ZOOMTYPE=3\n"
                               "[GROUP_0_SLD]\nSLD_0=Volume[0,0,50,10]\nSLD_0_SLDTYPE=2\nSLD_0_SLDBEGINANGLE=30\n"
                               "[GROUP_0_EDIT]\nEDIT_0=Name[0,0,40,10]\n");
    ASSERT_EQ(1u, loaded.groups.size());
    const auto& objects = loaded.groups[0].objects;
    // Six base objects come first although the text names just BASE_0 and BASE_2; the other four
    // have empty names. That puts the bitmaps at 6 and 7, the button at 8, information at 9, the
    // slider at 10 and the edit at 11.
    const std::vector<std::pair<int, std::string>> expected = {
        {kSkinBase, "Player_Base_Mask"}, {kSkinBase, ""}, {kSkinBase, "Player_Base_Normal"}, {kSkinBase, ""},
        {kSkinBase, ""}, {kSkinBase, ""}, {kSkinBmp, "Digit_0"}, {kSkinBmp, "Digit_1"}, {kSkinButton, "Play"},
        {kSkinInfo, "Display"}, {kSkinSlider, "Volume"}, {kSkinEdit, "Name"}};
    ASSERT_EQ(expected.size(), objects.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, objects[i].type) << i;
        EXPECT_STREQ(expected[i].second.c_str(), objects[i].name) << i;
    }
    // BMP_BASEBMP is written once for the section, after both entries, and still applies to both.
    EXPECT_STREQ("Digits", objects[6].baseName);
    EXPECT_STREQ("Digits", objects[7].baseName);
    const SkinObjectRecord& play = objects[8];
    EXPECT_EQ((SkinRect{10, 20, 40, 50}), play.rect);
    // The button section has no base bitmap key of its own, and the name found here is that of
    // BASE_2.
    EXPECT_STREQ("Player_Base_Normal", play.baseName);
    // The style comes from BTN_STYLE in the group's own section, whereas the move type below comes
    // from the entry's BTN_0_MOVETYPE key.
    EXPECT_EQ(2, play.buttonStyle);
    EXPECT_EQ(1, play.moveType);
    EXPECT_EQ(255u, play.font.normal);
    EXPECT_EQ(0, play.font.size);  // a missing height reads 0, not 12
    EXPECT_STREQ("System", play.font.face);
    // The information entry keeps the button's move type: it sets its own.
    EXPECT_EQ(0, objects[9].moveType);
    EXPECT_EQ(3, objects[9].zoomType);
    // The edit entry keeps the slider type 2 of the slider before it.
    EXPECT_EQ(2, objects[11].sliderType);
    // The begin angle has a key in the text and the end angle has none, so the latter reads 0.
    EXPECT_EQ(30, objects[10].beginAngle);
    EXPECT_EQ(0, objects[10].endAngle);
}

// Bad numbers are mostly tolerated. A GROUP_NUM of -1 is the one row that fails; -7 succeeds with
// no groups, and oversized counts are reduced to a limit.
TEST(SkinDescription, ValuesOfTheBadInputTable) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        size_t groups;
        size_t objectsInFirst;
    };
    // Rows built on this declare one group. With a GROUP_SIZE of 1 the six base objects exist in
    // addition to the counted entries: BMP_SIZE=-1 adds none and BTN_SIZE=1 adds one, giving 7.
    // With GROUP_SIZE missing or 0 there are no objects, even though BTN_SIZE is 3.
    const std::string base = "[GROUP]\nGROUP_NUM=1\n";
    const std::vector<Case> cases = {
        {"empty", "", true, 0, 0},
        {"binary", std::string("\x00\xff\x13[\x01", 5), true, 0, 0},
        {"GROUP_NUM -1", "[GROUP]\nGROUP_NUM=-1\n", false, 0, 0},
        {"GROUP_NUM 0", "[GROUP]\nGROUP_NUM=0\n", true, 0, 0},
        {"GROUP_NUM huge", "[GROUP]\nGROUP_NUM=99999999\n", true, size_t(kMaxSkinGroups), 0},
        {"GROUP_NUM negative", "[GROUP]\nGROUP_NUM=-7\n", true, 0, 0},
        {"no GROUP_SIZE", base + Group(0, "BTN_SIZE=3\n"), true, 1, 0},
        {"GROUP_SIZE 0", base + Group(0, "GROUP_SIZE=0\nBTN_SIZE=3\n"), true, 1, 0},
        {"negative count", base + Group(0, "GROUP_SIZE=1\nBMP_SIZE=-1\nBTN_SIZE=1\n"), true, 1, 7},
        {"huge count", base + Group(0, "GROUP_SIZE=1\nBTN_SIZE=2147483647\n"), true, 1,
         6 + size_t(kMaxSkinEntries)},
    };
    for (const Case& c : cases) {
        const Loaded loaded = Read(c.text);
        EXPECT_EQ(c.ok, loaded.ok) << c.what;
        // This has to be fatal, since the object count below indexes the first group.
        ASSERT_EQ(c.groups, loaded.groups.size()) << c.what;
        if (!loaded.groups.empty()) {
            EXPECT_EQ(c.objectsInFirst, loaded.groups[0].objects.size()) << c.what;
        }
    }
    // A declared 5000 is over the limit for groups and for button entries alike, and leaves the
    // matching counter at 1.
    EXPECT_EQ(1, Read("[GROUP]\nGROUP_NUM=5000\n").counters.cutGroups);
    EXPECT_EQ(1, Read(base + Group(0, "GROUP_SIZE=1\nBTN_SIZE=5000\n")).counters.cutEntries);
}

// A name is taken only when a bracket follows it, so plain "Play" yields an empty name. Numbers
// missing after an open bracket read 0, and an unreadable one such as x reads 0 without shifting
// the 9 behind it.
TEST(SkinDescription, NamedRectangles) {
    struct Case {
        const char* text;
        const char* name;
        SkinRect rect;
    };
    const Case cases[] = {
        {"Play[10,20,40,50]", "Play", {10, 20, 40, 50}},
        {"Play", "", {0, 0, 0, 0}},
        {"Play[10,20", "Play", {10, 20, 0, 0}},
        {"[1,2,3,4]", "", {1, 2, 3, 4}},
        {"Back[40,50,10,20]", "Back", {40, 50, 10, 20}},
        {"X[ -5,+6,x,9]", "X", {-5, 6, 0, 9}},
    };
    for (const Case& c : cases) {
        CString name;
        // Starting from sevens shows that all four fields are written, even for text without a
        // bracket.
        SkinRect rect{7, 7, 7, 7};
        ParseNamedRect(c.text, name, rect);
        EXPECT_STREQ(c.name, name) << c.text;
        EXPECT_EQ(c.rect, rect) << c.text;
    }
    // The parser keeps reversed corners as written; it is HasArea that rejects them, here because
    // right 10 lies left of 40.
    EXPECT_FALSE((SkinRect{40, 50, 10, 20}).HasArea());
}

// The three button names contain a parent path, a drive colon and a slash, and each adds one to
// refusedNames. The group name of 300 characters is cut to kMaxProfileValue.
TEST(SkinDescription, LongValuesAreCutAndUnsafeNamesCounted) {
    const std::string longName(300, 'N');
    const Loaded loaded = Read("[GROUP]\nGROUP_NUM=1\n" + Group(0, "GROUP_SIZE=1\nBTN_SIZE=3\nGROUP_NAME=" + longName + "\n") +
                               "[GROUP_0_BTN]\nBTN_0=..\\..\\evil[0,0,1,1]\nBTN_1=C:pic[0,0,1,1]\nBTN_2=ok/x[0,0,1,1]\n");
    ASSERT_EQ(1u, loaded.groups.size());
    EXPECT_EQ(kMaxProfileValue, loaded.groups[0].name.GetLength());
    EXPECT_EQ(3, loaded.counters.refusedNames);
    // Two dots in a row are enough for a refusal, even without a separator.
    EXPECT_FALSE(IsSafePictureName("a..b"));
    EXPECT_TRUE(IsSafePictureName("Player_Base_Normal"));
}

// Section and key names match without case, blanks around key and value are dropped, and the
// surrounding quotes are removed while the blank inside them stays.
TEST(SkinDescription, ProfileReadsAsThePrivateProfileFunctions) {
    MemorySkinProfile profile("[Sec]\n  Key = \"quoted value\" \n[sec]\nOther=1\n[SEC2]\nkey=2\n");
    EXPECT_STREQ("quoted value", profile.Read("SEC", "key"));
    EXPECT_STREQ("", profile.Read("sec", "Other"));  // only the first section of a name counts
    EXPECT_STREQ("2", profile.Read("Sec2", "KEY"));
    // Leading blanks and a sign are accepted and reading stops at the first character that is not
    // a digit; text with no digits gives 0.
    EXPECT_EQ(-12, ParseSkinNumber("  -12abc"));
    EXPECT_EQ(0, ParseSkinNumber("abc"));
    EXPECT_EQ(16711680, ParseSkinNumber("16711680"));
}

TEST(SkinDescription, WholeBitmapFiles) {
    // A 2 x 2 24-bit picture: rows of 8 bytes after a 54-byte header.
    std::vector<unsigned char> bmp(54 + 16, 0);
    // BMP fields are little-endian, so 0x0FFFFF is stored as FF FF 0F 00.
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // These are the standard header fields: pixel data offset 54, information header size 40, then
    // width and height, followed by one plane and 24 bits per pixel. Two pixels take 6 bytes,
    // padded to 8 per row.
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    bmp[26] = 1;
    bmp[28] = 24;
    EXPECT_TRUE(IsWholeBmp(bmp.data(), bmp.size(), 8192));
    EXPECT_FALSE(IsWholeBmp(bmp.data(), bmp.size() - 1, 8192));  // truncated row
    // A row of 1048575 pixels would need 3145728 bytes, while the buffer holds 16 bytes of pixels.
    put32(18, 0x0FFFFF);
    EXPECT_FALSE(IsWholeBmp(bmp.data(), bmp.size(), 8192));      // claims a huge width
    // The width is put back first, so the depth is the one wrong field in the next check; the
    // depth is restored likewise before the signature is spoiled.
    put32(18, 2);
    bmp[28] = 7;
    EXPECT_FALSE(IsWholeBmp(bmp.data(), bmp.size(), 8192));      // no such depth
    bmp[28] = 24;
    bmp[0] = 'G';
    EXPECT_FALSE(IsWholeBmp(bmp.data(), bmp.size(), 8192));
    EXPECT_FALSE(IsWholeBmp(nullptr, 0, 8192));
}

}  // namespace
