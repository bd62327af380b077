// The page model's three decoders, page links, clock and blank page, fed
// with page files written by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "teletext/tests/PageFileFixture.h"
#include "teletext/TeletextPage.h"
#include "testsupport/TempFolder.h"

namespace {

using teletext::CTeletextPage;
using teletext::test::PageFixture;

// Each test gets a new folder and page. Within one test the page carries its planes and the last
// file over from load to load, and the return value of a load depends on them.
class TeletextPageTest : public ::testing::Test {
protected:
    // Writes the fixture into the test's folder and loads it at once, passing on the loader's
    // result: 1 when the page changed, 0 when it did not. The name matters beyond finding the
    // file, since the page header is built from it. With the default name, a later call replaces
    // the earlier file.
    int Load(const PageFixture& fixture, const std::string& name = "100_01.dat") {
        const std::string path = folder.File(name);
        fixture.Write(path);
        return page.LoadPageFile(path.c_str());
    }
    // Index of a cell in the planes, which hold 25 rows of 40 cells one after another: row 2,
    // column 4 is cell 84, and row 24 begins at 960.
    int Cell(int row, int column) const { return row * 40 + column; }

    lumarq::test::TempFolder folder;
    CTeletextPage page{nullptr};
};

struct DecodeCase {
    const char* what;
    std::string row;  // codes and characters of row 2 from column 0
    int column;       // cell checked
    // Mosaic codes are moved clear of the letters: 0x21 gives 0x81 and 0x35 gives 0x95 (0x60
    // higher), while 0x7F gives 0xBF (0x40 higher).
    int glyph;
    // Bits: 1 double height, 4 separated mosaics, 8 conceal, 0x10 flash. Bit 2, the lower half of
    // a double-height cell, has its own test below.
    int flags;
    // Foreground in the low four bits, background in the high four: 0x44 is colour 4 on itself,
    // 0x07 is colour 7 on black.
    int colour;
};

TEST_F(TeletextPageTest, CellDecodingFollowsTheAttributes) {
    // A code is split from a following letter because a hex escape takes in all the hex digits
    // after it: "\x01A" would be the single code 0x1A. As an example of the timing, in
    // "\x12\x35\x1E\x11" cell 1 is mosaic 0x95, the hold in cell 2 repeats it at once, and cell 3
    // still shows it in colour 2, because the new colour starts one cell later.
    const DecodeCase cases[] = {
        {"alpha colour applies after its cell", "\x01" "A", 0, ' ', 0, 0x07},
        {"alpha colour on the next cell", "\x01" "A", 1, 'A', 0, 0x01},
        {"new background changes its own cell", "\x04\x1D" "A", 1, ' ', 0, 0x44},
        {"black background changes its own cell", "\x04\x1D\x1C" "A", 2, ' ', 0, 0x04},
        {"mosaic 0x21", "\x12\x21", 1, 0x81, 0, 0x02},
        {"mosaic 0x7F", "\x12\x7F", 1, 0xBF, 0, 0x02},
        {"capitals stay letters in mosaic mode", "\x12" "A", 1, 'A', 0, 0x02},
        {"separated marks its own cell", "\x12\x1A\x21", 1, ' ', 4, 0x02},
        {"separated mosaics", "\x12\x1A\x21", 2, 0x81, 4, 0x02},
        {"contiguous leaves its own cell", "\x12\x1A\x19\x21", 2, ' ', 4, 0x02},
        {"contiguous after", "\x12\x1A\x19\x21", 3, 0x81, 0, 0x02},
        {"hold repeats the mosaic on its cell", "\x12\x35\x1E", 2, 0x95, 0, 0x02},
        {"held mosaic on later attributes", "\x12\x35\x1E\x11", 3, 0x95, 0, 0x02},
        {"release ends the hold after", "\x12\x35\x1E\x1F\x11", 4, ' ', 0, 0x02},
        {"alpha colour ends mosaics", "\x12\x35\x1E\x07" "#", 4, '#', 0, 0x07},
        {"conceal", "\x18" "A", 1, 'A', 8, 0x07},
        {"colour ends conceal", "\x18\x03" "A", 2, 'A', 0, 0x03},
        {"flash", "\x08" "A", 1, 'A', 0x10, 0x07},
        {"steady", "\x08\x09" "A", 2, 'A', 0, 0x07},
        {"double height", "\x0D" "A", 1, 'A', 1, 0x07},
        {"normal size", "\x0D\x0C" "A", 2, 'A', 0, 0x07},
    };
    for (const DecodeCase& c : cases) {
        PageFixture fixture;
        fixture.Put(2, 0, c.row);
        // Neighbouring cases can hold the same row, as the two with "\x12\x1A\x21" do. Without
        // blanking, the second load would find nothing new and return 0.
        page.ShowBlankPage(0);
        ASSERT_EQ(1, Load(fixture)) << c.what;
        EXPECT_EQ(c.glyph, page.Glyphs()[Cell(2, c.column)]) << c.what;
        EXPECT_EQ(c.flags, page.Flags()[Cell(2, c.column)]) << c.what;
        EXPECT_EQ(c.colour, page.Colours()[Cell(2, c.column)]) << c.what;
    }
}

TEST_F(TeletextPageTest, NationalOptionsPickTheirGlyphs) {
    // A code that the option does not replace keeps its own value, such as '_' under option 1.
    // Options 9 and 0xFF lie outside 0 to 7 and are treated as option 0.
    struct Case {
        int option;
        char code;
        int glyph;
    } const cases[] = {
        {0, '#', 0x23}, {0, '[', '['},  {1, '#', 0xC0}, {1, '_', '_'},  {1, '~', 0xCB},
        {2, '#', 0x5F}, {2, '`', 0xC0}, {5, '@', 0xCB}, {6, '|', 0xE0}, {7, '#', '#'},
        {9, '#', '#'},  {0xFF, '~', '~'},
    };
    for (const Case& c : cases) {
        PageFixture fixture(100, c.option);
        fixture.Put(3, 5, std::string(1, c.code));
        page.ShowBlankPage(0);
        ASSERT_EQ(1, Load(fixture));
        EXPECT_EQ(c.glyph, page.Glyphs()[Cell(3, 5)]) << c.option << " " << c.code;
        // Option 7 is still reported as 7, although '#' keeps its plain glyph there.
        EXPECT_EQ(c.option > 7 ? 0 : c.option, page.NationalOption());
    }
}

TEST_F(TeletextPageTest, ParityErrorsShowTheErrorGlyphAndDecodingGoesOn) {
    PageFixture fixture;
    // Raw has to come after Put, which would otherwise write over the bad byte. The error costs
    // one cell: the 'B' beside it still decodes.
    fixture.Put(4, 0, "AB").Raw(4, 0, 'A');  // 0x41 has an even number of ones
    ASSERT_EQ(1, Load(fixture));
    EXPECT_EQ(0xFE, page.Glyphs()[Cell(4, 0)]);
    EXPECT_EQ('B', page.Glyphs()[Cell(4, 1)]);
}

TEST_F(TeletextPageTest, DoubleHeightMakesTheNextRowItsLowerHalf) {
    PageFixture fixture;
    // Row 5 by cell: 0 colour 3, 1 new background, 2 double height, 3 'A', 4 'B', 5 normal size, 6
    // 'C'. Cells 3 and 4 therefore continue into row 6, and the background taken from colour 3
    // gives 0x33 there, even below 'C', where the glyph is blank.
    fixture.Put(5, 0, "\x03\x1D\x0D" "AB\x0C" "C").Put(6, 0, "XYZXYZXYZ");
    ASSERT_EQ(1, Load(fixture));
    EXPECT_EQ('A', page.Glyphs()[Cell(6, 3)]);
    EXPECT_EQ(2, page.Flags()[Cell(6, 3)]);
    EXPECT_EQ(0x33, page.Colours()[Cell(6, 3)]);
    EXPECT_EQ(' ', page.Glyphs()[Cell(6, 6)]);  // 'C' was normal size
    EXPECT_EQ(0x33, page.Colours()[Cell(6, 6)]);
    EXPECT_EQ(' ', page.Glyphs()[Cell(6, 8)]);  // its own bytes are dropped
    // In row 24 there is no row below: nothing is written past cell 999.
    PageFixture last;
    last.Put(24, 0, "\x0D" "AB");
    ASSERT_EQ(1, Load(last));
    EXPECT_EQ(' ', page.Glyphs()[Cell(24, 1)]);
    EXPECT_EQ(0, page.Colours()[Cell(24, 1)]);
}

TEST_F(TeletextPageTest, HeaderShowsTheFileNameAndTheLastRowIsBlank) {
    PageFixture fixture(150);
    fixture.Put(0, 0, "HEADER TEXT LONG").Put(24, 0, "FASTEXT");
    ASSERT_EQ(1, Load(fixture, "150_07.dat"));
    // These twelve cells come from the file name 150_07.dat and replace the start of the header
    // text in the file.
    EXPECT_EQ(0, std::memcmp("Page 150/07 ", page.Glyphs(), 12));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(3, page.Colours()[i]);
    }
    EXPECT_EQ(150, page.PageNumber());
    // Cells 960 to 999 are row 24. Its text in the file is dropped and its colours are 0.
    for (int i = 960; i < 1000; ++i) {
        ASSERT_EQ(' ', page.Glyphs()[i]);
        ASSERT_EQ(0, page.Colours()[i]);
    }
}

TEST_F(TeletextPageTest, OnlyChangesFromRowOneOnCount) {
    PageFixture fixture;
    fixture.Put(1, 0, "ROW ONE").Put(0, 32, "12:00:00");
    EXPECT_EQ(1, Load(fixture));
    EXPECT_EQ(0, Load(fixture));
    fixture.Put(0, 32, "12:00:01");  // the clock alone
    EXPECT_EQ(0, Load(fixture));
    // Cell 39 is the last digit of the clock. It still shows the 0 of 12:00:00, so a file that
    // differs in row 0 alone is not drawn.
    EXPECT_EQ('0', page.Glyphs()[39]);
    fixture.Put(1, 0, "ROW 1");
    EXPECT_EQ(1, Load(fixture));
    EXPECT_EQ(0, page.LoadPageFile(folder.File("missing_01.dat").c_str()));
    EXPECT_EQ('1', page.Glyphs()[Cell(1, 4)]);  // the planes keep what they show
}

TEST_F(TeletextPageTest, ShortAndLongFilesAreReadSafely) {
    PageFixture full;
    full.Put(1, 0, "A");
    // The cells start at byte 12, so row 0 ends with byte 51. A file of up to 52 bytes holds
    // nothing of row 1 and does not count as a change.
    for (std::size_t size : {std::size_t{0}, std::size_t{12}, std::size_t{52}}) {
        page.ShowBlankPage(0);
        teletext::test::WriteBytes(folder.File("100_01.dat"), std::vector<uint8_t>(full.bytes.begin(),
                                                                                    full.bytes.begin() + size));
        EXPECT_EQ(0, page.LoadPageFile(folder.File("100_01.dat").c_str())) << size;
    }
    page.ShowBlankPage(0);
    // Byte 52, the last of these 53, is cell 40, the first of row 1. That one cell is enough for a
    // change, and the cell after it stays blank.
    teletext::test::WriteBytes(folder.File("100_01.dat"),
                               std::vector<uint8_t>(full.bytes.begin(), full.bytes.begin() + 53));
    EXPECT_EQ(1, page.LoadPageFile(folder.File("100_01.dat").c_str()));
    EXPECT_EQ('A', page.Glyphs()[40]);
    EXPECT_EQ(' ', page.Glyphs()[41]);

    std::vector<uint8_t> big = full.bytes;
    // Everything past the fixture's bytes is 'Z', so a 'Z' in cell 999 would mean that the filler
    // had reached the blank last row.
    big.resize(2000, teletext::test::WithParity('Z'));
    page.ShowBlankPage(0);
    teletext::test::WriteBytes(folder.File("100_01.dat"), big);
    EXPECT_EQ(1, page.LoadPageFile(folder.File("100_01.dat").c_str()));
    EXPECT_EQ(teletext::test::WithParity('Z'), page.PreviousFile()[1023]);  // read up to 1024 bytes
    EXPECT_EQ(' ', page.Glyphs()[999]);
    // The reader never writes a page file.
    EXPECT_EQ(std::vector<std::string>{"100_01.dat"}, folder.FileNames());
}

TEST_F(TeletextPageTest, PageLinksAreFoundOnThePage) {
    PageFixture fixture;
    // Row 3 gives no link: 1234 and 2123 are runs of four digits, 099 starts with 0 and 912 with
    // 9. A leading 0 does not spoil the number after it, so 0123 links to 123 from column 1. The
    // search also runs on over the end of a row: 45 at the end of row 5 and 6 at the start of row
    // 6 make 456.
    fixture.Put(2, 0, "see 123 .").Put(3, 0, "1234 2123 099 912").Put(4, 0, "0123").Put(5, 38, "45").Put(6, 0, "6 ");
    ASSERT_EQ(1, Load(fixture));
    std::vector<std::pair<int, int>> links;
    for (int k = 0; k < page.PageLinkCount(); ++k) {
        links.emplace_back(page.PageLinkAt(k).cell, page.PageLinkAt(k).page);
    }
    const std::vector<std::pair<int, int>> expected{{Cell(2, 4), 123}, {Cell(4, 1), 123}, {Cell(5, 38), 456}};
    EXPECT_EQ(expected, links);
    page.ClearPageLinks();
    EXPECT_EQ(0, page.PageLinkCount());

    PageFixture many;
    // Pages 100 to 164, eight to a row and five columns apart so that blanks separate them. The
    // list holds 64 links, so the last one kept is 163 and page 164 is left out.
    for (int n = 0; n < 65; ++n) {
        many.Put(2 + n / 8, (n % 8) * 5, std::to_string(100 + n));
    }
    ASSERT_EQ(1, Load(many));
    EXPECT_EQ(64, page.PageLinkCount());
    EXPECT_EQ(163, page.PageLinkAt(63).page);
}

TEST_F(TeletextPageTest, ClockAdvancesOnlyWhenItIsAClock) {
    PageFixture fixture;
    // Row 1 differs between the two fixtures, "x" here and "y" below. With a new clock alone the
    // second load would return 0 and stop the test.
    fixture.Put(0, 32, "23:59:59").Put(1, 0, "x");
    ASSERT_EQ(1, Load(fixture));
    // ReadClock takes the time from cells 32 to 39 and AdvanceClock adds a second and draws it
    // back, so the two are called in this order. After letters have been read, the cells stay as
    // they are.
    page.ReadClock();
    page.AdvanceClock();
    EXPECT_EQ(0, std::memcmp("00:00:00", page.Glyphs() + 32, 8));
    EXPECT_EQ(0, page.Hours());

    PageFixture letters;
    letters.Put(0, 32, "ABCDEFGH").Put(1, 0, "y");
    ASSERT_EQ(1, Load(letters));
    page.ReadClock();
    page.AdvanceClock();
    EXPECT_EQ(0, std::memcmp("ABCDEFGH", page.Glyphs() + 32, 8));
}

TEST_F(TeletextPageTest, ReplayAndSearchDecodersWriteTheirOwnHeader) {
    PageFixture fixture(801, 1);
    fixture.Put(1, 0, "#X").Put(22, 0, "LAST");
    // The replay decoder works on a record already in memory, so the test fills that buffer itself
    // in place of loading a file.
    std::memcpy(page.StoredRecord(), fixture.bytes.data(), teletext::kRecordDataBytes);
    page.DecodeStoredRecord();
    EXPECT_EQ(801, page.PageNumber());
    EXPECT_EQ(0, std::memcmp("    --- 801 ", page.Glyphs(), 12));
    // Cell 5 is one of the dashes and cell 9 is the 0 of 801, so the two parts of the header have
    // different colours.
    EXPECT_EQ(2, page.Colours()[5]);
    EXPECT_EQ(7, page.Colours()[9]);
    EXPECT_EQ(0xC0, page.Glyphs()[40]);
    EXPECT_EQ('L', page.Glyphs()[Cell(22, 0)]);

    // This half builds on the replay above: page 801 is still shown, its number goes into the
    // search header, and its glyph in cell 40 proves that the search wrote to separate planes.
    PageFixture other(200);
    other.Put(1, 0, "FOUND");
    other.Write(folder.File("200_00.dat"));
    page.LoadSearchFile(folder.File("200_00.dat").c_str());
    EXPECT_EQ(0, std::memcmp("FOUND", page.SearchGlyphs() + 40, 5));
    EXPECT_EQ(0, std::memcmp("    --- 801 ", page.SearchGlyphs(), 12));  // number of the shown page
    EXPECT_EQ(0xC0, page.Glyphs()[40]);                                   // display planes untouched
}

TEST_F(TeletextPageTest, BlankPageShowsTheStatusInRowThirteen) {
    page.ShowBlankPage(0);
    // Cell 529 is row 13, column 9, which centres the 22 characters in 40 columns. They end at
    // cell 550, so a blank cell 551 shows that a longer text is cut.
    EXPECT_EQ(0, std::memcmp("Status : Detecting ...", page.Glyphs() + 529, 22));
    EXPECT_EQ(7, page.Colours()[529]);
    page.ShowBlankPage(1);
    EXPECT_EQ(' ', page.Glyphs()[529]);
    page.ShowBlankPage(0, "A text longer than twenty-two cells");
    EXPECT_EQ(' ', page.Glyphs()[551]);
}

}  // namespace
