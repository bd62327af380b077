/*
 * Converts a font bitmap of 32 by 8 glyphs into compact run lists and paints cells from them. The
 * constructor does the whole conversion, recording where each glyph's list starts in one shared
 * byte vector. DrawGlyph fills the cell with background, then walks the list of its glyph, moving
 * down on row codes and drawing ink runs, with separate walks for double height and separated
 * mosaics.
 */
#include "teletext/TeletextRenderer.h"

#include <algorithm>

namespace teletext {

namespace {

// The top byte is alpha and is ignored, so opaque black is background too.
bool IsInk(uint32_t pixel) { return (pixel & 0x00FFFFFFu) != 0; }

}  // namespace

// The width stops at 127 because run positions share their bytes with the row codes, which have
// the top bit set. Bit 0 of a colour index is red, bit 1 green and bit 2 blue.
CTeletextRenderer::CTeletextRenderer(const uint32_t* pixels, int width, int height)
    : m_cellWidth(std::min(std::max(width / 32, 0), 127)),
      m_cellHeight(std::max(height / 8, 0)),
      m_colours{{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}} {
    // First pass counts, one allocation, second pass fills.
    std::size_t total = 0;
    for (int glyph = 0; glyph < 256; ++glyph) {
        m_offsets[glyph] = total;
        total += AppendRuns(pixels, width, glyph, nullptr);
    }
    m_runs.resize(total);
    for (int glyph = 0; glyph < 256; ++glyph) {
        AppendRuns(pixels, width, glyph, m_runs.data() + m_offsets[glyph]);
    }
}

// With a null out it only counts, so both passes share one path and their sizes agree. Ink at
// columns 2 to 4 and 7 gives 2, 5, 7, 8, each end being exclusive. Glyph 33 is the second cell of
// the second font row. Without pixels only the end code is produced.
std::size_t CTeletextRenderer::AppendRuns(const uint32_t* pixels, int width, int glyph, uint8_t* out) const {
    std::size_t n = 0;
    auto put = [&](int value) {
        if (out)
            out[n] = static_cast<uint8_t>(value);
        ++n;
    };
    const int left = (glyph % 32) * m_cellWidth;
    const int top = (glyph / 32) * m_cellHeight;
    for (int y = 0; pixels && y < m_cellHeight; ++y) {
        if (y > 0)
            put(kRowCode);
        const uint32_t* row = pixels + static_cast<std::size_t>(top + y) * width + left;
        int x = 0;
        while (x < m_cellWidth) {
            if (!IsInk(row[x])) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < m_cellWidth && IsInk(row[x])) {
                ++x;
            }
            put(first);
            put(x);
        }
    }
    put(kEndCode);
    return n;
}

void CTeletextRenderer::DrawGlyph(CGlyphCanvas& canvas, int foreground, int background, int column, int row,
                                  int glyph, int flags, int visible) const {
    const int left = column * m_cellWidth;
    const int top = row * m_cellHeight;
    canvas.FillRect(left, top, m_cellWidth, m_cellHeight, m_colours[background & 7]);
    if (!visible)
        return;
    const Rgb ink = m_colours[foreground & 7];
    const uint8_t* p = RunList(glyph);

    if (flags & (kFlagUpperHalf | kFlagLowerHalf)) {
        // Every glyph row on two pixel rows; the lower half starts where
        // the doubled rows pass the cell height.
        int y = 0;
        if (flags & kFlagLowerHalf) {
            int count = 0;
            // The end code also has its top bit set, so it must be tested before the row codes.
            while (*p != kEndCode && count < m_cellHeight) {
                if (*p & 0x80)
                    count += 2 * (*p & 0x7F);
                ++p;
            }
            // With a cell height of 10, five row codes bring count to 10, so drawing resumes at
            // glyph row 5 with y = 0.
            y = count - m_cellHeight;
        }
        while (*p != kEndCode && y < m_cellHeight) {
            if (*p & 0x80) {
                y += 2 * (*p & 0x7F);
                ++p;
                continue;
            }
            canvas.DrawRun(left + p[0], left + p[1], top + y, ink);
            // With an odd height the second line of the last doubled row would fall into the cell
            // below.
            if (y + 1 < m_cellHeight)
                canvas.DrawRun(left + p[0], left + p[1], top + y + 1, ink);
            p += 2;
        }
        return;
    }

    if ((flags & kFlagSeparated) && glyph >= 0x80 && glyph <= 0xBF) {
        // Background under each of the three bands and at the middle and
        // right columns.
        const int half = m_cellWidth / 2;
        int y = 0;
        for (; *p != kEndCode; ) {
            if (*p & 0x80) {
                y += *p & 0x7F;
                ++p;
                continue;
            }
            // A height of 10 leaves rows 2, 5 and 9 empty.
            const bool gapRow = y == m_cellHeight - 1 || y == m_cellHeight / 3 - 1 || y == 2 * m_cellHeight / 3 - 1;
            if (!gapRow) {
                const int first = p[0];
                const int end = p[1];
                // With a width of 8, half is 4 and a full run 0 to 8 is split into 0 to 3 and 4 to
                // 7, leaving columns 3 and 7 as background.
                if (first < half - 1)
                    canvas.DrawRun(left + first, left + std::min(end, half - 1), top + y, ink);
                if (end > half)
                    canvas.DrawRun(left + std::max(first, half), left + std::min(end, m_cellWidth - 1), top + y,
                                   ink);
            }
            p += 2;
        }
        return;
    }

    int y = 0;
    while (*p != kEndCode) {
        if (*p & 0x80) {
            y += *p & 0x7F;
            ++p;
            continue;
        }
        canvas.DrawRun(left + p[0], left + p[1], top + y, ink);
        p += 2;
    }
}

}  // namespace teletext
