// Frame windows.
#include "framework/Frame.h"

#include <cstring>

#include "framework/App.h"
#include "framework/DocView.h"
#include "framework/Menu.h"
#include "framework/ToolBar.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

// The caption, accelerators, menu and icon all come from one resource identifier. After FALSE the
// caller must treat the frame pointer as dead, because PostNcDestroy deletes the object.
BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, void* context) {
    // PreCreateWindow reads this to pick the class icon, so it has to be set before CreateEx.
    m_nIDResource = resourceId;
    HINSTANCE resources = AfxGetResourceHandle();
    char title[256] = {};
    ::LoadStringA(resources, resourceId, title, sizeof title);
    // The caption is the part before the first line feed, so "Editor\nText" gives "Editor". A
    // missing string leaves the zeroed buffer, hence an empty caption.
    if (char* lineFeed = std::strchr(title, '\n'))
        *lineFeed = '\0';
    m_hAccelTable = ::LoadAcceleratorsA(resources, MAKEINTRESOURCEA(resourceId));
    HMENU menu = ::LoadMenuA(resources, MAKEINTRESOURCEA(resourceId));
    if (!CreateEx(0, nullptr, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  parent ? parent->m_hWnd : nullptr, menu, context)) {
        // The object is gone with its window; a menu that never reached a
        // window is still ours to free.
        if (menu != nullptr && ::IsMenu(menu))
            ::DestroyMenu(menu);
        return FALSE;
    }
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

// The last parameter is not passed on, so a view class given there does not reach OnCreateClient.
BOOL CFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent,
                       const char* menuName, DWORD exStyle, void*) {
    HMENU menu = menuName != nullptr ? ::LoadMenuA(AfxGetResourceHandle(), menuName) : nullptr;
    // The default has to be recognised as a whole rectangle: its right and bottom are 0, so
    // subtracting CW_USEDEFAULT from them would not give a usable size.
    const bool defaultPlace = CRect(rect) == rectDefault;
    if (!CreateEx(exStyle, className, title, style, defaultPlace ? CW_USEDEFAULT : rect.left,
                  defaultPlace ? CW_USEDEFAULT : rect.top,
                  defaultPlace ? CW_USEDEFAULT : rect.right - rect.left,
                  defaultPlace ? CW_USEDEFAULT : rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, menu)) {
        // A window that took the menu destroys it too, so IsMenu tells whether the handle is still
        // there to free. Only locals are used here, since the object may be gone.
        if (menu != nullptr && ::IsMenu(menu))
            ::DestroyMenu(menu);
        return FALSE;
    }
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

// -1 lets the frame choose: a minimized one is restored, while any other keeps its size and is
// just shown.
void CFrameWnd::ActivateFrame(int showCommand) {
    if (showCommand == -1)
        showCommand = IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(showCommand);
    BringWindowToTop();
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // A class name given by the caller wins; otherwise one is registered with the resource's icon,
    // or with none when m_nIDResource is 0.
    if (cs.lpszClass == nullptr) {
        HICON icon = m_nIDResource != 0 ? ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIDResource))
                                        : nullptr;
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), icon);
    }
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    // A keystroke that matches an accelerator is used up here and must not be dispatched as well,
    // hence TRUE.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable != nullptr &&
        ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

// Commands go to the active view first, then the frame, then the application, and the first to
// return TRUE ends the search. A view can therefore override a frame's command.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) {
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(id, code, extra, probe))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, probe))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, code, extra, probe);
}

// The window's end is the object's end, so frames must be allocated with new and never deleted by
// their owner.
void CFrameWnd::PostNcDestroy() { delete this; }

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
    // Returning -1 from WM_CREATE makes Windows destroy the new window and fail the creation.
    if (Default() == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    return OnCreateClient(cs, context) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    // Having no view class is not an error: the frame is simply created without a view.
    if (context == nullptr || context->m_pNewViewClass == nullptr)
        return TRUE;
    return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = object != nullptr && object->IsKindOf(RUNTIME_CLASS(CView)) ? static_cast<CView*>(object) : nullptr;
    if (view == nullptr) {
        // CreateObject may have made something that is not a CView; it has no window yet, so it is
        // freed here.
        delete object;
        return nullptr;
    }
    // A view whose window fails deletes itself (PostNcDestroy).
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id, context))
        return nullptr;
    // The first view becomes active without an OnActivateView call; later changes go through
    // SetActiveView.
    if (m_pViewActive == nullptr)
        m_pViewActive = view;
    return view;
}

void CFrameWnd::SetActiveView(CView* view) {
    CView* previous = m_pViewActive;
    if (previous == view)
        return;
    // The member changes before either view is told, so a handler that asks the frame already sees
    // the new view. The old view is deactivated before the new one is activated.
    m_pViewActive = view;
    if (previous != nullptr)
        previous->OnActivateView(FALSE, view, previous);
    if (view != nullptr)
        view->OnActivateView(TRUE, view, previous);
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible) {
    // Views get their initial update before layout and display, so the frame first appears with
    // its content ready.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    RecalcLayout();
    if (makeVisible) {
        CWinApp* app = AfxGetApp();
        // Only the main window follows the application's show command; other frames pass -1 and
        // let ActivateFrame decide.
        ActivateFrame(app != nullptr && app->m_pMainWnd == this ? app->m_nCmdShow : -1);
    }
}

void CFrameWnd::RecalcLayout() {
    if (m_hWnd == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    // Visible bars are stacked downwards in window order, and the pane gets what is left. In an
    // 800 by 600 client area, bars of 28 and 22 land at 0 and 28, and the pane starts at 50 with
    // height 550.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CWnd* window = FromHandlePermanent(child);
        if (window == nullptr || !window->IsKindOf(RUNTIME_CLASS(CControlBar)) || !::IsWindowVisible(child))
            continue;
        const int height = static_cast<CControlBar*>(window)->CalcHeight(client.Width());
        ::MoveWindow(child, client.left, client.top, client.Width(), height, TRUE);
        client.top += height;
    }
    if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
        ::MoveWindow(pane, client.left, client.top, client.Width(), client.Height() > 0 ? client.Height() : 0, TRUE);
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
    if (bar == nullptr || bar->m_hWnd == nullptr)
        return;
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    // With delay set, several bars can be switched before one layout; the caller must then run
    // RecalcLayout itself.
    if (!delay)
        RecalcLayout();
}

void CFrameWnd::OnSize(UINT type, int, int) {
    Default();
    // A minimized frame has no useful client area, so the children keep their places until it is
    // restored.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* oldWindow) {
    if (m_pViewActive != nullptr && m_pViewActive->m_hWnd != nullptr)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(oldWindow);
}

void CFrameWnd::OnClose() {
    if (CDocument* document = GetActiveDocument()) {
        // The document takes over the closing, so the frame does not destroy its window here.
        document->OnCloseDocument();
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
    if (sysMenu || popup == nullptr)
        return;
    CCmdUI state;
    state.m_pMenu = popup;
    state.m_nIndexMax = static_cast<UINT>(popup->GetMenuItemCount());
    // The index is the state's own: an update handler may add items (the
    // recent files) and move it past them.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        UINT id = popup->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;   // separators and submenus
        state.m_nID = id;
        // The frame is the target, so OnCmdMsg lets view, frame and application each answer for
        // the item. Automatic disabling is left out for identifiers from 0xF000 up.
        state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    }
}

void CFrameWnd::OnHelp() { WinHelp(0, HELP_CONTENTS); }
