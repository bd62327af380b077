/*
 * Turns mouse input into slider positions, paints them and posts them to the parent window. A
 * press or a captured move goes through PointToPos into model_, which holds range, position, mark
 * and style; the handlers then repaint with Draw and report with PostSlider. Derived sliders reuse
 * these handlers and change the result by overriding Draw, PointToPos and the loaders. Pictures
 * must be loaded before Create, because the floating thumb and the knob's window shape are built
 * there from what is already loaded.
 */
#include "skin/controls/SkinSliders.h"

#include <algorithm>

#include "lumarq/SkinMessages.h"
#include "skin/SkinFolder.h"

namespace {

// Picks the cursor by orientation: 0 and 1 share one file, 2 and 3 another, 4 to 7 a third. Other
// values give null, and OnSetCursor then falls back to the default. A cursor loaded from a file is
// not shared, so the caller has to destroy it.
HCURSOR LoadSliderCursor(int orientation) {
    const char* file = nullptr;
    if (orientation == 0 || orientation == 1)
        file = "Hand_H";
    else if (orientation == 2 || orientation == 3)
        file = "Hand_V";
    else if (orientation >= 4 && orientation <= 7)
        file = "Hand";
    if (!file)
        return nullptr;
    const CString path = SkinFilePath(file, ".cur");
    return path.IsEmpty() ? nullptr
                          : static_cast<HCURSOR>(::LoadImageA(nullptr, path, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
}

SkinPoint ToPoint(CPoint p) { return SkinPoint{p.x, p.y}; }

}  // namespace

BEGIN_MESSAGE_MAP(CSLDWND, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_SETCURSOR()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

CSLDWND::CSLDWND(int orientation) : hand_(LoadSliderCursor(orientation)), orientation_(orientation) {}

// A derived part is already gone when this runs, so messages sent by DestroyWindow reach only the
// handlers of this class. Destroy the window earlier if a derived OnDestroy has to run.
CSLDWND::~CSLDWND() {
    if (m_hWnd)
        DestroyWindow();
    if (hand_)
        ::DestroyCursor(hand_);
}

int CSLDWND::SetClickStep(int step) {
    const int previous = model_.step;
    model_.step = step;
    return previous;
}

// Style 2 is a display that ignores presses, so it trades the hand for another cursor. The old
// handle is destroyed first because hand_ is its only owner. Nothing is repainted here.
void CSLDWND::SetStyle(int style) {
    model_.style = style;
    if (style == 2) {
        if (hand_)
            ::DestroyCursor(hand_);
        const CString path = SkinFilePath("Arrow", "");
        hand_ = path.IsEmpty() ? nullptr
                               : static_cast<HCURSOR>(::LoadImageA(nullptr, path, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
    }
}

void CSLDWND::SetAngles(int start, int end) {
    startAngle_ = start;
    endAngle_ = end;
}

// Shared by the Create functions of all the slider classes. The object and id are stored before
// CreateEx so that messages arriving during creation already find them. They stay set if creation
// fails.
BOOL CSLDWND::CreateSlider(CWnd* parent, const RECT& rect, int commandId, CSkinObject* object, const char* text) {
    object_ = object;
    commandId_ = commandId;
    // The class has neither cursor nor background brush; OnSetCursor and OnEraseBkgnd cover both.
    const char* windowClass = AfxRegisterWndClass(0, nullptr, nullptr);
    // The window's own control id is 0. The command id lives only in commandId_, and the parent
    // recognises the slider by the pointer in its message.
    if (!CreateEx(WS_EX_TOOLWINDOW, windowClass, text, WS_CHILD | WS_VISIBLE, rect, parent, 0))
        return FALSE;
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return TRUE;
}

BOOL CSLDWND::Create(CWnd* parent, const RECT& rect, int commandId, CSkinObject* object) {
    return CreateSlider(parent, rect, commandId, object, "CSLDWND");
}

// Keeps the thumb in three forms: the picture, a separate copy for transparent drawing, and a
// region for clipping. The copy has its own handle, so thumb_ and overlay_ can each delete theirs.
void CSLDWND::LoadThumb(const CString& picture) {
    thumb_.LoadFromFile(SkinPicturePath(picture));
    // Attach needs a wrapper that holds no handle, so the former copy is released first.
    overlay_.DeleteObject();
    if (thumb_.HasImage())
        overlay_.Attach(CopyBitmapPiece(static_cast<HBITMAP>(thumb_.m_hObject), 0, 0, thumb_.Size().cx,
                                        thumb_.Size().cy));
    CSkinBitmap::RegionFromBitmap(&thumb_, &thumbRegion_);
}

void CSLDWND::SetSkinBitmaps(HBITMAP background, const CString& picture, int) {
    background_.Assign(background);
    LoadThumb(picture);
}

void CSLDWND::LoadSkinBitmaps(const CString& background, const CString& picture, int) {
    background_.LoadFromFile(SkinPicturePath(background));
    thumb_.LoadFromFile(SkinPicturePath(picture));
    CSkinBitmap::RegionFromBitmap(&thumb_, &thumbRegion_);
}

// The position is not touched here. A range with max not above min is accepted, and Draw then
// leaves the thumb out.
void CSLDWND::SetRange(int min, int max, BOOL redraw) {
    model_.min = min;
    model_.max = max;
    if (redraw && m_hWnd)
        Invalidate(TRUE);
}

void CSLDWND::GetRange(int& min, int& max) const {
    min = model_.min;
    max = model_.max;
}

void CSLDWND::SetColors(COLORREF fill, COLORREF second) {
    fill_ = fill;
    second_ = second;
}

// Mouse capture doubles as the drag flag, so losing it to another window ends the drag without
// further bookkeeping. The handle test matters: with no window and no capture both sides would be
// null and compare equal.
bool CSLDWND::Dragging() const { return m_hWnd && ::GetCapture() == m_hWnd; }

// The model is told whether the user is holding the slider, and its answer decides whether a
// repaint is needed.
void CSLDWND::SetPos(int pos) {
    if (model_.SetPos(pos, Dragging()))
        Redraw();
}

void CSLDWND::SetMark(int mark) {
    if (model_.SetMark(mark, Dragging()))
        Redraw();
}

// Built afresh on each call, so a resize, a new thumb or a new range takes effect at once. Before
// the window exists the client size is 0 by 0.
SliderGeometry CSLDWND::Geometry() const {
    SliderGeometry g;
    RECT client = {};
    if (m_hWnd)
        GetClientRect(&client);
    g.w = client.right;
    g.h = client.bottom;
    const CSize thumb = thumb_.Size();
    g.thumbW = thumb.cx;
    g.thumbH = thumb.cy;
    g.min = model_.min;
    g.max = model_.max;
    g.orientation = orientation_;
    return g;
}

SkinPoint CSLDWND::ThumbOrigin(int pos) const { return SliderThumbOrigin(Geometry(), pos); }
SkinPoint CSLDWND::FillEdge(int pos) const { return SliderFillEdge(Geometry(), pos); }
int CSLDWND::PointToPos(SkinPoint point) const { return SliderPointToPos(Geometry(), point); }

// Without a picture the rectangle is empty and PtInRect never matches, so each press counts as one
// on the track. Right and bottom are exclusive: a 12 by 18 thumb at (40, 3) gives {40, 3, 52, 21}.
RECT CSLDWND::GetThumbRect() const {
    if (!thumb_.HasImage())
        return RECT{};
    const SkinPoint origin = ThumbOrigin(model_.pos);
    const CSize size = thumb_.Size();
    return RECT{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
}

// Paints at once instead of waiting for WM_PAINT, so the thumb keeps up with the pointer during a
// drag.
void CSLDWND::Redraw() {
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    Draw(&dc);
}

// Packs the position into the low 16 bits and the release flag into bit 16: position 300 on
// release gives 0x1012C. Position -1 travels as 0xFFFF, and 70000 arrives as 4464. The message is
// posted, so GetPos may already return a newer value when the parent handles it.
void CSLDWND::PostSlider(bool release) {
    CWnd* parent = GetParent();
    if (!parent)
        return;
    const LPARAM position = static_cast<LPARAM>(model_.pos & 0xFFFF) + (release ? 0x10000 : 0);
    parent->PostMessage(WM_SKIN_SLIDER, reinterpret_cast<WPARAM>(this), position);
}

void CSLDWND::DrawBackground(CDC* dc) {
    if (!background_.HasImage())
        return;
    RECT client;
    GetClientRect(&client);
    const CSize size = background_.Size();
    CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ old = memory.SelectObject(static_cast<HBITMAP>(background_.m_hObject));
    // This mode drops or repeats pixels instead of blending them, so no new colours appear.
    const int mode = dc->SetStretchBltMode(COLORONCOLOR);
    dc->StretchBlt(0, 0, client.right, client.bottom, &memory, 0, 0, size.cx, size.cy, SRCCOPY);
    dc->SetStretchBltMode(mode);
    memory.SelectObject(old);
}

// Paints the track fill and thumb for the current style into the off-screen picture. Fills come
// before the thumb so that it stays on top. With baseStylesOnly, styles other than 1 and 2 are
// drawn as 0, the thumb alone.
void CSLDWND::DrawThumbStyles(CDC* dc, const SkinPoint& origin, int w, int h, bool baseStylesOnly) {
    const CSize size = thumb_.Size();
    CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ old = memory.SelectObject(static_cast<HBITMAP>(thumb_.m_hObject));
    const auto thumb = [&] {
        if (thumbRegion_.m_hObject) {
            CRgn clip;
            // CopyRgn writes into an existing region, so an empty one is made first. Working on a
            // copy matters because OffsetRgn would otherwise shift thumbRegion_ further with each
            // drawing.
            clip.CreateRectRgn(0, 0, 0, 0);
            clip.CopyRgn(&thumbRegion_);
            clip.OffsetRgn(origin.x, origin.y);
            dc->SelectClipRgn(&clip);
        }
        dc->BitBlt(origin.x, origin.y, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
        // Lifts the clip again; otherwise the overlay drawn afterwards would be confined to it.
        dc->SelectClipRgn(nullptr);
    };
    // Fills the part of the track past the mark, on the side the orientation decides. With
    // orientation 0, a 200 by 20 client and the edge at (120, 0), the rectangle is {120, 0, 200,
    // 21}; the surplus row is not copied to the window.
    const auto beyondMark = [&] {
        const SkinPoint edge = FillEdge(model_.mark);
        RECT r = {};
        switch (orientation_) {
        case 0: r = RECT{edge.x, edge.y, w, h + 1}; break;
        case 1: r = RECT{0, 0, edge.x + 1, h + 1}; break;
        case 2: r = RECT{0, edge.y, w + 1, h + 1}; break;
        case 3: r = RECT{0, 0, w + 1, edge.y + 1}; break;
        default: return;
        }
        dc->FillSolidRect(&r, second_);
    };
    int style = model_.style;
    if (baseStylesOnly && style != 1 && style != 2)
        style = 0;
    switch (style) {
    case 1: beyondMark(); thumb(); break;
    // The thumb picture is stretched from the left edge to the thumb's origin, like a progress
    // bar: origin.x 80 and height 20 give an 80 by 20 bar.
    case 2: {
        const int mode = dc->SetStretchBltMode(COLORONCOLOR);
        dc->StretchBlt(0, 0, origin.x, h, &memory, 0, 0, size.cx, size.cy, SRCCOPY);
        dc->SetStretchBltMode(mode);
        break;
    }
    case 3: dc->FillSolidRect(0, 0, w, h, fill_); thumb(); break;
    case 4: dc->FillSolidRect(0, 0, w, h, fill_); beyondMark(); thumb(); break;
    default: thumb(); break;
    }
    memory.SelectObject(old);
}

// Composes the whole picture off screen and copies it in one step, so the window never shows a
// half-drawn state.
void CSLDWND::Draw(CDC* dc) {
    if (!thumb_.HasImage() || !m_hWnd)
        return;
    RECT client;
    GetClientRect(&client);
    const int w = client.right;
    const int h = client.bottom;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap offscreen;
    // The bitmap must match the target dc. A fresh memory DC holds a monochrome bitmap, and
    // matching that would lose the colours.
    offscreen.CreateCompatibleBitmap(dc, w, h + static_cast<int>(extraHeight_));
    HGDIOBJ old = memory.SelectObject(static_cast<HBITMAP>(offscreen.m_hObject));
    DrawBackground(&memory);
    if (model_.max - model_.min > 0) {
        const SkinPoint origin = ThumbOrigin(model_.pos);
        DrawThumbStyles(&memory, origin, w, h, false);
        overlay_.DrawTransparent(&memory, origin.x, origin.y, kSkinMagenta);
    }
    dc->BitBlt(0, 0, w, h, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

// Works from the growth since loading, not since the last call, so repeated zooms do not add up:
// 200 wide at load and 260 now gives 60. The two scale factors are ignored.
void CSLDWND::Zoom(int zoomType, int moveType, const RECT& current, const RECT& atLoad, float, float) {
    const SliderZoom z = SliderZoomFor(zoomType, moveType,
                                       (current.right - current.left) - (atLoad.right - atLoad.left),
                                       (current.bottom - current.top) - (atLoad.bottom - atLoad.top));
    extraWidth_ = static_cast<float>(z.extraWidth);
    extraHeight_ = static_cast<float>(z.extraHeight);
    thumbOffsetH_ = static_cast<float>(z.horizontalOffset);
    thumbOffsetV_ = static_cast<float>(z.verticalOffset);
    if (m_hWnd)
        Invalidate(TRUE);
}

void CSLDWND::OnPaint() {
    CPaintDC dc(this);
    Draw(&dc);
}

// Claiming the background as erased avoids a flash before Draw copies its finished picture.
BOOL CSLDWND::OnEraseBkgnd(CDC*) { return TRUE; }

// Capture is taken before the hit test, so a press on the track can continue as a drag too. A
// press on the thumb changes nothing until the pointer moves.
void CSLDWND::OnLButtonDown(UINT flags, CPoint point) {
    if (model_.style == 2) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    mouseState_ = 2;
    SetCapture();
    model_.stepping = false;
    const RECT thumb = GetThumbRect();
    if (::PtInRect(&thumb, POINT{point.x, point.y}))
        return;
    if (model_.Press(PointToPos(ToPoint(point)))) {
        PostSlider(false);
        Redraw();
    }
}

// ReleaseCapture would drop another window's capture in this thread, hence the test. The release
// message is posted whether or not a drag was under way, so style 2 sends it too.
void CSLDWND::OnLButtonUp(UINT flags, CPoint point) {
    if (Dragging())
        ::ReleaseCapture();
    PostSlider(true);
    CWnd::OnLButtonUp(flags, point);
}

void CSLDWND::OnMouseMove(UINT flags, CPoint point) {
    if (Dragging()) {
        model_.Drag(PointToPos(ToPoint(point)));
        mouseState_ = 2;
        Redraw();
        PostSlider(false);
        return;
    }
    const RECT thumb = GetThumbRect();
    const bool over = ::PtInRect(&thumb, POINT{point.x, point.y}) != FALSE;
    // A leave request is used up once WM_MOUSELEAVE arrives, so it is made again on each entry to
    // the thumb but not on further moves over it.
    if (over && mouseState_ != 4) {
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        ::TrackMouseEvent(&track);
    }
    mouseState_ = over ? 4 : 1;
    Invalidate(FALSE);
    CWnd::OnMouseMove(flags, point);
}

void CSLDWND::OnMouseLeave() {
    mouseState_ = 1;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CSLDWND::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    // With an empty range there is nothing to drag, so the default cursor shows. Returning TRUE
    // stops later handling from replacing the hand.
    if (hand_ && model_.min != model_.max) {
        ::SetCursor(hand_);
        return TRUE;
    }
    return CWnd::OnSetCursor(window, hitTest, message);
}

void CSLDWND::OnEnable(BOOL) { Invalidate(FALSE); }

// ---- CSLDWNDEXST ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CSLDWNDEXST, CSLDWND)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CSLDWNDEXST::Create(CWnd* parent, const RECT& rect, int commandId, CSkinObject* object) {
    if (!CreateSlider(parent, rect, commandId, object, "CSLDWNDEXST"))
        return FALSE;
    created_ = rect;
    // The thumb must be loaded by now. Otherwise the slider is created without a floating window,
    // and that still counts as success.
    if (!thumb_.HasImage())
        return TRUE;
    const CSize size = thumb_.Size();
    int x = rect.left;
    int y = rect.top;
    const bool vertical = orientation_ == 2 || orientation_ == 3;
    // Half the track's thickness: a horizontal track 20 high gives 10. It sets only a starting
    // place, which the next Draw corrects through PlaceFloatingThumb.
    const int half = vertical ? (rect.right - rect.left) / 2 : (rect.bottom - rect.top) / 2;
    if (placement_ == 1) {
        x -= half;
        y -= half;
    } else if (placement_ == 2) {
        x += half;
        y += half;
    }
    const RECT place = {x, y, x + size.cx, y + size.cy};
    // The floating window is a child of the slider's parent, not of the slider, so the track does
    // not clip it and its coordinates are the parent's.
    if (floating_.Create(nullptr, WS_CHILD | WS_VISIBLE | SS_BITMAP, place, parent, 0)) {
        floating_.SendMessage(STM_SETIMAGE, IMAGE_BITMAP,
                              reinterpret_cast<LPARAM>(static_cast<HBITMAP>(thumb_.m_hObject)));
        floating_.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (thumbRegion_.m_hObject) {
            // SetWindowRgn takes ownership of the region when it succeeds, so it gets a copy and
            // thumbRegion_ stays ours. After a failure the copy must be deleted here.
            HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
            ::CombineRgn(copy, static_cast<HRGN>(thumbRegion_.m_hObject), nullptr, RGN_COPY);
            if (!floating_.SetWindowRgn(copy, TRUE))
                ::DeleteObject(copy);
        }
    }
    return TRUE;
}

// Copies the picture unstretched, with the copied area widened by what Zoom worked out.
void CSLDWNDEXST::DrawBackground(CDC* dc) {
    if (!background_.HasImage())
        return;
    const CSize size = background_.Size();
    CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ old = memory.SelectObject(static_cast<HBITMAP>(background_.m_hObject));
    dc->BitBlt(0, 0, size.cx + static_cast<int>(extraWidth_), size.cy + static_cast<int>(extraHeight_), &memory, 0,
               0, SRCCOPY);
    memory.SelectObject(old);
}

void CSLDWNDEXST::PlaceFloatingThumb(const SkinPoint& origin) {
    if (!floating_.m_hWnd)
        return;
    if (model_.max - model_.min <= 0) {
        floating_.ShowWindow(SW_HIDE);
        return;
    }
    RECT window;
    floating_.GetWindowRect(&window);
    const int fw = window.right - window.left;
    const int fh = window.bottom - window.top;
    int x = created_.left + origin.x + static_cast<int>(thumbOffsetH_);
    int y = created_.top + origin.y + static_cast<int>(thumbOffsetV_);
    const bool vertical = orientation_ == 2 || orientation_ == 3;
    // Half of what the thumb sticks out across the track, never negative: a thumb 30 high on a
    // track 20 high gives e = 5. Placement 1 moves it back by that much, which centres it.
    int d = 0, e = 0;
    if (vertical)
        d = std::max(0, static_cast<int>((fw - (created_.right - created_.left)) / 2));
    else
        e = std::max(0, static_cast<int>((fh - (created_.bottom - created_.top)) / 2));
    if (placement_ == 1) {
        x -= d;
        y -= e;
    } else if (placement_ == 2) {
        x += d;
        y += e;
    }
    floating_.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CSLDWNDEXST::Draw(CDC* dc) {
    if (!thumb_.HasImage() || !m_hWnd)
        return;
    RECT client;
    GetClientRect(&client);
    const int w = client.right;
    const int h = client.bottom;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap offscreen;
    offscreen.CreateCompatibleBitmap(dc, w, h + static_cast<int>(extraHeight_));
    HGDIOBJ old = memory.SelectObject(static_cast<HBITMAP>(offscreen.m_hObject));
    DrawBackground(&memory);
    // Computed outside the range test because PlaceFloatingThumb takes it in either case.
    const SkinPoint origin = ThumbOrigin(model_.pos);
    if (model_.max - model_.min > 0) {
        DrawThumbStyles(&memory, origin, w, h, true);
        overlay_.DrawTransparent(&memory, origin.x, origin.y, kSkinMagenta);
    }
    dc->BitBlt(0, 0, w, h, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    PlaceFloatingThumb(origin);
}

// As a sibling, the floating window does not go away with the slider and is destroyed explicitly.
// The handle is tested because it may never have been created or may already be gone.
void CSLDWNDEXST::OnDestroy() {
    if (floating_.m_hWnd)
        floating_.DestroyWindow();
    CSLDWND::OnDestroy();
}

// ---- CSLDWNDEX and CRoundSldWnd -------------------------------------------

BOOL CSLDWNDEX::Create(CWnd* parent, const RECT& rect, int commandId, CSkinObject* object) {
    return CreateSlider(parent, rect, commandId, object, "CSLDWNDEX");
}

void CSLDWNDEX::LoadFrameStrip(const CString& picture) {
    frames_.SetName(picture);
    frames_.LoadFrames(0);
    frameCount_ = frames_.GetFrameCount();
}

// The background's size becomes the frame rectangle before the strip is loaded. The background
// itself is not painted by this class's Draw.
void CSLDWNDEX::SetSkinBitmaps(HBITMAP background, const CString& picture, int) {
    background_.Assign(background);
    const CSize size = background_.Size();
    frames_.SetFrameRect(RECT{0, 0, size.cx, size.cy});
    LoadFrameStrip(picture);
}

void CSLDWNDEX::LoadSkinBitmaps(const CString& background, const CString& picture, int) {
    background_.LoadFromFile(SkinPicturePath(background));
    LoadFrameStrip(picture);
}

int CSLDWNDEX::CurrentFrame() const { return SliderFrameIndex(model_.pos, model_.min, model_.max, frameCount_); }

void CSLDWNDEX::DrawFrame(CDC* dc) {
    CBitmap frame;
    // The count is tested before CurrentFrame is called, so a frame index is never computed from
    // zero frames.
    if (!m_hWnd || frameCount_ <= 0 || !frames_.GetFrame(CurrentFrame(), frame))
        return;
    const RECT& size = frames_.GetFrameRect();
    CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ old = memory.SelectObject(static_cast<HBITMAP>(frame.m_hObject));
    dc->BitBlt(0, 0, size.right - size.left, size.bottom - size.top, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

void CSLDWNDEX::Draw(CDC* dc) { DrawFrame(dc); }

CRoundSldWnd::CRoundSldWnd(int orientation)
    : CSLDWNDEX(orientation), angleOffset_(RoundAngleOffset(orientation)),
      counterClockwise_(RoundCounterClockwise(orientation)) {}

BOOL CRoundSldWnd::Create(CWnd* parent, const RECT& rect, int commandId, CSkinObject* object) {
    if (!CreateSlider(parent, rect, commandId, object, "CRoundSldWnd"))
        return FALSE;
    ShapeFromBitmap();
    return TRUE;
}

// Cuts the key-coloured pixels of frame 0 out of the window, so clicks there go to whatever lies
// beneath. The outline is taken once and does not follow later frames. Region coordinates start at
// the window's corner, hence the window rectangle.
void CRoundSldWnd::ShapeFromBitmap() {
    CBitmap first;
    if (!m_hWnd || frameCount_ <= 0 || !frames_.GetFrame(0, first))
        return;
    RECT window;
    GetWindowRect(&window);
    const int W = window.right - window.left;
    const int H = window.bottom - window.top;
    const SkinPixels pixels = ReadSkinPixels(static_cast<HBITMAP>(first.m_hObject));
    HRGN region = RegionWithoutRuns(W, H, KeyColourRuns(pixels, kSkinMagenta, W, H));
    if (region && !SetWindowRgn(region, TRUE))
        ::DeleteObject(region);
}

// Besides the point, the calculation takes the two angles from SetAngles and the current position.
// It needs an existing window for the client rectangle.
int CRoundSldWnd::PointToPos(SkinPoint point) const {
    RECT client = {};
    GetClientRect(&client);
    return RoundSliderPointToPos(Geometry(), startAngle_, endAngle_, ToSkinRect(client), point, model_.pos);
}
