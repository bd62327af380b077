/*
 * Draws through GDI objects made for one call and deleted before it returns; when the brush or pen
 * can't be created, that call draws nothing.
 */
#include "teletext/DcCanvas.h"

namespace teletext {

void CDcCanvas::FillRect(int left, int top, int width, int height, Rgb colour) {
    const HBRUSH brush = CreateSolidBrush(RGB(colour.r, colour.g, colour.b));
    if (!brush)
        return;
    const RECT rect{left, top, left + width, top + height};
    ::FillRect(m_dc, &rect, brush);
    DeleteObject(brush);
}

void CDcCanvas::DrawRun(int x0, int x1, int y, Rgb colour) {
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(colour.r, colour.g, colour.b));
    if (!pen)
        return;
    // A pen must not be deleted while it is selected, so the previous one is kept for putting
    // back.
    const HGDIOBJ previous = SelectObject(m_dc, pen);
    MoveToEx(m_dc, x0, y, nullptr);
    LineTo(m_dc, x1, y);  // the end point is not drawn
    SelectObject(m_dc, previous);
    DeleteObject(pen);
}

}  // namespace teletext
