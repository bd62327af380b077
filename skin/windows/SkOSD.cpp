/*
 * Shows a short text in a window of its own over an anchor window. Create makes the window and
 * must succeed before a text can appear; after that Present hides it, measures and places it again
 * when following, shows it and starts the timers. The display timer ends the text and the follow
 * timer moves the window after its anchor. The placement is kept in screen coordinates and shared
 * by Present and FollowAnchor, and m_nPaintCount lets each text be painted once.
 */
#include "skin/windows/SkOSD.h"

#include <cstdlib>

BEGIN_MESSAGE_MAP(CSkOSD, CWnd)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

SkinRect ToSkinRect(const RECT& r) { return SkinRect{r.left, r.top, r.right, r.bottom}; }

UINT DrawFormat(int align) {
    switch (align) {
    case kOsdCentre:
        return DT_CENTER;
    case kOsdRight:
        return DT_RIGHT;
    default:
        return DT_LEFT;
    }
}

// The class brush never changes colour, so one serves every display.
HBRUSH TextColourBrush() {
    static const HBRUSH brush = ::CreateSolidBrush(CSkOSD::kTextColour);
    return brush;
}

std::unique_ptr<CFont> MakeFont(const LOGFONTA& description) {
    auto font = std::make_unique<CFont>();
    if (!font->CreateFontIndirect(&description))
        return nullptr;
    return font;
}

}  // namespace

CSkOSD::CSkOSD() {
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    // A negative height asks for the character height without internal leading; a screen 1080 high
    // gives -54.
    m_logFont.lfHeight = -(screenHeight / 20);
    m_logFont.lfWeight = FW_NORMAL;
    m_logFont.lfCharSet = DEFAULT_CHARSET;
    m_logFont.lfOutPrecision = OUT_STRING_PRECIS;
    m_logFont.lfClipPrecision = CLIP_STROKE_PRECIS;
    m_nX = static_cast<int>(screenWidth * 0.05);
    m_nY = static_cast<int>(screenHeight * 0.85);
    m_rcPlaced = SkinRect{m_nX, m_nY, m_nX + 1, m_nY + 1};
    // Only looked up: the library is loaded already and stays so.
    if (HMODULE user = ::GetModuleHandleA("USER32.DLL"))
        m_pfnSetLayered = reinterpret_cast<SetLayeredAttributesFn>(
            reinterpret_cast<void (*)()>(::GetProcAddress(user, "SetLayeredWindowAttributes")));
    m_pFont = MakeFont(m_logFont);
}

CSkOSD::~CSkOSD() = default;

BOOL CSkOSD::Create(const RECT* rect, CWnd* anchor, BOOL follow, BOOL autoHide, BOOL child, int align,
                    int vertical) {
    // Alignment, anchor and flags are stored before the window exists because the ShowText call at
    // the end already places by them.
    m_nAlign = align;
    m_nVertical = vertical;
    const RECT place = rect ? *rect : RECT{m_nX, m_nY, m_nX + 1, m_nY + 1};
    m_nX = place.left;
    m_nY = place.top;
    m_hAnchor = anchor ? anchor->GetSafeHwnd() : nullptr;
    m_bFollow = follow;
    m_bAutoHide = autoHide;
    const char* windowClass =
        AfxRegisterWndClass(0, nullptr, TextColourBrush(), ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION)));
    if (!CreateEx(WS_EX_TOOLWINDOW, windowClass, "CSkOSD", child ? WS_CHILD : WS_POPUP, place, anchor, 0))
        return FALSE;
    // The layered style has to be set before the colour key. Pixels in the background colour then
    // turn transparent; without the function the window stays opaque.
    if (m_pfnSetLayered) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        m_pfnSetLayered(m_hWnd, kBackgroundColour, 0, LWA_COLORKEY);
    }
    ShowText("");
    return TRUE;
}

// Only stored: a display timer already running keeps its old period until the next Present.
void CSkOSD::SetShowTime(UINT ms) { m_nShowTime = ms ? ms : kDefaultShowTimeMs; }

void CSkOSD::ShowText(CString text) {
    m_nLines = 1;
    // Stored before presenting because OnPaint draws m_strText, not an argument.
    m_strText = text;
    Present(m_strText, 1, false);
}

void CSkOSD::ShowTextLines(CString text, int lines) {
    m_strText = text;
    if (!m_hWnd || lines == 0)
        return;
    m_nLines = lines;
    Present(m_strText, lines, true);
}

bool CSkOSD::AnchorIsWindow() const { return m_hAnchor && ::IsWindow(m_hAnchor); }

SkinRect CSkOSD::AnchorArea() const {
    // Mapping to a null window turns both corners into screen coordinates.
    RECT client{};
    ::GetClientRect(m_hAnchor, &client);
    ::MapWindowPoints(m_hAnchor, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return OsdArea(ToSkinRect(client));
}

// A child window is positioned in its parent's client coordinates, a popup on the screen, so only
// the child needs converting.
SkinRect CSkOSD::InParentCoordinates(const SkinRect& screen) const {
    if ((GetStyle() & WS_CHILD) == 0)
        return screen;
    POINT corners[2] = {{screen.left, screen.top}, {screen.right, screen.bottom}};
    ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), corners, 2);
    return SkinRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Makes the same substitution as Present, so a follow tick measures the same text and an empty one
// does not seem to have moved.
CString CSkOSD::LaidOutText() const { return m_strText.IsEmpty() ? CString(" ") : m_strText; }

int CSkOSD::MeasureWidth(const CString& text, const SkinRect& area) {
    CClientDC dc(this);
    int width = 0;
    if (CFont* old = m_pFont ? dc.SelectObject(m_pFont.get()) : nullptr) {
        TEXTMETRICA metrics{};
        dc.GetTextMetrics(&metrics);
        // One average character is added as spare room: an extent of 190 with an average of 10
        // asks for 200.
        width = metrics.tmAveCharWidth + dc.GetTextExtent(text).cx;
        dc.SelectObject(old);
    } else {
        width = dc.GetTextExtent(text).cx;
    }
    return OsdTextWidth(width, area);
}

void CSkOSD::Present(const CString& text, int lines, bool centreOverAnchor) {
    if (!m_hWnd)
        return;
    ShowWindow(SW_HIDE);
    if (m_nDisplayTimer && m_bAutoHide)
        StopDisplayTimer();
    const CString laidOut = text.IsEmpty() ? CString(" ") : text;
    if (!m_pFont)
        return;
    // Without following, the window keeps the rectangle it got from Create.
    if (!m_bFollow) {
        // Reset before showing, or OnPaint would skip the new text.
        m_nPaintCount = 0;
        ShowWindow(SW_SHOWNOACTIVATE);
    } else if (AnchorIsWindow()) {
        const SkinRect area = AnchorArea();
        // A positive height means the whole character cell, so an area 480 high gives 30 per line
        // and two lines take 60.
        m_logFont.lfHeight = OsdFollowFontHeight(area);
        // If the new font cannot be made, the previous one stays in use.
        if (auto font = MakeFont(m_logFont))
            m_pFont = std::move(font);
        const int width = MeasureWidth(laidOut, area);
        // Kept in screen coordinates, as FollowAnchor compares against it before converting.
        m_rcPlaced = OsdPlace(area, width, lines * std::abs(m_logFont.lfHeight), m_nAlign, m_nVertical);
        const SkinRect placed = InParentCoordinates(m_rcPlaced);
        SetWindowPos(&wndTop, placed.left, placed.top, placed.Width(), placed.Height(), SWP_NOACTIVATE);
        if (centreOverAnchor && m_nVertical == kOsdMiddle && m_nAlign == kOsdCentre)
            CenterWindow(CWnd::FromHandle(m_hAnchor));
        m_nPaintCount = 0;
        ShowWindow(SW_SHOWNOACTIVATE);
    }
    // The anchor keeps the keyboard.
    if (AnchorIsWindow())
        ::SetFocus(m_hAnchor);
    // Setting a timer with the same id replaces it, so each text gets its full show time.
    if (m_bAutoHide)
        m_nDisplayTimer = SetTimer(kDisplayTimer, m_nShowTime);
    // Started for every display; FollowAnchor ignores the ticks when following is off.
    KillTimer(kFollowTimer);
    SetTimer(kFollowTimer, kFollowPeriodMs);
}

void CSkOSD::StopDisplayTimer() {
    KillTimer(kDisplayTimer);
    m_nDisplayTimer = 0;
}

void CSkOSD::SetHold(BOOL hold) {
    m_bHold = hold;
    // Releasing the hold ends the text at once if its timer is still set; without a timer it stays
    // up.
    if (hold || !m_nDisplayTimer)
        return;
    // ShowText shows the window and sets the display timer again, so hiding and stopping must come
    // after it.
    ShowText("  ");
    ShowWindow(SW_HIDE);
    StopDisplayTimer();
}

void CSkOSD::OnTimer(UINT_PTR id) {
    // While held, the tick is ignored but the timer keeps running, so m_nDisplayTimer stays set
    // for SetHold to find.
    if (id == kDisplayTimer && !m_bHold) {
        m_strText = "  ";
        // Blanks are painted before hiding, since drawing to a hidden window has no effect.
        DrawText(m_strText);
        ShowWindow(SW_HIDE);
        StopDisplayTimer();
        KillTimer(kFollowTimer);
    } else if (id == kFollowTimer) {
        FollowAnchor();
    }
    CWnd::OnTimer(id);
}

void CSkOSD::FollowAnchor() {
    if (!m_bFollow || !IsWindowVisible() || !AnchorIsWindow())
        return;
    const SkinRect area = AnchorArea();
    const int width = MeasureWidth(LaidOutText(), area);
    // The font stays the one of the last Present; only the position and width are worked out
    // again.
    const SkinRect placed = OsdPlace(area, width, m_nLines * std::abs(m_logFont.lfHeight), m_nAlign, m_nVertical);
    // The comparison is with the last applied placement, so slow drift adds up: at one pixel per
    // tick the fourth tick moves the window.
    if (!OsdFollowMoves(m_rcPlaced, placed))
        return;
    m_rcPlaced = placed;
    const SkinRect moved = InParentCoordinates(placed);
    MoveWindow(moved.left, moved.top, moved.Width(), moved.Height(), TRUE);
}

void CSkOSD::Paint(CDC& dc, const CString& text) {
    RECT client{};
    GetClientRect(&client);
    // The fill is the key colour, so on a layered window only the text remains visible.
    dc.FillSolidRect(&client, kBackgroundColour);
    CFont* old = m_pFont ? dc.SelectObject(m_pFont.get()) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kTextColour);
    dc.DrawText(text, &client, DrawFormat(m_nAlign));
    if (old)
        dc.SelectObject(old);
}

void CSkOSD::OnPaint() {
    // Constructed before the early return because it validates the update region; otherwise
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    // Drawn once per text, so the follow moves do not redraw it each tick.
    if (m_nPaintCount != 0)
        return;
    Paint(dc, m_strText);
    ++m_nPaintCount;
}

// Paints at once, outside WM_PAINT, and leaves m_nPaintCount alone.
void CSkOSD::DrawText(CString text) {
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    Paint(dc, text);
}

// Paint fills the whole client itself; erasing with the class brush would first flash the text
// colour.
BOOL CSkOSD::OnEraseBkgnd(CDC*) { return TRUE; }
