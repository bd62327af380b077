// The modal "Scan Progress" dialog. It releases the waiting scan thread at
// its first idle, is filled by the frame's notice handlers, and its button
// asks the device layer to stop; the frame relabels the button "OK" at the
// end of the scan and closes the dialog through StopScan.
#pragma once

#include "app/resource.h"
#include "framework/Ui.h"
#include "scan/ScanDialogFrame.h"

class CScanProgressDlg : public CDialog {
public:
    enum { IDD = IDD_SCAN_PROGRESS };

    explicit CScanProgressDlg(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Esc and the hidden Cancel button do nothing: only StopScan ends it.
    void OnCancel() override {}
    // Enter, too, would end the dialog while the scan goes on.
    void OnOK() override {}

    void SetSatelliteName(const CString& name);
    // The number of steps of the scan: the bar's range and the final
    // placement of the controls.
    void SetTotal(int count);
    void StepProgress();
    void UpdateTexts();
    // Cancel while the scan runs; closes the dialog once the button reads "OK".
    void StopScan();

    int GetPosition() const { return m_nPosition; }
    int GetTotal() const { return m_nTotal; }
    bool IsDetailedLayout() const { return m_bDetailed != FALSE; }

    // Written by the frame at every found-programs notice.
    CString m_strCounts;
    CString m_strDetailCounts;

private:
    afx_msg LRESULT OnKickIdle(WPARAM, LPARAM);
    afx_msg void OnCmdCancel();
    afx_msg void OnClose();
    ScanDialogFrame* Frame() const;
    void MoveControl(int id, int dy);

    CStatic m_countsText;
    CProgressCtrl m_progress;
    CString m_strFrequency;
    CString m_strPolarisation;
    CString m_strSatellite;
    CString m_strRate;
    CString m_strTransponder;
    int m_nPosition = 0;
    int m_nTotal = 0;
    BOOL m_bDetailed = TRUE;
    BOOL m_bFirstIdle = TRUE;

    DECLARE_MESSAGE_MAP()
};
