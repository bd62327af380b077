// The frame of the teletext viewer.
#include "teletext/MainFrame.h"

#include <string>

#include "framework/App.h"
#include "framework/Menu.h"
#include "lumarq/WindowMessages.h"
#include "teletext/GotoPageDlg.h"
#include "teletext/PagoraView.h"
#include "teletext/TeletextApp.h"
#include "teletext/ViewerLayout.h"
#include "teletext/resource.h"

const char kPagoraWindowClass[] = "Pagora";

namespace {

const char kPlacementKey[] = "SOFTWARE\\Nerova\\Teletext";

// Returns the fallback when the key or value is missing, or when the value isn't a REG_DWORD. A
// failed query resets the variable too, since the buffer may already have been written.
DWORD ReadDword(HKEY root, const char* path, const char* name, DWORD fallback) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return fallback;
    DWORD value = fallback;
    DWORD size = sizeof value;
    DWORD type = 0;
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        value = fallback;
    ::RegCloseKey(key);
    return value;
}

}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_SYSCOMMAND()
    ON_WM_NCLBUTTONDBLCLK()
    ON_WM_DESTROY()
    ON_CBN_SELENDOK(IDC_PAGE_COMBO, OnPageSelected)
    ON_CBN_SELENDOK(IDC_SUBPAGE_COMBO, OnSubPageSelected)
    ON_CONTROL(CBN_EDITUPDATE, IDC_SUBPAGE_COMBO, OnSubPageEdited)
    ON_MESSAGE(WM_APP_TTX_SHOW_PAGE, OnShowPage)
    ON_MESSAGE(WM_APP_TTX_STOP, OnStop)
    ON_MESSAGE(WM_APP_TTX_RESET, OnReset)
    ON_COMMAND(ID_APP_ABOUT, OnAbout)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

// Null while no view is active or the active one is of another class, so callers test the result.
CPagoraView* CMainFrame::View() const { return dynamic_cast<CPagoraView*>(GetActiveView()); }

bool CMainFrame::IsSubtitleMode() const {
    auto* app = dynamic_cast<CTeletextApp*>(AfxGetApp());
    return app != nullptr && app->Mode() > 0;
}

// Looks the window up afresh on each call, because the main program can start or close while the
// viewer runs. The second class is tried only when the first isn't found.
HWND CMainFrame::MainProgramWindow() const {
    HWND window = ::FindWindowA("SolvaneClass", nullptr);
    return window != nullptr ? window : ::FindWindowA("TelmoraClass", nullptr);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    CFrameWnd::PreCreateWindow(cs);
    cs.lpszClass = kPagoraWindowClass;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.cx = 408;
    cs.cy = 370;
    // Centres the frame in the area of a maximized window: a width of 1936 gives (1936 - 412) / 2
    // = 762.
    cs.x = (::GetSystemMetrics(SM_CXMAXIMIZED) - 412) / 2;
    cs.y = (::GetSystemMetrics(SM_CYMAXIMIZED) - 372) / 2;
    return TRUE;
}

// Builds the toolbar first, since the boxes and labels are its children, then reads the stored
// settings and picks one of the placements. Returning -1 makes the window's creation fail.
int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) ||
        !m_toolBar.LoadToolBar(IDR_TOOLBAR))
        return -1;
    // The first entry is the room of the page boxes.
    m_toolBar.SetButtonInfo(0, ID_SEPARATOR, TBBS_SEPARATOR, 224);
    m_labelFont.CreateFont(10, 0, 2, 2, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    // CBS_SORT orders the entries as text, so sub-page 10 comes before 2, and entry 0 is the first
    // in that order. CBS_DROPDOWN keeps an edit field for typed numbers.
    const DWORD boxStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT;
    // Both boxes end inside the 224 pixels reserved above, at 90 and 220. Their height of 201
    // includes the dropped list.
    m_pageBox.Create(boxStyle, CRect(40, -1, 90, 200), &m_toolBar, IDC_PAGE_COMBO);
    m_subPageBox.Create(boxStyle, CRect(170, -1, 220, 200), &m_toolBar, IDC_SUBPAGE_COMBO);
    char text[64] = {};
    ::LoadStringA(AfxGetResourceHandle(), IDS_PAGE_LABEL, text, sizeof text);
    m_pageLabel.Create(text, WS_CHILD | WS_VISIBLE, CRect(0, 3, 40, 23), &m_toolBar);
    ::LoadStringA(AfxGetResourceHandle(), IDS_SUBPAGE_LABEL, text, sizeof text);
    m_subPageLabel.Create(text, WS_CHILD | WS_VISIBLE, CRect(100, 3, 170, 23), &m_toolBar);
    // Child controls don't inherit a font, and they don't own the one they are given, so it is a
    // member that lives as long as the frame.
    for (CWnd* control : {static_cast<CWnd*>(&m_pageBox), static_cast<CWnd*>(&m_subPageBox),
                          static_cast<CWnd*>(&m_pageLabel), static_cast<CWnd*>(&m_subPageLabel)})
        control->SetFont(&m_labelFont);

    // Must be read before ApplySubtitleLayout, because SetRegion shapes the window by it.
    m_renderType = ReadDword(HKEY_CURRENT_USER, "Software\\Nerova\\Solvane", "VMR9RendType", 0);
    teletext::StoredRect stored;
    // The cast brings back negative edges, as on a screen left of the main one: -8 is stored as
    // 0xFFFFFFF8 and reads as -8 again.
    stored.left = static_cast<int>(ReadDword(HKEY_LOCAL_MACHINE, kPlacementKey, "WndLeft", 0));
    stored.top = static_cast<int>(ReadDword(HKEY_LOCAL_MACHINE, kPlacementKey, "WndTop", 0));
    stored.right = static_cast<int>(ReadDword(HKEY_LOCAL_MACHINE, kPlacementKey, "WndRight", 0));
    stored.bottom = static_cast<int>(ReadDword(HKEY_LOCAL_MACHINE, kPlacementKey, "WndBottom", 0));
    const DWORD fullScreen = ReadDword(HKEY_LOCAL_MACHINE, kPlacementKey, "WndMode", 0);

    // Subtitle placement follows the main program's window and returns before the stored rectangle
    // is used. Without that window even subtitle mode gets the ordinary placement.
    if (IsSubtitleMode() && MainProgramWindow() != nullptr) {
        ApplySubtitleLayout();
        if (m_renderType != 0)
            SetWindowPos(nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::SetPriorityClass(::GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS);
        return 0;
    }
    if (fullScreen != 0) {
        SendMessage(WM_SYSCOMMAND, SC_RESTORE);
        // Arrives in OnSysCommand, which answers with ToggleFullScreen(false) instead of an
        // ordinary maximize.
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    } else if (teletext::IsUsableFrameRect(stored, ::GetSystemMetrics(SM_CXSCREEN),
                                           ::GetSystemMetrics(SM_CYSCREEN))) {
        // The registry holds edges while MoveWindow takes a size: left 100 and right 700 give a
        // width of 600.
        MoveWindow(stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top);
    } else {
        CenterWindow();
    }
    ::SetPriorityClass(::GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS);
    return 0;
}

// Limits the visible part of the frame, in coordinates from the window's top left corner. With a
// nonzero m_renderType only the single pixel at left, top remains.
void CMainFrame::SetRegion(int left, int top, int right, int bottom) {
    HRGN region = m_renderType != 0 ? ::CreateRectRgn(left, top, left + 1, top + 1)
                                    : ::CreateRectRgn(left, top, right, bottom);
    // The window owns the region from here on.
    if (region != nullptr && !SetWindowRgn(region, TRUE))
        ::DeleteObject(region);
}

void CMainFrame::ApplySubtitleLayout() {
    HWND main = MainProgramWindow();
    if (main == nullptr)
        return;
    ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
    // The main window's rectangle is taken in screen coordinates, then mapped to its own client
    // area, where the top left corner can be negative.
    CRect rect;
    ::GetWindowRect(main, &rect);
    ::MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&rect), 2);
    // Too small a main window is made up for by growing upwards and to the right, so the bottom
    // and left edges stay. With top -30 and bottom 370, the top moves to -80.
    if (rect.Height() < 450)
        rect.top = rect.bottom - 450;
    if (rect.Width() < 500)
        rect.right = rect.left + 500;
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOREDRAW);
    // Leaves roughly the lowest quarter visible: a frame of 500 by 450 shows x from 4 to 496 and y
    // from 337 to 446.
    SetRegion(4, rect.Height() * 3 / 4, rect.Width() - 3, rect.Height() - 3);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
    CFrameWnd::OnSize(type, cx, cy);
    // Puts the frame back over the main window after a size change. The SetWindowPos inside can
    // bring a nested WM_SIZE, but the rectangle depends on the main window alone, so the nested
    // pass computes the same one. Full screen is left out, or its size would be undone at once.
    if (IsSubtitleMode() && !m_fullScreen && MainProgramWindow() != nullptr)
        ApplySubtitleLayout();
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
    // The same 500 by 450 that ApplySubtitleLayout uses as its smallest size.
    info->ptMinTrackSize.x = 500;
    info->ptMinTrackSize.y = 450;
}

// Enters or leaves full screen by m_fullScreen alone, so either kind of call also ends a state the
// other began. The simple kind keeps menu and style and takes the size of a maximized window; the
// other drops both and covers the whole screen on top.
void CMainFrame::ToggleFullScreen(bool simple) {
    if (!m_fullScreen) {
        if (!simple)
            ::SetMenu(m_hWnd, nullptr);
        m_toolBar.ShowWindow(SW_HIDE);
        // Rectangle and style have to be saved before they change below; the way back and
        // OnDestroy rely on them.
        GetWindowRect(&m_savedRect);
        m_savedStyle = ::GetWindowLongA(m_hWnd, GWL_STYLE);
        // Set before SetWindowPos, because the resulting WM_SIZE reaches OnSize, which would
        // otherwise apply the subtitle layout.
        m_fullScreen = true;
        if (simple) {
            SetWindowPos(nullptr, 0, 0, ::GetSystemMetrics(SM_CXMAXIMIZED), ::GetSystemMetrics(SM_CYMAXIMIZED),
                         SWP_NOZORDER);
        } else {
            ::SetWindowLongA(m_hWnd, GWL_STYLE, WS_VISIBLE);
            // SWP_FRAMECHANGED makes Windows recompute the frame after the style was replaced;
            // without it the old borders could stay.
            SetWindowPos(&wndTopMost, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                         SWP_FRAMECHANGED | SWP_SHOWWINDOW);
            if (IsSubtitleMode()) {
                CRect view;
                if (CWnd* pane = GetActiveView()) {
                    pane->GetWindowRect(&view);
                    ScreenToClient(&view);
                }
                // Shifts the visible region down in proportion to the screen: a height of 1080
                // gives 17280 / 450, cut to 38 pixels.
                const int down = ::GetSystemMetrics(SM_CYSCREEN) * 16 / 450;
                SetRegion(view.left, view.top + down, view.right, view.bottom + down);
            }
        }
    } else {
        m_fullScreen = false;
        if (!m_toolBar.IsWindowVisible())
            m_toolBar.ShowWindow(SW_SHOW);
        // After the simple way in, the menu is still attached and isn't loaded a second time.
        if (::GetMenu(m_hWnd) == nullptr)
            ::SetMenu(m_hWnd, ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME)));
        ::SetWindowLongA(m_hWnd, GWL_STYLE, m_savedStyle);
        SetWindowPos(simple ? nullptr : &wndTopMost, m_savedRect.left, m_savedRect.top, m_savedRect.Width(),
                     m_savedRect.Height(), SWP_FRAMECHANGED | (simple ? SWP_NOZORDER : 0));
        if (!simple && IsSubtitleMode())
            SetRegion(4, m_savedRect.Height() * 3 / 4, m_savedRect.Width() - 3, m_savedRect.Height() - 3);
    }
    // The toolbar was hidden or shown above, so the view must be fitted to the room that is left.
    RecalcLayout();
}

void CMainFrame::OnSysCommand(UINT id, LPARAM lParam) {
    // Windows uses the low four bits of the command itself, so they are masked off: 0xF032 from a
    // caption double click still counts as SC_MAXIMIZE, 0xF030.
    if ((id & 0xFFF0) == SC_MAXIMIZE) {
        ToggleFullScreen(false);
        if (IsIconic())
            CFrameWnd::OnSysCommand(id, lParam);
        return;
    }
    CFrameWnd::OnSysCommand(id, lParam);
}

// The base isn't called, so a double click doesn't also maximize the frame in the ordinary way.
void CMainFrame::OnNcLButtonDblClk(UINT, CPoint) { ToggleFullScreen(true); }

// Stores the placement that OnCreate reads at the next start, or in subtitle mode tells the main
// program that this window is going. A minimized frame stores nothing, and neither does one that
// can't open the key for writing.
void CMainFrame::OnDestroy() {
    if (!IsSubtitleMode()) {
        if (!IsIconic()) {
            HKEY key = nullptr;
            if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPlacementKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr) == ERROR_SUCCESS) {
                // Full screen keeps the rectangle it left.
                CRect rect;
                if (m_fullScreen)
                    rect = m_savedRect;
                else
                    GetWindowRect(&rect);
                // WS_CAPTION is two bits, so the last test holds only when both are gone. OnCreate
                // takes any nonzero WndMode as full screen.
                const DWORD mode = (m_fullScreen || IsZoomed() || !(GetStyle() & WS_CAPTION)) ? 1 : 0;
                const std::pair<const char*, DWORD> values[] = {
                    {"WndLeft", static_cast<DWORD>(rect.left)},   {"WndTop", static_cast<DWORD>(rect.top)},
                    {"WndRight", static_cast<DWORD>(rect.right)}, {"WndBottom", static_cast<DWORD>(rect.bottom)},
                    {"WndMode", mode}};
                // Written as REG_DWORD, the one type ReadDword accepts.
                for (const auto& value : values)
                    ::RegSetValueExA(key, value.first, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value.second),
                                     sizeof value.second);
                ::RegCloseKey(key);
            }
        }
    } else if (HWND main = MainProgramWindow()) {
        ::PostMessageA(main, WM_APP_TTX_NOTIFY, 1, reinterpret_cast<LPARAM>(m_hWnd));
    }
    CFrameWnd::OnDestroy();
    m_pageBox.DestroyWindow();
    m_subPageBox.DestroyWindow();
    m_pageLabel.DestroyWindow();
    m_subPageLabel.DestroyWindow();
}

// Reads the edit field, typed or chosen; empty text or text that starts with no number gives 0.
int CMainFrame::NumberIn(CComboBox& box) const {
    CString text;
    box.GetWindowText(text);
    return atoi(text);
}

void CMainFrame::OnPageSelected() {
    CPagoraView* view = View();
    const int item = m_pageBox.GetCurSel();
    if (view == nullptr || item == CB_ERR)
        return;
    // The edit field may still hold the old number during this notification, so the page is read
    // from the list entry.
    CString text;
    m_pageBox.GetLBText(item, text);
    const int page = atoi(text);
    m_subPageBox.ResetContent();
    const teletext::CSubPageTable& table = view->SubPages();
    for (int index = 0; index < table.Count(page); ++index)
        m_subPageBox.AddString(std::to_string(table.At(page, index)).c_str());
    // Selecting an entry also fills the edit field, which NumberIn reads next. A page without
    // sub-pages leaves it empty, and the view is asked for sub-page 0.
    m_subPageBox.SetCurSel(0);
    view->GoToPage(page, NumberIn(m_subPageBox));
}

void CMainFrame::OnSubPageSelected() {
    CPagoraView* view = View();
    const int item = m_subPageBox.GetCurSel();
    if (view == nullptr || item == CB_ERR)
        return;
    CString text;
    m_subPageBox.GetLBText(item, text);
    // Only the sub-page box is in the middle of a selection here, so the page can come from its
    // edit field.
    view->GoToPage(NumberIn(m_pageBox), atoi(text));
}

void CMainFrame::OnSubPageEdited() { m_subPageEditing = true; }

LRESULT CMainFrame::OnShowPage(WPARAM wParam, LPARAM) {
    CPagoraView* view = View();
    const int page = static_cast<int>(wParam);
    // A number outside this range is dropped, and the sender gets 0 either way.
    if (view != nullptr && page >= 101 && page <= 999)
        view->GoToPage(page, 0);
    return 0;
}

LRESULT CMainFrame::OnStop(WPARAM, LPARAM) {
    if (CPagoraView* view = View())
        view->StopUpdates();
    return 0;
}

LRESULT CMainFrame::OnReset(WPARAM, LPARAM) {
    if (CPagoraView* view = View())
        view->ResetPages();
    return 0;
}

void CMainFrame::OnAbout() {
    CTeletextAboutDlg about;
    about.DoModal();
}

// Catches keys before the focused control gets them: Enter in a box opens the page shown there,
// and digits released anywhere in the frame build up a page number.
BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
    CPagoraView* view = View();
    // Enter in the edit field of either box.
    if (msg->wParam == VK_RETURN && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
        (::GetParent(msg->hwnd) == m_pageBox.m_hWnd || ::GetParent(msg->hwnd) == m_subPageBox.m_hWnd)) {
        // Only the key press opens the page, while WM_CHAR is merely consumed, so one Enter
        // doesn't open it twice.
        if (view != nullptr && msg->message == WM_KEYDOWN)
            view->GoToPage(NumberIn(m_pageBox), NumberIn(m_subPageBox));
        return TRUE;
    }
    if (msg->message == WM_KEYUP) {
        const int digit = teletext::DigitOfKey(static_cast<unsigned>(msg->wParam));
        if (digit >= 0) {
            // A digit typed into the sub-page box raises CBN_EDITUPDATE before its key is
            // released. The flag set there keeps that digit out of the page number and is used up
            // here.
            if (view == nullptr || m_subPageEditing) {
                m_subPageEditing = false;
            } else {
                // A reference into the view, so the assignment below stores the new number there
                // for the next digit.
                int& typed = view->TypedPage();
                typed = teletext::TypeDigit(typed, digit);
                m_pageBox.SetWindowText(std::to_string(typed).c_str());
                // A number outside the range is only shown in the box and waits for further
                // digits. One inside opens at its first known sub-page, or at 0 when there is
                // none.
                if (typed >= teletext::kFirstPage && typed <= teletext::kLastPage) {
                    const int first = view->SubPages().First(typed);
                    view->GoToPage(typed, first != teletext::kNoSubPage ? first : 0);
                }
            }
        }
    }
    // Digits go on to the base as well, so the control with the focus still receives them.
    return CFrameWnd::PreTranslateMessage(msg);
}
