// One text printed over a piece of skin background without flicker: the
// background stretched to the window with the text over it is composed into
// a back buffer when the text or the enabled state changes; painting only
// copies that buffer.
#pragma once

#include <memory>

#include "framework/Controls.h"
#include "framework/Ui.h"

class CDspInfoWnd : public CWnd {
public:
    CDspInfoWnd();
    ~CDspInfoWnd() override;

    // A disabled visible child over the rectangle; FALSE without a parent or
    // when the window cannot be made. The background and the tooltip control
    // stay with the caller.
    BOOL Create(CWnd* parent, const RECT* rect, int reserved1, CBitmap* background, int reserved2,
                CToolTipCtrl* tooltip);
    // 0 when the window does not exist; otherwise shows the text at once.
    int SetInfoText(CString text);
    // Takes effect at the next composition.
    void SetForeColor(COLORREF colour);
    // An empty face keeps the previous one; used before Create.
    void SetFontFace(CString face);
    void CreateTextFont(LOGFONTA description);
    void SetToolTip(CToolTipCtrl* tooltip);
    void SetBackground(CBitmap* background);

    BOOL PreTranslateMessage(MSG* msg) override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnEnable(BOOL enable);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void CreateDefaultFont();
    void ComposeBuffer();
    void BlitBuffer(CDC& dc);

    COLORREF m_crText = RGB(0, 0, 0);
    std::unique_ptr<CBitmap> m_pBuffer;
    CBitmap* m_pBackground = nullptr;
    std::unique_ptr<CFont> m_pFont;
    CToolTipCtrl* m_pToolTip = nullptr;
    CString m_strFace = "System";
    CString m_strText;
    UINT m_nFormat = DT_VCENTER;
};
