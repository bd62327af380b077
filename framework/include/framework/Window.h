// Command targets and windows: the handle map, the window procedure that
// dispatches through the message maps, command routing and reflection of
// control notifications, and the wrappers of the USER window calls.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "framework/Geometry.h"
#include "framework/MessageMap.h"
#include "framework/Object.h"
#include "framework/String.h"

class CDataExchange;
class CDC;
class CFont;
class CMenu;
class CRgn;
class CScrollBar;

// Codes of CCmdTarget::OnCmdMsg besides the WM_COMMAND notification codes.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

// Command identifiers the class library itself handles or sends.
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_HELP 0xE146

// The class library's idle notice, sent by modal loops to the dialog or sheet
// while no message waits (wParam MSGF_DIALOGBOX, lParam the idle count).
#define WM_KICKIDLE 0x036A

// Filled by OnCmdMsg when asked only whether a handler exists.
struct CmdHandlerProbe {
    bool found = false;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Runs the handler of a command (code CN_COMMAND or a control
    // notification code) or of a command-state query (CN_UPDATE_COMMAND_UI,
    // extra is the CCmdUI) from this object's tables. With a probe, only
    // reports whether a handler exists. TRUE when handled.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe);

    virtual const fw::MessageMap* GetMessageMap() const;

protected:
    static const fw::MessageMap* GetThisMessageMap();
};

// Shows the wait cursor while it lives and puts the previous cursor back.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR previous_;
};

// The state of one command's user-interface element (a menu item or a
// control) while update handlers run.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);   // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(const char* text);

    // Asks the target's handlers; without one, and when asked to, disables
    // the element. TRUE when an update handler ran.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    CMenu* m_pMenu = nullptr;     // the menu holding the item, or
    CWnd* m_pOther = nullptr;     // the control
    BOOL m_bEnableChanged = FALSE;
};

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    // Destroys a window that is still attached.
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    bool operator==(const CWnd& other) const { return m_hWnd == other.m_hWnd; }
    bool operator!=(const CWnd& other) const { return m_hWnd != other.m_hWnd; }

    // The object attached to a window; for a window without one, a temporary
    // object that lives until the next idle time (null for a null handle).
    static CWnd* FromHandle(HWND hwnd);
    // The attached object only, or null.
    static CWnd* FromHandlePermanent(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Attaches and routes the window's messages through this object first.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* param = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x,
                          int y, int width, int height, HWND parent, HMENU menuOrId, void* param = nullptr);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* param = nullptr);
    virtual BOOL DestroyWindow();

    // Overridables.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification of this control, sent back by the parent. TRUE eats it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);
    enum AdjustType { adjustBorder = 0, adjustOutside = 1 };
    virtual void CalcWindowRect(RECT* clientRect, UINT adjustType = adjustBorder);
    virtual void DoDataExchange(CDataExchange* dx);

    // Moves data between the members and the controls (DoDataExchange);
    // FALSE when a value did not validate (its message has been shown).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Modal loop: pumps messages, sends WM_KICKIDLE while idle, until
    // EndModalLoop. Returns the result passed to EndModalLoop, -1 on WM_QUIT.
    enum ModalFlags : DWORD { modalShowOnIdle = 1, modalNoKickIdle = 2 };
    int RunModalLoop(DWORD flags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int result);

    // Default processing of the message being handled.
    LRESULT Default();

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);

    // Texts and fonts.
    void SetWindowText(const char* text);
    int GetWindowText(char* buffer, int maxCount) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;

    // Dialog items.
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    void SetDlgItemText(int id, const char* text);
    int GetDlgItemText(int id, char* buffer, int maxCount) const;
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;

    // Styles.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);

    // State and placement.
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL IsChild(const CWnd* window) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    void BringWindowToTop();
    BOOL SetForegroundWindow();
    CWnd* SetActiveWindow();
    int SetWindowRgn(HRGN region, BOOL redraw);
    // Standard insertion places for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void InvalidateRgn(CRgn* region, BOOL erase = TRUE);
    void ValidateRect(const RECT* rect);
    void UpdateWindow();
    BOOL RedrawWindow(const RECT* rect = nullptr, CRgn* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);

    // Relations.
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT command) const;
    CWnd* GetLastActivePopup() const;
    static CWnd* GetActiveWindow();
    static CWnd* GetFocus();
    static CWnd* GetDesktopWindow();
    static CWnd* GetForegroundWindow();
    static CWnd* FindWindow(const char* className, const char* windowName);
    static CWnd* WindowFromPoint(POINT point);
    CWnd* SetFocus();
    CWnd* SetCapture();

    // Timers, menus, icons, scroll bars and the rest.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    HICON SetIcon(HICON icon, BOOL big);
    void DragAcceptFiles(BOOL accept = TRUE);
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

    // Tooltips for parts of this window: while enabled, each mouse message
    // of this window or a child asks OnToolHitTest for the tool under the
    // point and the thread's tooltip control shows it. A tool whose text is
    // a callback asks its window with WM_NOTIFY TTN_NEEDTEXTA or
    // TTN_NEEDTEXTW (idFrom the tool's id), for the message map to answer.
    // The tooltip control is made at the first such message.
    void EnableToolTips(BOOL enable = TRUE);
    BOOL AreToolTipsEnabled() const { return (m_nFlags & flagToolTips) != 0; }
    // The tool at a client point: fills the window, id, flags and rectangle
    // (the text is the callback unless set) and returns a code that changes
    // when the tool does; -1 when there is none (the default).
    virtual INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOA* info) const;

    // Handlers with the default processing, for derived classes to call.
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* scrollBar);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    // Owner-draw: the default passes the record on to the control's object.
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnSetFocus(CWnd* oldWindow);
    afx_msg void OnKillFocus(CWnd* newWindow);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnMouseLeave();
    afx_msg void OnEnable(BOOL enable);
    afx_msg BOOL OnDeviceChange(UINT event, DWORD_PTR data);
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);

    // Called by the window procedure after WM_NCDESTROY: detaches, ends the
    // message loop when this was the main window, then PostNcDestroy.
    void FinishNcDestroy();
    // Attaches a window being created (the creation hook calls it).
    void AttachNewWindow(HWND hwnd);

protected:
    // Stands for a fixed handle, such as the insertion places above.
    explicit CWnd(HWND placeholder);

    // Sends a control's notification back to the control's object.
    static BOOL ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL IsReflectable(UINT message) const;

    WNDPROC m_pfnSuper;      // the window procedure this object stands in front of
    UINT m_nFlags;
    int m_nModalResult;
    enum WindowFlags : UINT {
        flagContinueModal = 0x1,
        flagModalLoop = 0x2,
        flagTemporary = 0x4,
        flagToolTips = 0x8,
    };

    DECLARE_MESSAGE_MAP()
};

// The class library's window procedure: window classes registered with it
// dispatch through the attached object's message map.
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers a window class; one that already exists counts as success.
BOOL AfxRegisterClass(WNDCLASSA* windowClass);
// Registers (once) and names a class with our window procedure and the given
// look; the name is valid until the program ends.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                HICON icon = nullptr);

namespace fw {
// Offers a message to the PreTranslateMessage of the window it is for and of
// each parent (for pop-ups, each owner) up to and including stopAt.
BOOL WalkPreTranslateTree(HWND stopAt, MSG* msg);
// Messages after which the idle processing runs again.
bool IsIdleMessage(const MSG& msg);
// Frees the temporary objects that FromHandle made on this thread.
void DeleteTemporaryObjects();
}  // namespace fw
