// The frame's on-screen displays: pop-ups owned by the frame (the main text's
// window a child of it from its first text on), most of them kept over the
// frame's client area.
#include "app/MainFrame.h"

void CMainFrame::CreateOsdWindows() {
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    const RECT dot{0, 0, 1, 1};
    struct Placement {
        RECT rect;
        BOOL follow;
        int align;
        int vertical;
        BOOL hold;
    };
    const Placement placements[kOsdCreated] = {
        {dot, TRUE, kOsdCentre, kOsdMiddle, FALSE},
        {dot, TRUE, kOsdRight, kOsdTop, FALSE},
        {dot, TRUE, kOsdLeft, kOsdTop, FALSE},
        {RECT{100, 100, 800, 200}, FALSE, kOsdLeft, kOsdTop, FALSE},
        {dot, TRUE, kOsdCentre, kOsdBottom, FALSE},
        {dot, TRUE, kOsdCentre, kOsdMiddle, TRUE},
        {RECT{20, 20, screenWidth - 20, static_cast<int>(screenHeight * 0.15)}, FALSE, kOsdRight, kOsdTop, FALSE},
    };
    for (int index = 0; index < kOsdCreated; ++index) {
        const Placement& p = placements[index];
        m_Osd[index].Create(&p.rect, this, p.follow, TRUE, FALSE, p.align, p.vertical);
        m_Osd[index].SetHold(p.hold);
    }
}

// Each text gets the window anew, as a child of the frame: a top-level pop-up
// is hidden and shown again through the window manager, which holds the
// frame's thread up (under Wine without one, two seconds a text).
void CMainFrame::RecreateMainOsd() {
    CSkOSD& osd = m_Osd[kOsdMainText];
    if (osd.GetSafeHwnd())
        osd.DestroyWindow();
    const RECT dot{0, 0, 1, 1};
    osd.Create(&dot, this, TRUE, TRUE, TRUE, kOsdCentre, kOsdMiddle);
    osd.SetHold(FALSE);
}

void CMainFrame::DestroyOsdWindows() {
    for (CSkOSD& osd : m_Osd) {
        if (osd.GetSafeHwnd())
            osd.DestroyWindow();
    }
}
