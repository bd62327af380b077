/*
 * Computes window rectangles for the main frame and the inset picture, and numbers window titles.
 * Frame fitting turns an aspect code into a ratio and leaves the work to FitRectToAspect. Inset
 * positions live in a table as fractions of the client area: RememberPipRect writes a record,
 * PipRecordAt reads it and PipRect turns it into pixels for the current client size.
 */
#include "app/VideoLayout.h"

#include <algorithm>
#include <cstdint>

#include "app/VideoWindowRules.h"

namespace {

Aspect FrameAspectRatio(int frameAspect) {
    if (frameAspect == kFrameAspect4x3) {
        return {4, 3};
    }
    if (frameAspect == kFrameAspect16x9) {
        return {16, 9};
    }
    return {};
}

// A part of a length; table values of any size neither overflow nor divide by
// zero: a denominator of 0 or less adds nothing.
int64_t Part(int64_t length, int numerator, int denominator) {
    // Multiplies before dividing to keep precision, and drops the remainder: 1/3 of 1000 is 333.
    return denominator <= 0 ? 0 : length * numerator / denominator;
}

LONG Coordinate(int64_t value) { return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

RECT FitFrameToAspect(const RECT& frame, int frameAspect) {
    const Aspect aspect = FrameAspectRatio(frameAspect);
    return FitRectToAspect(frame, frame, aspect.x, aspect.y, TRUE);
}

RECT SizeFrameToAspect(const RECT& proposed, int sizingEdge, int frameAspect) {
    const Aspect aspect = FrameAspectRatio(frameAspect);
    // The dragged edge decides which dimension is kept and which one follows the ratio.
    return FitRectToAspect(proposed, proposed, aspect.x, aspect.y, KeepsHeight(sizingEdge));
}

PipRecord PipRecordAt(const PipTable& table, int k) {
    // Out-of-range indexes read the nearest record, so -1 gives record 0. A record takes eight
    // consecutive values.
    const std::size_t at = static_cast<std::size_t>(std::clamp(k, 0, kPipRecords - 1)) * 8;
    PipRecord r;
    r.xn = table[at];
    r.xd = table[at + 1];
    r.yn = table[at + 2];
    r.yd = table[at + 3];
    r.wn = table[at + 4];
    r.wd = table[at + 5];
    r.hn = table[at + 6];
    r.hd = table[at + 7];
    return r;
}

RECT PipRect(const PipRecord& r, const RECT& client, int aspectCode) {
    // Widened before subtracting, so extreme client coordinates cannot overflow a 32-bit LONG.
    const int64_t width = static_cast<int64_t>(client.right) - client.left;
    const int64_t height = static_cast<int64_t>(client.bottom) - client.top;
    RECT rect;
    rect.left = Coordinate(client.left + Part(width, r.xn, r.xd));
    rect.top = Coordinate(client.top + Part(height, r.yn, r.yd));
    rect.right = Coordinate(rect.left + Part(width, r.wn, r.wd));
    // Taken from the final edges, so the height follows the width actually used. A client width of
    // 800 at 1/4 gives 200, hence a height of 150 for code 2 and 112 for code 3.
    const int64_t insetWidth = static_cast<int64_t>(rect.right) - rect.left;
    if (aspectCode == 2) {
        rect.bottom = Coordinate(rect.top + Part(insetWidth, 3, 4));
    } else if (aspectCode == 3) {
        rect.bottom = Coordinate(rect.top + Part(insetWidth, 9, 16));
    } else {
        rect.bottom = Coordinate(rect.top + Part(height, r.hn, r.hd));
    }
    return rect;
}

bool RememberPipRect(PipTable& table, int k, const RECT& inset, const RECT& client) {
    const LONG width = client.right - client.left;
    const LONG height = client.bottom - client.top;
    // Unlike reading, writing refuses a bad index instead of clamping it, so no other record is
    // overwritten. An empty client area is refused because its size becomes the denominator.
    if (width <= 0 || height <= 0 || k < 0 || k >= kPipRecords) {
        return false;
    }
    const std::size_t at = static_cast<std::size_t>(k) * 8;
    // With the client size as denominator, the inset scales with the window: left 100 in a width
    // of 800 becomes 200 at 1600.
    const int values[8] = {static_cast<int>(inset.left - client.left), static_cast<int>(width),
                           static_cast<int>(inset.top - client.top),   static_cast<int>(height),
                           static_cast<int>(inset.right - inset.left), static_cast<int>(width),
                           static_cast<int>(inset.bottom - inset.top), static_cast<int>(height)};
    std::copy(values, values + 8, table.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

std::string NumberedTitle(const std::string& title, int number) {
    const std::size_t mark = title.rfind('#');
    // A mark at the very start counts as part of the title. With number 2, "Play #1" becomes "Play
    // #2", but "#3" becomes "#3 #2".
    const std::string stem = mark == std::string::npos || mark == 0 ? title + " #" : title.substr(0, mark + 1);
    return stem + std::to_string(number);
}
