/*
 * Draws a button from state pictures and tells its parent about mouse activity. Loading the images
 * attaches the window if asked and sizes it to one picture; after that, DrawItem picks a face from
 * the available pictures and the hover, press, check and highlight state. Mouse handlers update
 * that state and post messages to the parent before the base class acts. The window's outline
 * comes from the shape setting, reapplied on each resize.
 */
#include "skin/controls/SkinButton.h"

#include <cmath>

#include "lumarq/SkinMessages.h"
#include "skin/SkinFolder.h"

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSkinButton::CSkinButton() {
    const CString path = SkinFilePath("Hand", ".cur");
    if (!path.IsEmpty())
        hand_ = static_cast<HCURSOR>(::LoadImageA(nullptr, path, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
}

CSkinButton::~CSkinButton() {
    // The window goes first, so that its last messages still reach this object's handlers.
    if (m_hWnd)
        DestroyWindow();
    if (hand_)
        ::DestroyCursor(hand_);
}

void CSkinButton::SetCaption(const CString& caption, int alignFlags) {
    caption_ = caption;
    captionFormat_ = alignFlags;
    if (m_hWnd)
        Invalidate(FALSE);
}

// Trims a copy only; drawing still uses the leading spaces.
CString CSkinButton::GetCaption() const {
    CString caption = caption_;
    caption.TrimLeft(' ');
    return caption;
}

// DrawItem indexes this table with the chosen face's colour number, so the order here must match
// that enumeration.
void CSkinButton::SetCaptionColors(COLORREF normal, COLORREF disabled, COLORREF mouseOver, COLORREF pressed) {
    colours_[0] = normal;
    colours_[1] = disabled;
    colours_[2] = mouseOver;
    colours_[3] = pressed;
}

void CSkinButton::SetCommandId(int id) {
    commandId_ = id;
    ApplyShape();
}

void CSkinButton::SetCheck(BOOL check) {
    checked_ = check;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CSkinButton::FitToImage() {
    const RECT& frame = image_.GetFrameRect();
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

BOOL CSkinButton::LoadImagesFromFiles(int id, CWnd* parent, BOOL subclass) {
    // Without subclassing, the window must already be attached, because its text names the picture
    // files: the text "Play" leads to "PlayU.bmp".
    if (subclass && !SubclassDlgItem(static_cast<UINT>(id), parent))
        return FALSE;
    CString text;
    GetWindowText(text);
    image_.SetName(text);
    image_.SetAltName(altName_);
    // The owner is known before the load, so the mask shapes this button too.
    image_.SetOwner(this);
    const BOOL loaded = image_.LoadFromFiles();
    if (loaded)
        FitToImage();
    return loaded;
}

BOOL CSkinButton::LoadImagesFromBitmaps(HBITMAP u, HBITMAP d, HBITMAP h, HBITMAP x, HBITMAP du, HBITMAP dd,
                                        HBITMAP dh, HBITMAP dx) {
    image_.SetOwner(this);
    image_.LoadFromBitmaps(u, d, h, x, du, dd, dh, dx);
    FitToImage();
    return TRUE;
}

void CSkinButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    // Owner-draw makes the system ask for the picture, which ends up in DrawItem. The CS_PARENTDC
    // change below is to the window class, so it reaches other windows of that class too.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW | WS_CLIPCHILDREN);
    ::SetClassLongA(m_hWnd, GCL_STYLE, ::GetClassLongA(m_hWnd, GCL_STYLE) & ~CS_PARENTDC);
}

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT item) {
    const DWORD mask = image_.GetStateMask();
    // Without the U picture nothing is drawn, not even the caption.
    if (!(mask & kStateU))
        return;
    const ButtonFace face = ChooseButtonFace(mask, checked_ != FALSE, hovering_ != FALSE,
                                             (item->itemState & ODS_SELECTED) != 0,
                                             (item->itemState & ODS_DISABLED) != 0, highlight_ != FALSE);
    // The highlight is dropped once the chosen face asks for it, so later draws start without it.
    if (face.clearHighlight)
        highlight_ = FALSE;
    lastFace_ = face.state;
    lastColour_ = colours_[static_cast<int>(face.colour)];

    CDC* dc = CDC::FromHandle(item->hDC);
    RECT client;
    GetClientRect(&client);
    CBitmap picture;
    if (image_.GetStateBitmap(face.state, picture)) {
        const RECT& frame = image_.GetFrameRect();
        CDC memory;
        memory.CreateCompatibleDC(dc);
        HGDIOBJ old = memory.SelectObject(static_cast<HBITMAP>(picture.m_hObject));
        // Leaves out surplus pixel lines when shrinking instead of merging them, which keeps the
        // picture's colours unmixed.
        const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
        dc->StretchBlt(0, 0, client.right, client.bottom, &memory, 0, 0, frame.right - frame.left,
                       frame.bottom - frame.top, SRCCOPY);
        dc->SetStretchBltMode(oldMode);
        // GDI does not delete a bitmap that is still selected into a context, so the picture is
        // taken out first.
        memory.SelectObject(old);
    }
    if (!caption_.IsEmpty()) {
        const int oldBk = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldText = dc->SetTextColor(lastColour_);
        RECT text = item->rcItem;
        dc->DrawText(caption_, &text,
                     static_cast<UINT>(captionFormat_) | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        dc->SetTextColor(oldText);
        dc->SetBkMode(oldBk);
    }
}

// Shapes other than 1 to 4 leave the window region as it is, including one made from a picture
// mask.
void CSkinButton::ApplyShape() {
    if (!m_hWnd)
        return;
    RECT client;
    GetClientRect(&client);
    const int w = client.right;
    const int h = client.bottom;
    HRGN region = nullptr;
    switch (shape_) {
    case 1: {
        // The circle takes the shorter side: a 60 by 40 button gets a circle of 40 at its left
        // edge.
        const int d = w < h ? w : h;
        region = ::CreateEllipticRgn(0, 0, d, d);
        break;
    }
    case 2: {
        // The corner size follows the height: 50 with a ratio of 0.25 gives 12.5, cut to 12.
        const int corner = static_cast<int>(std::trunc(h * cornerRatio_));
        region = ::CreateRoundRectRgn(0, 0, w, h, corner, corner);
        break;
    }
    case 3: region = ::CreateRectRgn(0, 0, w, h); break;
    case 4: region = ::CreateEllipticRgn(0, 0, w, h); break;
    default: return;
    }
    // After success the system owns the region, so it is deleted only on failure.
    if (region && !SetWindowRgn(region, TRUE))
        ::DeleteObject(region);
}

int CSkinButton::OnCreate(LPCREATESTRUCT cs) {
    const int result = CButton::OnCreate(cs);
    if (result == -1)
        return -1;
    ApplyShape();
    return result;
}

void CSkinButton::OnSize(UINT type, int cx, int cy) {
    CButton::OnSize(type, cx, cy);
    ApplyShape();
}

void CSkinButton::OnDestroy() {
    // A window created again for this object then starts neither hovered nor checked.
    hovering_ = FALSE;
    checked_ = FALSE;
    CButton::OnDestroy();
}

// Posted, so the parent acts after the current handler; any object address in the message must
// stay valid until then.
void CSkinButton::Notify(UINT message, WPARAM wParam, LPARAM lParam) {
    if (CWnd* parent = GetParent())
        parent->PostMessage(message, wParam, lParam);
}

void CSkinButton::OnLButtonDown(UINT flags, CPoint point) {
    Notify(WM_SKIN_BUTTON_DOWN, Self(), ShortId());
    CButton::OnLButtonDown(flags, point);
}

void CSkinButton::OnLButtonUp(UINT flags, CPoint point) {
    Notify(WM_SKIN_BUTTON_UP, Self(), ShortId());
    CButton::OnLButtonUp(flags, point);
}

void CSkinButton::OnLButtonDblClk(UINT flags, CPoint point) {
    Notify(WM_SKIN_BUTTON_DBLCLK, Self(), ShortId());
    CButton::OnLButtonDblClk(flags, point);
}

void CSkinButton::OnRButtonDown(UINT flags, CPoint point) {
    // Sent on the press with no position, so the parent has to find the cursor itself.
    Notify(WM_CONTEXTMENU, Self(), 0);
    CButton::OnRButtonDown(flags, point);
}

void CSkinButton::OnMouseMove(UINT flags, CPoint point) {
    // Without an H picture the button never enters the hover state and posts no enter message.
    if (!hovering_ && (image_.GetStateMask() & kStateH)) {
        hovering_ = TRUE;
        Invalidate(FALSE);
        // A leave request works once, so each new entry, with hovering_ cleared by OnMouseLeave,
        // makes another.
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        ::TrackMouseEvent(&track);
        Notify(WM_SKIN_BUTTON_ENTER, static_cast<WPARAM>(commandId_), reinterpret_cast<LPARAM>(this));
    }
    Notify(WM_MOUSEMOVE, Self(), MAKELPARAM(point.x, point.y));
    CButton::OnMouseMove(flags, point);
}

void CSkinButton::OnMouseLeave() {
    hovering_ = FALSE;
    Invalidate(FALSE);
    Notify(WM_MOUSELEAVE, static_cast<WPARAM>(commandId_), 0);
}

BOOL CSkinButton::OnMouseWheel(UINT flags, short delta, CPoint point) {
    // Reports only that the wheel turned, not the distance or direction.
    Notify(WM_SKIN_BUTTON_WHEEL, static_cast<WPARAM>(commandId_), reinterpret_cast<LPARAM>(this));
    return CButton::OnMouseWheel(flags, delta, point);
}

BOOL CSkinButton::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    Notify(WM_SKIN_BUTTON_SETCURSOR, Self(), ShortId());
    if (hand_) {
        ::SetCursor(hand_);
        // TRUE stops further handling, which would otherwise replace the hand.
        return TRUE;
    }
    return CButton::OnSetCursor(window, hitTest, message);
}

// Claims the background is erased, which avoids flicker because DrawItem stretches the picture
// over the whole client area.
BOOL CSkinButton::OnEraseBkgnd(CDC*) { return TRUE; }
