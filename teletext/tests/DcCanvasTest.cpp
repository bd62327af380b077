// The drawing-context canvas draws the same pixels as the memory canvas:
// cells of every kind drawn into a 32-bit DIB section through GDI.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "teletext/DcCanvas.h"
#include "teletext/GlyphCanvas.h"
#include "teletext/TeletextRenderer.h"

namespace {

using teletext::CDcCanvas;
using teletext::CMemoryCanvas;
using teletext::CTeletextRenderer;

// A font of diagonals and blocks, so that runs start and end everywhere.
std::vector<uint32_t> TestFont() {
    // The sheet holds 256 glyphs of 10 x 12 pixels, 32 to a row in eight rows, which gives 320 x
    // 96, all black at first.
    std::vector<uint32_t> pixels(320 * 96, 0xFF000000u);
    for (int g = 0; g < 256; ++g) {
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 10; ++x) {
                // Glyph 65 lies in sheet row 2, column 1, so its top left pixel is at x 10, y 24.
                // The glyphs from 0x80 to 0xBF come out solid white.
                if ((x + y + g) % 3 == 0 || (g >= 0x80 && g < 0xC0))
                    pixels[((g / 32) * 12 + y) * 320 + (g % 32) * 10 + x] = 0xFFFFFFFFu;
            }
        }
    }
    return pixels;
}

TEST(DcCanvasTest, DrawsWhatTheMemoryCanvasDraws) {
    const std::vector<uint32_t> font = TestFont();
    const CTeletextRenderer renderer(font.data(), 320, 96);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 400;
    info.bmiHeader.biHeight = -300;  // top row first, as the memory canvas
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(nullptr, dc);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(nullptr, bitmap);
    // The bitmap selected before is kept, because GDI cannot delete a bitmap while it is still
    // selected into a context.
    const HGDIOBJ previous = SelectObject(dc, bitmap);

    CDcCanvas gdi(dc);
    CMemoryCanvas memory(400, 300);
    struct Cell {
        int glyph;
        int flags;
        int visible;
    } const cells[] = {{'A', 0, 1}, {'B', 1, 1}, {'B', 2, 1}, {0xBF, 4, 1}, {0x95, 4, 1}, {0xC0, 4, 1}, {'C', 8, 0}};
    int column = 0;
    for (const Cell& cell : cells) {
        for (teletext::CGlyphCanvas* canvas : {static_cast<teletext::CGlyphCanvas*>(&gdi),
                                                static_cast<teletext::CGlyphCanvas*>(&memory)}) {
            // Both canvases get the same call for the same cell, so a difference in pixels can
            // only come from the canvas.
            renderer.DrawGlyph(*canvas, 3, 4, column, 2, cell.glyph, cell.flags, cell.visible);
        }
        ++column;
    }
    // GDI may batch its drawing, so it is flushed before the section's memory is read directly.
    GdiFlush();
    const uint32_t* drawn = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            // A row of 400 pixels of 4 bytes needs no padding, hence the plain index. The top byte
            // carries no colour and is masked off.
            ASSERT_EQ(memory.Pixel(x, y), drawn[y * 400 + x] & 0x00FFFFFFu) << x << "," << y;
        }
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
