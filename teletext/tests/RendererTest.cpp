// The font reader and the renderer: BMP files made in the test, cells drawn
// into memory and compared pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "teletext/BmpReader.h"
#include "teletext/tests/PageFileFixture.h"
#include "teletext/TeletextPage.h"
#include "teletext/TeletextRenderer.h"
#include "testsupport/TempFolder.h"

namespace {

using teletext::CBmpReader;
using teletext::CMemoryCanvas;
using teletext::CTeletextRenderer;

// Font pixels are 32 bits with the alpha byte on top, so both colours are opaque.
constexpr uint32_t kInk = 0xFFFFFFFFu;
constexpr uint32_t kPaper = 0xFF000000u;

// A font image of 10 x 12 cells in which glyph g has ink where pattern(g, x, y).
template <typename Pattern>
std::vector<uint32_t> MakeFont(int cellWidth, int cellHeight, Pattern pattern) {
    // The image holds 32 glyphs across and 8 down. With cells of 10 x 12 it measures 320 x 96, and
    // 'A', code 65, lies in row 2, column 1, with its corner at pixel (10, 24).
    const int width = 32 * cellWidth;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * 8 * cellHeight, kPaper);
    for (int g = 0; g < 256; ++g) {
        for (int y = 0; y < cellHeight; ++y) {
            for (int x = 0; x < cellWidth; ++x) {
                if (pattern(g, x, y))
                    pixels[static_cast<std::size_t>((g / 32) * cellHeight + y) * width + (g % 32) * cellWidth + x] = kInk;
            }
        }
    }
    return pixels;
}

// Glyph 'A': a diagonal; 0x80-0xBF and 0xC0: full; others blank.
bool TestPattern(int g, int x, int y) {
    // The diagonal starts again after ten rows: rows 10 and 11 have their ink at x = 0 and 1. Each
    // row of a 10 pixel wide cell thus has exactly one ink pixel, which makes shifted or repeated
    // rows visible.
    if (g == 'A')
        return x == y % 10;
    return (g >= 0x80 && g <= 0xBF) || g == 0xC0;
}

// Only the exact ink colour becomes '#'. Background and pixels never drawn both become '.', so
// tests that care about the difference check single pixels too.
std::string Picture(const CMemoryCanvas& canvas, int left, int top, int width, int height, uint32_t ink) {
    std::string text;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            text += canvas.Pixel(x, y) == ink ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

std::string GlyphPicture(int cellWidth, int cellHeight, bool (*pattern)(int, int, int), int g, int rowFrom,
                         int rowScale) {
    std::string text;
    for (int y = 0; y < cellHeight; ++y) {
        for (int x = 0; x < cellWidth; ++x) {
            text += pattern(g, x, rowFrom + y / rowScale) ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

TEST(RendererTest, RunListsHoldTheInkRunsOfEachRow) {
    // Glyph 1 has one run across its whole top row; glyph 2 has three runs there, at 0, 3 to 4 and
    // 9, touching both edges of the cell.
    const std::vector<uint32_t> font = MakeFont(10, 12, [](int g, int x, int y) {
        return (g == 1 && y == 0) || (g == 2 && y == 0 && (x == 0 || (x >= 3 && x < 5) || x == 9));
    });
    CTeletextRenderer renderer(font.data(), 320, 96);
    EXPECT_EQ(10, renderer.CellWidth());
    EXPECT_EQ(12, renderer.CellHeight());
    const uint8_t* full = renderer.RunList(1);
    // A run is its first column and the column after its last, so a full row is 0, 10. The byte
    // 0x81 closes a row.
    EXPECT_EQ(std::vector<uint8_t>({0, 10, 0x81}), std::vector<uint8_t>(full, full + 3));
    const uint8_t* runs = renderer.RunList(2);
    // The first 0x81 ends row 0, the second ends the blank row 1.
    EXPECT_EQ(std::vector<uint8_t>({0, 1, 3, 5, 9, 10, 0x81, 0x81}), std::vector<uint8_t>(runs, runs + 8));
    const uint8_t* blank = renderer.RunList(3);
    // The last row closes with 0xFF in place of 0x81, so twelve blank rows are eleven times 0x81
    // and one 0xFF.
    EXPECT_EQ(std::string(11, '\x81') + '\xFF', std::string(blank, blank + 12));
}

TEST(RendererTest, CellsAreDrawnFromTheirGlyphs) {
    const std::vector<uint32_t> font = MakeFont(10, 12, TestPattern);
    CTeletextRenderer renderer(font.data(), 320, 96);
    CMemoryCanvas canvas(400, 300);
    const uint32_t yellow = CMemoryCanvas::Pack({255, 255, 0});
    const uint32_t blue = CMemoryCanvas::Pack({0, 0, 255});

    // Foreground 3 is yellow and background 4 is blue. Column 2, row 1 puts the corner at pixel
    // (20, 12).
    renderer.DrawGlyph(canvas, 3, 4, 2, 1, 'A', 0, 1);
    EXPECT_EQ(GlyphPicture(10, 12, TestPattern, 'A', 0, 1), Picture(canvas, 20, 12, 10, 12, yellow));
    // The top row of 'A' has ink at x = 0 only, so the pixel beside it must show the background.
    EXPECT_EQ(blue, canvas.Pixel(21, 12));
    EXPECT_EQ(0u, canvas.Pixel(19, 12));  // nothing outside the cell

    // Upper and lower halves of double height: each glyph row twice.
    renderer.DrawGlyph(canvas, 3, 4, 0, 2, 'A', teletext::kFlagUpperHalf, 1);
    // The upper half shows glyph rows 0 to 5, the lower half rows 6 to 11. Drawn in text rows 2
    // and 3, they begin at y = 24 and y = 36 and join into one tall letter.
    EXPECT_EQ(GlyphPicture(10, 12, TestPattern, 'A', 0, 2), Picture(canvas, 0, 24, 10, 12, yellow));
    renderer.DrawGlyph(canvas, 3, 4, 0, 3, 'A', teletext::kFlagLowerHalf, 1);
    EXPECT_EQ(GlyphPicture(10, 12, TestPattern, 'A', 6, 2), Picture(canvas, 0, 36, 10, 12, yellow));

    // Hidden: background only.
    renderer.DrawGlyph(canvas, 3, 4, 5, 5, 'A', teletext::kFlagConceal, 0);
    // Shows that no ink is there; the next check shows that the background was painted and the
    // cell not just left out.
    EXPECT_EQ(std::string(12, '.') + "", Picture(canvas, 50, 60, 12, 1, yellow).substr(0, 12));
    EXPECT_EQ(blue, canvas.Pixel(50, 60));
}

TEST(RendererTest, SeparatedMosaicsLeaveGaps) {
    const std::vector<uint32_t> font = MakeFont(10, 12, TestPattern);
    CTeletextRenderer renderer(font.data(), 320, 96);
    CMemoryCanvas canvas(400, 300);
    const uint32_t white = CMemoryCanvas::Pack({255, 255, 255});
    // 0xBF is a full cell in TestPattern, so each gap in the result comes from the flag. The cell
    // splits into 2 x 3 blocks of 5 x 4 pixels, and each block loses its last column and last row:
    // columns 4 and 9, rows 3, 7 and 11.
    renderer.DrawGlyph(canvas, 7, 0, 0, 0, 0xBF, teletext::kFlagSeparated, 1);
    const std::string band = "####.####.\n";
    const std::string gap = "..........\n";
    EXPECT_EQ(band + band + band + gap + band + band + band + gap + band + band + band + gap,
              Picture(canvas, 0, 0, 10, 12, white));
    // A national glyph is never drawn separated.
    renderer.DrawGlyph(canvas, 7, 0, 1, 0, 0xC0, teletext::kFlagSeparated, 1);
    // The font has 0xC0 full as well, so a gap cut into it by mistake would show.
    EXPECT_EQ(GlyphPicture(10, 12, TestPattern, 0xC0, 0, 1), Picture(canvas, 10, 0, 10, 12, white));
}

TEST(RendererTest, CellSizeFollowsTheImage) {
    const std::vector<uint32_t> font = MakeFont(8, 10, TestPattern);
    CTeletextRenderer renderer(font.data(), 256, 80);
    EXPECT_EQ(8, renderer.CellWidth());
    EXPECT_EQ(10, renderer.CellHeight());
    // 287 / 32 is 8 with 31 left over, the largest remainder that still gives cells of 8 pixels.
    const std::vector<uint32_t> wide(static_cast<std::size_t>(256 + 31) * 80, kPaper);
    CTeletextRenderer wider(wide.data(), 256 + 31, 80);  // the rest columns are dropped
    EXPECT_EQ(8, wider.CellWidth());
}

TEST(RendererTest, PageDrawsConcealedAndFlashingCellsAsBackground) {
    const std::vector<uint32_t> font = MakeFont(10, 12, TestPattern);
    CTeletextRenderer renderer(font.data(), 320, 96);
    // An unusual black, so that a painted background differs from plain black and from the
    // canvas's initial 0.
    renderer.SetBlackColour({16, 0, 16});
    teletext::CTeletextPage page(&renderer);
    lumarq::test::TempFolder folder;
    teletext::test::PageFixture fixture;
    // Conceal in column 0 hides the 'A' in column 1. The colour code 0x07 ends the concealing, and
    // 0x08 starts flashing for the 'A' in column 4. The literal is split because an 'A' right
    // after \x18 or \x08 would be read as another hex digit.
    fixture.Put(1, 0, "\x18" "A\x07\x08" "A");
    fixture.Write(folder.File("100_00.dat"));
    ASSERT_EQ(1, page.LoadPageFile(folder.File("100_00.dat").c_str()));
    CMemoryCanvas canvas(400, 300);
    const uint32_t white = CMemoryCanvas::Pack({255, 255, 255});
    const uint32_t black = CMemoryCanvas::Pack({16, 0, 16});
    page.DrawCells(canvas, 0, 1000, 0);  // flash phase 1: flashing cells shown
    // Text row 1 begins at y = 12 and column 1 at x = 10. This corner is the first ink pixel of
    // the diagonal, so it would be white if the letter were drawn.
    EXPECT_EQ(black, canvas.Pixel(10, 12));  // concealed 'A' at column 1
    EXPECT_EQ(white, canvas.Pixel(40, 12));  // flashing 'A' at column 4
    page.DrawCells(canvas, 0, 1000, 1);      // phase 0: hidden
    EXPECT_EQ(black, canvas.Pixel(40, 12));
}

// A BMP file of the given fields; pixels as palette indexes, bottom row first.
struct BmpSpec {
    int width = 32;
    int height = 8;
    int bitCount = 1;
    uint32_t compression = 0;
    // In a BMP header 0 stands for the full palette, two colours at one bit. The field is only
    // declared in the header; paletteEntries says how many entries are really written, so that a
    // test can make them disagree.
    uint32_t coloursUsed = 0;
    int paletteEntries = 2;
    // Added to the offset of the pixel data; a negative value makes the pixels start inside the
    // palette.
    int extraOffset = 0;
};

// Writes the file header of 14 bytes, the info header of 40, the palette and the rows, numbers
// with the low byte first. Only the first pixel of each row is set, to the given index or, at 24
// bits, to a fixed colour.
std::vector<uint8_t> MakeBmp(const BmpSpec& spec, uint8_t index = 1) {
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    // BMP rows are padded to 4 bytes: 32 pixels take 4 bytes at one bit and 96 at 24 bits.
    const int rowBytes = ((spec.width * spec.bitCount + 31) / 32) * 4;
    const uint32_t offset = 14 + 40 + 4 * spec.paletteEntries + spec.extraOffset;
    out.push_back('B');
    out.push_back('M');
    // Unsigned arithmetic, so the size for the huge height wraps around where an int would
    // overflow.
    u32(offset + static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(spec.height < 0 ? -spec.height : spec.height));
    u16(0);
    u16(0);
    u32(offset);
    u32(40);
    u32(static_cast<uint32_t>(spec.width));
    u32(static_cast<uint32_t>(spec.height));
    u16(1);
    u16(static_cast<uint32_t>(spec.bitCount));
    u32(spec.compression);
    u32(0);
    u32(2835);
    u32(2835);
    u32(spec.coloursUsed);
    u32(0);
    for (int k = 0; k < spec.paletteEntries; ++k) {
        // Entry 0 is black; the others have blue 255, green 128 and red 255, which reads back as
        // 0xFFFF80FF.
        const uint8_t level = k == 0 ? 0 : 255;
        out.insert(out.end(), {level, static_cast<uint8_t>(k == 0 ? 0 : 128), level, 0});
    }
    // Does nothing for an extraOffset of 0. With -4 it cuts the file from 62 to 58 bytes, and the
    // last palette entry goes.
    out.resize(offset, 0);
    // A negative or huge height stays in the header but gets no rows, so the test need not build
    // gigabytes.
    for (int y = 0; y < (spec.height < 0 || spec.height > 1024 ? 0 : spec.height); ++y) {
        std::vector<uint8_t> row(rowBytes, 0);
        // Width 0 makes an empty row, and row[0] below would be out of range.
        if (row.empty())
            break;
        if (spec.bitCount == 24) {
            row[0] = 0x10;  // blue, green, red of the first pixel
            row[1] = 0x20;
            row[2] = 0x30;
        } else {
            // The leftmost pixel sits in the top bits: index 1 becomes 0x80 at one bit, 0x10 at
            // four and 0x01 at eight.
            row[0] = static_cast<uint8_t>(index << (8 - spec.bitCount));  // first pixel of each row
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

TEST(BmpReaderTest, ReadsPalettisedAndTrueColourRows) {
    for (int bits : {1, 4, 8, 24}) {
        BmpSpec spec;
        spec.bitCount = bits;
        spec.paletteEntries = bits == 24 ? 0 : 2;
        spec.coloursUsed = bits == 24 ? 0 : 2;
        const std::vector<uint8_t> bytes = MakeBmp(spec);
        CBmpReader reader;
        const std::vector<uint32_t> pixels = reader.ReadBmpBytes(bytes.data(), bytes.size());
        ASSERT_EQ(32u * 8, pixels.size()) << bits << " " << reader.Message();
        EXPECT_EQ("OK", reader.Message());
        EXPECT_EQ(32, reader.Width());
        // The three true-colour bytes all differ, so a swap of red and blue would be caught here;
        // the palette colour has them equal.
        EXPECT_EQ(bits == 24 ? 0xFF302010u : 0xFFFF80FFu, pixels[0]) << bits;
        EXPECT_EQ(bits == 24 ? 0xFF000000u : 0xFF000000u, pixels[1]) << bits;
    }
}

TEST(BmpReaderTest, FaultsGiveTheirMessages) {
    struct Case {
        const char* what;
        BmpSpec spec;
        uint8_t index;
        unsigned message;
    };
    BmpSpec compressed;
    compressed.compression = 1;
    BmpSpec tooWide;
    // 4096 pixels across 32 glyphs give cells 128 wide.
    tooWide.width = 32 * 128;
    BmpSpec zero;
    zero.width = 0;
    BmpSpec negative;
    negative.height = -8;
    BmpSpec huge;
    huge.height = 0x7FFFFFFF;
    BmpSpec shortPalette;
    // The only entry is index 0, while MakeBmp sets the first pixel of each row to 1.
    shortPalette.coloursUsed = 1;
    shortPalette.paletteEntries = 1;
    BmpSpec overlap;
    overlap.extraOffset = -4;
    BmpSpec twoBits;
    twoBits.bitCount = 2;
    const Case cases[] = {
        {"compressed", compressed, 1, teletext::kBmpCompressed},
        {"cell width 128", tooWide, 1, teletext::kBmpNotValid},
        {"width 0", zero, 1, teletext::kBmpNotValid},
        {"negative height", negative, 1, teletext::kBmpNotValid},
        {"huge height", huge, 1, teletext::kBmpNotValid},
        {"index past the palette", shortPalette, 1, teletext::kBmpCorruptPalette},
        {"palette past the bits", overlap, 1, teletext::kBmpCorruptPalette},
        {"two bits per pixel", twoBits, 1, teletext::kBmpNotValid},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = MakeBmp(c.spec, c.index);
        CBmpReader reader;
        // An empty result is how the reader reports failure; the message id tells the reason.
        EXPECT_TRUE(reader.ReadBmpBytes(bytes.data(), bytes.size()).empty()) << c.what;
        EXPECT_EQ(c.message, reader.MessageId()) << c.what;
    }
    std::vector<uint8_t> bytes = MakeBmp(BmpSpec());
    CBmpReader reader;
    // The whole file has 62 + 8 * 4 = 94 bytes. These sizes cut it before and inside the
    // signature, inside the info header, inside the palette and just before the last pixel byte.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{20}, std::size_t{60}, bytes.size() - 1}) {
        EXPECT_TRUE(reader.ReadBmpBytes(bytes.data(), size).empty()) << size;
        EXPECT_EQ(teletext::kBmpReadError, reader.MessageId()) << size;
    }
    // The length is whole again and only the signature is spoiled, so the message must change from
    // a read error to an invalid file, although the same reader is used.
    bytes[0] = 'X';
    EXPECT_TRUE(reader.ReadBmpBytes(bytes.data(), bytes.size()).empty());
    EXPECT_EQ("Not a valid BMP File", reader.Message());
}

TEST(BmpReaderTest, MissingFileNamesThePath) {
    lumarq::test::TempFolder folder;
    // The folder is new and nothing is written to it, so the file cannot be opened.
    const std::string path = folder.File("English.b");
    CBmpReader reader;
    EXPECT_TRUE(reader.ReadBmpFile(path.c_str()).empty());
    EXPECT_EQ("Can't open file for reading :\n" + path, reader.Message());
}

}  // namespace
