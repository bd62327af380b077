// Where an on-screen display goes over its anchor, apart from any window:
// the area it may use, the width a text gets, the placement for each of the
// alignments and vertical positions, and when a follow tick moves it.
#pragma once

#include "skin/SkinDescription.h"

enum OsdAlign { kOsdLeft = 0, kOsdCentre = 1, kOsdRight = 2 };
enum OsdVertical {
    kOsdTop = 0,
    kOsdMiddle = 1,
    kOsdBottom = 2,
    kOsdQuarterDown = 3,
    kOsdThreeQuartersDown = 4,
    kOsdEighthDown = 5
};

constexpr int kOsdAreaInset = 15;
constexpr int kOsdWidthMargin = 5;
// A follow tick moves the display only when a side moved further than this.
constexpr int kOsdFollowSlack = 3;

// The anchor's client rectangle on the screen, shrunk on each side.
SkinRect OsdArea(const SkinRect& anchorClientOnScreen);
// The character cell height of the font a following display uses.
int OsdFollowFontHeight(const SkinRect& area);
// The width a measured text gets: the area's width less the margin when the
// text measured nothing or does not fit.
int OsdTextWidth(int measured, const SkinRect& area);
// The display's rectangle for a text of that width and height (lines times
// the character height) over the area. Unknown vertical positions keep the
// area's top and bottom, unknown alignments its left and right.
SkinRect OsdPlace(const SkinRect& area, int width, int textHeight, int align, int vertical);
// True when a follow tick is to move the display from stored to placed.
bool OsdFollowMoves(const SkinRect& stored, const SkinRect& placed);
