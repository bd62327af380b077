// Sizes the viewer's windows and pictures follow: whether a stored frame
// rectangle may be used, and the byte layout of the bitmaps it writes (the
// subtitle image and the exported page).
#pragma once

#include <cstdint>

namespace teletext {

struct StoredRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A stored frame rectangle is used only when it lies on a desktop of that
// size: not empty, top at least -19 and above the desktop's bottom - 30,
// bottom and right above 0, left before the right edge, smaller than the
// desktop.
bool IsUsableFrameRect(const StoredRect& rect, int desktopWidth, int desktopHeight);

struct DibLayout {
    int bitsPerPixel = 0;
    uint32_t colours = 0;      // colour-table entries written
    uint32_t rowBytes = 0;     // padded to four bytes
    uint32_t imageBytes = 0;
    uint32_t bitsOffset = 0;   // 14 + 40 + 4 x colours
    uint32_t fileBytes = 0;    // the file header's size field
};

constexpr int kSubtitleImageWidth = 400;
constexpr int kSubtitleImageHeight = 300;

// The subtitle image: 400 x 300 at the next of 1, 4, 8, 16, 24 or 32 bits
// that is not smaller than the screen's, a colour table below 24 bits; the
// size field counts the whole file.
DibLayout SubtitleImageLayout(int screenBitsPerPixel);
// The exported page: the bitmap's own size and depth, a colour table up to
// 8 bits; the size field counts the whole file.
DibLayout ExportImageLayout(int width, int height, int bitsPerPixel);

}  // namespace teletext
