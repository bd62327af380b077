/*
 * Implements an in-memory RGB picture with clipped drawing, integer edge smoothing and a 24-bit
 * bitmap writer. Shapes work out a colour per row or pixel and a coverage from RoundRectCoverage,
 * then go through Set or Blend, which drop pixels outside the picture. Get has no such check, so
 * code that reads must keep within bounds itself. ToBmp turns the top-down RGB pixels into
 * bottom-up BGR rows.
 */
#include "Raster.h"

#include <algorithm>
#include <stdexcept>

namespace skingen {
namespace {

// Each pixel is sampled at 4 x 4 points, so an edge has 17 possible coverage levels.
constexpr int kSub = 4;  // sub-pixels per pixel edge when smoothing

// The difference is taken as a signed int so that b may be below a: from 200 to 100 at 1/3 gives
// 200 - 33 = 167. Keep num within 0..den, or the result can leave the byte range and wrap.
uint8_t Lerp(uint8_t a, uint8_t b, int num, int den) {
    return static_cast<uint8_t>(a + (static_cast<int>(b) - a) * num / den);
}

// Low byte first, the order bitmap headers use; Put32 builds on it with the low half first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Whether the sub-pixel centre (sx, sy), in sub-pixel units, lies inside.
bool InsideRoundRect(const Rect& r, int radius, int sx, int sy) {
    const int left = r.x * kSub, top = r.y * kSub, right = r.Right() * kSub, bottom = r.Bottom() * kSub;
    if (sx < left || sx >= right || sy < top || sy >= bottom) return false;
    const int rad = radius * kSub;
    if (rad <= 0) return true;
    // Distance from the nearest corner centre, in doubled sub-pixel units so
    // that sub-pixel centres (at +1/2) stay integers.
    const int cx = sx < left + rad ? left + rad : (sx >= right - rad ? right - rad : -1);
    // -1 marks a coordinate outside both corner bands. Only a point in a corner band on both axes
    // needs the circle test; the rest of the rectangle is inside.
    const int cy = sy < top + rad ? top + rad : (sy >= bottom - rad ? bottom - rad : -1);
    if (cx < 0 || cy < 0) return true;
    const int dx = 2 * sx + 1 - 2 * cx, dy = 2 * sy + 1 - 2 * cy;
    // Both sides are in doubled units, so the squared radius carries a factor of 4. With radius 1
    // at the origin, the first sub-pixel has dx = dy = -7 and 98 > 64, so it is outside; the next
    // on the diagonal has 50 and is inside.
    return dx * dx + dy * dy <= 4 * rad * rad;
}

}  // namespace

Rgb ParseRgb(const std::string& hex) {
    // The digits are checked first because std::stoul alone would accept leading blanks, a sign or
    // a "0x" prefix.
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw std::runtime_error("colour must be RRGGBB in hex, not \"" + hex + "\"");
    const unsigned long v = std::stoul(hex, nullptr, 16);
    return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

Rgb Mix(Rgb a, Rgb b, int num, int den) {
    if (den <= 0) return a;
    return Rgb{Lerp(a.r, b.r, num, den), Lerp(a.g, b.g, num, den), Lerp(a.b, b.b, num, den)};
}

uint32_t ColorRef(Rgb c) { return c.r | (static_cast<uint32_t>(c.g) << 8) | (static_cast<uint32_t>(c.b) << 16); }

int RoundRectCoverage(const Rect& r, int radius, int px, int py) {
    int inside = 0;
    for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx)
            if (InsideRoundRect(r, radius, px * kSub + sx, py * kSub + sy)) ++inside;
    // The corner pixel of a radius 1 rectangle has 13 of 16 samples inside, which gives 13 * 255 /
    // 16 = 207.
    return inside * 255 / (kSub * kSub);
}

Raster::Raster(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {
    if (width < 1 || height < 1) throw std::runtime_error("picture size must be positive");
}

void Raster::Set(int x, int y, Rgb c) {
    // Clipping here lets the shapes and Paste run over the picture's edge without checks of their
    // own.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Raster::Blend(int x, int y, Rgb c, int alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
    Rgb& p = pixels_[static_cast<size_t>(y) * width_ + x];
    p = alpha >= 255 ? c : Mix(p, c, alpha, 255);
}

void Raster::FillRect(const Rect& r, Rgb c) {
    for (int y = r.y; y < r.Bottom(); ++y)
        for (int x = r.x; x < r.Right(); ++x) Set(x, y, c);
}

void Raster::FillGradient(const Rect& r, const Gradient& g) {
    for (int y = r.y; y < r.Bottom(); ++y) {
        const Rgb c = g.At(y - r.y, r.h);
        for (int x = r.x; x < r.Right(); ++x) Set(x, y, c);
    }
}

void Raster::FillRoundRect(const Rect& r, int radius, const Gradient& g) {
    // A radius above half the shorter side would make the corner bands overlap, so it is limited
    // to that.
    radius = std::min({radius, r.w / 2, r.h / 2});
    for (int y = r.y; y < r.Bottom(); ++y) {
        const Rgb c = g.At(y - r.y, r.h);
        // Only pixels in the four corner squares are sampled; all others are fully covered and
        // take the colour directly.
        const bool edgeRow = y < r.y + radius || y >= r.Bottom() - radius;
        for (int x = r.x; x < r.Right(); ++x) {
            const bool edge = edgeRow && (x < r.x + radius || x >= r.Right() - radius);
            Blend(x, y, c, edge ? RoundRectCoverage(r, radius, x, y) : 255);
        }
    }
}

void Raster::BevelRoundRect(const Rect& r, int radius, Rgb light, Rgb dark) {
    radius = std::min({radius, r.w / 2, r.h / 2});
    const Rect inner{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
    const int innerRadius = std::max(0, radius - 1);
    for (int y = r.y; y < r.Bottom(); ++y) {
        for (int x = r.x; x < r.Right(); ++x) {
            // The ring is the outer shape's coverage minus that of the same shape shrunk by one
            // pixel. Deep inside both are 255 and cancel out; on a straight edge 255 - 0 leaves a
            // full pixel.
            const int ring = RoundRectCoverage(r, radius, x, y) - RoundRectCoverage(inner, innerRadius, x, y);
            if (ring <= 0) continue;
            // Upper-left half light, lower-right half dark, blended across the diagonal.
            const int along = (x - r.x) * r.h + (y - r.y) * r.w;  // 0 .. 2*w*h
            const int span = 2 * r.w * r.h;
            Blend(x, y, Mix(light, dark, along, span), ring);
        }
    }
}

void Raster::Paste(const Raster& from, int x, int y) {
    for (int j = 0; j < from.height_; ++j)
        for (int i = 0; i < from.width_; ++i) Set(x + i, y + j, from.Get(i, j));
}

// The result has the full size asked for; parts beyond this picture stay black. The bounds test is
// needed because Get does not check its arguments.
Raster Raster::Crop(const Rect& r) const {
    Raster out(r.w, r.h, Rgb{});
    for (int j = 0; j < r.h; ++j)
        for (int i = 0; i < r.w; ++i)
            if (r.x + i >= 0 && r.y + j >= 0 && r.x + i < width_ && r.y + j < height_)
                out.Set(i, j, Get(r.x + i, r.y + j));
    return out;
}

std::vector<uint8_t> Raster::ToBmp() const {
    // Rounds the row up to a multiple of four: 5 pixels are 15 bytes and take 16.
    const uint32_t stride = (static_cast<uint32_t>(width_) * 3 + 3) & ~3u;
    const uint32_t imageBytes = stride * static_cast<uint32_t>(height_);
    std::vector<uint8_t> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + imageBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width_));
    // A positive height declares the rows bottom-up, so it must agree with the descending loop
    // below.
    Put32(out, static_cast<uint32_t>(height_));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = height_ - 1; y >= 0; --y) {
        for (int x = 0; x < width_; ++x) {
            const Rgb& p = Get(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (uint32_t pad = static_cast<uint32_t>(width_) * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

}  // namespace skingen
