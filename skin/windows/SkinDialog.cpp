/*
 * Runs a window whose look comes from a skin group. OnInitDialog creates the tooltip control and
 * calls LoadSkin, which sizes the window from the base bitmap, cuts its shape from the mask,
 * remakes the background child and has the group create its objects; language tooltips follow
 * because they need those objects' windows. LoadSkin also records the base size, and OnSize does
 * nothing until that is set. With a zoom type above 3 the window can be resized: OnSize scales the
 * objects and ComposeZoomedBackground rebuilds the picture from base_.
 */
#include "skin/windows/SkinDialog.h"

#include <cstdlib>

#include "LanguageFile.h"
#include "skin/SkinFile.h"
#include "skin/SkinFolder.h"
#include "skin/SkinFrame.h"
#include "skin/SkinObject.h"
#include "skin/controls/SkinSliders.h"

namespace {

// Virtual key codes: 0x30 to 0x39 are the digits of the main keys, 0x60 to 0x69 those of the
// numeric keypad.
bool IsDigitKey(WPARAM key) { return (key >= 0x30 && key <= 0x39) || (key >= 0x60 && key <= 0x69); }

// Loads the whole bitmap just to measure it. A failed load gives 0 x 0, which PlaceWindow takes as
// a reason to leave the window where it is.
SIZE BitmapSize(const CString& path) {
    CSkinBitmap bitmap;
    if (!bitmap.LoadFromFile(path))
        return SIZE{0, 0};
    const CSize size = bitmap.Size();
    return SIZE{size.cx, size.cy};
}

// The cast is unchecked, so the identifier must belong to an object whose slider window, if it has
// one, really is a CSLDWND.
CSLDWND* SliderOf(CSkinGroup* group, int commandId) {
    if (!group)
        return nullptr;
    CSkinObject* object = group->FindObjectById(commandId);
    return object ? static_cast<CSLDWND*>(object->GetSliderWnd()) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSkinDialog, CDialog)
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_NCHITTEST()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSkinDialog::CSkinDialog(CWnd* parent, CSkinGroup* group) : CDialog(IDD_SKIN_DIALOG, parent), group_(group) {}

// DestroyWindow runs OnDestroy, which still resets tips_ and layout_, so the windows have to go
// here, before the members are destroyed.
CSkinDialog::~CSkinDialog() {
    if (background_.m_hWnd)
        background_.DestroyWindow();
    if (m_hWnd)
        DestroyWindow();
}

CString CSkinDialog::ObjectPath(const CString& objectName) const { return SkinPicturePath(objectName); }

// 0 also stands for no group, no such object or no slider; a caller cannot tell these from a
// slider at 0.
int CSkinDialog::GetSliderPos(int commandId) const {
    CSLDWND* slider = SliderOf(group_, commandId);
    return slider ? slider->GetPos() : 0;
}

// The current rectangle is passed back, so only the stacking order changes; SWP_SHOWWINDOW also
// shows a hidden window.
void CSkinDialog::SetTopMost(BOOL topMost) {
    topMost_ = topMost;
    RECT window;
    GetWindowRect(&window);
    SetWindowPos(topMost ? &wndTopMost : &wndNoTopMost, window.left, window.top, window.right - window.left,
                 window.bottom - window.top, SWP_SHOWWINDOW);
}

// The group is only borrowed and must outlive its use here. With null, LoadSkin returns at once
// and the old background stays on screen.
void CSkinDialog::SetSkinGroup(CSkinGroup* group) {
    group_ = group;
    LoadSkin();
}

void CSkinDialog::SetSliderPos(int commandId, int pos) {
    if (CSLDWND* slider = SliderOf(group_, commandId)) {
        slider->SetPos(pos);
        slider->Invalidate(TRUE);
    }
}

void CSkinDialog::SetSliderRange(int commandId, int min, int max, int step) {
    if (CSLDWND* slider = SliderOf(group_, commandId)) {
        slider->SetRange(min, max, FALSE);
        slider->SetClickStep(step);
        slider->Invalidate(TRUE);
    }
}

// Compares addresses and never dereferences the argument, so a pointer to a deleted control is
// harmless. The null test at the start matters twice: a child without a permanent CWnd gives a
// null live, which would otherwise match a null object.
CWnd* CSkinDialog::FindLiveChild(const void* object) const {
    if (!object || !m_hWnd)
        return nullptr;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CWnd* live = CWnd::FromHandlePermanent(child);
        if (live == object)
            return live;
    }
    return nullptr;
}

BOOL CSkinDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    DragAcceptFiles(FALSE);
    icon_ = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(128));
    if (icon_) {
        SetIcon(icon_, TRUE);
        SetIcon(icon_, FALSE);
    }
    // Done before LoadSkin, because CalcWindowRect in PlaceWindow depends on the window's style.
    ModifyStyle(WS_CAPTION, WS_CLIPCHILDREN);
    tips_ = std::make_unique<CToolTipCtrl>();
    // Without a usable control the pointer is dropped, so the other methods need only test tips_,
    // and the group is handed null.
    if (!tips_->Create(this))
        tips_.reset();
    LoadSkin();
    ApplyLanguageTooltips();
    return TRUE;
}

void CSkinDialog::ApplyLanguageTooltips() {
    if (!group_ || !tips_)
        return;
    LanguageFileReader reader;
    if (g_strLanguageFile.IsEmpty() || !reader.Open(g_strLanguageFile))
        return;
    LanguageLine line;
    while (reader.Next(line)) {
        if (line.key.IsEmpty() || line.value.IsEmpty())
            continue;
        // Keys are decimal command identifiers. atol gives 0 for text that does not start with a
        // number, so such lines are skipped by the next test.
        const long id = std::atol(line.key);
        if (id <= 0)
            continue;
        CSkinObject* object = group_->FindObjectById(static_cast<int>(id));
        CWnd* window = object ? object->GetWindow() : nullptr;
        if (!window || !window->m_hWnd)
            continue;
        // Removing the tool first makes the new text replace a tip already registered for that
        // window; for a repeated key the last line wins.
        tips_->DelTool(window);
        tips_->AddTool(window, line.value);
    }
}

// FALSE means only that there is no group; a missing picture or mask skips its step and the load
// goes on.
BOOL CSkinDialog::LoadSkin() {
    if (!group_)
        return FALSE;
    RECT client;
    GetClientRect(&client);
    ApplySkinItemTable();
    const CString name = group_->Name();
    // Must be read before the background is destroyed below. Only the first load asks PlaceWindow
    // for the bottom centre; a reload passes FALSE.
    const BOOL firstLoad = background_.m_hWnd == nullptr;
    if (CSkinObject* normal = group_->FindObjectByName(name + "_Base_Normal")) {
        const CString path = ObjectPath(normal->Name());
        PlaceWindow(path, firstLoad);
        base_.LoadFromFile(path);
        composed_.LoadFromFile(path);
        // Without a layout the window falls back to type 0, which OnSize, OnNcHitTest and
        // OnGetMinMaxInfo treat as a fixed size.
        if (zoomType_ > 3 && !LoadZoomLayout(normal->Name()))
            zoomType_ = 0;
    }
    if (CSkinObject* mask = group_->FindObjectByName(name + "_Base_Mask")) {
        // Placement comes before the regions, since BuildRegionFromMask measures the window to
        // know how large a region to make.
        PlaceWindow(ObjectPath(mask->Name()), firstLoad);
        LoadMaskRegions();
        if (firstShape_.m_hObject)
            ApplyRegion(&firstShape_, TRUE);
    }
    if (background_.m_hWnd)
        background_.DestroyWindow();
    // The client rectangle was taken before the window was placed, but an SS_BITMAP control
    // resizes itself to the picture it is given.
    if (background_.Create(nullptr, WS_CHILD | WS_VISIBLE | SS_BITMAP, client, this, 0)) {
        // The control borrows the bitmap; base_ stays the owner and must keep it alive while it is
        // shown.
        background_.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(base_.m_hObject));
        background_.Invalidate(FALSE);
    }
    group_->CreateObjects(this, tips_.get());
    GetWindowRect(&baseWindowRect_);
    baseWidth_ = baseWindowRect_.right - baseWindowRect_.left;
    baseHeight_ = baseWindowRect_.bottom - baseWindowRect_.top;
    OnSkinLoaded();
    UpdateWindow();
    if (background_.m_hWnd)
        background_.UpdateWindow();
    return TRUE;
}

// The bitmap's size becomes the client size, and CalcWindowRect adds whatever frame the style has.
// A 400 x 300 bitmap placed at (100, 60) asks for a client area of {100, 60, 500, 360}.
void CSkinDialog::PlaceWindow(const CString& bitmapPath, BOOL bottomCentre) {
    const SIZE size = BitmapSize(bitmapPath);
    if (size.cx <= 0)
        return;
    RECT desktop;
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    RECT window;
    GetWindowRect(&window);
    const SkinPoint at = PlaceSkinWindow(size.cx, size.cy, ToSkinRect(desktop), bottomCentre != FALSE,
                                         window.left, window.top);
    RECT place = {at.x, at.y, at.x + size.cx, at.y + size.cy};
    CalcWindowRect(&place);
    SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Starts from a rectangle of the window's size and takes out the mask's black runs. Each
// successful build also overwrites regionBounds_ and the insets, the gaps between the region's box
// and the client's right and bottom edges, which OnSize needs for type 7.
void CSkinDialog::BuildRegionFromMask(const CString& maskPath, CRgn* target) {
    CSkinBitmap mask;
    if (!mask.LoadFromFile(maskPath))
        return;
    RECT window;
    GetWindowRect(&window);
    const int W = window.right - window.left;
    const int H = window.bottom - window.top;
    const SkinPixels pixels = ReadSkinPixels(static_cast<HBITMAP>(mask.m_hObject));
    HRGN region = RegionWithoutRuns(W, H, KeyColourRuns(pixels, kSkinBlack, W, H));
    if (!region)
        return;
    ::GetRgnBox(region, &regionBounds_);
    RECT client;
    GetClientRect(&client);
    rightInset_ = client.right - regionBounds_.right;
    bottomInset_ = client.bottom - regionBounds_.bottom;
    // The region changes owner here: to target, or to the system when SetWindowRgn succeeds. Only
    // a refused region is still ours to delete.
    if (target) {
        target->DeleteObject();
        target->Attach(region);
    } else if (!SetWindowRgn(region, TRUE)) {
        ::DeleteObject(region);
    }
}

// Each shape is emptied before its mask is read, so an unreadable file leaves no shape instead of
// the previous one. If the group has no such object, the earlier shape stays.
void CSkinDialog::LoadMaskRegions() {
    const CString name = group_ ? group_->Name() : CString();
    if (CSkinObject* first = group_ ? group_->FindObjectByName(name + "_Base_Mask") : nullptr) {
        firstShape_.DeleteObject();
        BuildRegionFromMask(ObjectPath(first->Name()), &firstShape_);
    }
    if (CSkinObject* second = group_ ? group_->FindObjectByName(name + "_Base_Mask_Second") : nullptr) {
        secondShape_.DeleteObject();
        BuildRegionFromMask(ObjectPath(second->Name()), &secondShape_);
    }
}

void CSkinDialog::ApplyRegion(CRgn* region, BOOL redraw) {
    if (!region || !region->m_hObject)
        return;
    // SetWindowRgn takes ownership of the region it accepts, so the window gets a copy and the
    // caller's region can be applied again later.
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(copy, static_cast<HRGN>(region->m_hObject), nullptr, RGN_COPY);
    if (!SetWindowRgn(copy, redraw))
        ::DeleteObject(copy);
}

BOOL CSkinDialog::LoadZoomLayout(const CString& normalName) {
    if (!group_)
        return FALSE;
    CSkinBitmap picture;
    if (!picture.LoadFromFile(ObjectPath(normalName)))
        return FALSE;
    // Zones are indexed by location type. A location no zoom object claims stays an empty
    // rectangle, and if two claim the same one, the later object wins.
    SkinRect zones[5] = {};
    for (CSkinObject* object : group_->Objects()) {
        const int location = object->GetLocationType();
        if (object->GetType() == kSkinZoom && location >= 0 && location <= 4)
            zones[location] = object->Rect();
    }
    const CSize size = picture.Size();
    layout_ = std::make_unique<ZoomLayout>(MakeZoomLayout(zones, size.cx, size.cy));
    return TRUE;
}

// Both arguments are ignored. Each call stretches the pieces from the unscaled base_, never from
// the last result, so repeated resizing does not add up blur.
void CSkinDialog::ComposeZoomedBackground(const CString&, int) {
    if (!layout_ || !base_.HasImage())
        return;
    firstShape_.DeleteObject();
    secondShape_.DeleteObject();
    RECT window;
    GetWindowRect(&window);
    const int W = window.right - window.left;
    const int H = window.bottom - window.top;
    if (background_.m_hWnd)
        background_.SetWindowPos(nullptr, 0, 0, W, H, SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    CClientDC screen(&background_);
    CDC target, source;
    target.CreateCompatibleDC(&screen);
    source.CreateCompatibleDC(&screen);
    CSkinBitmap composed;
    // Made compatible with the window's DC, because a new memory DC holds a monochrome bitmap and
    // would yield a monochrome one.
    if (!composed.CreateCompatibleBitmap(&screen, W, H))
        return;
    HGDIOBJ oldTarget = target.SelectObject(static_cast<HBITMAP>(composed.m_hObject));
    HGDIOBJ oldSource = source.SelectObject(static_cast<HBITMAP>(base_.m_hObject));
    for (int piece = 0; piece < 13; ++piece) {
        const SkinRect& from = layout_->pieces[piece];
        const SkinRect to = ZoomPieceDestination(*layout_, piece, W, H);
        target.StretchBlt(to.left, to.top, to.Width(), to.Height(), &source, from.left, from.top, from.Width(),
                          from.Height(), SRCCOPY);
    }
    // A bitmap can be selected into only one DC at a time, so both are taken out before others use
    // them. Detach then passes the handle to composed_, so that the local object does not delete
    // it.
    target.SelectObject(oldTarget);
    source.SelectObject(oldSource);
    composed_.Assign(static_cast<HBITMAP>(composed.Detach()));
    if (background_.m_hWnd)
        background_.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(composed_.m_hObject));
    // Type 7 is left out because OnSize has already given the window a rectangular region. For the
    // others the first pixel of the composed picture supplies the key colour for the new shape.
    if (zoomType_ > 3 && zoomType_ != 7) {
        const SkinPixels pixels = ReadSkinPixels(static_cast<HBITMAP>(composed_.m_hObject));
        if (pixels.width > 0) {
            const CSize baseSize = base_.Size();
            const uint32_t key = pixels.colours[0];
            firstShape_.Attach(RegionWithoutRuns(
                W, H, ZoomShapeRuns(pixels, key, layout_->centre, baseSize.cx, baseSize.cy, W, H)));
            ApplyRegion(&firstShape_, TRUE);
        }
    }
}

BOOL CSkinDialog::PreTranslateMessage(MSG* msg) {
    // Tooltips see the message first, because the branches below may consume it.
    if (tips_ && tips_->m_hWnd)
        tips_->RelayEvent(msg);
    if (msg->message == WM_KEYDOWN && IsDigitKey(msg->wParam)) {
        if (ISkinFrame* frame = GetSkinFrame())
            frame->HandleChannelKey(static_cast<UINT>(msg->wParam));
        // Digit keys are consumed even when there is no frame, so neither an accelerator nor a
        // child control receives their WM_KEYDOWN.
        return TRUE;
    }
    if (accelerators_ && ::TranslateAcceleratorA(m_hWnd, accelerators_, msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CSkinDialog::OnDestroy() {
    CDialog::OnDestroy();
    tips_.reset();
    layout_.reset();
}

void CSkinDialog::OnLButtonDown(UINT flags, CPoint point) {
    if (!IsZoomed()) {
        POINT screen = {point.x, point.y};
        ClientToScreen(&screen);
        // Posing as a press on the caption makes Windows run its own move loop. That message
        // carries screen coordinates, hence the conversion; a maximised window is not dragged.
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    }
    CDialog::OnLButtonDown(flags, point);
}

void CSkinDialog::OnPaint() {
    // Constructed even if nothing is drawn below: it validates the update region, without which
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (background_.m_hWnd && background_.IsWindowVisible() && zoomType_ >= 4 && layout_) {
        RECT client;
        GetClientRect(&client);
        // With a client width of 800, a piece 8 that is 30 wide and a centre starting at row 40,
        // this strip is 770 wide and 42 high.
        const RECT top = {0, 0, client.right - layout_->pieces[8].Width(), layout_->centre.top + 2};
        const RECT left = {0, 0, layout_->pieces[4].Width() + 2, client.bottom};
        background_.InvalidateRect(&top, FALSE);
        background_.InvalidateRect(&left, FALSE);
        PaintHook1();
        PaintHook2();
        PaintHook3();
        background_.Invalidate(TRUE);
    }
    if (paintBackground_ && base_.HasImage()) {
        RECT window;
        GetWindowRect(&window);
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        HGDIOBJ old = memory.SelectObject(static_cast<HBITMAP>(base_.m_hObject));
        dc.BitBlt(0, 0, window.right - window.left, window.bottom - window.top, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
    }
}

void CSkinDialog::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (baseWidth_ <= 0 || baseHeight_ <= 0 || zoomType_ <= 3 || !group_)
        return;
    RECT window;
    GetWindowRect(&window);
    // Factors are relative to the recorded base size, not the previous size, so rounding does not
    // build up. A base width of 400 and a window width of 600 give 1.5; without the casts integer
    // division would give 1.
    zoomX_ = static_cast<float>(window.right - window.left) / static_cast<float>(baseWidth_);
    zoomY_ = static_cast<float>(window.bottom - window.top) / static_cast<float>(baseHeight_);
    if (zoomType_ == 7) {
        RECT client;
        GetClientRect(&client);
        firstShape_.DeleteObject();
        // Keeps the top left corner and the insets. If the region ended at 390 in a client width
        // of 400, rightInset_ is 10, and at a width of 600 it ends at 590.
        firstShape_.CreateRectRgn(regionBounds_.left, regionBounds_.top, client.right - rightInset_,
                                  client.bottom - bottomInset_);
        ApplyRegion(&firstShape_, TRUE);
    }
    CSkinObject* normal = group_->FindObjectByName(group_->Name() + "_Base_normal");
    group_->ZoomObjects(zoomX_, zoomY_, window, baseWindowRect_);
    if (normal)
        ComposeZoomedBackground(normal->Name(), 0);
}

void CSkinDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
    CDialog::OnGetMinMaxInfo(info);
    if (baseWidth_ == 0)
        return;
    // The base size is the smallest a drag can reach, and for fixed skins also the largest.
    info->ptMinTrackSize = POINT{baseWidth_, baseHeight_};
    if (zoomType_ <= 3)
        info->ptMaxTrackSize = POINT{baseWidth_, baseHeight_};
}

LRESULT CSkinDialog::OnNcHitTest(CPoint point) {
    const LRESULT hit = CDialog::OnNcHitTest(point);
    if (zoomType_ <= 3)
        return hit;
    if (hit == HTBOTTOMRIGHT)
        return hit;
    // Other borders count as client area, so pressing them reaches OnLButtonDown and moves the
    // window. Only the bottom right corner, the size of a scroll bar arrow, resizes it.
    if (hit != HTCLIENT)
        return HTCLIENT;
    RECT window;
    GetWindowRect(&window);
    const RECT corner = {window.right - ::GetSystemMetrics(SM_CXHSCROLL),
                         window.bottom - ::GetSystemMetrics(SM_CYVSCROLL), window.right, window.bottom};
    return ::PtInRect(&corner, POINT{point.x, point.y}) ? HTBOTTOMRIGHT : HTCLIENT;
}

// Claims the erasing is done, which avoids a flash before the pictures are drawn.
BOOL CSkinDialog::OnEraseBkgnd(CDC*) { return TRUE; }
