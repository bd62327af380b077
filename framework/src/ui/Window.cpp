// Windows: handle map, window procedure, dispatch through the message maps,
// command routing and reflection, and the modal loop.
#include "framework/Window.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "framework/App.h"
#include "framework/Controls.h"
#include "framework/Gdi.h"
#include "framework/Menu.h"
#include "Internal.h"

namespace {

// Window property holding the procedure a subclassed window had before ours,
// so a window whose object went away still reaches it.
const char kSuperProcProperty[] = "FwSuperWndProc";

// Permanent objects by handle, for every thread. Never destroyed, so objects
// with static storage may still look themselves up while the program ends.
struct PermanentMap {
    std::mutex lock;
    std::unordered_map<HWND, CWnd*> windows;
};

PermanentMap& Permanent() {
    static PermanentMap* map = new PermanentMap;
    return *map;
}

void ReleaseTemporaryWindow(CWnd* window) { window->m_hWnd = nullptr; }

thread_local fw::TemporaryMap<HWND, CWnd, ReleaseTemporaryWindow> t_temporaryWindows;
thread_local fw::CurrentMessage t_currentMessage;

// Creation hook state of this thread.
thread_local CWnd* t_pendingWindow = nullptr;
thread_local HHOOK t_creationHook = nullptr;
thread_local int t_creationDepth = 0;

// Windows the system makes on its own while ours are created.
bool IsSystemHelperWindow(HWND hwnd) {
    char name[64] = {};
    ::GetClassNameA(hwnd, name, sizeof name);
    return lstrcmpiA(name, "IME") == 0 || strncmp(name, "MSCTFIME", 8) == 0;
}

LRESULT CALLBACK CreationHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_pendingWindow != nullptr) {
        HWND hwnd = reinterpret_cast<HWND>(wParam);
        if (!IsSystemHelperWindow(hwnd)) {
            CWnd* window = t_pendingWindow;
            t_pendingWindow = nullptr;
            window->AttachNewWindow(hwnd);
        }
    }
    return ::CallNextHookEx(t_creationHook, code, wParam, lParam);
}

const fw::MessageEntry* FindWindowMessage(const fw::MessageMap* map, UINT message) {
    for (; map != nullptr; map = map->base ? map->base() : nullptr) {
        for (const fw::MessageEntry* entry = map->entries; entry->kind != fw::EntryKind::End; ++entry) {
            if (entry->kind == fw::EntryKind::Message && entry->message == message)
                return entry;
            if (entry->kind == fw::EntryKind::RegisteredMessage && message != 0 && *entry->registered == message)
                return entry;
        }
    }
    return nullptr;
}

const fw::MessageEntry* FindReflected(const fw::MessageMap* map, fw::EntryKind kind, UINT code) {
    for (; map != nullptr; map = map->base ? map->base() : nullptr) {
        for (const fw::MessageEntry* entry = map->entries; entry->kind != fw::EntryKind::End; ++entry) {
            if (entry->kind == kind && entry->message == code)
                return entry;
        }
    }
    return nullptr;
}

// Answers a command-state query only to learn whether the command is enabled.
class EnableProbe : public CCmdUI {
public:
    void Enable(BOOL on) override {
        enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(const char*) override {}
    bool enabled = true;
};

}  // namespace

// ---------------------------------------------------------------- helpers

namespace fw {

const CurrentMessage& GetCurrentMessage() { return t_currentMessage; }

CreationHook::CreationHook(CWnd* window) {
    t_pendingWindow = window;
    if (t_creationDepth++ == 0)
        t_creationHook = ::SetWindowsHookExA(WH_CBT, CreationHookProc, nullptr, ::GetCurrentThreadId());
}

CreationHook::~CreationHook() {
    t_pendingWindow = nullptr;
    if (--t_creationDepth == 0 && t_creationHook != nullptr) {
        ::UnhookWindowsHookEx(t_creationHook);
        t_creationHook = nullptr;
    }
}

CWnd* WndFromHandle(HWND hwnd) { return CWnd::FromHandle(hwnd); }

CScrollBar* ScrollBarFromHandle(HWND hwnd) {
    return static_cast<CScrollBar*>(CWnd::FromHandle(hwnd));
}

void DeleteTemporaryObjects() {
    t_temporaryWindows.Clear();
    DeleteTemporaryGdiObjects();
    DeleteTemporaryMenus();
}

BOOL WalkPreTranslateTree(HWND stopAt, MSG* msg) {
    bool tipsAsked = false;
    for (HWND hwnd = msg->hwnd; hwnd != nullptr; hwnd = ::GetParent(hwnd)) {
        CWnd* window = CWnd::FromHandlePermanent(hwnd);
        // The nearest window with tooltips answers for the point.
        if (window != nullptr && !tipsAsked && window->AreToolTipsEnabled()) {
            FilterToolTipMessage(window, msg);
            tipsAsked = true;
        }
        if (window != nullptr && window->PreTranslateMessage(msg))
            return TRUE;
        if (hwnd == stopAt)
            break;
    }
    return FALSE;
}

bool IsIdleMessage(const MSG& msg) {
    static thread_local POINT lastPoint{-1, -1};
    static thread_local UINT lastMouseMessage = 0;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        bool same = msg.message == lastMouseMessage && msg.pt.x == lastPoint.x && msg.pt.y == lastPoint.y;
        lastPoint = msg.pt;
        lastMouseMessage = msg.message;
        return !same;
    }
    // Painting and the caret's blink timer do not end idleness.
    return msg.message != WM_PAINT && msg.message != 0x0118;
}

}  // namespace fw

// ---------------------------------------------------------------- window procedure

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* window = CWnd::FromHandlePermanent(hwnd);
    if (window == nullptr) {
        auto super = reinterpret_cast<WNDPROC>(::GetPropA(hwnd, kSuperProcProperty));
        if (super != nullptr)
            return ::CallWindowProcA(super, hwnd, message, wParam, lParam);
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    fw::CurrentMessage saved = t_currentMessage;
    t_currentMessage = {hwnd, message, wParam, lParam};
    LRESULT result = window->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == window)
        window->FinishNcDestroy();
    t_currentMessage = saved;
    return result;
}

BOOL AfxRegisterClass(WNDCLASSA* windowClass) {
    WNDCLASSA existing;
    if (::GetClassInfoA(windowClass->hInstance, windowClass->lpszClassName, &existing))
        return TRUE;
    return ::RegisterClassA(windowClass) != 0;
}

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::mutex lock;
    static auto* names = new std::unordered_map<std::string, std::string>;
    char key[96];
    wsprintfA(key, "Fw:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor), static_cast<void*>(background),
              static_cast<void*>(icon));
    std::lock_guard<std::mutex> guard(lock);
    auto found = names->find(key);
    if (found != names->end())
        return found->second.c_str();
    WNDCLASSA windowClass{};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = AfxWndProc;
    windowClass.hInstance = AfxGetInstanceHandle();
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background;
    windowClass.hIcon = icon;
    windowClass.lpszClassName = key;
    if (!AfxRegisterClass(&windowClass))
        return nullptr;
    return names->emplace(key, key).first->second.c_str();
}

// ---------------------------------------------------------------- CCmdTarget

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const fw::MessageMap* CCmdTarget::GetThisMessageMap() {
    static const fw::MessageEntry entries[] = {{fw::EntryKind::End, 0, 0, 0, nullptr, nullptr}};
    static const fw::MessageMap map = {nullptr, entries};
    return &map;
}

const fw::MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) {
    const bool update = code == CN_UPDATE_COMMAND_UI;
    for (const fw::MessageMap* map = GetMessageMap(); map != nullptr; map = map->base ? map->base() : nullptr) {
        for (const fw::MessageEntry* entry = map->entries; entry->kind != fw::EntryKind::End; ++entry) {
            if (id < entry->firstId || id > entry->lastId)
                continue;
            if (update ? entry->kind != fw::EntryKind::UpdateUi
                       : entry->kind != fw::EntryKind::Command || entry->message != static_cast<UINT>(code))
                continue;
            if (probe != nullptr) {
                probe->found = true;
                return TRUE;
            }
            fw::Invocation call{WM_COMMAND, 0, 0, id, extra, nullptr};
            entry->invoke(this, call);
            return TRUE;
        }
    }
    return FALSE;
}

// ---------------------------------------------------------------- CCmdUI

void CCmdUI::Enable(BOOL on) {
    if (m_pMenu != nullptr)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    else if (m_pOther != nullptr)
        m_pOther->EnableWindow(on);
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
    if (m_pMenu != nullptr)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    else if (m_pOther != nullptr)
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

void CCmdUI::SetRadio(BOOL on) {
    if (m_pMenu != nullptr) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        ::GetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &info);
        info.fType |= MFT_RADIOCHECK;
        ::SetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &info);
    }
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(const char* text) {
    if (m_pMenu != nullptr) {
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
    } else if (m_pOther != nullptr) {
        m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
    m_bEnableChanged = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (disableIfNoHandler && !m_bEnableChanged) {
        CmdHandlerProbe probe;
        if (!target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &probe))
            Enable(FALSE);
    }
    return handled;
}

// ---------------------------------------------------------------- CWnd: objects and handles

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_nFlags(0), m_nModalResult(0) {}

CWnd::CWnd(HWND placeholder) : m_hWnd(placeholder), m_pfnSuper(nullptr), m_nFlags(flagTemporary),
                               m_nModalResult(0) {}

CWnd::~CWnd() {
    if (m_hWnd == nullptr || (m_nFlags & flagTemporary))
        return;
    // Detached first, so the window's last messages do not reach an object
    // that is half gone.
    HWND hwnd = m_hWnd;
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    if (FromHandlePermanent(hwnd) == this) {
        if (m_pfnSuper != nullptr && ::IsWindow(hwnd)) {
            ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
            ::RemovePropA(hwnd, kSuperProcProperty);
        }
        Detach();
        ::DestroyWindow(hwnd);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    if (hwnd == nullptr)
        return nullptr;
    PermanentMap& map = Permanent();
    std::lock_guard<std::mutex> guard(map.lock);
    auto found = map.windows.find(hwnd);
    return found == map.windows.end() ? nullptr : found->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (hwnd == nullptr)
        return nullptr;
    if (CWnd* permanent = FromHandlePermanent(hwnd))
        return permanent;
    return t_temporaryWindows.Get(hwnd, [hwnd] {
        CWnd* window = new CWnd;
        window->m_hWnd = hwnd;
        window->m_nFlags |= flagTemporary;
        return window;
    });
}

BOOL CWnd::Attach(HWND hwnd) {
    if (hwnd == nullptr || m_hWnd != nullptr)
        return FALSE;
    PermanentMap& map = Permanent();
    std::lock_guard<std::mutex> guard(map.lock);
    if (!map.windows.emplace(hwnd, this).second)
        return FALSE;
    m_hWnd = hwnd;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd != nullptr) {
        PermanentMap& map = Permanent();
        std::lock_guard<std::mutex> guard(map.lock);
        auto found = map.windows.find(hwnd);
        if (found != map.windows.end() && found->second == this)
            map.windows.erase(found);
    }
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!Attach(hwnd))
        return FALSE;
    PreSubclassWindow();
    auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    if (previous != AfxWndProc) {
        m_pfnSuper = previous;
        ::SetPropA(hwnd, kSuperProcProperty, reinterpret_cast<HANDLE>(previous));
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    HWND control = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return control != nullptr && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow() {
    if (m_hWnd == nullptr)
        return nullptr;
    if (m_pfnSuper != nullptr) {
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        ::RemovePropA(m_hWnd, kSuperProcProperty);
        m_pfnSuper = nullptr;
    }
    return Detach();
}

void CWnd::AttachNewWindow(HWND hwnd) {
    Attach(hwnd);
    PreSubclassWindow();
    auto classProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    if (classProc != AfxWndProc) {
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
        m_pfnSuper = classProc;
        ::SetPropA(hwnd, kSuperProcProperty, reinterpret_cast<HANDLE>(classProc));
    }
}

void CWnd::FinishNcDestroy() {
    HWND hwnd = m_hWnd;
    if (m_nFlags & flagToolTips) {
        fw::ForgetToolTips(hwnd);
        m_nFlags &= ~flagToolTips;
    }
    if (CWinThread* thread = AfxGetThread(); thread != nullptr && thread->m_pMainWnd == this) {
        thread->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    if (m_pfnSuper != nullptr) {
        if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) == AfxWndProc)
            ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    ::RemovePropA(hwnd, kSuperProcProperty);
    Detach();
    PostNcDestroy();
}

// ---------------------------------------------------------------- CWnd: creation

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* param) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* param) {
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, void* param) {
    CREATESTRUCTA cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = style;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = menuOrId;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    fw::EnsureCommonControls();
    HWND hwnd;
    {
        fw::CreationHook hook(this);
        hwnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                 cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    }
    return hwnd != nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// ---------------------------------------------------------------- CWnd: dispatch

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper != nullptr)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    const fw::CurrentMessage& current = fw::GetCurrentMessage();
    return DefWindowProc(current.message, current.wParam, current.lParam);
}

BOOL CWnd::IsReflectable(UINT message) const {
    return message == WM_DRAWITEM || message == WM_MEASUREITEM;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT notifyResult = 0;
        if (!OnNotify(wParam, lParam, &notifyResult))
            return FALSE;
        *result = notifyResult;
        return TRUE;
    }
    if (const fw::MessageEntry* entry = FindWindowMessage(GetMessageMap(), message)) {
        fw::Invocation call{message, wParam, lParam, 0, nullptr, nullptr};
        *result = entry->invoke(this, call);
        return TRUE;
    }
    if (IsReflectable(message)) {
        HWND child = nullptr;
        if (message == WM_DRAWITEM) {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (item->CtlType != ODT_MENU)
                child = item->hwndItem;
        } else {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (item->CtlType != ODT_MENU)
                child = ::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID));
        }
        if (child != nullptr && ReflectToChild(child, message, wParam, lParam, result))
            return TRUE;
    }
    return FALSE;
}

BOOL CWnd::ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    CWnd* control = FromHandlePermanent(child);
    return control != nullptr && control->OnChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        const fw::MessageEntry* entry =
            FindReflected(GetMessageMap(), fw::EntryKind::ReflectCommand, HIWORD(wParam));
        if (entry == nullptr)
            return FALSE;
        fw::Invocation call{message, wParam, lParam, LOWORD(wParam), nullptr, result};
        entry->invoke(this, call);
        if (result != nullptr)
            *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        const fw::MessageEntry* entry = FindReflected(GetMessageMap(), fw::EntryKind::ReflectNotify, header->code);
        if (entry == nullptr)
            return FALSE;
        LRESULT notifyResult = 0;
        fw::Invocation call{message, wParam, lParam, static_cast<UINT>(header->idFrom), header, &notifyResult};
        entry->invoke(this, call);
        if (result != nullptr)
            *result = notifyResult;
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    auto control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (control == nullptr) {
        // A menu or accelerator command that its update handler disables is
        // dropped, as the disabled menu item could not have been chosen.
        code = CN_COMMAND;
        EnableProbe probe;
        probe.m_nID = id;
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        if (!probe.enabled)
            return TRUE;
    } else if (::GetParent(control) == m_hWnd) {
        LRESULT ignored = 0;
        if (ReflectToChild(control, WM_COMMAND, wParam, lParam, &ignored))
            return TRUE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    (void)wParam;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->hwndFrom != nullptr && ReflectToChild(header->hwndFrom, WM_NOTIFY, wParam, lParam, result))
        return TRUE;
    const UINT id = static_cast<UINT>(header->idFrom);
    for (const fw::MessageMap* map = GetMessageMap(); map != nullptr; map = map->base ? map->base() : nullptr) {
        for (const fw::MessageEntry* entry = map->entries; entry->kind != fw::EntryKind::End; ++entry) {
            if ((entry->kind != fw::EntryKind::Notify && entry->kind != fw::EntryKind::NotifyEx) ||
                entry->message != header->code || id < entry->firstId || id > entry->lastId)
                continue;
            fw::Invocation call{WM_NOTIFY, wParam, lParam, id, header, result};
            LRESULT handled = entry->invoke(this, call);
            if (entry->kind == fw::EntryKind::Notify || handled)
                return TRUE;
        }
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::WinHelp(DWORD_PTR data, UINT command) {
    CWinApp* app = AfxGetApp();
    ::WinHelpA(m_hWnd, app != nullptr ? app->m_pszHelpFilePath : nullptr, command, data);
}

void CWnd::CalcWindowRect(RECT* clientRect, UINT adjustType) {
    DWORD exStyle = GetExStyle();
    if (adjustType == adjustOutside)
        exStyle &= ~WS_EX_CLIENTEDGE;
    ::AdjustWindowRectEx(clientRect, GetStyle(), FALSE, exStyle);
}

void CWnd::DoDataExchange(CDataExchange*) {}

// ---------------------------------------------------------------- CWnd: modal loop

int CWnd::RunModalLoop(DWORD flags) {
    bool idle = true;
    LONG idleCount = 0;
    bool showOnIdle = (flags & modalShowOnIdle) && !(GetStyle() & WS_VISIBLE);
    m_nFlags |= flagModalLoop;
    MSG msg;
    while (ContinueModal() && m_hWnd != nullptr) {
        while (idle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (showOnIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                showOnIdle = false;
            }
            if ((flags & modalNoKickIdle) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++))
                idle = false;
            if (!ContinueModal() || m_hWnd == nullptr)
                break;
        }
        if (!ContinueModal() || m_hWnd == nullptr)
            break;
        if (!fw::PumpThreadMessage(msg)) {
            m_nFlags &= ~(flagModalLoop | flagContinueModal);
            return -1;
        }
        if (fw::IsIdleMessage(msg)) {
            idle = true;
            idleCount = 0;
        }
    }
    m_nFlags &= ~(flagModalLoop | flagContinueModal);
    return m_nModalResult;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & flagContinueModal) != 0; }

void CWnd::EndModalLoop(int result) {
    m_nModalResult = result;
    if (m_nFlags & flagContinueModal) {
        m_nFlags &= ~flagContinueModal;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    }
}

// ---------------------------------------------------------------- CWnd: operations

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageA(child, message, wParam, lParam);
        if (deep && ::GetWindow(child, GW_CHILD) != nullptr)
            FromHandle(child)->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

void CWnd::SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }

int CWnd::GetWindowText(char* buffer, int maxCount) const { return ::GetWindowTextA(m_hWnd, buffer, maxCount); }

void CWnd::GetWindowText(CString& text) const {
    int length = ::GetWindowTextLengthA(m_hWnd);
    char* buffer = text.GetBuffer(length);
    ::GetWindowTextA(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

void CWnd::SetFont(CFont* font, BOOL redraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const {
    auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    return font != nullptr ? CFont::FromHandle(font) : nullptr;
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

int CWnd::SetDlgCtrlID(int id) {
    return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, id));
}

void CWnd::SetDlgItemText(int id, const char* text) { ::SetDlgItemTextA(m_hWnd, id, text); }

int CWnd::GetDlgItemText(int id, char* buffer, int maxCount) const {
    return static_cast<int>(::GetDlgItemTextA(m_hWnd, id, buffer, maxCount));
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    HWND control = ::GetDlgItem(m_hWnd, id);
    if (control == nullptr) {
        text.Empty();
        return 0;
    }
    FromHandle(control)->GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }

UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    ::CheckRadioButton(m_hWnd, firstId, lastId, checkId);
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id) {
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED)
            return id;
    }
    return 0;
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }

DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }

namespace {
BOOL ModifyWindowLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags) {
    DWORD style = static_cast<DWORD>(::GetWindowLongA(hwnd, index));
    DWORD changed = (style & ~remove) | add;
    if (style == changed)
        return FALSE;
    ::SetWindowLongA(hwnd, index, static_cast<LONG>(changed));
    if (swpFlags != 0)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    return ModifyWindowLong(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
    return ModifyWindowLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
BOOL CWnd::IsChild(const CWnd* window) const { return window && ::IsChild(m_hWnd, window->m_hWnd); }

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint) {
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }
void CWnd::ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }

void CWnd::ClientToScreen(RECT* rect) const {
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
}

void CWnd::ScreenToClient(RECT* rect) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    RECT area;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const bool child = (GetStyle() & WS_CHILD) != 0;
    HWND reference = alternateOwner ? alternateOwner->m_hWnd : ::GetParent(m_hWnd);
    RECT center = area;
    if (child) {
        ::GetClientRect(reference, &center);
        area = center;
    } else if (reference != nullptr && ::IsWindowVisible(reference) && !::IsIconic(reference)) {
        ::GetWindowRect(reference, &center);
    }
    RECT self;
    ::GetWindowRect(m_hWnd, &self);
    const int width = self.right - self.left;
    const int height = self.bottom - self.top;
    int x = (center.left + center.right - width) / 2;
    int y = (center.top + center.bottom - height) / 2;
    if (x + width > area.right) x = area.right - width;
    if (x < area.left) x = area.left;
    if (y + height > area.bottom) y = area.bottom - height;
    if (y < area.top) y = area.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const {
    placement->length = sizeof(WINDOWPLACEMENT);
    return ::GetWindowPlacement(m_hWnd, placement);
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement) { return ::SetWindowPlacement(m_hWnd, placement); }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
int CWnd::SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::InvalidateRgn(CRgn* region, BOOL erase) {
    ::InvalidateRgn(m_hWnd, region ? static_cast<HRGN>(region->m_hObject) : nullptr, erase);
}
void CWnd::ValidateRect(const RECT* rect) { ::ValidateRect(m_hWnd, rect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(const RECT* rect, CRgn* region, UINT flags) {
    return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(region->m_hObject) : nullptr, flags);
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* newParent) { return FromHandle(::SetParent(m_hWnd, newParent ? newParent->m_hWnd : nullptr)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOTOWNER)); }
CWnd* CWnd::GetWindow(UINT command) const { return FromHandle(::GetWindow(m_hWnd, command)); }
CWnd* CWnd::GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* CWnd::FindWindow(const char* className, const char* windowName) {
    return FromHandle(::FindWindowA(className, windowName));
}
CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }

HICON CWnd::SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

void CWnd::DragAcceptFiles(BOOL accept) { ModifyStyleEx(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0); }
int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
int CWnd::GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
    ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}
void CWnd::ShowScrollBar(UINT bar, BOOL show) { ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
    if (caption == nullptr) {
        CWinApp* app = AfxGetApp();
        caption = app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "";
    }
    return fw::ShowMessageBox(m_hWnd, text, caption, type);
}

// ---------------------------------------------------------------- CWnd: default handlers

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT item) {
    LRESULT result = 0;
    const fw::CurrentMessage& current = fw::GetCurrentMessage();
    if (item->CtlType != ODT_MENU &&
        ReflectToChild(item->hwndItem, WM_DRAWITEM, current.wParam, current.lParam, &result))
        return;
    Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT item) {
    LRESULT result = 0;
    const fw::CurrentMessage& current = fw::GetCurrentMessage();
    if (item->CtlType != ODT_MENU &&
        ReflectToChild(::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID)), WM_MEASUREITEM, current.wParam,
                       current.lParam, &result))
        return;
    Default();
}

CWaitCursor::CWaitCursor() : previous_(::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)))) {}

CWaitCursor::~CWaitCursor() { ::SetCursor(previous_); }
