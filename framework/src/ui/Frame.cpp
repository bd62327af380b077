// Frame windows.
#include "framework/Frame.h"

#include <cstring>

#include "framework/App.h"
#include "framework/Menu.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CLOSE()
    ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, void*) {
    m_nIDResource = resourceId;
    HINSTANCE resources = AfxGetResourceHandle();
    char title[256] = {};
    ::LoadStringA(resources, resourceId, title, sizeof title);
    if (char* lineFeed = std::strchr(title, '\n'))
        *lineFeed = '\0';
    m_hAccelTable = ::LoadAcceleratorsA(resources, MAKEINTRESOURCEA(resourceId));
    HMENU menu = ::LoadMenuA(resources, MAKEINTRESOURCEA(resourceId));
    if (!CreateEx(0, nullptr, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  parent ? parent->m_hWnd : nullptr, menu)) {
        // The object is gone with its window; a menu that never reached a
        // window is still ours to free.
        if (menu != nullptr && ::IsMenu(menu))
            ::DestroyMenu(menu);
        return FALSE;
    }
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

BOOL CFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent,
                       const char* menuName, DWORD exStyle, void*) {
    HMENU menu = menuName != nullptr ? ::LoadMenuA(AfxGetResourceHandle(), menuName) : nullptr;
    const bool defaultPlace = CRect(rect) == rectDefault;
    if (!CreateEx(exStyle, className, title, style, defaultPlace ? CW_USEDEFAULT : rect.left,
                  defaultPlace ? CW_USEDEFAULT : rect.top,
                  defaultPlace ? CW_USEDEFAULT : rect.right - rect.left,
                  defaultPlace ? CW_USEDEFAULT : rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, menu)) {
        if (menu != nullptr && ::IsMenu(menu))
            ::DestroyMenu(menu);
        return FALSE;
    }
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

void CFrameWnd::ActivateFrame(int showCommand) {
    if (showCommand == -1)
        showCommand = IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(showCommand);
    BringWindowToTop();
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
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
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable != nullptr &&
        ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) {
    if (CWnd::OnCmdMsg(id, code, extra, probe))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, code, extra, probe);
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
    if (sysMenu || popup == nullptr)
        return;
    CCmdUI state;
    state.m_pMenu = popup;
    state.m_nIndexMax = static_cast<UINT>(popup->GetMenuItemCount());
    for (UINT index = 0; index < state.m_nIndexMax; ++index) {
        UINT id = popup->GetMenuItemID(static_cast<int>(index));
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;   // separators and submenus
        state.m_nID = id;
        state.m_nIndex = index;
        state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    }
}

void CFrameWnd::OnHelp() { WinHelp(0, HELP_CONTENTS); }
