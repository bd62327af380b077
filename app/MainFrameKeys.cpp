// The frame's window-system commands (full screen, restore, minimise), keys
// and mouse, application commands and the right-click menu.
#include "app/MainFrame.h"

#include "app/ContextMenuModel.h"
#include "app/RemoteInput.h"
#include "app/ViewerWindows.h"
#include "app/WindowPlacement.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "skin/windows/FavoriteListWnd.h"
#include "skin/windows/MainPanel.h"

namespace {

// The delay runs from the last mouse movement in full screen: OnSysCommand starts it on entry and
// OnMouseMove starts it afresh.
constexpr UINT kCursorHideMs = 5000;
// The styles full screen takes away: caption and sizing frame.
constexpr DWORD kFrameStyles = WS_CAPTION | WS_THICKFRAME;
constexpr const char* kTitle = "Lumarq";
constexpr const char* kRecordingTitle = "Recording";

// The desktop window covers the primary monitor with the taskbar area included, so a frame given
// this rectangle leaves no taskbar strip free, unlike a plain maximise.
RECT DesktopRect() {
    RECT desktop{};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    return desktop;
}

// A key of the frame's own accelerators, posted to the frame: it reaches
// this program only, through its message loop and accelerator table.
void PostKey(HWND frame, const SynthesisedKey& key) {
    // Bit 0 is a repeat count of one, bits 16 to 23 hold the scan code and bit 24 marks an
    // extended key. Scan code 0x1C gives 0x001C0001, or 0x011C0001 when extended. The key-up
    // message adds bits 30 and 31, the key having been down and now being released, which makes
    // 0xC01C0001 of the first.
    const LPARAM down = 1 | (static_cast<LPARAM>(key.scanCode) << 16) | (key.extended ? (1L << 24) : 0);
    ::PostMessageA(frame, WM_KEYDOWN, key.virtualKey, down);
    ::PostMessageA(frame, WM_KEYUP, key.virtualKey, down | (1L << 30) | (1L << 31));
}

}  // namespace

// ---------------------------------------------------------------- system commands

void CMainFrame::ShowCursorAgain() {
    // Zero in m_nCursorTimer means that no hide is pending. The timer goes first, so a hide that
    // is already due cannot follow the cursor's return.
    if (m_nCursorTimer != 0) {
        KillTimer(kTimerFullScreenHide);
        m_nCursorTimer = 0;
    }
    // Windows keeps a display count and shows the cursor from zero upwards, so after several hides
    // a single call would not bring it back.
    while (::ShowCursor(TRUE) < 0) {
    }
}

// The work falls into two halves around DefWindowProc. Before it the frame still has its old
// shape, which is when positions are saved; after it IsZoomed and IsIconic tell what the command
// really led to, and styles, panels and video follow that result.
void CMainFrame::OnSysCommand(UINT code, LPARAM lParam) {
    // The low four bits belong to the system: a double click on the caption sends 0xF032, which
    // must still compare equal to SC_MAXIMIZE, 0xF030.
    const UINT command = code & 0xFFF0;
    if (command == SC_CLOSE && GetPlayState(FALSE, -1) == kStateNotSetUp) {
        return;
    }
    const bool sizing = command == SC_MAXIMIZE || command == SC_RESTORE || command == SC_MINIMIZE;
    if (sizing) {
        HideOsdWindows();
    }
    ShowCursorAgain();
    // Taken before the command runs, because afterwards a return from the taskbar could not be
    // told from a return from full screen.
    const BOOL wasMinimised = IsIconic();
    if (command == SC_MAXIMIZE) {
        // Must be read before the next line hides the list, or leaving full screen would never
        // bring it back.
        m_bFavoriteWasVisible = IsFavoriteWindowVisible();
        ShowFavoriteWindow(FALSE);
        ShowControlPanel(FALSE);
        // Only a normal window's rectangle is worth keeping. Saving a minimised or already
        // maximised one would lose the place to return to.
        if (!IsIconic() && !IsZoomed()) {
            GetWindowRect(&m_rcNormal);
            m_settings.playWindowPos = FormatWindowPos(m_rcNormal, 0);
        }
        m_nCursorTimer = SetTimer(kTimerFullScreenHide, kCursorHideMs, nullptr);
        SetFocus();
        // Insets are measured against the client area, so they are saved while it still has the
        // size they were placed in.
        RememberPipPositions();
    } else if (command == SC_RESTORE) {
        // Provisional when a minimised frame comes back into full screen: the zoomed branch below
        // then decides again by showPanelFullScreen.
        ShowControlPanel(m_settings.showPanel != 0);
    } else if (command == SC_MINIMIZE) {
        if (!IsIconic() && !IsZoomed()) {
            GetWindowRect(&m_rcNormal);
            m_settings.playWindowPos = FormatWindowPos(m_rcNormal, 0);
        }
        RememberPipPositions();
    }
    SendMessage(WM_APP_LAYOUT_WINDOWS, 0);
    // The unmasked code goes on, since the system uses the low bits that were dropped for the
    // comparisons.
    CFrameWnd::DefWindowProc(WM_SYSCOMMAND, code, lParam);
    // Closing may have destroyed the window, so nothing below may touch it.
    if (command == SC_CLOSE || !::IsWindow(m_hWnd)) {
        return;
    }
    if (!sizing) {
        return;
    }

    const HWND order = m_settings.topMost ? HWND_TOPMOST : HWND_NOTOPMOST;
    if (IsZoomed()) {
        // Full screen: the whole desktop, without caption and frame.
        ModifyStyle(kFrameStyles, 0);
        // The styles are already gone here. Windows recalculates the frame only on
        // SWP_FRAMECHANGED, so the style change and this move belong together.
        const RECT desktop = DesktopRect();
        ::SetWindowPos(m_hWnd, order, desktop.left, desktop.top, desktop.right - desktop.left,
                       desktop.bottom - desktop.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        ShowControlPanel(m_settings.showPanelFullScreen == 1);
        ShowFavoriteWindow(FALSE);
    } else if (!IsIconic()) {
        ModifyStyle(0, kFrameStyles);
        // After a minimised frame comes back, Windows has already placed it, so the other branch
        // only has the border redrawn and leaves position and size alone.
        if (command == SC_RESTORE && !wasMinimised) {
            // Back to exactly the rectangle kept when full screen began.
            ::SetWindowPos(m_hWnd, order, m_rcNormal.left, m_rcNormal.top, m_rcNormal.right - m_rcNormal.left,
                           m_rcNormal.bottom - m_rcNormal.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
            ShowFavoriteWindow(m_bFavoriteWasVisible);
        } else {
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (!m_bClosing) {
        SetAspectRatioMode(IsZoomed() ? static_cast<int>(m_settings.fullScreenRatio) : 2, -1);
    }
    // A minimised frame has no useful client area, and placing video in it would shrink the
    // pictures to nothing.
    if (!IsIconic()) {
        RECT client{};
        GetClientRect(&client);
        SetVideoPosition(client, -1);
        PlacePipWindows();
        Invalidate();
    }

    CString title;
    GetWindowText(title);
    // The recording title is put on when the frame is minimised while recording and taken off by
    // the next sizing command that leaves it open. With device index 1 active in PIP the title
    // becomes "Lumarq #2", in Single just "Lumarq".
    if (!IsIconic() && title == kRecordingTitle) {
        CString restored = kTitle;
        if (m_nLayoutMode != kLayoutSingle) {
            restored.Format("%s #%d", kTitle, m_nActiveWindow + 1);
        }
        SetWindowText(restored);
    } else if (IsIconic() && GetPlayState(FALSE, -1) == kStateRecording) {
        SetWindowText(kRecordingTitle);
    }
}

void CMainFrame::OnCmdMinimize() { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE); }

// Going through WM_SYSCOMMAND gives the key and the menu the same saving and restoring as the
// caption buttons.
void CMainFrame::OnCmdFullScreen() { SendMessage(WM_SYSCOMMAND, IsZoomed() ? SC_RESTORE : SC_MAXIMIZE); }

void CMainFrame::OnUpdateCmdFullScreen(CCmdUI* cmdUi) { cmdUi->Enable(TRUE); }

void CMainFrame::OnCmdControlPanel() {
    m_settings.showPanel = m_settings.showPanel ? 0 : 1;
    ShowControlPanel(m_settings.showPanel == 1 && !IsZoomed());
}

// This setting is separate from showPanel. In a normal window it is only stored, and OnSysCommand
// applies it at the next full screen.
void CMainFrame::OnCmdShowPanelFullScreen() {
    m_settings.showPanelFullScreen = m_settings.showPanelFullScreen ? 0 : 1;
    if (IsZoomed()) {
        ShowControlPanel(m_settings.showPanelFullScreen == 1);
    }
}

void CMainFrame::ShowControlPanel(BOOL show) {
    if (m_pMainPanel != nullptr && m_pMainPanel->m_hWnd != nullptr)
        m_pMainPanel->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

// Showing creates the list window the first time; hiding never does.
void CMainFrame::ShowFavoriteWindow(BOOL show) {
    if (show && !MakeFavoriteWindow())
        return;
    if (m_pFavoriteWnd != nullptr && m_pFavoriteWnd->m_hWnd != nullptr)
        m_pFavoriteWnd->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

BOOL CMainFrame::IsFavoriteWindowVisible() const {
    return m_pFavoriteWnd != nullptr && m_pFavoriteWnd->m_hWnd != nullptr && m_pFavoriteWnd->IsWindowVisible();
}

// ---------------------------------------------------------------- keys and mouse

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
    // While recording, Enter and Ctrl+N play (which keeps the recording
    // going) instead of being accelerators.
    if (msg->message == WM_KEYDOWN && GetPlayState(FALSE, -1) == kStateRecording &&
        (msg->wParam == VK_RETURN || (msg->wParam == 'N' && (::GetKeyState(VK_CONTROL) & 0x8000) != 0))) {
        // Returning TRUE afterwards marks the key as handled, so neither the accelerator table nor
        // the focused window sees it.
        SendMessage(WM_COMMAND, ID_CMD_PLAY);
        return TRUE;
    }
    return CFrameWnd::PreTranslateMessage(msg);
}

void CMainFrame::OnMouseMove(UINT, CPoint point) {
    // Windows also sends mouse moves when the pointer stands still, for example when a window
    // changes beneath it. Without the comparison those would bring the hidden cursor back.
    if (point != m_ptLastMouse && IsZoomed()) {
        ShowCursorAgain();
        m_nCursorTimer = SetTimer(kTimerFullScreenHide, kCursorHideMs, nullptr);
    }
    m_ptLastMouse = point;
    Default();
}

// TRUE tells Windows that the command was used. One without a matching key goes to Default, so the
// system can still act on it.
LRESULT CMainFrame::OnAppCommand(WPARAM, LPARAM lParam) {
    const std::optional<SynthesisedKey> key = KeyForAppCommand(AppCommandOf(static_cast<uint32_t>(lParam)));
    if (!key) {
        return Default();
    }
    PostKey(m_hWnd, *key);
    return TRUE;
}

// ---------------------------------------------------------------- help

void CMainFrame::WinHelp(DWORD_PTR, UINT command) {
    const CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pszHelpFilePath == nullptr) {
        return;
    }
    CString path = app->m_pszHelpFilePath;
    // The suffix has four characters. A shorter path gives a negative index and is turned away;
    // "Viewer.HLP" gives 6 and becomes "Viewer.chm".
    const int extension = path.GetLength() - 4;
    if (extension < 0 || path.Mid(extension).CompareNoCase(".HLP") != 0) {
        return;
    }
    path = path.Left(extension) + ".chm";
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    using HtmlHelpFunction = HWND(WINAPI*)(HWND, const char*, UINT, DWORD_PTR);
    // Loaded on first use and not freed here, because a help window it opened goes on running its
    // code.
    HMODULE library = ::GetModuleHandleA("hhctrl.ocx");
    if (library == nullptr) {
        library = ::LoadLibraryA("hhctrl.ocx");
    }
    if (library == nullptr) {
        return;
    }
    const auto htmlHelp =
        reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(::GetProcAddress(library, "HtmlHelpA")));
    if (htmlHelp != nullptr) {
        htmlHelp(m_hWnd, path, command == 2 ? 2 : 0, 0);
    }
}

// ---------------------------------------------------------------- right-click menu

HMENU CMainFrame::BuildContextMenuHandle() {
    // The caller owns the returned menu and has to destroy it. Null means that Windows could not
    // create one.
    ContextMenuFacts facts;
    facts.playState = GetPlayState(FALSE, -1);
    facts.deviceCount = m_pDeviceManager ? m_pDeviceManager->GetDeviceCount() : 0;
    facts.teletextOn = m_bTeletextViewerOpen != FALSE;
    facts.muted = IsMutedBySpeakers() != FALSE;
    facts.favouriteWindowVisible = IsFavoriteWindowVisible() != FALSE;
    facts.maximised = IsZoomed() != FALSE;
    facts.panelShownFullScreen = m_settings.showPanelFullScreen == 1;
    facts.topMost = m_settings.topMost != 0;
    const std::vector<ContextMenuItem> items = BuildContextMenu(
        facts, [this](unsigned id) { return std::string(LoadLangText(static_cast<int>(id))); },
        [](const char* key) { return std::string(LangText(key)); });
    const HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr) {
        return nullptr;
    }
    for (const ContextMenuItem& item : items) {
        if (item.id == 0) {
            ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuA(menu, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED), item.id, item.text.c_str());
        }
    }
    return menu;
}

void CMainFrame::OnContextMenu(CWnd*, CPoint point) {
    // This also stops the hide timer, so the cursor does not vanish while the menu is open.
    if (IsZoomed()) {
        ShowCursorAgain();
    }
    // Windows closes a popup menu on a click elsewhere only if its owner is in the foreground.
    SetForegroundWindow();
    const HMENU menu = BuildContextMenuHandle();
    if (menu == nullptr) {
        return;
    }
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}
