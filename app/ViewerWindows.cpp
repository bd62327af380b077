/*
 * Carries out the decisions of the video window rules on real windows. CVideoWnd gathers facts
 * about its slot from the frame, lets the rules decide and paints the result, while its mouse
 * messages go on to the frame. CSubPlayDlg is the separate window around a slot's video window: it
 * keeps the aspect, stops the device on closing and turns key pairs into frame commands. Moves and
 * sizes flow back to the frame as video positions and, for insets, as remembered places.
 * CVideoPaneWnd draws nothing and hands mouse messages to its owner.
 */
#include "app/ViewerWindows.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "app/MainFrame.h"
#include "app/ViewerApp.h"

namespace {

constexpr int kHtCaption = 2;
constexpr UINT kScCaptionRestore = 0xF122;

// The enum's numeric value is the index the frame receives, Main 0, DigitalRadio 1 and FmRadio 2,
// so reordering IdlePicture changes which picture is fetched.
HBITMAP IdlePictureOf(IVideoFrame* frame, IdlePicture picture) {
    return frame->GetIdlePicture(static_cast<int>(picture));
}

IdlePictures PresentPictures(IVideoFrame* frame) {
    IdlePictures present;
    present.main = IdlePictureOf(frame, IdlePicture::Main) != nullptr;
    present.digitalRadio = IdlePictureOf(frame, IdlePicture::DigitalRadio) != nullptr;
    present.fmRadio = IdlePictureOf(frame, IdlePicture::FmRadio) != nullptr;
    return present;
}

// The brush is a stock object and must not be deleted by the caller's cleanup.
void FillBlack(HDC dc, const RECT& rect) {
    ::FillRect(dc, &rect, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

// Lines of text on black in the window's own proportions.
void DrawLines(HDC dc, const RECT& rect, int fontHeight, COLORREF colour,
               std::initializer_list<std::pair<POINT, const char*>> lines) {
    // The points in lines are offsets from the rectangle's top-left corner. If no font can be
    // created, the text is still drawn with the font already in the DC.
    FillBlack(dc, rect);
    const HFONT font = ::CreateFontA(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     OUT_STRING_PRECIS, CLIP_STROKE_PRECIS, DEFAULT_QUALITY, 0, nullptr);
    const HGDIOBJ oldFont = font != nullptr ? ::SelectObject(dc, font) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colour);
    for (const auto& line : lines) {
        ::TextOutA(dc, rect.left + line.first.x, rect.top + line.first.y, line.second,
                   static_cast<int>(strlen(line.second)));
    }
    // The old font goes back first, because a font still selected into a DC must not be deleted.
    if (font != nullptr) {
        ::SelectObject(dc, oldFont);
        ::DeleteObject(font);
    }
}

void DrawDeviceMissing(HDC dc, const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // A 300 by 200 rectangle gives font height 20 and puts the text at 33,80.
    const int fontHeight = width / 15;
    DrawLines(dc, rect, fontHeight, RGB(0, 250, 0),
              {{{height / 6, height / 2 - fontHeight}, "Please check your device"}});
}

void DrawPrompt(HDC dc, const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The line step, a tenth of the width, exceeds the font height of a twelfth, so the lines do
    // not overlap. At 240 by 180 the font is 20 high and the lines start at 12,60 and 12,84.
    DrawLines(dc, rect, width / 12, RGB(250, 250, 250),
              {{{width / 20, height / 3}, "Please play recorded"},
               {{width / 20, height / 3 + width / 10}, "file or select channel"}});
}

// A picture whose header cannot be read is not drawn.
void StretchPicture(HDC dc, const RECT& rect, HBITMAP picture) {
    BITMAP info{};
    if (picture == nullptr || ::GetObjectA(picture, sizeof info, &info) != sizeof info) {
        return;
    }
    const HDC memory = ::CreateCompatibleDC(dc);
    if (memory == nullptr) {
        return;
    }
    // A bitmap can be selected into only one DC at a time, so the old one is put back before the
    // memory DC goes; otherwise the next paint could not select the picture. The picture itself is
    // not deleted here.
    const HGDIOBJ old = ::SelectObject(memory, picture);
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0, 0,
                 info.bmWidth, info.bmHeight, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

// The aspect a slot keeps while dragged; x 0 when none.
Aspect SlotAspect(IVideoFrame* frame, int device) {
    return SizingAspect(frame->GetDeviceAspectCode(device), frame->GetPlayingSourceType(device));
}

}  // namespace

BEGIN_MESSAGE_MAP(CVideoWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_NCHITTEST()
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_MOVE()
ON_WM_GETMINMAXINFO()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CVideoWnd::CreateFor(CWnd* parent) {
    // The size is only a start; the window stays hidden until it is placed. Its class must be
    // registered beforehand, which InitInstance does before loading the frame.
    const RECT rect{0, 0, 1, 1};
    if (!CreateEx(WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW, CMainFrame::kClassName, "", WS_CHILD | WS_VISIBLE, rect,
                  parent, 0)) {
        return FALSE;
    }
    ShowWindow(SW_HIDE);
    return TRUE;
}

int CVideoWnd::OnCreate(LPCREATESTRUCT) {
    // Default processing comes first, since a result of -1 makes the creation fail and nothing
    // further should be set up.
    if (Default() == -1) {
        return -1;
    }
    ModifyStyleEx(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, 0);
    // Without caption and sizing border the window has no edges of its own to grab; OnNcHitTest
    // supplies them instead.
    ModifyStyle(WS_CAPTION | WS_THICKFRAME, WS_CLIPCHILDREN);
    m_nRepaintTimer = SetTimer(kRepaintTimer, 1000);
    return 0;
}

// Busy means neither active nor idle. A missing frame gives false, so callers may use m_pFrame
// after a true result.
bool CVideoWnd::IsBusyInMultiWindow() const {
    return m_pFrame != nullptr && !m_pFrame->IsActiveOrIdleVideoWindow(m_nSlot) && m_pFrame->IsMultiWindowLayout();
}

// Needs a frame; both callers test for one first. The values are read afresh on each call, and the
// play request is process-wide, not this slot's own.
VideoPaintFacts CVideoWnd::GatherFacts() const {
    VideoPaintFacts facts;
    facts.deviceRemoved = m_pFrame->IsDeviceRemoved() != FALSE;
    facts.multiWindow = m_pFrame->IsMultiWindowLayout() != FALSE;
    facts.separateWindow = m_pFrame->IsSeparateWindowLayout() != FALSE;
    facts.guideOpen = m_pFrame->IsGuideWindowOpen() != FALSE;
    facts.playRequested = g_bPlayRequested != 0;
    facts.active = IsActive();
    facts.activeOrIdle = m_pFrame->IsActiveOrIdleVideoWindow(m_nSlot) != FALSE;
    facts.showFrame = m_bShowFrame != FALSE;
    facts.prompt = m_bPrompt != FALSE;
    facts.graphMode = m_pFrame->GetVideoGraphMode(m_nSlot);
    facts.deviceState = m_pFrame->GetVideoDeviceState(m_nSlot);
    facts.pictures = PresentPictures(m_pFrame);
    return facts;
}

void CVideoWnd::OnPaint() {
    // Constructed even when there is no frame: it validates the update region, without which
    // WM_PAINT would keep coming.
    CPaintDC paintDc(this);
    if (m_pFrame == nullptr) {
        return;
    }
    const HDC dc = paintDc.GetSafeHdc();
    CRect rect;
    GetClientRect(&rect);
    const VideoPaint paint = DecideVideoPaint(GatherFacts());
    if (paint.frame) {
        const HBRUSH brush = ::CreateSolidBrush(VideoFrameColour(m_nSlot));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetROP2(dc, R2_NOTMERGEPEN);
        ::FrameRect(dc, &rect, brush);
        // Each FrameRect is one pixel thick, so two nested ones make the frame, and the content is
        // then drawn inside it: a 100 by 80 client area leaves 96 by 76.
        rect.DeflateRect(1, 1);
        ::FrameRect(dc, &rect, brush);
        rect.DeflateRect(1, 1);
        ::DeleteObject(brush);
    }
    switch (paint.content) {
    case VideoContent::DeviceMissing:
        DrawDeviceMissing(dc, rect);
        break;
    case VideoContent::Black:
        FillBlack(dc, rect);
        break;
    case VideoContent::Picture:
        StretchPicture(dc, rect, IdlePictureOf(m_pFrame, paint.picture));
        break;
    case VideoContent::Prompt:
        DrawPrompt(dc, rect);
        break;
    case VideoContent::Nothing:
        break;
    }
}

// Claims the background is erased without touching it. Clearing it would wipe the renderer's
// picture whenever the paint decides on Nothing.
BOOL CVideoWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CVideoWnd::RedrawIdlePicture() {
    if (m_pFrame == nullptr) {
        return;
    }
    const IdleRedraw redraw = DecideIdleRedraw(GatherFacts());
    if (redraw.content == VideoContent::Nothing) {
        return;
    }
    CRect rect;
    GetClientRect(&rect);
    if (redraw.shrink) {
        rect.DeflateRect(2, 2);
    }
    // A window DC starts at the window's corner, but rect is in client coordinates. The two agree
    // only while the window has no border, which is why OnCreate removes those styles.
    CWindowDC windowDc(this);
    if (redraw.content == VideoContent::Picture) {
        StretchPicture(windowDc.GetSafeHdc(), rect, IdlePictureOf(m_pFrame, redraw.picture));
    } else {
        FillBlack(windowDc.GetSafeHdc(), rect);
    }
}

void CVideoWnd::OnLButtonDblClk(UINT, CPoint point) {
    // The frame gets the double-click only when the slot was not activated by it. The point stays
    // in this window's client coordinates.
    if (m_pFrame != nullptr && !m_pFrame->ActivateVideoWindow(m_nSlot)) {
        ::SendMessageA(m_pFrame->GetFrameWindow(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(point.x, point.y));
    }
    Default();
}

void CVideoWnd::OnMouseMove(UINT, CPoint point) {
    // A child window receives the mouse moves over its own area, so the frame would miss them if
    // they were not passed on.
    if (m_pFrame != nullptr) {
        ::SendMessageA(m_pFrame->GetFrameWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    }
    Default();
}

void CVideoWnd::OnLButtonDown(UINT, CPoint point) {
    Default();
    // WM_NCLBUTTONDOWN carries screen coordinates, while this message brings client ones.
    ClientToScreen(&point);
    if (m_pFrame == nullptr || IsActive()) {
        return;
    }
    const LPARAM where = MAKELPARAM(point.x, point.y);
    if (m_pFrame->IsSeparateWindowLayout()) {
        // The hosting sub-play window moves as if its caption were dragged.
        const HWND parent = ::GetParent(m_hWnd);
        // A slot still sitting directly on the frame is left alone; otherwise the drag would move
        // the main window.
        if (parent != nullptr && parent != m_pFrame->GetFrameWindow()) {
            ::PostMessageA(parent, WM_NCLBUTTONDOWN, kHtCaption, where);
        }
    } else if (m_pFrame->IsMultiWindowLayout()) {
        // The inset drags itself by a caption it does not have. Posting lets this handler return
        // before the system's move loop starts, and the move then reaches OnMove.
        PostMessage(WM_NCLBUTTONDOWN, kHtCaption, where);
    }
}

LRESULT CVideoWnd::OnNcHitTest(CPoint point) {
    const LRESULT hit = Default();
    if (m_pFrame == nullptr || IsActive()) {
        return hit;
    }
    RECT window;
    GetWindowRect(&window);
    // An edge zone is as large as a scroll-bar arrow. The window rectangle and the point are both
    // in screen coordinates, as the zone test requires.
    return VideoWindowHitTest(window, point.x, point.y, ::GetSystemMetrics(SM_CXHSCROLL),
                              ::GetSystemMetrics(SM_CYVSCROLL), static_cast<int>(hit));
}

RECT CVideoWnd::FitRectToAspect(const RECT& proposed, int x, int y, BOOL keepHeight) const {
    RECT current;
    GetWindowRect(&current);
    // The leading :: is needed, because the member of the same name hides the free function.
    return ::FitRectToAspect(current, proposed, x, y, keepHeight);
}

void CVideoWnd::OnSizing(UINT edge, LPRECT rect) {
    Default();
    // Only a busy inset is held to its aspect; an idle one can be dragged to any shape.
    if (!IsBusyInMultiWindow() || !m_pFrame->HasDeviceManager()) {
        return;
    }
    const Aspect aspect = SlotAspect(m_pFrame, m_nSlot);
    if (aspect.x != 0) {
        *rect = FitRectToAspect(*rect, aspect.x, aspect.y, KeepsHeight(static_cast<int>(edge)));
    }
}

void CVideoWnd::OnSize(UINT, int, int) {
    Default();
    if (m_pFrame == nullptr || IsActive() || !m_pFrame->IsMultiWindowLayout() || !m_pFrame->HasDeviceManager()) {
        return;
    }
    CRect video;
    GetClientRect(&video);
    // Takes 2 pixels off left and top and 4 off right and bottom: a 100 by 80 client area gives
    // the video 2,2 to 96,76.
    video.DeflateRect(2, 2, 4, 4);
    m_pFrame->SetVideoPosition(video, m_nSlot);
    m_pFrame->RememberPipPositions();
    RedrawIdlePicture();
}

void CVideoWnd::OnMove(int, int) {
    Default();
    // Narrower than the test in OnSize: moving an idle inset is not remembered here, while
    // resizing one is.
    if (IsBusyInMultiWindow()) {
        m_pFrame->RememberPipPositions();
        RedrawIdlePicture();
    }
}

void CVideoWnd::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize.x = 60;
    info->ptMinTrackSize.y = 40;
}

void CVideoWnd::OnTimer(UINT_PTR id) {
    if (id == kRepaintTimer) {
        // The repaint each second picks up changes of device state or layout, since OnPaint
        // gathers its facts anew.
        Invalidate(TRUE);
        return;
    }
    Default();
}

void CVideoWnd::OnDestroy() {
    if (m_nRepaintTimer != 0) {
        KillTimer(m_nRepaintTimer);
        m_nRepaintTimer = 0;
    }
    CWnd::OnDestroy();
}

BEGIN_MESSAGE_MAP(CSubPlayDlg, CDialog)
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_CLOSE()
ON_WM_GETMINMAXINFO()
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CSubPlayDlg::CSubPlayDlg(IVideoFrame* frame, int slot, ITickSource* ticks)
    : m_pFrame(frame), m_nSlot(slot), m_pTicks(ticks != nullptr ? ticks : &m_systemTicks) {}

BOOL CSubPlayDlg::CreateFor(CWnd* parent) {
    if (!Create(IDD, parent)) {
        return FALSE;
    }
    ShowWindow(SW_HIDE);
    return TRUE;
}

// The device number also selects the border colour, the aspect and the device that OnClose stops.
void CSubPlayDlg::SetVideoWindow(CWnd* window, int device) {
    m_pVideoWnd = window;
    m_nSlot = device;
}

BOOL CSubPlayDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ModifyStyle(0, WS_CLIPCHILDREN);
    if (ISkinFrame* frame = GetSkinFrame()) {
        // Without a skin frame no table is fetched, and PreTranslateMessage skips accelerators
        // while the handle is null.
        m_hAccelTable = frame->GetAcceleratorTable();
    }
    return TRUE;
}

LRESULT CSubPlayDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Default processing runs first, as its non-client painting would otherwise cover the coloured
    // border. It may also destroy the window, hence the IsWindow test afterwards.
    const LRESULT result = CDialog::DefWindowProc(message, wParam, lParam);
    if (::IsWindow(m_hWnd) && (message == WM_MOVE || message == WM_PAINT || message == WM_NOTIFY ||
                               message == WM_NCPAINT || message == WM_NCACTIVATE)) {
        PaintFrameBorder();
    }
    return result;
}

void CSubPlayDlg::PaintFrameBorder() {
    CRect window;
    GetWindowRect(&window);
    const int width = window.Width();
    const int height = window.Height();
    const int fx = ::GetSystemMetrics(SM_CXFRAME);
    const int fy = ::GetSystemMetrics(SM_CYFRAME);
    // The border lies outside the client area, so a window DC is needed. Its origin is the
    // window's corner: at 400 by 300 with 8-pixel borders, the bottom strip starts at y 292 and
    // the right one at x 392.
    const HDC dc = ::GetWindowDC(m_hWnd);
    if (dc == nullptr) {
        return;
    }
    const HBRUSH brush = ::CreateSolidBrush(SubPlayBorderColour(m_nSlot));
    // PatBlt paints with the brush selected in the DC; the old one must be back before this brush
    // is deleted.
    const HGDIOBJ old = ::SelectObject(dc, brush);
    ::PatBlt(dc, 0, 0, width, fy, PATCOPY);
    ::PatBlt(dc, 0, 0, fx, height, PATCOPY);
    ::PatBlt(dc, 0, height - fy, width, fy, PATCOPY);
    ::PatBlt(dc, width - fx, 0, fx, height, PATCOPY);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    ::DeleteObject(brush);
}

void CSubPlayDlg::OnSizing(UINT edge, LPRECT rect) {
    Default();
    if (!HasDevices()) {
        return;
    }
    // Idle or busy makes no difference here, unlike for an inset: any known aspect is kept.
    const Aspect aspect = SlotAspect(m_pFrame, m_nSlot);
    if (aspect.x != 0) {
        RECT current;
        GetWindowRect(&current);
        *rect = FitRectToAspect(current, *rect, aspect.x, aspect.y, KeepsHeight(static_cast<int>(edge)));
    }
}

void CSubPlayDlg::OnSize(UINT, int, int) {
    Default();
    CRect client;
    GetClientRect(&client);
    // Size messages can come before SetVideoWindow or after the video window is destroyed, so
    // pointer and handle are both tested.
    if (m_pVideoWnd != nullptr && ::IsWindow(m_pVideoWnd->m_hWnd)) {
        m_pVideoWnd->MoveWindow(&client, TRUE);
    }
    if (HasDevices()) {
        m_pFrame->SetVideoPosition(client, m_nSlot);
    }
}

void CSubPlayDlg::OnClose() {
    if (!HasDevices()) {
        return;
    }
    // Closing stops the device; a recording one asks first and a No keeps
    // the window.
    if (m_pFrame->GetVideoDeviceState(m_nSlot) != kStateStopped && !m_pFrame->ConfirmStopDeviceRecording(m_nSlot)) {
        return;
    }
    // One stop call need not reach the stopped state, so it is repeated as long as the state
    // changes. A call that changes nothing ends the loop and leaves the window open, which
    // prevents an endless wait.
    while (m_pFrame->GetVideoDeviceState(m_nSlot) != kStateStopped) {
        const int before = m_pFrame->GetVideoDeviceState(m_nSlot);
        m_pFrame->StopDevicePlay(m_nSlot);
        if (m_pFrame->GetVideoDeviceState(m_nSlot) == before) {
            return;
        }
    }
    // The window is hidden, not destroyed, and the frame is then told to lay out its windows
    // again.
    ShowWindow(SW_HIDE);
    ::PostMessageA(m_pFrame->GetFrameWindow(), kLayoutWindowsMessage, 1, 0);
}

void CSubPlayDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize.x = 200;
    info->ptMinTrackSize.y = 150;
}

void CSubPlayDlg::OnSysCommand(UINT id, LPARAM) {
    // Every system command gets its default processing, also without a
    // frame to apply the aspect rules.
    Default();
    if (!HasDevices()) {
        return;
    }
    const int sourceAspect = m_pFrame->GetSourceAspect(m_nSlot);
    const int deviceState = m_pFrame->GetVideoDeviceState(m_nSlot);
    // Tested after default processing, so it reflects the state the command produced. Any system
    // command that leaves the window maximised takes this branch.
    if (IsZoomed()) {
        m_pFrame->SetAspectRatioMode(
            MaximisedAspectMode(m_pFrame->GetAspectSetting(), sourceAspect, m_pFrame->GetFullScreenRatio()), m_nSlot);
        CRect client;
        GetClientRect(&client);
        if (m_pVideoWnd != nullptr && deviceState != kStateStopped) {
            // Placing the window one pixel inside and then over the whole client area changes its
            // size for certain, so it gets a size message even if it already filled the area.
            CRect inner = client;
            inner.DeflateRect(1, 1);
            m_pVideoWnd->SetWindowPos(&CWnd::wndTop, inner.left, inner.top, inner.Width(), inner.Height(),
                                      SWP_SHOWWINDOW);
            m_pVideoWnd->MoveWindow(&client, TRUE);
            return;
        }
        RestartResizeTimer();
        return;
    }
    // The system uses the low four bits of the command itself: a double-click on the caption
    // arrives as 0xF122 and masks to 0xF120, SC_RESTORE.
    const UINT command = id & 0xFFF0;
    if (command != SC_MAXIMIZE && command != SC_RESTORE && command != SC_MINIMIZE && id != kScCaptionRestore) {
        return;
    }
    CRect window;
    GetWindowRect(&window);
    // The height stays and the width follows, borders included: aspect code 3 and height 450 give
    // 800.
    const int width = RestoredWidth(sourceAspect, m_pFrame->GetPlayingSourceType(m_nSlot), window.Height());
    MoveWindow(window.left, window.top, width, window.Height(), TRUE);
    // Read after MoveWindow, so the renderer is given the new size.
    CRect client;
    GetClientRect(&client);
    m_pFrame->SetVideoPosition(client, m_nSlot);
    m_pFrame->SetAspectRatioMode(2, m_nSlot);
    if (deviceState == kStateStopped) {
        RestartResizeTimer();
    }
}

// Starting over on each command means that several within 100 ms lead to a single repaint.
void CSubPlayDlg::RestartResizeTimer() {
    if (m_nResizeTimer != 0) {
        KillTimer(m_nResizeTimer);
    }
    m_nResizeTimer = SetTimer(kResizeTimer, 100);
}

void CSubPlayDlg::OnTimer(UINT_PTR id) {
    if (id != kResizeTimer) {
        Default();
        return;
    }
    // The timer fires once per start; clearing the member tells RestartResizeTimer that there is
    // nothing to kill.
    KillTimer(kResizeTimer);
    m_nResizeTimer = 0;
    Invalidate(TRUE);
    Invalidate(FALSE);
}

void CSubPlayDlg::OnPaint() {
    CPaintDC paintDc(this);
    if (!HasDevices()) {
        return;
    }
    const int state = m_pFrame->GetVideoDeviceState(m_nSlot);
    // In other states nothing is drawn, and the video window covers the client area.
    if (state == 0 || state == kStateStopped) {
        CRect client;
        GetClientRect(&client);
        DrawPrompt(paintDc.GetSafeHdc(), client);
    }
}

bool CSubPlayDlg::HandleTwoKeys(const MSG& msg) {
    if (m_pFrame != nullptr) {
        const HWND frame = m_pFrame->GetFrameWindow();
        ::SetActiveWindow(frame);
        ::SetFocus(frame);
    }
    // The time comes from the tick source given to the constructor, or the system's when none was
    // given, so the pair window can be driven without real waiting.
    const UINT command = m_twoKeys.OnKeyDown(static_cast<int>(msg.wParam), m_pTicks->Now());
    if (command == 0) {
        return false;
    }
    if (m_pFrame != nullptr) {
        ::SendMessageA(m_pFrame->GetFrameWindow(), WM_COMMAND, command, 0);
    }
    // A completed pair is used up even when there is no frame to send its command to.
    return true;
}

BOOL CSubPlayDlg::PreTranslateMessage(MSG* msg) {
    // Pairs are tried before accelerators, so the key that completes one does not also trigger an
    // accelerator.
    if (msg->message == WM_KEYDOWN && HandleTwoKeys(*msg)) {
        return TRUE;
    }
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) {
        // A typed character pauses the accelerators, and the first message outside the keyboard
        // range ends the pause.
        m_bAcceleratorPause = FALSE;
    } else {
        if (msg->message == WM_CHAR) {
            m_bAcceleratorPause = TRUE;
        }
        if (!m_bAcceleratorPause && m_hAccelTable != nullptr &&
            ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg)) {
            return TRUE;
        }
    }
    // Escape is swallowed because the dialog default would turn it into Cancel and bypass the
    // device stop in OnClose. An accelerator on Escape still works, as it is tried earlier.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

BEGIN_MESSAGE_MAP(CVideoPaneWnd, CWnd)
ON_WM_CREATE()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

int CVideoPaneWnd::OnCreate(LPCREATESTRUCT) {
    if (Default() == -1) {
        return -1;
    }
    ModifyStyleEx(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, 0);
    ModifyStyle(WS_CAPTION | WS_THICKFRAME, WS_CLIPCHILDREN);
    return 0;
}

void CVideoPaneWnd::OnLButtonDblClk(UINT, CPoint point) {
    if (m_pOwner != nullptr) {
        // The point is passed on in the pane's own client coordinates, without conversion to the
        // owner's.
        m_pOwner->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(point.x, point.y));
    }
    Default();
}

void CVideoPaneWnd::OnMouseMove(UINT, CPoint point) {
    if (m_pOwner != nullptr) {
        m_pOwner->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    }
    Default();
}

// Marks the whole client area as painted without drawing, so WM_PAINT stops coming and whatever
// the renderer shows is left untouched.
void CVideoPaneWnd::OnPaint() { ValidateRect(nullptr); }

BOOL CVideoPaneWnd::OnEraseBkgnd(CDC*) { return TRUE; }
