// The per-slot windows of the frame: a video window, which the renderer of
// the slot's device draws into, and the sub-play window that frames it in
// the POP layout. Only their creation is here; what they show and how they
// react comes with the video windows' own code.
#pragma once

#include "app/resource.h"
#include "framework/Ui.h"

// A hidden child of the frame of class "SolvaneClass".
class CVideoWnd : public CWnd {
public:
    explicit CVideoWnd(int slot) : m_nSlot(slot) {}

    BOOL CreateFor(CWnd* frame);
    int GetSlot() const { return m_nSlot; }
    // An idle window plays nothing; the active slot's window is not idle.
    BOOL IsIdle() const { return m_bIdle; }
    void SetIdle(BOOL idle) { m_bIdle = idle; }

private:
    int m_nSlot;
    BOOL m_bIdle = TRUE;
};

// Dialog 250, created hidden with the frame as parent.
class CSubPlayDlg : public CDialog {
public:
    enum { IDD = IDD_SUB_PLAY };
    explicit CSubPlayDlg(int slot) : m_nSlot(slot) {}

    BOOL CreateFor(CWnd* frame);
    int GetSlot() const { return m_nSlot; }

private:
    int m_nSlot;
};
