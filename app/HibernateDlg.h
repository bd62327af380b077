// Asked when a scheduled recording ends: the system hibernates after a
// countdown of 180 seconds unless the user cancels.
#pragma once

#include "app/HibernateCountdown.h"
#include "app/resource.h"
#include "framework/Ui.h"

class CHibernateDlg : public CDialog {
public:
    enum { IDD = IDD_HIBERNATE };
    static constexpr int kCountControl = IDC_HIBERNATE_COUNT;
    static constexpr UINT_PTR kCountdownTimer = 101;

    explicit CHibernateDlg(CWnd* parent = nullptr);
    ~CHibernateDlg() override;

    void DoDataExchange(CDataExchange* dx) override;
    // Without a main window to tell, the dialog ends at once.
    BOOL OnInitDialog() override;
    // Hibernates: the main window is asked to.
    void OnOK() override;
    void OnCancel() override;

    CString m_strCount;

private:
    afx_msg void OnTimer(UINT_PTR id);
    void StopCountdown();

    CWnd* m_pFrameWnd = nullptr;
    UINT_PTR m_nTimer = 0;
    HibernateCountdown m_countdown;

    DECLARE_MESSAGE_MAP()
};
