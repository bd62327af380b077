// The teletext fonts made from the real glyph sources, read back through the
// viewer's font reader; and the faults of a glyph source.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TeletextFont.h"
#include "teletext/BmpReader.h"

namespace {

using namespace fontgen;

// A file that cannot be opened reads as an empty list, and BuildFontImage then throws at the first
// required glyph, 0x20.
std::vector<GlyphSource> RealSources() {
    std::ifstream in(TELETEXT_GLYPHS_PATH);
    return ReadGlyphSources(in);
}

// The cell of a glyph in the reader's pixels, as rows of '#' and '.'.
std::string Cell(const std::vector<uint32_t>& pixels, int glyph) {
    std::string text;
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            const uint32_t p = pixels[static_cast<size_t>((glyph / 32) * kCellHeight + y) * kImageWidth +
                                      (glyph % 32) * kCellWidth + x];
            // The reader must give opaque white for ink and opaque black for paper. Any other
            // value becomes '?', which never occurs in a source row, so the comparison fails.
            text += p == 0xFFFFFFFFu ? '#' : p == 0xFF000000u ? '.' : '?';
        }
    }
    return text;
}

// Picks the glyph by its own loop instead of asking BuildFontImage, so the two can be held against
// each other. The glyph must have a source, as the result is read without a check; the glyphs
// asked for are all required ones, and BuildFontImage has already thrown if one is missing.
std::string SourceCell(const std::vector<GlyphSource>& sources, int glyph, const std::string& font) {
    std::string text;
    const GlyphSource* chosen = nullptr;
    for (const GlyphSource& source : sources) {
        // A common glyph counts only while nothing is chosen; one for the font replaces whatever
        // was chosen.
        if (source.index == glyph && (source.font.empty() ? !chosen : source.font == font))
            chosen = &source;
    }
    for (const std::string& row : chosen->rows) {
        text += row;
    }
    return text;
}

TEST(TeletextFontTest, FontsReadBackAsTheirGlyphs) {
    const std::vector<GlyphSource> sources = RealSources();
    std::vector<std::vector<uint32_t>> fonts;
    // The order matters below, where index 0 stands for English and 1 for German.
    for (const char* font : {"English", "German", "Swedish", "Turkish"}) {
        const std::vector<uint8_t> bytes = EncodeBmp1(BuildFontImage(sources, font), kImageWidth, kImageHeight);
        // 62 bytes of headers and palette plus 96 rows of 40 bytes.
        ASSERT_EQ(3902u, bytes.size());
        EXPECT_EQ(bytes, EncodeBmp1(BuildFontImage(sources, font), kImageWidth, kImageHeight));  // same every time
        teletext::CBmpReader reader;
        fonts.push_back(reader.ReadBmpBytes(bytes.data(), bytes.size()));
        // Stops on a failed read, because Cell indexes the pixels without checking their number.
        ASSERT_EQ("OK", reader.Message()) << font;
        EXPECT_EQ(320, reader.Width());
        EXPECT_EQ(96, reader.Height());
        for (int glyph : {0x41, 0x23, 0x5F, 0x7E, 0xC0, 0xCB, 0xE3, 0xFE}) {
            EXPECT_EQ(SourceCell(sources, glyph, font), Cell(fonts.back(), glyph)) << font << " " << glyph;
        }
    }
    // The fonts differ only at the national positions of the G0 set.
    const std::vector<int> national{0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
    // Every other cell is compared with the English font, mosaics and blank cells included.
    for (int glyph = 0; glyph < 256; ++glyph) {
        const bool isNational = std::find(national.begin(), national.end(), glyph) != national.end();
        for (size_t f = 1; f < fonts.size() && !isNational; ++f) {
            EXPECT_EQ(Cell(fonts[0], glyph), Cell(fonts[f], glyph)) << f << " " << glyph;
        }
    }
    // English: pound at 0x23 and hash at 0x5F; the national glyph 0xC0 is the hash.
    EXPECT_EQ(Cell(fonts[0], 0x5F), Cell(fonts[0], 0xC0));
    // German has the hash at 0x23 itself, so it must equal the national glyph, and the English
    // pound must differ from it.
    EXPECT_EQ(Cell(fonts[1], 0x23), Cell(fonts[0], 0xC0));
    EXPECT_NE(Cell(fonts[0], 0x23), Cell(fonts[1], 0x23));
}

TEST(TeletextFontTest, MosaicsAreMadeFromTheirSextants) {
    const std::vector<bool> image = BuildFontImage(RealSources(), "English");
    // Uses the same cell arithmetic as the builder, so x and y count from the top left of the
    // glyph's cell.
    auto ink = [&](int glyph, int x, int y) {
        return image[static_cast<size_t>((glyph / 32) * kCellHeight + y) * kImageWidth + (glyph % 32) * kCellWidth + x];
    };
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            EXPECT_FALSE(ink(0x80, x, y));  // mosaic 0x20: no sextant
            EXPECT_TRUE(ink(0xBF, x, y));   // mosaic 0x7F: all six
            // Comparing for equality checks the paper as well as the ink. Code 0x21 has only
            // sextant bit 0 set, which covers x 0 to 4 and y 0 to 3.
            EXPECT_EQ(y < 4 && x < 5, ink(0x81, x, y));            // 0x21: top left
            // Code 0x60 has bit 0x40, which becomes sextant bit 5: third block row, right half.
            EXPECT_EQ(y >= 8 && x >= 5, ink(0xA0, x, y));          // 0x60: bottom right
            EXPECT_EQ((y >= 4 && y < 8) && x >= 5, ink(0x88, x, y));  // 0x28: middle right
        }
    }
}

TEST(TeletextFontTest, FaultsOfTheSourceNameTheirLine) {
    // Twelve good rows follow the faulty glyph lines, so the line under test is the only fault in
    // its source.
    const std::string rows12 = [] {
        std::string text;
        for (int k = 0; k < 12; ++k) {
            text += "row ..........\n";
        }
        return text;
    }();
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } const cases[] = {
        {"stray row", "row ..........\n", "line 1: row outside a glyph"},
        {"short glyph", "glyph 41 : A\nrow ..........\nglyph 42 : B\n", "line 3:"},
        {"short last glyph", "glyph 41 : A\nrow ..........\n", "line 2:"},
        {"wide row", "glyph 41 : A\nrow ...........\n", "line 2:"},
        {"bad pixel", "glyph 41 : A\nrow ....x.....\n", "line 2:"},
        {"bad index", "glyph 4G : A\n" + rows12, "line 1:"},
        {"mosaic given", "glyph 90 : m\n" + rows12, "line 1: mosaics"},
        {"no colon", "glyph 41 A\n" + rows12, "line 1:"},
        {"unknown", "glyf 41 : A\n", "line 1: unknown"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        try {
            ReadGlyphSources(in);
            // Reached only when the source was accepted; ADD_FAILURE does not throw, so the other
            // cases still run.
            ADD_FAILURE() << c.what;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(0u, std::string(error.what()).find(c.message)) << c.what << ": " << error.what();
        }
    }
    // The same rows under a good glyph line must parse, which shows that the cases above fail for
    // their own faults.
    std::istringstream one("glyph 41 : A\n" + rows12);
    const std::vector<GlyphSource> only = ReadGlyphSources(one);
    EXPECT_THROW(BuildFontImage(only, "English"), std::runtime_error);  // glyphs missing
    std::vector<GlyphSource> twice = RealSources();
    // The first source has to be a common glyph or one for English, since a glyph for another font
    // is skipped before the check for doubles.
    twice.push_back(twice.front());
    EXPECT_THROW(BuildFontImage(twice, "English"), std::runtime_error);
}

}  // namespace
