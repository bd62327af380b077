// What the renderer draws on: a cell's background and the glyph's runs of
// one pixel row. The view hands a drawing context's canvas, tests and the
// subtitle image a canvas of memory bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace teletext {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

class CGlyphCanvas {
public:
    virtual ~CGlyphCanvas() = default;
    virtual void FillRect(int left, int top, int width, int height, Rgb colour) = 0;
    // Pixels x0 to x1 - 1 of row y.
    virtual void DrawRun(int x0, int x1, int y, Rgb colour) = 0;
};

// 32-bit pixels, top row first, packed 0x00RRGGBB; drawing outside is clipped.
class CMemoryCanvas : public CGlyphCanvas {
public:
    CMemoryCanvas(int width, int height);
    void FillRect(int left, int top, int width, int height, Rgb colour) override;
    void DrawRun(int x0, int x1, int y, Rgb colour) override;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint32_t Pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    static uint32_t Pack(Rgb colour) { return uint32_t{colour.r} << 16 | uint32_t{colour.g} << 8 | colour.b; }

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
};

}  // namespace teletext
