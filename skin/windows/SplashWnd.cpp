/*
 * Shows a bitmap in a pop-up window that owns itself. The constructor stores the object in
 * s_current, which blocks a second splash until the destructor clears it. Hiding destroys the
 * window, and PostNcDestroy then deletes the object.
 */
#include "skin/windows/SplashWnd.h"

BOOL CSplashWnd::s_bEnabled = FALSE;
CSplashWnd* CSplashWnd::s_current = nullptr;

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashWnd::CSplashWnd(HBITMAP picture) : picture_(picture) { s_current = this; }

CSplashWnd::~CSplashWnd() {
    if (s_current == this)
        s_current = nullptr;
}

void CSplashWnd::EnableSplashScreen(BOOL enable) { s_bEnabled = enable; }

BOOL CSplashWnd::ShowSplashScreen(int, HBITMAP bitmap, CWnd* parent) {
    if (!bitmap || !s_bEnabled || s_current)
        return FALSE;
    BITMAP info = {};
    ::GetObjectA(bitmap, sizeof info, &info);
    auto* splash = new CSplashWnd(bitmap);
    const char* windowClass = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    if (!splash->CreateEx(0, windowClass, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, info.bmWidth, info.bmHeight,
                          parent ? parent->m_hWnd : nullptr, nullptr)) {
        delete splash;
        return FALSE;
    }
    splash->CenterWindow();
    // Paints at once, without waiting for a message loop that may not be running yet.
    splash->UpdateWindow();
    return TRUE;
}

void CSplashWnd::HideSplashScreen() {
    if (!s_current)
        return;
    s_current->DestroyWindow();
    // Repaints at once what the splash covered.
    if (CWnd* main = AfxGetMainWnd())
        main->UpdateWindow();
}

void CSplashWnd::OnPaint() {
    CPaintDC dc(this);
    BITMAP info = {};
    if (!::GetObjectA(picture_, sizeof info, &info))
        return;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    HGDIOBJ old = memory.SelectObject(picture_);
    dc.BitBlt(0, 0, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

void CSplashWnd::OnTimer(UINT_PTR) { HideSplashScreen(); }

// Objects must therefore come from new, and nothing may touch one after its DestroyWindow.
void CSplashWnd::PostNcDestroy() { delete this; }
