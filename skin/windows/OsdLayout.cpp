/*
 * Computes the screen rectangle of an on-screen text from its anchor's client rectangle. The
 * client is inset to an area, the measured width is limited to it, and OsdPlace then sets the
 * vertical edges and after them the horizontal ones, starting from a copy of the area. No state is
 * kept, so equal inputs give equal rectangles, which OsdFollowMoves relies on when it compares
 * placements.
 */
#include "skin/windows/OsdLayout.h"

#include <cstdlib>

SkinRect OsdArea(const SkinRect& c) {
    return SkinRect{c.left + kOsdAreaInset, c.top + kOsdAreaInset, c.right - kOsdAreaInset,
                    c.bottom - kOsdAreaInset};
}

int OsdFollowFontHeight(const SkinRect& area) { return area.Height() / 16; }

int OsdTextWidth(int measured, const SkinRect& area) {
    // An exact fit keeps its width; in an area 770 wide, 800 becomes 765.
    if (measured == 0 || measured > area.Width())
        return area.Width() - kOsdWidthMargin;
    return measured;
}

SkinRect OsdPlace(const SkinRect& area, int width, int textHeight, int align, int vertical) {
    SkinRect r = area;
    const int h = area.Height();
    const int tall = textHeight + 2;
    switch (vertical) {
    case kOsdTop:
        r.bottom = r.top + tall;
        break;
    case kOsdMiddle:
        // Height 480 and text height 30 give top + 236 to top + 268.
        r.top += h / 2 - 4;
        r.bottom = r.top + tall;
        break;
    case kOsdBottom:
        r.top = r.bottom - tall;
        break;
    case kOsdQuarterDown:
        r.top += h / 4 + 4;
        r.bottom = r.top + tall;
        break;
    case kOsdThreeQuartersDown:
        r.top += (h * 3) / 4 + 4;
        r.bottom = r.top + tall;
        break;
    case kOsdEighthDown:
        r.top += h / 8 + 4;
        r.bottom = r.top + tall;
        break;
    default:
        break;
    }
    switch (align) {
    case kOsdLeft:
        r.right = r.left + width;
        break;
    case kOsdCentre:
        // Left 15, area width 770 and text width 200 give 300 to 500.
        if (area.Width() > width) {
            r.left += (area.Width() - width) / 2;
            r.right = r.left + width;
        }
        break;
    case kOsdRight:
        if (r.right > width)
            r.left = r.right - width;
        break;
    default:
        break;
    }
    return r;
}

bool OsdFollowMoves(const SkinRect& stored, const SkinRect& placed) {
    return std::abs(stored.left - placed.left) > kOsdFollowSlack ||
           std::abs(stored.top - placed.top) > kOsdFollowSlack ||
           std::abs(stored.right - placed.right) > kOsdFollowSlack ||
           std::abs(stored.bottom - placed.bottom) > kOsdFollowSlack;
}
