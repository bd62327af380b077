// Points, sizes and rectangles: the Win32 structures with the arithmetic the
// window code needs.
#pragma once

#include <windows.h>

// Gives SIZE, POINT and RECT constructors, comparison and arithmetic without adding data, so the
// classes keep the Win32 layout and can be passed where the plain structures are expected. Default
// construction sets the fields to zero, unlike the bare structures. A point plus or minus a size
// is a point, and the difference of two points is a size. Rectangles follow the Win32 convention
// that right and bottom lie just outside the area.
class CSize : public SIZE {
public:
    CSize() { cx = 0; cy = 0; }
    CSize(int x, int y) { cx = x; cy = y; }
    CSize(SIZE size) { cx = size.cx; cy = size.cy; }

    bool operator==(SIZE other) const { return cx == other.cx && cy == other.cy; }
    bool operator!=(SIZE other) const { return !(*this == other); }
    CSize operator+(SIZE other) const { return CSize(cx + other.cx, cy + other.cy); }
    CSize operator-(SIZE other) const { return CSize(cx - other.cx, cy - other.cy); }
};

class CPoint : public POINT {
public:
    CPoint() { x = 0; y = 0; }
    CPoint(int px, int py) { x = px; y = py; }
    CPoint(POINT point) { x = point.x; y = point.y; }
    // The low and high words of a message parameter, signed.
    explicit CPoint(LPARAM packed) {
        // The cast to short keeps negative coordinates, which occur on monitors left of or above
        // the primary one: a low word of 0xFFF6 becomes -10, where the bare LOWORD would give
        // 65526.
        x = static_cast<short>(LOWORD(packed));
        y = static_cast<short>(HIWORD(packed));
    }

    void Offset(int dx, int dy) { x += dx; y += dy; }
    bool operator==(POINT other) const { return x == other.x && y == other.y; }
    bool operator!=(POINT other) const { return !(*this == other); }
    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CSize operator-(POINT other) const { return CSize(x - other.x, y - other.y); }
    CPoint& operator+=(SIZE size) { x += size.cx; y += size.cy; return *this; }
    CPoint& operator-=(SIZE size) { x -= size.cx; y -= size.cy; return *this; }
};

class CRect : public RECT {
public:
    CRect() { SetRectEmpty(); }
    CRect(int l, int t, int r, int b) { SetRect(l, t, r, b); }
    CRect(const RECT& rect) { CopyRect(&rect); }
    CRect(const RECT* rect) { CopyRect(rect); }
    CRect(POINT topLeft, SIZE size) { SetRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy); }
    CRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }

    // Negative when left is greater than right; call NormalizeRect first if the corners may be in
    // the wrong order.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the fraction toward zero: edges 10 and 15 give 12.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator RECT*() { return this; }
    operator const RECT*() const { return this; }

    bool IsRectEmpty() const { return ::IsRectEmpty(this) != FALSE; }
    // Stricter than IsRectEmpty, which accepts a rectangle without area: (5, 5, 5, 9) is empty but
    // not null.
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool PtInRect(POINT point) const { return ::PtInRect(this, point) != FALSE; }

    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    // The cast selects RECT's own assignment. Assigning to *this directly would call
    // CRect::operator=, which calls CopyRect again, without end. The source must not be null.
    void CopyRect(const RECT* source) { *static_cast<RECT*>(this) = *source; }
    bool EqualRect(const RECT* other) const { return ::EqualRect(this, other) != FALSE; }

    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT point) { ::OffsetRect(this, point.x, point.y); }
    void OffsetRect(SIZE size) { ::OffsetRect(this, size.cx, size.cy); }
    // Moves by the difference, so the size is kept: with left at 10, an x of 30 shifts both
    // vertical edges by 20.
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void NormalizeRect();
    bool IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b) != FALSE; }
    bool UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b) != FALSE; }

    bool operator==(const RECT& other) const { return EqualRect(&other); }
    bool operator!=(const RECT& other) const { return !EqualRect(&other); }
    CRect& operator=(const RECT& other) { CopyRect(&other); return *this; }
};

// Swaps edges that are in the wrong order, one axis at a time: (50, 10, 20, 40) becomes (20, 10,
// 50, 40). Rectangles already in order are unchanged.
inline void CRect::NormalizeRect() {
    if (left > right) { LONG t = left; left = right; right = t; }
    if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
}
