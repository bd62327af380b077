// "Recording setup": creates or changes one task of the schedule (channel
// and audio PID, begin and end, Once, Daily or Weekly, Infinite, Repeat or
// End range), refusing times that clash with the other tasks.
#pragma once

#include "app/resource.h"
#include "framework/Ui.h"
#include "recordings/RecordSetupRules.h"
#include "recordings/RecordTaskAdvance.h"
#include "recordings/RecordingFrames.h"

class CRecordSetupDlg : public CDialog {
public:
    enum { IDD = IDD_RECORD_SETUP };

    explicit CRecordSetupDlg(CWnd* parent = nullptr);

    // The schedule to check against and add to, and the task being changed
    // (none for a new one).
    void SetTaskContext(CRecordTaskList* list, CRecordTask* task);
    // The edited task is added to the list on OK (a guide's new task).
    void SetAddOnOk(BOOL add) { m_bAddOnOk = add; }

    static CTime NextWeeklyDate(CTime t, int mask) { return ::NextWeeklyDate(t, mask); }
    static CTime PrevWeeklyDate(CTime t, int mask) { return ::PrevWeeklyDate(t, mask); }

    void DoDataExchange(CDataExchange* dx) override;
    // Without a main window the dialog ends at once.
    BOOL OnInitDialog() override;
    // Ends with IDOK once the task is set; a task being changed is changed
    // only then, all at once.
    void OnOK() override;

    int m_nMode = -1;
    int m_nRange = -1;
    int m_nCount = 0;
    CTime m_beginDate, m_endDate, m_beginTime, m_endTime;
    CString m_strProgramName;
    CString m_strBitRate, m_strCapacity;

private:
    afx_msg void OnModeChanged();
    afx_msg void OnChannelChanged();
    afx_msg void OnBeginDateChanged(NMHDR* header, LRESULT* result);

    void FillChannels();
    void FillAudioPids(int wantedApid);
    void UpdateModeControls();
    int CheckedWeekDays() const;
    CString ChannelText() const;
    ChannelRecord* SelectedChannel() const;
    ChannelRecord* FindChannel(const CString& name) const;
    void Message(const char* key);

    IRecordSetupFrame* m_pFrame = nullptr;
    CRecordTaskList* m_pTaskList = nullptr;
    CRecordTask* m_pTask = nullptr;
    BOOL m_bAddOnOk = FALSE;

    DECLARE_MESSAGE_MAP()
};
