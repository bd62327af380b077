// "Set Record length": how long a manual recording runs and whether playback
// stops when it is done. The choice goes into the frame's settings and the
// figures of the device that records.
#pragma once

#include "app/resource.h"
#include "framework/Ui.h"
#include "recordings/RecordingFrames.h"

class CRecordLengthDlg : public CDialog {
public:
    enum { IDD = IDD_RECORD_LENGTH };

    explicit CRecordLengthDlg(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* dx) override;
    // Without a main window the dialog ends at once.
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Clears every length and marks the recording cancelled.
    void OnCancel() override;

    int m_nChoice = kUntilStopped;
    int m_nOwnMinutes = 120;
    BOOL m_bStopPlayback = FALSE;
    // The device whose figures are set.
    int m_nDevice = 0;

private:
    afx_msg void OnUntilStopped();
    afx_msg void OnFixedLength();
    afx_msg void OnOwnMinutes();
    afx_msg void OnReadValues();
    void EnableControls(bool minutes, bool stopBox);

    IRecordLengthFrame* m_pFrame = nullptr;

    DECLARE_MESSAGE_MAP()
};
