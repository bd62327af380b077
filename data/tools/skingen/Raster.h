// A 24-bit picture in memory and the drawing the skin needs: filled and
// bevelled rounded rectangles with gradients, circles, and alpha-blended
// glyphs. All arithmetic is integer, so a picture is the same on every
// machine; edges are smoothed by counting covered sub-pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skingen {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// "RRGGBB" in hex; throws std::runtime_error on anything else.
Rgb ParseRgb(const std::string& hex);
// a + (b - a) * num / den, per channel.
Rgb Mix(Rgb a, Rgb b, int num, int den);
// The colour as a Windows COLORREF (0x00BBGGRR).
uint32_t ColorRef(Rgb c);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    bool Contains(const Rect& o) const {
        return o.x >= x && o.y >= y && o.Right() <= Right() && o.Bottom() <= Bottom();
    }
};

// Colour of a fill at row `row` of `rows` (top to bottom).
struct Gradient {
    Rgb top, bottom;
    Rgb At(int row, int rows) const { return rows <= 1 ? top : Mix(top, bottom, row, rows - 1); }
};

class Raster {
public:
    Raster() = default;
    Raster(int width, int height, Rgb fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb Get(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void Set(int x, int y, Rgb c);
    // Lays c over the pixel with coverage alpha of 255.
    void Blend(int x, int y, Rgb c, int alpha);

    void FillRect(const Rect& r, Rgb c);
    void FillGradient(const Rect& r, const Gradient& g);
    // Rounded rectangle with corner radius `radius`, filled from the
    // gradient over the rectangle's height; edges smoothed.
    void FillRoundRect(const Rect& r, int radius, const Gradient& g);
    // A ring of `thickness` pixels along the rounded rectangle's edge,
    // lit from the top-left (light) and shaded at the bottom-right (dark).
    void BevelRoundRect(const Rect& r, int radius, Rgb light, Rgb dark);
    void FillCircle(const Rect& square, const Gradient& g) { FillRoundRect(square, square.w / 2, g); }

    // Copies `from` (its whole area) with its top-left at (x, y).
    void Paste(const Raster& from, int x, int y);
    Raster Crop(const Rect& r) const;

    // A picture file: "BM" header, 40-byte info header, 24 bits per pixel,
    // rows bottom-up padded to four bytes.
    std::vector<uint8_t> ToBmp() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> pixels_;
};

// Sub-pixel coverage (0..255) of pixel (px, py) by the rounded rectangle.
int RoundRectCoverage(const Rect& r, int radius, int px, int py);

}  // namespace skingen
