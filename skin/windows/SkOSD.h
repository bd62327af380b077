// The on-screen display: a short text in a fixed colour over the picture, on
// a layered tool window whose background colour is keyed out, for a limited
// time, kept over its anchor window while that moves.
#pragma once

#include <memory>

#include "framework/Ui.h"
#include "skin/windows/OsdLayout.h"

class CSkOSD : public CWnd {
public:
    // Fixed and distinct: the show time is only the display timer's period.
    static constexpr UINT_PTR kDisplayTimer = 1;
    static constexpr UINT_PTR kFollowTimer = 999;
    static constexpr UINT kFollowPeriodMs = 20;
    static constexpr UINT kDefaultShowTimeMs = 3000;
    static constexpr COLORREF kTextColour = RGB(0, 255, 0);
    static constexpr COLORREF kBackgroundColour = RGB(0, 0, 10);

    CSkOSD();
    ~CSkOSD() override;

    // The anchor is also the parent (owner of a pop-up). Shows the empty text.
    virtual BOOL Create(const RECT* rect, CWnd* anchor, BOOL follow, BOOL autoHide, BOOL child, int align,
                        int vertical);
    // 0 means the default of 3000 ms.
    void SetShowTime(UINT ms);
    void ShowText(CString text);
    // 0 lines only stores the text.
    void ShowTextLines(CString text, int lines);
    // While held, the display timer does not end the text; clearing the hold
    // while that timer runs blanks and hides the display at once.
    void SetHold(BOOL hold);
    // Repaints the background and draws the text now, leaving the layout and
    // the stored text alone.
    void DrawText(CString text);

    const CString& Text() const { return m_strText; }
    const SkinRect& PlacedRect() const { return m_rcPlaced; }

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);

protected:
    DECLARE_MESSAGE_MAP()

private:
    typedef BOOL(WINAPI* SetLayeredAttributesFn)(HWND, COLORREF, BYTE, DWORD);

    // Hides, lays out and shows the text, and restarts the timers. A text of
    // several lines in the middle and centred is centred over the whole anchor.
    void Present(const CString& text, int lines, bool centreOverAnchor);
    void FollowAnchor();
    bool AnchorIsWindow() const;
    SkinRect AnchorArea() const;
    // A child window is placed in its parent's client coordinates.
    SkinRect InParentCoordinates(const SkinRect& screen) const;
    // Width of the text in the display's font by the width rule.
    int MeasureWidth(const CString& text, const SkinRect& area);
    void Paint(CDC& dc, const CString& text);
    void StopDisplayTimer();
    // What the layout measures: the stored text, or one space for none.
    CString LaidOutText() const;

    BOOL m_bHold = FALSE;
    int m_nAlign = kOsdLeft;
    int m_nVertical = kOsdTop;
    LOGFONTA m_logFont{};
    HWND m_hAnchor = nullptr;
    UINT m_nShowTime = kDefaultShowTimeMs;
    UINT_PTR m_nDisplayTimer = 0;
    std::unique_ptr<CFont> m_pFont;
    BOOL m_bAutoHide = TRUE;
    BOOL m_bFollow = FALSE;
    int m_nX = 0;
    int m_nY = 0;
    SkinRect m_rcPlaced;
    CString m_strText;
    SetLayeredAttributesFn m_pfnSetLayered = nullptr;
    int m_nPaintCount = 0;
    int m_nLines = 1;
};
