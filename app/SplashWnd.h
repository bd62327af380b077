// The splash window shown while the main frame builds itself. Start-up only
// allows it here; showing and hiding it come with the skinned interface.
#pragma once

#include <windows.h>

class CSplashWnd {
public:
    // Allows the splash window (class-wide).
    static void EnableSplashScreen(BOOL enable);

private:
    static BOOL s_bEnabled;
};
