// Frame windows: loaded from a resource (title string, menu, accelerator
// table and icon under one identifier), translating their accelerators, and
// routing unhandled commands to the application.
#pragma once

#include <windows.h>

#include "framework/Window.h"

class CControlBar;
class CDocument;
class CView;
struct CCreateContext;

// Child window identifiers of a frame: its toolbar and its view.
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_PANE_FIRST 0xE900

// Sent to the main window's descendants while the program is idle, so that
// control bars bring their buttons' states up to date.
#define WM_IDLEUPDATECMDUI 0x0363

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;

    // Title from string resourceId (up to its first line feed), menu,
    // accelerators and icon of the same identifier. On failure the object has
    // been deleted (as after any destruction of a frame's window).
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                           void* context = nullptr);
    BOOL Create(const char* className, const char* title, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr, const char* menuName = nullptr,
                DWORD exStyle = 0, void* context = nullptr);
    virtual void ActivateFrame(int showCommand = -1);
    // Sends WM_INITIALUPDATE to the views and shows the frame when asked.
    void InitialUpdateFrame(CDocument* document, BOOL makeVisible);

    // The view that takes the commands first; set when the frame makes it.
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view);
    CDocument* GetActiveDocument() const;
    // Makes the view of the context as the child of the given identifier.
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    // Control bars along the top edge, the view in the rest of the client area.
    virtual void RecalcLayout();
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Keyboard messages go through the accelerator table.
    BOOL PreTranslateMessage(MSG* msg) override;
    // The active view's (and its document's) handlers, this frame's, then
    // the application's.
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) override;
    // The frame object is deleted with its window.
    void PostNcDestroy() override;

    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;
    // Menu items without a handler are disabled when the menu opens.
    BOOL m_bAutoMenuEnable = TRUE;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* oldWindow);
    // Closing the frame of a document closes the document.
    afx_msg void OnClose();
    // Runs the update handlers of the items of a menu about to open.
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    // ID_HELP: the frame's WinHelp with the help contents.
    afx_msg void OnHelp();

protected:
    // Makes the view when the frame is created from a template.
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);

    UINT m_nIDResource = 0;
    CView* m_pViewActive = nullptr;

    DECLARE_MESSAGE_MAP()
};
