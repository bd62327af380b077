/*
 * Computes rectangles, regions, indexes and points for skinned windows from plain numbers and
 * pixels, without touching a window. The region functions all go through AddRuns, which clips to
 * both image and window. SliderPointToPos turns a pointer into a position and SliderThumbOrigin
 * turns a position back into a place, sharing SliderGeometry. MakeZoomLayout has to run before
 * ZoomPieceDestination, which reads its pieces. Only SliderModel keeps state between calls.
 */
#include "skin/SkinMaths.h"

#include <algorithm>
#include <cmath>

namespace {

SkinRect Rect(int left, int top, int right, int bottom) { return SkinRect{left, top, right, bottom}; }

// Converting a double outside the int range is undefined, so such values stop at the nearest
// limit: 3e9 gives 2147483647. The negated test also catches NaN, which ends as 0.
int Trunc(double value) {
    if (!(value > -2147483648.0 && value < 2147483647.0))
        return value > 0 ? 2147483647 : (value < 0 ? -2147483647 - 1 : 0);
    return static_cast<int>(value);
}

int Clamp(long long value, int low, int high) {
    return static_cast<int>(std::min<long long>(std::max<long long>(value, low), high));
}

// a * b / c in 64 bits, truncated toward zero; 0 for c == 0.
long long MulDivTrunc(long long a, long long b, long long c) { return c == 0 ? 0 : a * b / c; }

// Emits each vertical run as a rectangle one pixel wide. Key pixels in rows 2 to 4 of column 7
// give (7, 2, 8, 5): right and bottom are exclusive, while xTo and yTo are inclusive.
void AddRuns(const SkinPixels& pixels, uint32_t key, int xFrom, int xTo, int yFrom, int yTo, int W, int H,
             std::vector<SkinRect>& runs) {
    xFrom = std::max(xFrom, 0);
    yFrom = std::max(yFrom, 0);
    // Columns and rows outside the image hold no key colour.
    xTo = std::min(xTo, pixels.width - 1);
    yTo = std::min(yTo, pixels.height - 1);
    for (int x = xFrom; x <= xTo; ++x) {
        for (int y = yFrom; y <= yTo; ++y) {
            if (!pixels.Is(x, y, key))
                continue;
            int end = y + 1;
            while (end <= yTo && pixels.Is(x, end, key))
                ++end;
            const SkinRect run = Rect(x, y, x + 1, std::min(end, H));
            if (x < W && run.top < run.bottom)
                runs.push_back(run);
            // Row end cannot start a run, so the loop's ++y may step over it.
            y = end;
        }
    }
}

}  // namespace

// Group types from 8 up scale the rectangle by fx and fy; lower ones shift its edges by the
// window's growth. out may be changed even when the result is false, so test the result before
// using it.
bool ZoomObjectRect(int type, int groupZoomType, int moveType, int zoomType, const SkinRect& r, float fx, float fy,
                    int dx, int dy, SkinRect& out) {
    const bool info = type == kSkinInfo;
    const bool slider = type == kSkinSlider;
    const bool buttonOrEdit = type == kSkinButton || type == kSkinEdit;
    if (!info && !slider && !buttonOrEdit)
        return false;
    if (groupZoomType >= 8) {
        // The edges are truncated, not the width: left 3 and width 3 at fx 1.5 run from 4 to 9,
        // which is 5 wide rather than 4.
        const double left = double(r.left) * fx;
        const double top = double(r.top) * fy;
        out = Rect(Trunc(left), Trunc(top), Trunc(left + double(r.Width()) * fx),
                   Trunc(top + double(r.Height()) * fy));
        return true;
    }
    out = r;
    // The tens digit moves the rectangle and the units digit stretches it; 1 is horizontal, 2
    // vertical, 3 both. With dx 40 and dy 30, code 12 turns (10, 10, 50, 30) into (50, 10, 90,
    // 60). Buttons and edits are refused in the stretching cases.
    const int combo = moveType * 10 + zoomType;
    switch (combo) {
    case 0:
        return slider;  // a slider is put back at its place and size
    case 1:
        out.right += dx;
        return !buttonOrEdit;
    case 2:
        out.bottom += dy;
        return !buttonOrEdit;
    case 3:
        out.right += dx;
        out.bottom += dy;
        return info;
    case 10:
        out.left += dx;
        out.right += dx;
        return true;
    case 12:
        out.left += dx;
        out.right += dx;
        out.bottom += dy;
        return !buttonOrEdit;
    case 20:
        out.top += dy;
        out.bottom += dy;
        return true;
    case 21:
        out.top += dy;
        out.bottom += dy;
        out.right += dx;
        return !buttonOrEdit;
    case 30:
        out.left += dx;
        out.right += dx;
        out.top += dy;
        out.bottom += dy;
        return true;
    default:
        return false;
    }
}

std::vector<SkinRect> KeyColourRuns(const SkinPixels& pixels, uint32_t key, int xFrom, int xTo, int yFrom, int yTo,
                                    int windowWidth, int windowHeight) {
    std::vector<SkinRect> runs;
    AddRuns(pixels, key, xFrom, xTo, yFrom, yTo, windowWidth, windowHeight, runs);
    return runs;
}

std::vector<SkinRect> KeyColourRuns(const SkinPixels& pixels, uint32_t key, int windowWidth, int windowHeight) {
    return KeyColourRuns(pixels, key, 0, windowWidth, 0, windowHeight, windowWidth, windowHeight);
}

std::vector<SkinRect> ZoomShapeRuns(const SkinPixels& pixels, uint32_t key, const SkinRect& c, int baseWidth,
                                    int baseHeight, int W, int H) {
    std::vector<SkinRect> runs;
    const int leftEnd = c.left;
    // The side borders keep their base width. With base width 100, a centre from 20 to 80 and W
    // 300, this is 280, so the strips cover columns 0 to 20, 280 to 300 and, between them, 21 to
    // 279.
    const int rightStart = W - (baseWidth - c.right);
    AddRuns(pixels, key, 0, leftEnd, 0, H, W, H, runs);
    // The lower bound leftEnd + 1 keeps a narrow window from having columns scanned twice.
    AddRuns(pixels, key, std::max(rightStart, leftEnd + 1), W, 0, H, W, H, runs);
    AddRuns(pixels, key, leftEnd + 1, rightStart - 1, 0, c.top / 2, W, H, runs);
    AddRuns(pixels, key, leftEnd + 1, rightStart - 1, H - (baseHeight - c.bottom) / 2, H, W, H, runs);
    return runs;
}

FilmGrid FilmGridOf(int imageWidth, int imageHeight, int frameWidth, int frameHeight) {
    FilmGrid grid;
    if (frameWidth <= 0 || frameHeight <= 0 || imageWidth <= 0 || imageHeight <= 0)
        return grid;
    grid.columns = imageWidth / frameWidth;
    grid.rows = imageHeight / frameHeight;
    return grid;
}

// The cap counts filled cells, not the cells looked at. Skipped cells leave gaps: four cells of
// which cell 2 is empty give 0, 1, 3.
std::vector<int> FilledFilmCells(const FilmGrid& grid, const std::function<bool(int)>& isEmpty) {
    std::vector<int> cells;
    const long long total = static_cast<long long>(grid.columns) * grid.rows;
    for (long long i = 0; i < total && cells.size() < static_cast<size_t>(kMaxFilmFrames); ++i) {
        if (!isEmpty(static_cast<int>(i)))
            cells.push_back(static_cast<int>(i));
    }
    return cells;
}

// A slot equals the bit's number, so kStateDD, 0x020, is slot 5. kStateU reaches slot 0 through
// the default.
int SlotOfState(uint32_t bit) {
    switch (bit) {
    case kStateD: return 1;
    case kStateH: return 2;
    case kStateX: return 3;
    case kStateDU: return 4;
    case kStateDD: return 5;
    case kStateDH: return 6;
    case kStateDX: return 7;
    case kStateHS: return 8;
    default: return 0;
    }
}

// Later conditions override earlier ones, and the caption colour changes even where the mask has
// no picture. An unchecked button that is hovered and disabled, with only kStateU and kStateH in
// the mask, ends with the kStateH picture and the Disabled colour.
ButtonFace ChooseButtonFace(uint32_t mask, bool checked, bool hovering, bool selected, bool disabled,
                            bool highlight) {
    ButtonFace face;
    const auto take = [&](uint32_t bit) {
        if (mask & bit)
            face.state = bit;
    };
    if (!checked) {
        face.state = kStateU;
        if (hovering) {
            face.colour = CaptionColour::MouseOver;
            take(kStateH);
        }
        if (selected) {
            face.colour = CaptionColour::Pressed;
            take(kStateD);
        } else if (disabled) {
            face.colour = CaptionColour::Disabled;
            take(kStateX);
            face.clearHighlight = true;
            highlight = false;
        }
        // Comes last so that a highlight wins over hover and press; the disabled branch has
        // already switched it off.
        if (highlight) {
            face.colour = CaptionColour::MouseOver;
            take(kStateHS);
        }
        return face;
    }
    face.state = (mask & kStateDU) ? kStateDU : kStateU;
    if (hovering) {
        face.colour = CaptionColour::MouseOver;
        take(kStateDH);
    }
    if (selected) {
        face.colour = CaptionColour::Pressed;
        take(kStateDD);
    } else if (disabled) {
        face.colour = CaptionColour::Disabled;
        take(kStateDX);
        face.clearHighlight = true;
    }
    return face;
}

// Half the thumb is taken off so that the pointer aims its middle, and the free travel maps onto
// the range. With w 110, thumbW 10 and range 0 to 100, x 30 gives 25 in orientation 0 and 75 in
// orientation 1. Orientation 2 has min at the top, 3 at the bottom.
int SliderPointToPos(const SliderGeometry& g, SkinPoint p) {
    const long long range = static_cast<long long>(g.max) - g.min;
    if (range <= 0 || g.w == 0)
        return 0;
    long long divisor = 0;
    long long value = 0;
    switch (g.orientation) {
    case 0:
        divisor = g.w - g.thumbW;
        if (divisor <= 0)
            return 0;
        value = g.min + MulDivTrunc(p.x - g.thumbW / 2, range, divisor);
        break;
    case 1:
        divisor = g.w - g.thumbW;
        if (divisor <= 0)
            return 0;
        value = g.max - MulDivTrunc(p.x - g.thumbW / 2, range, divisor);
        break;
    case 2:
        divisor = g.h - g.thumbH;
        if (divisor <= 0)
            return 0;
        value = g.max - MulDivTrunc(g.h - p.y - g.thumbH / 2, range, divisor);
        break;
    case 3:
        divisor = g.h - g.thumbH;
        if (divisor <= 0)
            return 0;
        value = g.min + MulDivTrunc(g.h - p.y - g.thumbH / 2, range, divisor);
        break;
    default:
        return 0;
    }
    return Clamp(value, g.min, g.max);
}

// Returns the thumb's top left corner, centred across the track. With h 110, thumbH 10 and range 0
// to 100, position 25 in orientation 3 gives y 110 - 10 - 25 = 75. pos is not clamped here.
SkinPoint SliderThumbOrigin(const SliderGeometry& g, int pos) {
    const long long range = static_cast<long long>(g.max) - g.min;
    if (range <= 0 || g.thumbW <= 0 || g.thumbH <= 0)
        return {};
    const int freeW = g.w - g.thumbW;
    const int freeH = g.h - g.thumbH;
    switch (g.orientation) {
    case 0: return {int(MulDivTrunc(freeW, pos - static_cast<long long>(g.min), range)), freeH / 2};
    case 1: return {int(MulDivTrunc(freeW, g.max - static_cast<long long>(pos), range)), freeH / 2};
    case 2:
        return {freeW / 2, int(g.h - 2 * (g.thumbH / 2) - MulDivTrunc(freeH, g.max - static_cast<long long>(pos), range))};
    case 3:
        return {freeW / 2, int(g.h - 2 * (g.thumbH / 2) - MulDivTrunc(freeH, pos - static_cast<long long>(g.min), range))};
    default: return {};
    }
}

SkinPoint SliderFillEdge(const SliderGeometry& g, int pos) {
    const long long range = static_cast<long long>(g.max) - g.min;
    if (range <= 0 || g.thumbW <= 0 || g.thumbH <= 0)
        return {};
    const long long fromMin = pos - static_cast<long long>(g.min);
    switch (g.orientation) {
    case 0: return {int(g.thumbW + MulDivTrunc(g.w - g.thumbW, fromMin, range)), 0};
    case 1: return {int(MulDivTrunc(g.w, g.max - static_cast<long long>(pos), range) - g.thumbW), 0};
    case 2: return {0, int(MulDivTrunc(g.h, fromMin, range) + g.thumbH)};
    case 3: return {0, int(g.h - g.thumbH - MulDivTrunc(g.h - g.thumbH, fromMin, range))};
    default: return {};
    }
}

int RoundAngleOffset(int orientation) { return orientation == 4 || orientation == 5 ? 90 : 0; }
bool RoundCounterClockwise(int orientation) { return orientation == 5 || orientation == 7; }

// Measures the pointer's angle clockwise from the top, or mirrored for counterclockwise codes, and
// scales it to a full turn, then to the sweep. With orientation 6, range 0 to 100, start 0 and end
// 180, a pointer straight right is at 90 degrees: t is 25, the limit 50 and the result 50.
// Straight left is at 270 degrees, t is 75, and current is returned.
int RoundSliderPointToPos(const SliderGeometry& g, int start, int end, const SkinRect& rect, SkinPoint p,
                          int current) {
    const long long range = static_cast<long long>(g.max) - g.min;
    if (range <= 0 || g.w == 0 || g.h == 0)
        return 0;
    const bool ccw = RoundCounterClockwise(g.orientation);
    long long sweep = static_cast<long long>(end) - start;
    // Equal angles mean a full turn. Clockwise from 225 to 135 gives -90 + 360 = 270.
    if (sweep == 0)
        sweep = 360;
    else if (sweep < 0)
        sweep = ccw ? -sweep : sweep + 360;
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    double dx = p.x - cx;
    const double dy = p.y - cy;
    if (ccw)
        dx = -dx;
    const double pi = 3.14159265358979323846;
    double a;
    // The arctangent covers half a turn, so the left half needs another 180 degrees; dx 0 is kept
    // apart to avoid dividing by it.
    if (dx != 0) {
        a = 90.0 - std::atan(-dy / dx) * 180.0 / pi;
        if (dx < 0)
            a += 180.0;
    } else {
        a = dy >= 0 ? 180.0 : 0.0;
    }
    a = a - start - RoundAngleOffset(g.orientation);
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360.0;
    const long long t = static_cast<long long>(double(range) * a / 360.0);
    const long long v = g.min + t;
    if (v <= range * sweep / 360)
        return Clamp(v * 360 / sweep, g.min, g.max);
    return current;
}

// Rounds up once the remainder passes 4. Over 0 to 100 with 26 frames, position 4 gives 104 and
// stays at frame 1, while position 5 gives 130 and becomes 2. Position 100 yields 26, which the
// clamp brings back to 25.
int SliderFrameIndex(int pos, int min, int max, int frameCount) {
    const long long range = static_cast<long long>(max) - min;
    if (range < 1 || frameCount <= 0)
        return 0;
    const long long scaled = (static_cast<long long>(pos) - min) * frameCount;
    long long index = scaled / range;
    if (std::llabs(scaled % range) > 4)
        ++index;
    return Clamp(index, 0, frameCount - 1);
}

bool SliderModel::SetPos(int value, bool dragging) {
    if (value < min || value > max || value == pos || dragging)
        return false;
    pos = value;
    return true;
}

bool SliderModel::SetMark(int value, bool dragging) {
    if (value < min || value > max || value == mark || dragging)
        return false;
    mark = value;
    return true;
}

void SliderModel::HoldToMark() {
    if ((style == 1 || style == 4) && pos > mark)
        pos = mark;
}

// A step of 0 jumps to the target. From 20 with step 10 and target 55 the position becomes 30, and
// stepping makes the following Drag calls go on through 40 and 50 to 55.
bool SliderModel::Press(int target) {
    stepping = false;
    if (pos == target)
        return false;
    if (step == 0)
        pos = target;
    else if (pos < target)
        pos = std::min(std::min(pos + step, target), max);
    else
        pos = std::max(std::max(pos - step, target), min);
    stepping = true;
    HoldToMark();
    return true;
}

void SliderModel::Drag(int target) {
    if (stepping) {
        if (step == 0 || pos == target)
            pos = target;
        else if (pos < target)
            pos = std::min(pos + step, target);
        else
            pos = std::max(pos - step, target);
        // From here on moves follow the pointer directly. The test precedes HoldToMark, so a
        // position pulled back to mark still counts as arrived.
        if (pos == target)
            stepping = false;
    } else {
        pos = target;
    }
    HoldToMark();
}

// The tens digit stands for growth and the units digit for thumb offset, the reverse of
// ZoomObjectRect's code. Unlisted codes, such as 11, change nothing.
SliderZoom SliderZoomFor(int first, int second, int dw, int dh) {
    SliderZoom z;
    switch (first * 10 + second) {
    case 1: z.horizontalOffset = dw; break;
    case 2: z.verticalOffset = dh; break;
    case 3: z.horizontalOffset = dw; z.verticalOffset = dh; break;
    case 10: z.extraWidth = dw; break;
    case 12: z.extraWidth = dw; z.verticalOffset = dh; break;
    case 20: z.extraHeight = dh; break;
    case 21: z.extraHeight = dh; z.horizontalOffset = dw; break;
    default: break;
    }
    return z;
}

// Pieces 0 to 2 are the top row, 3 to 5 the left column, 6 the centre, 7 to 9 the right column and
// 10 to 12 the bottom row. Side zones are first stretched to meet the centre and the picture's
// edge.
ZoomLayout MakeZoomLayout(const SkinRect zones[5], int bw, int bh) {
    ZoomLayout l;
    const SkinRect& z0 = zones[0];
    const SkinRect c = zones[1].HasArea() ? zones[1] : SkinRect{};
    const SkinRect z3 = Rect(0, zones[3].top, c.left, zones[3].bottom);
    const SkinRect z4 = Rect(c.right, zones[4].top, bw, zones[4].bottom);
    const SkinRect z2 = Rect(zones[2].left, c.bottom, zones[2].right, bh);
    l.centre = c;
    l.pieces[0] = Rect(0, 0, z0.left, c.top);
    l.pieces[1] = Rect(z0.left, 0, z0.right, c.top);
    l.pieces[2] = Rect(z0.right, 0, bw, c.top);
    l.pieces[3] = Rect(0, 0, z3.right, z3.top);
    l.pieces[4] = z3;
    l.pieces[5] = Rect(0, z3.bottom, z3.right, bh);
    l.pieces[6] = c;
    l.pieces[7] = Rect(z4.left, c.top, bw, z4.top);
    l.pieces[8] = z4;
    l.pieces[9] = Rect(z4.left, z4.bottom, bw, bh);
    l.pieces[10] = Rect(0, z2.top, z2.left, z2.bottom);
    l.pieces[11] = z2;
    l.pieces[12] = Rect(z2.right, z2.top, bw, z2.bottom);
    return l;
}

// Fixed pieces follow the right or bottom edge and the middle ones stretch: with w(0) and w(2)
// both 20 and W 300, piece 1 is 260 wide. piece must be 0 to 12, since it indexes the array
// unchecked.
SkinRect ZoomPieceDestination(const ZoomLayout& l, int piece, int W, int H) {
    const auto w = [&](int i) { return l.pieces[i].Width(); };
    const auto h = [&](int i) { return l.pieces[i].Height(); };
    const SkinRect& p = l.pieces[piece];
    int x = p.left, y = p.top, width = p.Width(), height = p.Height();
    switch (piece) {
    case 1: width = W - w(2) - w(0); break;
    case 2: x = W - w(2); break;
    case 4: height = H - h(5) - h(3); break;
    case 5: y = H - h(5); break;
    case 6: width = W - w(7) - w(3); height = H - h(10) - h(0); break;
    case 7: x = W - w(7); break;
    case 8: x = W - w(8); height = H - h(9) - h(7); break;
    case 9: x = W - w(9); y = H - h(9); break;
    case 10: y = H - h(10); break;
    case 11: y = H - h(11); width = W - w(12) - w(10); break;
    case 12: x = W - w(12); y = H - h(12); break;
    default: break;
    }
    return Rect(x, y, x + width, y + height);
}

SkinPoint PlaceSkinWindow(int w, int h, const SkinRect& d, bool bottomCentre, int currentLeft, int currentTop) {
    // On a 1920 x 1080 desktop at (0, 0), an 800 x 600 window has lowest 450 and is centred at x
    // 560. Without centring, a top of 500 becomes 450 and one of 300 stays.
    const int lowest = (d.bottom - d.top) - h - 30;
    if (bottomCentre)
        return {(d.right - w - d.left) >> 1, lowest};
    return {currentLeft, std::min(currentTop, lowest)};
}
