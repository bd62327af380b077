// The per-slot windows of the frame: a video window, which the renderer of
// the slot's device draws into and which paints the idle screens, the
// sub-play window that hosts it as a free-standing picture window, and the
// plain pane the programme guide lays over its video area.
#pragma once

#include "app/TwoKeyClock.h"
#include "app/VideoWindowRules.h"
#include "app/resource.h"
#include "framework/Ui.h"
#include "skin/SkinFrame.h"

// A hidden child of the frame of class "SolvaneClass".
class CVideoWnd : public CWnd {
public:
    static constexpr UINT_PTR kRepaintTimer = 950;

    CVideoWnd(IVideoFrame* frame, int slot) : m_pFrame(frame), m_nSlot(slot) {}

    BOOL CreateFor(CWnd* parent);
    int GetSlot() const { return m_nSlot; }
    // The coloured frame shows even while the slot is idle; the frame clears
    // it for the window it makes active.
    BOOL GetShowFrame() const { return m_bShowFrame; }
    void SetShowFrame(BOOL show) { m_bShowFrame = show; }
    // An idle window asks for something to play instead of its picture.
    void SetPrompt(BOOL prompt) { m_bPrompt = prompt; }

    // The proposal with the undragged side fitted to x:y from this window's
    // current screen rectangle.
    RECT FitRectToAspect(const RECT& proposed, int x, int y, BOOL keepHeight) const;
    void RedrawIdlePicture();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSizing(UINT edge, LPRECT rect);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    bool IsActive() const { return m_pFrame != nullptr && m_pFrame->GetActiveVideoIndex() == m_nSlot; }
    // Neither active nor idle while several slots show at once.
    bool IsBusyInMultiWindow() const;
    VideoPaintFacts GatherFacts() const;

    IVideoFrame* m_pFrame;
    int m_nSlot;
    BOOL m_bShowFrame = TRUE;
    BOOL m_bPrompt = FALSE;
    UINT_PTR m_nRepaintTimer = 0;
};

// Dialog 250 "Sub Play Window", created hidden with the frame as parent.
class CSubPlayDlg : public CDialog {
public:
    enum { IDD = IDD_SUB_PLAY };
    static constexpr UINT_PTR kResizeTimer = 101;
    // wParam 1 asks the frame to lay its windows out again.
    static constexpr UINT kLayoutWindowsMessage = 0x6CB;

    CSubPlayDlg(IVideoFrame* frame, int slot, ITickSource* ticks = nullptr);

    BOOL CreateFor(CWnd* parent);
    int GetSlot() const { return m_nSlot; }
    void SetVideoWindow(CWnd* window, int device);
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSizing(UINT edge, LPRECT rect);
    afx_msg void OnClose();
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    bool HasDevices() const { return m_pFrame != nullptr && m_pFrame->HasDeviceManager(); }
    void PaintFrameBorder();
    void RestartResizeTimer();
    // Two-key commands go to the frame; true when the key was one of them.
    bool HandleTwoKeys(const MSG& msg);

    IVideoFrame* m_pFrame;
    CWnd* m_pVideoWnd = nullptr;
    UINT_PTR m_nResizeTimer = 0;
    int m_nSlot;
    HACCEL m_hAccelTable = nullptr;
    SystemTickSource m_systemTicks;
    ITickSource* m_pTicks;
    TwoKeyTracker m_twoKeys;
    BOOL m_bAcceleratorPause = FALSE;
};

// The video area of the programme guide: passes double-clicks and mouse
// moves to its owner and paints nothing.
class CVideoPaneWnd : public CWnd {
public:
    explicit CVideoPaneWnd(CWnd* owner) : m_pOwner(owner) {}

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    CWnd* m_pOwner;
};
