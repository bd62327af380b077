// "Recording Status": the running recording of a device, and for a
// recording that goes straight to a disc the disc's figures, or the progress
// of closing the disc. The frame reads the result: IDOK from OK, "No",
// "Stop Record" and the End key; IDCANCEL from Cancel, "Yes" and "Hide"; 0
// when the dialog ends by itself.
#pragma once

#include "app/resource.h"
#include "framework/Ui.h"
#include "recordings/RecordingFrames.h"

class CRecordingStatusDlg : public CDialog {
public:
    enum { IDD = IDD_RECORDING_STATUS };
    static constexpr UINT_PTR kDiscTimer = 101;      // 10 s: disc figures and progress
    static constexpr UINT_PTR kClosingTimer = 102;   // 100 ms: closing the disc
    static constexpr UINT_PTR kFiguresTimer = 103;   // 1 s: recorded figures
    // Closing the disc is taken as done after this many closing ticks.
    static constexpr int kClosingTicks = 3000;

    explicit CRecordingStatusDlg(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* dx) override;
    // Without a main window the dialog ends at once.
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Does nothing while the disc is being closed.
    void OnCancel() override;
    // The End key ends the dialog and asks the frame to stop.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The device whose recording is shown.
    int m_nDevice = 0;

    CString m_strProgram, m_strApid, m_strFrom, m_strTo, m_strDiskSpace, m_strRecorded, m_strRecordedTime;
    CString m_strDrive, m_strVolume, m_strDiscType, m_strDiscFormat, m_strDiscSpace, m_strBitRate;
    CString m_strEstimate, m_strSpareTime;

private:
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnToggleDetails();
    afx_msg void OnYes();
    afx_msg void OnNo();
    afx_msg void OnHide();
    afx_msg void OnStopRecord();

    bool IsClosingDisc(const RecordingStatusFigures& figures) const;
    void StartClosingLayout();
    void StartNormalLayout(const RecordingStatusFigures& figures);
    void ShowFigures(const RecordingStatusFigures& figures);
    void ShowDiscFigures(const RecordingStatusFigures& figures);
    void SetProgress(int position);
    void ToggleDetails();
    void OnClosingTick();
    void OnDiscTick();
    void StopTimers();

    IRecordingStatusFrame* m_pFrame = nullptr;
    bool m_bCollapsed = false;
    int m_nClosingTicks = 0;
    UINT_PTR m_nDiscTimer = 0;
    UINT_PTR m_nClosingTimer = 0;
    UINT_PTR m_nFiguresTimer = 0;

    DECLARE_MESSAGE_MAP()
};
