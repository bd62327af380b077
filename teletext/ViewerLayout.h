// The page picture's size and where the viewer's frame may go: whether a
// stored frame rectangle may be used.
#pragma once

namespace teletext {

// The page's picture at the font's own scale: 40 x 25 cells of 10 x 12.
constexpr int kPagePictureWidth = 400;
constexpr int kPagePictureHeight = 300;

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

}  // namespace teletext
