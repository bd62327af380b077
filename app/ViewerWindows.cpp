#include "app/ViewerWindows.h"

#include "app/MainFrame.h"

BOOL CVideoWnd::CreateFor(CWnd* frame) {
    const RECT rect{0, 0, 1, 1};
    if (!CreateEx(WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW, CMainFrame::kClassName, "",
                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, frame, 0)) {
        return FALSE;
    }
    ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CSubPlayDlg::CreateFor(CWnd* frame) {
    if (!Create(IDD, frame)) {
        return FALSE;
    }
    ShowWindow(SW_HIDE);
    return TRUE;
}
