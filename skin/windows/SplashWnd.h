// The splash picture in a borderless window centred on the screen while the
// main frame builds itself. At most one exists at a time.
#pragma once

#include "framework/Ui.h"

class CSplashWnd : public CWnd {
public:
    // Allows the splash window (class-wide).
    static void EnableSplashScreen(BOOL enable);
    // Shows the bitmap (not owned); FALSE without a bitmap, before the splash
    // is allowed, while one is shown or when the window cannot be made. The
    // time value has no effect.
    static BOOL ShowSplashScreen(int time, HBITMAP bitmap, CWnd* parent);
    static void HideSplashScreen();
    static CSplashWnd* Current() { return s_current; }

    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);

protected:
    void PostNcDestroy() override;

private:
    explicit CSplashWnd(HBITMAP picture);
    ~CSplashWnd() override;

    HBITMAP picture_;

    static BOOL s_bEnabled;
    static CSplashWnd* s_current;

    DECLARE_MESSAGE_MAP()
};
