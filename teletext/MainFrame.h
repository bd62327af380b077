// The teletext viewer's frame: the toolbar with the page and sub-page boxes,
// the keys that type page numbers, full screen, the stored placement, the
// subtitle layout over the main program's window, and the messages of the
// main program.
#pragma once

#include "framework/Controls.h"
#include "framework/Frame.h"
#include "framework/Gdi.h"
#include "framework/ToolBar.h"

class CPagoraView;

// The window class of frame and view.
extern const char kPagoraWindowClass[];

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();

    CComboBox* PageBox() { return m_pageBox.m_hWnd != nullptr ? &m_pageBox : nullptr; }
    CComboBox* SubPageBox() { return m_subPageBox.m_hWnd != nullptr ? &m_subPageBox : nullptr; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    afx_msg void OnDestroy();
    afx_msg void OnPageSelected();
    afx_msg void OnSubPageSelected();
    afx_msg void OnSubPageEdited();
    afx_msg LRESULT OnShowPage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStop(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnReset(WPARAM wParam, LPARAM lParam);
    afx_msg void OnAbout();

private:
    CPagoraView* View() const;
    bool IsSubtitleMode() const;
    HWND MainProgramWindow() const;
    void ApplySubtitleLayout();
    void SetRegion(int left, int top, int right, int bottom);
    void ToggleFullScreen(bool simple);
    int NumberIn(CComboBox& box) const;

    CToolBar m_toolBar;
    CComboBox m_pageBox;
    CComboBox m_subPageBox;
    CStatic m_pageLabel;
    CStatic m_subPageLabel;
    CFont m_labelFont;
    DWORD m_renderType = 0;
    bool m_fullScreen = false;
    CRect m_savedRect;
    LONG m_savedStyle = 0;
    bool m_subPageEditing = false;

    DECLARE_MESSAGE_MAP()
};
