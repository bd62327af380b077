// The skin's letters and pictograms, kept as text tables:
//
//   # comment
//   char A          (one character; "char space" for the blank)
//   .##.
//   #..#            rows of '#' (ink), '+' (half ink) and '.' (none)
//   icon play       (a pictogram by name, rows as above)
//
// A glyph's rows follow its heading; all rows of a glyph have one length.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "Raster.h"

namespace skingen {

struct Glyph {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;  // 0..255 per pixel, top row first
    int At(int x, int y) const { return ink[static_cast<size_t>(y) * width + x]; }
};

struct GlyphSet {
    std::map<char, Glyph> letters;
    std::map<std::string, Glyph> icons;

    const Glyph& Icon(const std::string& name) const;  // throws when unknown
    // Width of a line of text at the scale, one scale step between letters.
    int TextWidth(const std::string& text, int scale) const;
    int TextHeight(int scale) const;
};

// Throws std::runtime_error naming the line of the first fault.
GlyphSet ReadGlyphs(std::istream& in);

// Lays the glyph's ink in colour c over the raster, each glyph pixel a
// scale x scale block.
void DrawGlyph(Raster& raster, const Glyph& glyph, int x, int y, Rgb c, int scale = 1);
// Unknown characters draw as blanks of the width of "0".
void DrawText(Raster& raster, const GlyphSet& glyphs, const std::string& text, int x, int y, Rgb c, int scale = 1);

}  // namespace skingen
