// The teletext fonts from their glyph sources kept as text: 256 cells of
// 10 x 12 pixels in 8 rows of 32, written as a 1-bit BMP of 320 x 96
// (palette black, white), the same bytes on every build.
//
//   # comment
//   glyph <hex index> [for <font>] : <the character it shows>
//   row ..##.##...     (exactly 12 rows of 10 pixels: "#" ink, "." paper)
//
// A glyph "for" a font replaces the common one in that font only. Mosaics
// 0x80-0xBF are made by rule from their sextant bits.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace fontgen {

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 12;
constexpr int kImageWidth = 32 * kCellWidth;
constexpr int kImageHeight = 8 * kCellHeight;

struct GlyphSource {
    int index = 0;
    std::string font;  // empty: every font
    std::string rows[kCellHeight];
};

// Reads the sources; throws std::runtime_error naming the line of the first
// fault (unknown statement, bad index, short or stray rows).
std::vector<GlyphSource> ReadGlyphSources(std::istream& in);

// The font's image, top row first, true for ink. Throws std::runtime_error
// when a glyph the page model uses (0x20-0x7F, 0xC0-0xE3, 0xFE) is missing
// or given twice for the font.
std::vector<bool> BuildFontImage(const std::vector<GlyphSource>& sources, const std::string& font);

// Ink of a mosaic glyph 0x80-0xBF at a cell pixel: six blocks of 5 x 4.
bool MosaicInk(int glyph, int x, int y);

std::vector<uint8_t> EncodeBmp1(const std::vector<bool>& image, int width, int height);

}  // namespace fontgen
