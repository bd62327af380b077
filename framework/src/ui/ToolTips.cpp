// Tooltips of windows that enabled them: one tooltip control per thread
// holds the one tool under the mouse, asked anew from the window's hit test
// on each mouse message and relayed the message.
#include "Internal.h"

#include "framework/Controls.h"

namespace {

struct ThreadToolTips {
    CToolTipCtrl control;
    INT_PTR hit = -1;     // the current tool's hit code; -1 none
    HWND asker = nullptr;  // the window whose hit test gave the tool
    TTTOOLINFOA tool{};    // window, id and flags of the current tool
};

// Lives as long as its thread; the control's window dies with its owner.
thread_local ThreadToolTips* t_tips = nullptr;

ThreadToolTips& Tips() {
    if (t_tips == nullptr)
        t_tips = new ThreadToolTips;
    return *t_tips;
}

void DropTool(ThreadToolTips& tips) {
    if (tips.hit == -1)
        return;
    if (tips.control.m_hWnd != nullptr) {
        TTTOOLINFOA info{};
        info.cbSize = sizeof info;
        info.hwnd = tips.tool.hwnd;
        info.uId = tips.tool.uId;
        tips.control.SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
    tips.hit = -1;
    tips.asker = nullptr;
}

bool IsToolMouseMessage(UINT message) {
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return true;
    default:
        return false;
    }
}

bool EnsureControl(ThreadToolTips& tips, HWND window) {
    if (tips.control.m_hWnd != nullptr)
        return true;
    // The old control went with its owner, and its tool with it.
    tips.hit = -1;
    tips.asker = nullptr;
    return tips.control.Create(CWnd::FromHandle(::GetAncestor(window, GA_ROOT))) != FALSE;
}

}  // namespace

namespace fw {

void FilterToolTipMessage(CWnd* window, MSG* msg) {
    if (!IsToolMouseMessage(msg->message))
        return;
    ThreadToolTips& tips = Tips();
    if (!EnsureControl(tips, window->m_hWnd))
        return;
    POINT point = msg->pt;
    ::ScreenToClient(window->m_hWnd, &point);
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    const INT_PTR hit = window->OnToolHitTest(CPoint(point), &info);
    if (info.hwnd == nullptr)
        info.hwnd = window->m_hWnd;
    if (hit != tips.hit || info.hwnd != tips.tool.hwnd || info.uId != tips.tool.uId) {
        DropTool(tips);
        if (hit != -1) {
            if (info.lpszText == nullptr)
                info.lpszText = LPSTR_TEXTCALLBACKA;
            // The messages come from here, not from subclassing the window.
            info.uFlags &= ~TTF_SUBCLASS;
            if (tips.control.SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info))) {
                tips.hit = hit;
                tips.asker = window->m_hWnd;
                tips.tool = info;
                tips.tool.lpszText = nullptr;
                tips.control.Activate(TRUE);
            }
        }
    }
    if (tips.hit == -1)
        return;
    MSG relay = *msg;
    relay.hwnd = (tips.tool.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tips.tool.uId) : tips.tool.hwnd;
    POINT local = msg->pt;
    ::ScreenToClient(relay.hwnd, &local);
    relay.lParam = MAKELPARAM(local.x, local.y);
    tips.control.RelayEvent(&relay);
}

void ForgetToolTips(HWND window) {
    if (t_tips != nullptr && (t_tips->asker == window || t_tips->tool.hwnd == window))
        DropTool(*t_tips);
}

}  // namespace fw

void CWnd::EnableToolTips(BOOL enable) {
    if (enable) {
        m_nFlags |= flagToolTips;
        return;
    }
    m_nFlags &= ~flagToolTips;
    fw::ForgetToolTips(m_hWnd);
}

INT_PTR CWnd::OnToolHitTest(CPoint, TTTOOLINFOA*) const { return -1; }
