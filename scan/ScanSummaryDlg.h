// The modal "Summary" dialog after a channel or FM scan: one line of text.
// Its OK, after a scan that found nothing from the open Channel Scan sheet,
// closes that sheet and opens it again.
#pragma once

#include "app/resource.h"
#include "framework/Ui.h"

class CScanSummaryDlg : public CDialog {
public:
    enum { IDD = IDD_SCAN_SUMMARY };

    explicit CScanSummaryDlg(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // Set by the caller before DoModal.
    CString m_strSummary;
};
