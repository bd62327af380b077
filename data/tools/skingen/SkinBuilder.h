// Builds every file of a skin folder from its layout: the .SKN description,
// the group state bitmaps, masks, the sheet of named bitmaps, slider tracks
// and thumbs, picture sets, splash and idle pictures, and cursors.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Glyphs.h"
#include "SkinLayout.h"

namespace skingen {

// File name in the skin folder -> its bytes.
using SkinFiles = std::map<std::string, std::vector<uint8_t>>;

// Cursor text pictures are read from `sourceDir`. Throws std::runtime_error
// on a layout that cannot be built (unknown look or icon, an object outside
// its window, two parts writing one file).
SkinFiles BuildSkin(const SkinLayout& skin, const GlyphSet& glyphs, const std::string& sourceDir);

// Reads the layout and glyph files and writes every skin into
// <outputDir>/<skin folder>/; each file is only replaced when complete.
// Throws std::runtime_error on any fault.
void WriteSkins(const std::string& layoutPath, const std::string& glyphsPath, const std::string& outputDir);

}  // namespace skingen
