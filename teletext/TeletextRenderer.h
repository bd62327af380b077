// Draws one page cell from the font bitmap: each glyph is turned once into
// runs of ink pixels per row, so drawing never reads the bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "teletext/GlyphCanvas.h"

namespace teletext {

// Cell flags of the page model.
constexpr uint8_t kFlagUpperHalf = 0x01;
constexpr uint8_t kFlagLowerHalf = 0x02;
constexpr uint8_t kFlagSeparated = 0x04;
constexpr uint8_t kFlagConceal = 0x08;
constexpr uint8_t kFlagFlash = 0x10;

class CTeletextRenderer {
public:
    // Pixels as the font reader gives them (0xAARRGGBB, top row first); not
    // kept. A pixel that is not black is ink. Cells are width / 32 by
    // height / 8; the reader refuses fonts whose cells would not fit a run.
    CTeletextRenderer(const uint32_t* pixels, int width, int height);

    void SetBlackColour(Rgb colour) { m_colours[0] = colour; }
    Rgb Colour(int index) const { return m_colours[index & 7]; }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }

    void DrawGlyph(CGlyphCanvas& canvas, int foreground, int background, int column, int row, int glyph,
                   int flags, int visible) const;

    // The run list of a glyph: per pixel row, pairs (first, end) of ink
    // runs, a row code 0x81 before every row but the first, 0xFF at the end.
    static constexpr uint8_t kRowCode = 0x81;
    static constexpr uint8_t kEndCode = 0xFF;
    const uint8_t* RunList(int glyph) const { return m_runs.data() + m_offsets[glyph & 0xFF]; }

private:
    std::size_t AppendRuns(const uint32_t* pixels, int width, int glyph, uint8_t* out) const;

    int m_cellWidth;
    int m_cellHeight;
    Rgb m_colours[8];
    std::size_t m_offsets[256];
    std::vector<uint8_t> m_runs;
};

}  // namespace teletext
