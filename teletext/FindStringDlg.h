// The Find dialog: lists the page files whose text holds a string and opens
// the chosen one.
#pragma once

#include "framework/Controls.h"
#include "framework/Dialog.h"

class CPagoraView;

class CFindStringDlg : public CDialog {
public:
    explicit CFindStringDlg(CPagoraView* view);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    afx_msg void OnCmdFind();
    afx_msg void OnCmdExit();
    afx_msg void OnHitDoubleClick();

    CString m_strFind;

private:
    void OpenSelectedHit();

    CPagoraView* m_pView;
    CListBox m_hits;

    DECLARE_MESSAGE_MAP()
};
