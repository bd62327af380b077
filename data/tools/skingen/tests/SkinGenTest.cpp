// The generator's parts: the picture file format byte for byte, the written
// description of a small layout, and the faults of layouts and glyph tables.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Glyphs.h"
#include "Raster.h"
#include "SkinBuilder.h"
#include "SkinLayout.h"

namespace {

using skingen::Raster;
using skingen::Rgb;

TEST(SkinGenTest, PictureFileIsTwentyFourBitBottomUpWithPaddedRows) {
    // The fill colour has three different channels and must appear in the file as 3, 2, 1, so
    // swapped channels can't slip through unnoticed.
    Raster r(3, 2, Rgb{1, 2, 3});
    // Row 0 is the top of the picture, so red at (0, 0) comes out as 0, 0, 0xFF at the start of
    // the last stored row. Blue at (2, 1) is the third pixel of the first stored row, just before
    // its padding.
    r.Set(0, 0, Rgb{0xFF, 0x00, 0x00});
    r.Set(2, 1, Rgb{0x00, 0x00, 0xFF});
    // A row is 3 pixels of 3 bytes, 9 bytes padded to 12. Two rows give the image size 24, and
    // with 54 bytes of headers the file size 78. The pair 0x13, 0x0B is 2835 pixels per metre, low
    // byte first.
    const std::vector<uint8_t> expected = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header: size 78, pixels at 54
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  // 3 x 2, one plane, 24 bits, BI_RGB
        24, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // bottom row first, blue-green-red, each row padded to 12 bytes
        3, 2, 1, 3, 2, 1, 0xFF, 0, 0, 0, 0, 0,
        0, 0, 0xFF, 3, 2, 1, 3, 2, 1, 0, 0, 0};
    EXPECT_EQ(expected, r.ToBmp());
}

// A palette with every colour the painter asks for.
const char* const kPalette =
    "colour outside 000000\ncolour body_top 3C4452\ncolour body_bottom 1C2029\ncolour light 8C98AA\n"
    "colour dark 0A0C10\ncolour panel_top 2F3541\ncolour panel_bottom 222731\ncolour well 141820\n"
    "colour paper E9EDF3\ncolour lcd 0C2629\ncolour lcd_on 5CF2DE\ncolour lcd_off 173A3E\ncolour label 4E9C98\n"
    "colour face_top 5C667A\ncolour face_bottom 2C3240\ncolour hover_top 7492BC\ncolour hover_bottom 38507A\n"
    "colour dis_top 383C44\ncolour dis_bottom 2A2D33\ncolour on_top 3E96E6\ncolour on_bottom 1A4A8C\n"
    "colour ink E6ECF4\ncolour ink_hover FFFFFF\ncolour ink_dis 646A74\ncolour ink_on FFFFFF\n"
    "colour accent 2F8FE8\ncolour ramp_low E83A2A\ncolour ramp_mid F0C030\ncolour ramp_high 3AD85A\n"
    "colour record E8402E\ncolour thumb_top D0D8E4\ncolour thumb_bottom 768196\ncolour track 080A0E\n"
    "colour behind 2A303B\ncolour idle_top 101A2C\ncolour idle_bottom 000004\n";

// The digit 0 and the pictogram "dot" are the whole table, so a layout that asks for any other
// pictogram is refused.
const char* const kGlyphs = "char 0\n#.\n.#\nicon dot\n##\n##\n";

// Runs text through both readers and the builder in one call. Faults at any stage come out as
// exceptions, which the fault test relies on; the check for exactly one skin throws the same type
// and also guards skins[0].
skingen::SkinFiles Build(const std::string& layout) {
    std::istringstream layoutIn(layout), glyphsIn(kGlyphs);
    const auto glyphs = skingen::ReadGlyphs(glyphsIn);
    const auto skins = skingen::ReadSkinLayouts(layoutIn);
    if (skins.size() != 1) throw std::runtime_error("one skin expected");
    return skingen::BuildSkin(skins[0], glyphs, ".");
}

// The group is valid as it stands and is still open at its end, so lines appended to this text
// become parts of Box. Its 60 x 40 window is the area those parts have to fit into.
const char* const kSmallGroup =
    "group Box\n"
    "key GROUP_ZOOM_TYPE 0\n"
    "key FONT_COLOR @ink\n"
    "window 60 40 6\n"
    "outline 0 0 60 40 6\n"
    "mask Box_Base_Mask all\n"
    "sheet Box_Images\n"
    "lcdicon State_On 8 6 dot\n";

TEST(SkinGenTest, DescriptionListsEveryKindWithItsKeysInReaderOrder) {
    // Parts are given as left, top, width and height but written as left, top, right and bottom:
    // the button's 4 4 12 10 becomes [4,4,16,14]. Options left out are written as 0, as with the
    // info part's MOVETYPE and ZOOMTYPE.
    const auto files = Build(std::string("skin s S.SKN\n") + kPalette + kSmallGroup +
                             "button \"Go On\" 4 4 12 10 key icon=dot checked move=1\n"
                             "info Show 20 4 8 6\n"
                             "slider Level 4 20 40 10 type=5 thumb=6x8 loc=2 move=3 zoom=1\n"
                             "zoom Middle 6 6 48 28 loc=1\n");
    const auto& bytes = files.at("S.SKN");
    // The sheet places pictures side by side from 2,2 with 2 pixels between them: the icon, 8
    // wide, ends at 10 and the button's first state starts at 12. One icon and four button states
    // give BMP_SIZE=5. FONT_COLOR has red in the lowest byte, so ink E6ECF4 becomes 0xF4ECE6,
    // which is 16051430. GROUP_SIZE 15 equals six base lines, five bitmaps and one each of button,
    // info, slider and zoom.
    const std::string expected =
        "[GROUP]\r\nGROUP_NUM=1\r\n"
        "\r\n[GROUP_0]\r\nGROUP_NAME=Box\r\nGROUP_SIZE=15\r\nBMP_SIZE=5\r\nBTN_SIZE=1\r\nINFO_SIZE=1\r\n"
        "SLD_SIZE=1\r\nZOOM_SIZE=1\r\nEDIT_SIZE=0\r\nGROUP_ZOOM_TYPE=0\r\nFONT_COLOR=16051430\r\n"
        "\r\n[GROUP_0_BASE]\r\nBASE_0=Box_Base_Normal\r\nBASE_1=Box_Base_MouseDown\r\nBASE_2=Box_Base_MouseOver\r\n"
        "BASE_3=Box_Base_Gray\r\nBASE_4=Box_Base_Mask\r\nBASE_5=\r\n"
        "\r\n[GROUP_0_BMP]\r\nBMP_BASEBMP=Box_Images\r\nBMP_0=State_On[2,2,10,8]\r\nBMP_1=Go OnDU[12,2,24,12]\r\n"
        "BMP_2=Go OnDD[26,2,38,12]\r\nBMP_3=Go OnDH[40,2,52,12]\r\nBMP_4=Go OnDX[54,2,66,12]\r\n"
        "\r\n[GROUP_0_BTN]\r\nBTN_0=Go On[4,4,16,14]\r\nBTN_0_MOVETYPE=1\r\n"
        "\r\n[GROUP_0_INFO]\r\nINFO_0=Show[20,4,28,10]\r\nINFO_0_MOVETYPE=0\r\nINFO_0_ZOOMTYPE=0\r\n"
        "\r\n[GROUP_0_SLD]\r\nSLD_0=Level[4,20,44,30]\r\nSLD_0_SLDTYPE=5\r\nSLD_0_MOVETYPE=3\r\nSLD_0_ZOOMTYPE=1\r\n"
        "SLD_0_SLDLOCTYPE=2\r\nSLD_0_SLDBEGINANGLE=0\r\nSLD_0_SLDENDANGLE=0\r\n"
        "\r\n[GROUP_0_ZOOM]\r\nZOOM_0=Middle[6,6,54,34]\r\nZOOM_0_LOCATIONTYPE=1\r\n";
    // The whole text is compared, so section order, CRLF line ends and the empty BASE_5 line all
    // count.
    EXPECT_EQ(expected, std::string(bytes.begin(), bytes.end()));
    // Only the presence of the pictures is checked here, not their pixels. The slider brings two
    // files of its own, one of them with the suffix _Base.
    for (const char* name : {"Box_Base_Normal.bmp", "Box_Base_MouseDown.bmp", "Box_Base_MouseOver.bmp",
                             "Box_Base_Gray.bmp", "Box_Base_Mask.bmp", "Box_Images.bmp", "Level_Base.bmp", "Level.bmp"})
        EXPECT_EQ(1u, files.count(name)) << name;
}

TEST(SkinGenTest, LayoutFaultsAreRefusedWithTheirReason) {
    struct Case {
        std::string layout;
        const char* reason;
    };
    // A complete, acceptable layout, so a case that starts with it can fail only through the lines
    // it adds. For example, a button at x 50 with width 20 ends at 70, beyond the window's 60.
    const std::string head = std::string("skin s S.SKN\n") + kPalette + kSmallGroup;
    const Case cases[] = {
        {"group G\n", "before any skin"},
        {head + "wobble 1 2\n", "unknown keyword"},
        {head + "button B 50 30 20 20 key\n", "outside the window"},
        {head + "button B 1 1 0 5 key\n", "width and a height"},
        {head + "button B 1 1 5 5 key shiny\n", "unknown option"},
        {head + "button B 1 x 5 5 key\n", "not a number"},
        {head + "button \"B 1 1 5 5 key\n", "quote is not closed"},
        {head + "slider S 1 1 20 5 type=0 thumb=6x8\n", "thumb"},
        {head + "slider S 1 1 20 5 type=0\n", "thumb"},
        {head + "button B 1 1 5 5 glossy\n", "unknown button look"},
        {head + "button B 1 1 5 5 key icon=moon\n", "no pictogram"},
        {head + "button B 1 1 5 5 key\nbutton B 8 1 5 5 key mask\nbutton B 16 1 5 5 key mask\n", "two parts write"},
        {head + "key FONT_FACE @nothing\n", "no colour"},
        {head + "info I 1 1 5 5 face=Missing\n", "no named bitmap"},
        {"skin s S.SKN\ncolour dark 12345\n", "RRGGBB"},
        {"skin s S.SKN\n" + std::string(kPalette) + "group G\nkey A 1\n", "no window line"},
    };
    // A reason needs to be only part of the message, so wording around it may change. Another
    // exception type isn't caught here and would end the test before the remaining cases run.
    for (const Case& c : cases) {
        try {
            Build(c.layout);
            ADD_FAILURE() << "accepted: " << c.reason;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.reason)) << e.what();
        }
    }
}

TEST(SkinGenTest, GlyphTableFaultsNameTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"##\n", "line 1: a row before any glyph heading"},
        {"char A\n##\n#\n", "line 3: row length differs"},
        {"char A\n#\nchar A\n#\n", "line 3: the character is given twice"},
        {"icon x\nicon y\n#\n", "line 2: a glyph without rows"},
        {"char AB\n#\n", "line 1: char takes one character"},
        {"glyph A\n", "line 1: expected"},
    };
    for (const auto& [table, reason] : cases) {
        std::istringstream in(table);
        try {
            skingen::ReadGlyphs(in);
            ADD_FAILURE() << "accepted: " << reason;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(reason)) << e.what();
        }
    }
    // Both "# a comment" and "#+" start with a hash, yet the first must be skipped and the second
    // read as a row of pixels.
    std::istringstream good("# a comment\nchar space\n..\n..\nchar 0\n#+\n.#\n");
    const auto glyphs = skingen::ReadGlyphs(good);
    EXPECT_EQ(2, glyphs.letters.at('0').width);
    // The '+' in the top row stands for half coverage and reads back as 128.
    EXPECT_EQ(128, glyphs.letters.at('0').At(1, 0));
    // Two glyphs 2 wide with 1 column between them: 2 + 1 + 2 = 5.
    EXPECT_EQ(5, glyphs.TextWidth("00", 1));
}

}  // namespace
