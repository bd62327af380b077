/*
 * Position texts are turned into a rectangle and a flag and back, and the frame's placement is
 * chosen from them. ParseWindowPos and FormatWindowPos must keep the same field order, or saved
 * positions come back with their sides swapped. ChooseFramePlacement parses first, then looks at
 * the flag, then tests the rectangle against the desktop.
 */
#include "app/WindowPlacement.h"

#include <cstdlib>

BOOL ParseWindowPos(const char* text, RECT& rect, int& flag) {
    rect = RECT{};
    flag = 0;
    CString rest(text);
    LONG* const parts[] = {&rect.top, &rect.bottom, &rect.left, &rect.right};
    for (LONG* part : parts) {
        const int comma = rest.Find(',');
        // Zero means an empty field, -1 a missing comma; both leave the flag at 0.
        if (comma <= 0) {
            return FALSE;
        }
        *part = std::atoi(rest.Left(comma));
        rest = rest.Mid(comma + 1);
    }
    flag = std::atoi(rest);
    return TRUE;
}

CString FormatWindowPos(const RECT& rect, int flag) {
    CString text;
    text.Format("%d,%d,%d,%d,%d", static_cast<int>(rect.top), static_cast<int>(rect.bottom),
                static_cast<int>(rect.left), static_cast<int>(rect.right), flag);
    return text;
}

bool IsPlaceableOnDesktop(const RECT& rect, const DesktopSize& desktop) {
    // 64-bit sizes: atoi gives any int, and a difference of two may not fit.
    const long long width = static_cast<long long>(rect.right) - rect.left;
    const long long height = static_cast<long long>(rect.bottom) - rect.top;
    return width > 0 && height > 0 && rect.top >= -19 && rect.top < desktop.height - 30 && rect.bottom > 0 &&
           rect.left < desktop.width && rect.right > 0 && width < desktop.width && height < desktop.height;
}

FramePlacement ChooseFramePlacement(const char* text, const DesktopSize& desktop) {
    FramePlacement placement;
    RECT rect{};
    int flag = 0;
    const BOOL parsed = ParseWindowPos(text, rect, flag);
    // A failed parse leaves the flag at 0, so the rectangle is complete here, though it is not
    // tested against the desktop.
    if (flag >= 1) {
        placement.kind = FramePlacement::Kind::Maximise;
        placement.rect = rect;
    } else if (parsed && IsPlaceableOnDesktop(rect, desktop)) {
        placement.kind = FramePlacement::Kind::Move;
        placement.rect = rect;
    }
    return placement;
}
