// Frame rectangles and bitmap layouts of the viewer.
#include "ViewerLayout.h"

#include <initializer_list>

namespace teletext {

namespace {

DibLayout Layout(int width, int height, int bitsPerPixel, uint32_t colours) {
    DibLayout layout;
    layout.bitsPerPixel = bitsPerPixel;
    layout.colours = colours;
    layout.rowBytes = ((static_cast<uint32_t>(width) * static_cast<uint32_t>(bitsPerPixel) + 31) / 32) * 4;
    layout.imageBytes = layout.rowBytes * static_cast<uint32_t>(height);
    layout.bitsOffset = 14 + 40 + 4 * colours;
    layout.fileBytes = layout.bitsOffset + layout.imageBytes;
    return layout;
}

}  // namespace

bool IsUsableFrameRect(const StoredRect& rect, int desktopWidth, int desktopHeight) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    return width > 0 && height > 0 && rect.top >= -19 && rect.top < desktopHeight - 30 && rect.bottom > 0 &&
           rect.left < desktopWidth && rect.right > 0 && width < desktopWidth && height < desktopHeight;
}

DibLayout SubtitleImageLayout(int screenBitsPerPixel) {
    int depth = 32;
    for (int candidate : {1, 4, 8, 16, 24, 32}) {
        if (candidate >= screenBitsPerPixel) {
            depth = candidate;
            break;
        }
    }
    const uint32_t colours = depth < 24 ? (1u << depth) : 0;
    return Layout(kSubtitleImageWidth, kSubtitleImageHeight, depth, colours);
}

DibLayout ExportImageLayout(int width, int height, int bitsPerPixel) {
    const uint32_t colours = bitsPerPixel <= 8 ? (1u << bitsPerPixel) : 0;
    return Layout(width, height, bitsPerPixel, colours);
}

}  // namespace teletext
