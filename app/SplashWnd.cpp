/*
 * Holds one class-wide flag, which stays off until EnableSplashScreen sets it.
 */
#include "app/SplashWnd.h"

BOOL CSplashWnd::s_bEnabled = FALSE;

void CSplashWnd::EnableSplashScreen(BOOL enable) { s_bEnabled = enable; }
