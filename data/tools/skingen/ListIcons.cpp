/*
 * Draws the channel list's row icons into one strip and writes it as a bitmap file. DrawListIcons
 * fills the used cells from named glyphs, each checked by Fitting before it is drawn, and leaves
 * the others in the mask colour. WriteListIcons reads the glyphs, draws the strip and then
 * replaces the output through a temporary file.
 */
#include "ListIcons.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace skingen {

namespace {

constexpr Rgb kBody{48, 52, 60};
constexpr Rgb kScreen{96, 160, 232};
constexpr Rgb kClef{24, 72, 216};
constexpr Rgb kMark{224, 32, 32};
constexpr Rgb kFlash{240, 168, 0};

// Returns a reference into the glyph set, so the set must outlive its use. The size check keeps a
// glyph from spilling into the neighbouring cell.
const Glyph& Fitting(const GlyphSet& glyphs, const char* name) {
    const Glyph& g = glyphs.Icon(name);
    if (g.width > kListIconSize || g.height > kListIconSize)
        throw std::runtime_error(std::string("row icon ") + name + " is larger than its cell");
    return g;
}

// The glyph centred in the cell.
void Centred(Raster& r, int cell, const Glyph& g, Rgb c) {
    // An odd spare pixel goes to the right or bottom: a glyph 11 wide starts at (16 - 11) / 2 = 2
    // and leaves 3 after it.
    DrawGlyph(r, g, cell * kListIconSize + (kListIconSize - g.width) / 2, (kListIconSize - g.height) / 2, c);
}

void Tv(Raster& r, int cell, const GlyphSet& glyphs) {
    const Glyph& body = Fitting(glyphs, "row_tv");
    const Glyph& screen = Fitting(glyphs, "row_tv_screen");
    Centred(r, cell, body, kBody);
    // The screen sits inside the body's frame, one pixel in, below the antenna.
    const int x = cell * kListIconSize + (kListIconSize - body.width) / 2 + 1;
    const int y = (kListIconSize - body.height) / 2 + 5;
    DrawGlyph(r, screen, x, y, kScreen);
}

// The red mark in the cell's bottom-right corner.
void Mark(Raster& r, int cell, const GlyphSet& glyphs) {
    const Glyph& mark = Fitting(glyphs, "row_mark");
    DrawGlyph(r, mark, (cell + 1) * kListIconSize - mark.width, kListIconSize - mark.height, kMark);
}

}  // namespace

Raster DrawListIcons(const GlyphSet& glyphs) {
    Raster strip(kListIconSize * kListIconCells, kListIconSize, kListIconMask);
    Tv(strip, 2, glyphs);
    Tv(strip, 3, glyphs);
    // Drawn after the set, since later ink covers earlier ink.
    Mark(strip, 3, glyphs);
    Centred(strip, 4, Fitting(glyphs, "row_clef"), kClef);
    Centred(strip, 5, Fitting(glyphs, "row_clef"), kClef);
    Mark(strip, 5, glyphs);
    Centred(strip, 8, Fitting(glyphs, "row_flash"), kFlash);
    return strip;
}

void WriteListIcons(const std::string& glyphsPath, const std::string& outputPath) {
    namespace fs = std::filesystem;
    std::ifstream in(glyphsPath);
    if (!in) throw std::runtime_error("cannot open " + glyphsPath);
    // The whole picture is made before the output is touched, so a faulty glyph file leaves the
    // old strip in place.
    const std::vector<uint8_t> bytes = DrawListIcons(ReadGlyphs(in)).ToBmp();
    const fs::path output(outputPath);
    if (output.has_parent_path()) fs::create_directories(output.parent_path());
    const fs::path temporary = outputPath + ".tmp";
    {
        // The inner block closes the stream before the rename, which Windows can refuse for a file
        // still open.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, output);
}

}  // namespace skingen
