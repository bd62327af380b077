/*
 * Turns mouse and selection events of small controls into messages for their page, and draws a
 * level bar on the page's request. The bar sends its messages, so the page has handled them before
 * the base class goes on, while the button posts them. The bar's rectangles have to be set before
 * drawing.
 */
#include "skin/controls/HelperControls.h"

#include "lumarq/SkinMessages.h"
#include "skin/controls/EditListCtrl.h"

BEGIN_MESSAGE_MAP(CLevelBar, CStatic)
    ON_WM_PAINT()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void CLevelBar::SetBarRects(int barLeft, int barTop, int barRight, int barBottom, int levelLeft, int levelTop,
                            int levelRight, int levelBottom) {
    // DrawLevel uses only the sizes of these and draws from the control's corner: a bar of 10, 20,
    // 110, 40 gives an outline 100 wide and 20 high.
    bar_ = RECT{barLeft, barTop, barRight, barBottom};
    level_ = RECT{levelLeft, levelTop, levelRight, levelBottom};
}

void CLevelBar::DrawLevel(CDC* dc, COLORREF colour) {
    CPaintDC* own = nullptr;
    if (!dc) {
        own = new CPaintDC(this);
        dc = own;
    }
    const int barWidth = bar_.right - bar_.left;
    const int barHeight = bar_.bottom - bar_.top;
    CBrush black(RGB(0, 0, 0));
    const RECT outline = {0, 0, barWidth, barHeight};
    dc->FrameRect(&outline, &black);
    // Shrunk by one pixel on each side to spare the outline. A level 50 wide fills 1 to 49; one of
    // 2 or less has nothing left to fill.
    RECT level = {0, 0, level_.right - level_.left, level_.bottom - level_.top};
    ::InflateRect(&level, -1, -1);
    if (level.right > level.left && level.bottom > level.top)
        dc->FillSolidRect(&level, colour);
    // Null unless the context was made here, so the caller's own is left alone.
    delete own;
}

void CLevelBar::SetFrameRect(int left, int top, int right, int bottom) { frame_ = RECT{left, top, right, bottom}; }

void CLevelBar::DrawFrame(CDC* dc) {
    if (::IsRectEmpty(&frame_))
        return;
    CClientDC* own = nullptr;
    if (!dc) {
        own = new CClientDC(this);
        dc = own;
    }
    CBrush brush(frameColour_);
    // Three one-pixel frames make a thick border, the outer two outside the rectangle: a left edge
    // of 10 is drawn at 8, 9 and 10.
    for (int grow = 2; grow >= 0; --grow) {
        RECT r = frame_;
        ::InflateRect(&r, grow, grow);
        dc->FrameRect(&r, &brush);
    }
    delete own;
}

// Draws nothing but marks the window valid, as WM_PAINT would otherwise keep coming.
void CLevelBar::OnPaint() { ValidateRect(nullptr); }

// The position is in the bar's client coordinates; a double click passes 0 instead.
void CLevelBar::Tell(UINT message, CPoint point, bool withPosition) {
    if (CWnd* parent = GetParent())
        parent->SendMessage(message, 0, withPosition ? MAKELPARAM(point.x, point.y) : 0);
}

void CLevelBar::OnLButtonDblClk(UINT flags, CPoint point) {
    Tell(WM_APP_LEVELBAR_DBLCLK, point, false);
    CStatic::OnLButtonDblClk(flags, point);
}

void CLevelBar::OnLButtonDown(UINT flags, CPoint point) {
    Tell(WM_APP_LEVELBAR_LBUTTONDOWN, point, true);
    CStatic::OnLButtonDown(flags, point);
}

void CLevelBar::OnLButtonUp(UINT flags, CPoint point) {
    Tell(WM_APP_LEVELBAR_LBUTTONUP, point, true);
    CStatic::OnLButtonUp(flags, point);
}

void CLevelBar::OnMouseMove(UINT flags, CPoint point) {
    Tell(WM_APP_LEVELBAR_MOUSEMOVE, point, true);
    CStatic::OnMouseMove(flags, point);
}

BEGIN_MESSAGE_MAP(CNotifyButton, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CNotifyButton::OnLButtonDown(UINT flags, CPoint point) {
    // The message carries this object's address, so the button must still exist when the page
    // handles it.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_APP_NOTIFY_BUTTON_DOWN, reinterpret_cast<WPARAM>(this), notifyId_);
    CButton::OnLButtonDown(flags, point);
}

void CNotifyButton::OnLButtonUp(UINT flags, CPoint point) {
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_APP_NOTIFY_BUTTON_UP, reinterpret_cast<WPARAM>(this), notifyId_);
    CButton::OnLButtonUp(flags, point);
}

BEGIN_MESSAGE_MAP(CNotifyComboBox, CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

void CNotifyComboBox::OnSelChange() {
    if (!owner_ || !owner_->m_hWnd)
        return;
    // The box is a child of the list, so the page is the list's parent.
    if (CWnd* page = owner_->GetParent())
        page->SendMessage(WM_APP_COMBO_SELCHANGE, static_cast<WPARAM>(GetCurSel()), column_);
}
