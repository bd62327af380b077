/*
 * Keeps text over a background picture in an off-screen bitmap: ComposeBuffer builds it from
 * background, font, colour and text, and BlitBuffer copies it to the window from OnPaint and
 * SetInfoText. The setters store their values without redrawing, so a new colour or background
 * appears after the next SetInfoText or enable change. The background and tooltip are borrowed
 * pointers that must stay valid while set, whereas the buffer and the font are owned. Create makes
 * the window before the font, because the font height is measured from the client area.
 */
#include "skin/windows/DspInfoWnd.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CDspInfoWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

CDspInfoWnd::CDspInfoWnd() = default;

CDspInfoWnd::~CDspInfoWnd() = default;

BOOL CDspInfoWnd::Create(CWnd* parent, const RECT* rect, int, CBitmap* background, int, CToolTipCtrl* tooltip) {
    if (!parent || !rect)
        return FALSE;
    const char* windowClass =
        AfxRegisterWndClass(0, nullptr, nullptr, ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION)));
    if (!CreateEx(WS_EX_TOOLWINDOW, windowClass, "CDspInfoWnd", WS_CHILD | WS_VISIBLE | WS_DISABLED, *rect, parent,
                  0))
        return FALSE;
    CreateDefaultFont();
    // Has to follow CreateEx, because the tool is registered just when the window handle exists.
    SetToolTip(tooltip);
    SetBackground(background);
    return TRUE;
}

void CDspInfoWnd::CreateDefaultFont() {
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    LOGFONTA description{};
    // A negative height asks for character height without internal leading: a client area 20
    // pixels high gives -18.
    description.lfHeight = -(client.bottom - client.top - 2);
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfOutPrecision = OUT_STRING_PRECIS;
    description.lfClipPrecision = CLIP_STROKE_PRECIS;
    // One byte less than the field is copied, so the zero from the initialiser remains as
    // terminator.
    std::strncpy(description.lfFaceName, m_strFace.GetString(), LF_FACESIZE - 1);
    CreateTextFont(description);
}

void CDspInfoWnd::CreateTextFont(LOGFONTA description) {
    // The old font goes first; if the new one cannot be made, ComposeBuffer draws with the device
    // context's default font.
    m_pFont.reset();
    auto font = std::make_unique<CFont>();
    if (font->CreateFontIndirect(&description))
        m_pFont = std::move(font);
}

void CDspInfoWnd::SetForeColor(COLORREF colour) { m_crText = colour; }

void CDspInfoWnd::SetFontFace(CString face) {
    if (!face.IsEmpty())
        m_strFace = face;
}

void CDspInfoWnd::SetToolTip(CToolTipCtrl* tooltip) {
    m_pToolTip = tooltip;
    if (m_pToolTip && m_hWnd)
        m_pToolTip->AddTool(this, "");
}

void CDspInfoWnd::SetBackground(CBitmap* background) { m_pBackground = background; }

int CDspInfoWnd::SetInfoText(CString text) {
    if (!m_hWnd)
        return 0;
    m_strText = text;
    ComposeBuffer();
    {
        // Copies the buffer at once instead of waiting for WM_PAINT; the block releases the device
        // context before the tooltip is touched.
        CClientDC dc(this);
        BlitBuffer(dc);
    }
    if (m_pToolTip && m_pToolTip->GetSafeHwnd())
        m_pToolTip->UpdateTipText(m_strText, this);
    return 1;
}

void CDspInfoWnd::ComposeBuffer() {
    BITMAP picture{};
    // Without a usable background the previous buffer stays as it was and continues to be painted.
    if (!m_hWnd || !m_pBackground || !m_pBackground->GetSafeHandle() || !m_pBackground->GetBitmap(&picture))
        return;
    RECT client{};
    GetClientRect(&client);
    CClientDC windowDc(this);
    // Built in a local first, so a failed creation leaves the old buffer in place. It must match
    // the window's context, since a new memory context holds a monochrome bitmap.
    auto buffer = std::make_unique<CBitmap>();
    if (!buffer->CreateCompatibleBitmap(&windowDc, client.right, client.bottom))
        return;
    m_pBuffer = std::move(buffer);

    CDC source;
    CDC target;
    source.CreateCompatibleDC(&windowDc);
    target.CreateCompatibleDC(&windowDc);
    CBitmap* oldSource = source.SelectObject(m_pBackground);
    CBitmap* oldTarget = target.SelectObject(m_pBuffer.get());
    target.SetStretchBltMode(COLORONCOLOR);
    target.StretchBlt(0, 0, client.right, client.bottom, &source, 0, 0, picture.bmWidth, picture.bmHeight, SRCCOPY);
    CFont* oldFont = m_pFont ? target.SelectObject(m_pFont.get()) : nullptr;
    target.SetBkMode(TRANSPARENT);
    target.SetTextColor(m_crText);
    target.DrawText(m_strText, &client, m_nFormat);
    Invalidate(FALSE);
    if (oldFont)
        target.SelectObject(oldFont);
    // The buffer must leave this context before BlitBuffer selects it, because a bitmap can be
    // selected into one context at a time.
    target.SelectObject(oldTarget);
    source.SelectObject(oldSource);
}

void CDspInfoWnd::BlitBuffer(CDC& dc) {
    BITMAP info{};
    if (!m_pBuffer || !m_pBuffer->GetBitmap(&info))
        return;
    RECT client{};
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(m_pBuffer.get());
    dc.SetStretchBltMode(COLORONCOLOR);
    // The buffer is scaled to the current client area, so after a resize the old image is
    // stretched until the next composition.
    dc.StretchBlt(0, 0, client.right, client.bottom, &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    memory.SelectObject(old);
}

void CDspInfoWnd::OnPaint() {
    CPaintDC dc(this);
    BlitBuffer(dc);
}

// Reporting the background as erased stops the system from filling it before the buffer is copied
// over it.
BOOL CDspInfoWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CDspInfoWnd::OnEnable(BOOL enable) {
    CWnd::OnEnable(enable);
    // No drawing is needed here: ComposeBuffer invalidates the window and OnPaint follows.
    ComposeBuffer();
}

// The parent sees the clicks, in this window's client coordinates.
BOOL CDspInfoWnd::PreTranslateMessage(MSG* msg) {
    if (msg->hwnd == m_hWnd && (msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP)) {
        if (CWnd* parent = GetParent())
            parent->PostMessage(msg->message, msg->wParam, msg->lParam);
    }
    return CWnd::PreTranslateMessage(msg);
}
