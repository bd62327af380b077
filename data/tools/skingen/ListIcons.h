// The channel list's row icons: one strip of nine 16 x 16 cells on the mask
// colour, loaded by the list window as bitmap resource 178. Cell 2 is a
// television set, 3 the same with a red mark, 4 a blue music clef, 5 the clef
// with the mark, 8 a lightning flash; the other cells stay empty.
#pragma once

#include <string>

#include "Glyphs.h"
#include "Raster.h"

namespace skingen {

constexpr int kListIconSize = 16;
constexpr int kListIconCells = 9;
// Red 0, green 128, blue 128: the colour the image list treats as transparent.
constexpr Rgb kListIconMask{0, 128, 128};

// Needs the glyphs row_tv, row_tv_screen, row_clef, row_mark and row_flash;
// throws std::runtime_error when one is missing or does not fit its cell.
Raster DrawListIcons(const GlyphSet& glyphs);

// Reads the glyph file and writes the strip as a 24-bit picture file; the
// file is only replaced when complete. Throws std::runtime_error on a fault.
void WriteListIcons(const std::string& glyphsPath, const std::string& outputPath);

}  // namespace skingen
