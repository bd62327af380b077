// Frame windows: loaded from a resource (title string, menu, accelerator
// table and icon under one identifier), translating their accelerators, and
// routing unhandled commands to the application.
#pragma once

#include <windows.h>

#include "framework/Window.h"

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

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Keyboard messages go through the accelerator table.
    BOOL PreTranslateMessage(MSG* msg) override;
    // This frame's handlers, then the application's.
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) override;
    // The frame object is deleted with its window.
    void PostNcDestroy() override;

    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;
    // Menu items without a handler are disabled when the menu opens.
    BOOL m_bAutoMenuEnable = TRUE;

    afx_msg void OnClose();
    // Runs the update handlers of the items of a menu about to open.
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    // ID_HELP: the frame's WinHelp with the help contents.
    afx_msg void OnHelp();

protected:
    UINT m_nIDResource = 0;

    DECLARE_MESSAGE_MAP()
};
