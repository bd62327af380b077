/*
 * Turns rectangles and runs into packed pixels in one array; FillRect clips the rows and leaves
 * the clipping of columns to DrawRun.
 */
#include "teletext/GlyphCanvas.h"

#include <algorithm>

namespace teletext {

CMemoryCanvas::CMemoryCanvas(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, 0) {}

void CMemoryCanvas::FillRect(int left, int top, int width, int height, Rgb colour) {
    for (int y = std::max(top, 0); y < std::min(top + height, m_height); ++y) {
        DrawRun(left, left + width, y, colour);
    }
}

void CMemoryCanvas::DrawRun(int x0, int x1, int y, Rgb colour) {
    if (y < 0 || y >= m_height)
        return;
    const uint32_t packed = Pack(colour);
    // On a canvas 320 wide, a run from -5 to 3 writes pixels 0, 1 and 2.
    for (int x = std::max(x0, 0); x < std::min(x1, m_width); ++x) {
        m_pixels[static_cast<std::size_t>(y) * m_width + x] = packed;
    }
}

}  // namespace teletext
