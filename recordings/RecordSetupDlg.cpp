/*
 * Drives a modal form that edits one scheduled recording. Opening it fills the channel combo from
 * the frame's two lists, loads the members from the task or from defaults, and then fills the
 * audio PID combo, which depends on the channel shown. The mode and date handlers read the
 * controls into the members with UpdateData(TRUE), adjust them and push them back with
 * UpdateData(FALSE). OK gathers the members into a RecordSetupEntry, lets PlanRecordSetup judge
 * it, and touches the task and the list only after an accepted plan. SetTaskContext must be called
 * before the dialog opens, because OnInitDialog decides by m_pTask whether a task is changed or
 * created.
 */
#include "recordings/RecordSetupDlg.h"

#include <climits>
#include <cstdlib>

#include "app/DialogTextApplier.h"
#include "app/LanguageFile.h"
#include "lumarq/ChannelRecord.h"

namespace {

// The position in this array is the bit number in a week mask, 0 for Sunday to 6 for Saturday.
// Another order would change the meaning of masks already stored.
constexpr int kDayBoxes[] = {IDC_RECSET_SUNDAY,   IDC_RECSET_MONDAY, IDC_RECSET_TUESDAY,  IDC_RECSET_WEDNESDAY,
                             IDC_RECSET_THURSDAY, IDC_RECSET_FRIDAY, IDC_RECSET_SATURDAY};

// strnlen stops at the end of the array, so a name that fills it without a terminating zero is
// still read within bounds.
CString NameOf(const ChannelRecord& record) {
    return CString(record.service1.programName, static_cast<int>(strnlen(record.service1.programName,
                                                                        sizeof record.service1.programName)));
}

// Compares calendar dates and ignores the clock, since the CTime values behind the date controls
// also carry a time of day. 23:00 and 01:00 on the same day are equal here.
bool EarlierDate(CTime a, CTime b) {
    if (a.GetYear() != b.GetYear())
        return a.GetYear() < b.GetYear();
    if (a.GetMonth() != b.GetMonth())
        return a.GetMonth() < b.GetMonth();
    return a.GetDay() < b.GetDay();
}

}  // namespace

BEGIN_MESSAGE_MAP(CRecordSetupDlg, CDialog)
    ON_BN_CLICKED(IDC_RECSET_ONCE, OnModeChanged)
    ON_BN_CLICKED(IDC_RECSET_DAILY, OnModeChanged)
    ON_BN_CLICKED(IDC_RECSET_WEEKLY, OnModeChanged)
    ON_CBN_SELCHANGE(IDC_RECSET_CHANNEL, OnChannelChanged)
    ON_NOTIFY(DTN_DATETIMECHANGE, IDC_RECSET_BEGIN_DATE, OnBeginDateChanged)
END_MESSAGE_MAP()

CRecordSetupDlg::CRecordSetupDlg(CWnd* parent) : CDialog(IDD, parent) {}

// Both pointers are borrowed and must outlive the dialog. A null task means a new one is created.
// With a null list HasTimeConflict returns 0, so OK gets no accepted plan.
void CRecordSetupDlg::SetTaskContext(CRecordTaskList* list, CRecordTask* task) {
    m_pTaskList = list;
    m_pTask = task;
}

// Runs in both directions. The range radio is exchanged before the count, so the check below tests
// the range just read and not the previous one.
void CRecordSetupDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_RECSET_ONCE, m_nMode);
    DDX_Radio(dx, IDC_RECSET_INFINITE, m_nRange);
    DDX_Text(dx, IDC_RECSET_COUNT, m_nCount);
    // A Repeat range repeats at least once.
    if (m_nRange == CRecordTask::kRepeat)
        DDV_MinMaxInt(dx, m_nCount, 1, INT_MAX);
    DDX_DateTimeCtrl(dx, IDC_RECSET_BEGIN_DATE, m_beginDate);
    DDX_DateTimeCtrl(dx, IDC_RECSET_END_DATE, m_endDate);
    DDX_DateTimeCtrl(dx, IDC_RECSET_BEGIN_TIME, m_beginTime);
    DDX_DateTimeCtrl(dx, IDC_RECSET_END_TIME, m_endTime);
    DDX_Text(dx, IDC_RECSET_PROGRAM, m_strProgramName);
    DDX_Text(dx, IDC_RECSET_BITRATE, m_strBitRate);
    DDX_Text(dx, IDC_RECSET_CAPACITY, m_strCapacity);
}

BOOL CRecordSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The frame supplies the channel lists and the parental lock, so nothing below can run without
    // it. The handlers test the same pointer, because it stays null until this point.
    m_pFrame = dynamic_cast<IRecordSetupFrame*>(AfxGetMainWnd());
    if (m_pFrame == nullptr) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    // The combo must be filled before the task's channel can be looked for in it.
    FillChannels();
    ApplyDialogTexts(m_hWnd, "Dialog17");
    if (m_pTask != nullptr) {
        const CString recordName = m_pFrame->GetRecordProgramName();
        // A task changed from the schedule keeps its own name.
        m_strProgramName = recordName.IsEmpty() ? m_pTask->ProgramName() : recordName;
        HWND channels = ::GetDlgItem(m_hWnd, IDC_RECSET_CHANNEL);
        const CString taskChannel = m_pTask->ChannelName();
        const int count = static_cast<int>(::SendMessageA(channels, CB_GETCOUNT, 0, 0));
        // Selects the task's channel by name and tuning together, since two channels may share a
        // name. With no match, the first entry that FillChannels selected stays selected.
        for (int i = 0; i < count; ++i) {
            auto* record = reinterpret_cast<ChannelRecord*>(::SendMessageA(channels, CB_GETITEMDATA, i, 0));
            // The "No Channel" entry carries no record, and CB_ERR comes back as -1, which must
            // not be used as a pointer.
            if (record == nullptr || reinterpret_cast<LRESULT>(record) == CB_ERR)
                continue;
            if (NameOf(*record).CompareNoCase(taskChannel) == 0 && record->tuning.frequency == m_pTask->Frequency() &&
                record->tuning.rate == m_pTask->SymbolRate() && record->tuning.modulation == m_pTask->Polarization()) {
                ::SendMessageA(channels, CB_SETCURSEL, i, 0);
                break;
            }
        }
        m_nMode = m_pTask->RecordMode();
        m_nRange = m_pTask->LoopRange();
        m_nCount = m_pTask->LoopTimes();
        // One CTime feeds both the date and the time control. Each pair is joined again by
        // CombineDateAndTime when OK is pressed.
        m_beginDate = m_beginTime = m_pTask->GetStartTime();
        m_endDate = m_endTime = m_pTask->GetEndTime();
        if (m_nMode == CRecordTask::kWeekly) {
            for (int day = 0; day < 7; ++day)
                ::CheckDlgButton(m_hWnd, kDayBoxes[day], (m_pTask->WeekMask() >> day) & 1 ? BST_CHECKED : BST_UNCHECKED);
        }
    } else {
        m_nMode = CRecordTask::kOnce;
        m_nRange = CRecordTask::kInfinite;
        const CTime now = CTime::GetCurrentTime();
        // Drops the seconds and adds half an hour: 14:07:45 gives 14:37:00. The end gets the same
        // value, so PlanRecordSetup answers kSameTimes until the user changes one of them.
        const CTime start = CTime(now.GetTime() - now.GetSecond()) + CTimeSpan(1800);
        m_beginDate = m_beginTime = m_endDate = m_endTime = start;
    }
    // Pushes the members out and reads them back, so that they hold what the controls made of
    // them.
    UpdateData(FALSE);
    UpdateData(TRUE);
    // Needs the channel selection made above, because the PIDs are looked up by the text the
    // channel combo shows.
    FillAudioPids(m_pTask != nullptr ? m_pTask->Apid() : 0);
    UpdateModeControls();
    return TRUE;
}

// Each entry's item data points at a record in the frame's linked lists. The combo does not own
// the records, so they must stay alive while the dialog is open.
void CRecordSetupDlg::FillChannels() {
    HWND channels = ::GetDlgItem(m_hWnd, IDC_RECSET_CHANNEL);
    ::SendMessageA(channels, CB_RESETCONTENT, 0, 0);
    for (ChannelRecord* list : {m_pFrame->GetFavoriteList(), m_pFrame->GetAnalogList()}) {
        for (ChannelRecord* record = list; record != nullptr; record = record->next) {
            const LRESULT index = ::SendMessageA(channels, CB_ADDSTRING, 0,
                                                 reinterpret_cast<LPARAM>(static_cast<const char*>(NameOf(*record))));
            // Uses the index CB_ADDSTRING returned and not a running counter, since a sorted combo
            // may insert the text elsewhere. A negative index means the text was not added.
            if (index >= 0)
                ::SendMessageA(channels, CB_SETITEMDATA, index, reinterpret_cast<LPARAM>(record));
        }
    }
    // The placeholder gets no item data, so SelectedChannel gives null for it, and IsNoChannel
    // recognises its text whatever the case.
    if (::SendMessageA(channels, CB_GETCOUNT, 0, 0) == 0) {
        ::SendMessageA(channels, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("No Channel"));
        ::EnableWindow(channels, FALSE);
    }
    ::SendMessageA(channels, CB_SETCURSEL, 0, 0);
}

CString CRecordSetupDlg::ChannelText() const {
    // Text beyond 255 characters is cut. The zeroed buffer yields an empty string when nothing is
    // read, which IsNoChannel treats as no channel.
    char text[256] = {};
    ::GetDlgItemTextA(m_hWnd, IDC_RECSET_CHANNEL, text, sizeof text);
    return text;
}

ChannelRecord* CRecordSetupDlg::SelectedChannel() const {
    HWND channels = ::GetDlgItem(m_hWnd, IDC_RECSET_CHANNEL);
    const LRESULT index = ::SendMessageA(channels, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected.
    if (index < 0)
        return nullptr;
    const LRESULT data = ::SendMessageA(channels, CB_GETITEMDATA, index, 0);
    return data == CB_ERR ? nullptr : reinterpret_cast<ChannelRecord*>(data);
}

// Ignores case and returns the first match, searching the favourites before the analog list. The
// result points into the frame's list and must not be deleted.
ChannelRecord* CRecordSetupDlg::FindChannel(const CString& name) const {
    for (ChannelRecord* list : {m_pFrame->GetFavoriteList(), m_pFrame->GetAnalogList()}) {
        for (ChannelRecord* record = list; record != nullptr; record = record->next) {
            if (NameOf(*record).CompareNoCase(name) == 0)
                return record;
        }
    }
    return nullptr;
}

// Rebuilds the combo for the channel shown and selects wantedApid when the channel has it. A value
// below 1 means no preference and leaves the first PID selected.
void CRecordSetupDlg::FillAudioPids(int wantedApid) {
    HWND pids = ::GetDlgItem(m_hWnd, IDC_RECSET_APID);
    ::SendMessageA(pids, CB_RESETCONTENT, 0, 0);
    const ChannelRecord* record = FindChannel(ChannelText());
    if (record == nullptr) {
        ::SendMessageA(pids, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("No Apid"));
        ::SendMessageA(pids, CB_SETCURSEL, 0, 0);
        ::EnableWindow(pids, FALSE);
        return;
    }
    ::EnableWindow(pids, TRUE);
    // Entries of zero or less are not offered. If none is positive the combo stays enabled but
    // empty, and OnOK then reads the PID as 0.
    for (int32_t pid : record->service1.audioPids) {
        if (pid <= 0)
            continue;
        CString text;
        text.Format("%d", pid);
        ::SendMessageA(pids, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(text)));
    }
    ::SendMessageA(pids, CB_SETCURSEL, 0, 0);
    if (wantedApid >= 1) {
        CString wanted;
        wanted.Format("%d", wantedApid);
        // The match must be exact, because a prefix search for 51 could stop at 512. The start
        // index -1 searches the whole list.
        const LRESULT index =
            ::SendMessageA(pids, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(static_cast<const char*>(wanted)));
        if (index >= 0)
            ::SendMessageA(pids, CB_SETCURSEL, index, 0);
    }
}

// Enables the controls that fit m_nMode and corrects m_nRange to suit. It ends by pushing all
// exchanged members to the controls, so callers must read them first or unread input is
// overwritten.
void CRecordSetupDlg::UpdateModeControls() {
    for (int id : kDayBoxes)
        ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    for (int id : {IDC_RECSET_INFINITE, IDC_RECSET_REPEAT, IDC_RECSET_COUNT})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), TRUE);
    // A new task starts again from Infinite on each mode change. Once sets the End range below,
    // and without this reset a switch from Once to Daily would keep it. A task being changed keeps
    // its range here.
    if (m_pTask == nullptr)
        m_nRange = CRecordTask::kInfinite;
    if (m_nMode == CRecordTask::kOnce) {
        for (int id : {IDC_RECSET_INFINITE, IDC_RECSET_REPEAT, IDC_RECSET_COUNT})
            ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
        m_nRange = CRecordTask::kUntilEndDate;
    } else if (m_nMode == CRecordTask::kWeekly) {
        for (int id : kDayBoxes)
            ::EnableWindow(::GetDlgItem(m_hWnd, id), TRUE);
    }
    UpdateData(FALSE);
}

void CRecordSetupDlg::OnModeChanged() {
    // UpdateData fails when a control's content is refused. The controls are then left as they are
    // for the user to correct.
    if (m_pFrame == nullptr || !UpdateData(TRUE))
        return;
    UpdateModeControls();
}

void CRecordSetupDlg::OnChannelChanged() {
    // The old PID belongs to the previous channel, so 0 is passed and the new channel's first PID
    // is selected.
    if (m_pFrame != nullptr)
        FillAudioPids(0);
}

void CRecordSetupDlg::OnBeginDateChanged(NMHDR*, LRESULT* result) {
    *result = 0;
    if (m_pFrame == nullptr || !UpdateData(TRUE))
        return;
    // Moving the begin past the end pulls the end date along: with an end on 4 May, a begin moved
    // to 10 May makes the end 10 May. The end clock time sits in m_endTime and is unaffected.
    if (EarlierDate(m_endDate, m_beginDate)) {
        m_endDate = m_beginDate;
        UpdateData(FALSE);
    }
}

// Builds the mask bit by bit: Monday and Friday ticked give 2 + 32 = 34.
int CRecordSetupDlg::CheckedWeekDays() const {
    int mask = 0;
    for (int day = 0; day < 7; ++day) {
        if (::IsDlgButtonChecked(m_hWnd, kDayBoxes[day]) == BST_CHECKED)
            mask |= 1 << day;
    }
    return mask;
}

void CRecordSetupDlg::Message(const char* key) { AfxMessageBox(GetLangString(g_strLanguageFile, key), MB_OK); }

// Checks the channel, then the parental lock, then the times. A plain return keeps the dialog open
// so the input can be corrected, whereas a missing channel closes it with IDCANCEL.
void CRecordSetupDlg::OnOK() {
    if (m_pFrame == nullptr || !UpdateData(TRUE))
        return;
    const CString channelText = ChannelText();
    if (IsNoChannel(channelText)) {
        Message("String80");
        EndDialog(IDCANCEL);
        return;
    }
    const ChannelRecord* named = FindChannel(channelText);
    if (named == nullptr)
        return;
    // The password is asked for only when the channel is locked and a password is set. A refusal
    // leaves the dialog open with nothing changed.
    if (named->parentalLock != 0 && m_pFrame->IsParentalPasswordSet() && !m_pFrame->AskParentalPassword())
        return;

    RecordSetupEntry entry;
    entry.channelText = channelText;
    entry.mode = m_nMode;
    entry.range = m_nRange;
    entry.count = m_nCount;
    entry.beginDate = m_beginDate;
    entry.beginTime = m_beginTime;
    entry.endDate = m_endDate;
    entry.endTime = m_endTime;
    // Passed in whatever the mode is; PlanRecordSetup uses it for Weekly alone.
    entry.weekMask = CheckedWeekDays();
    const RecordSetupPlan plan = PlanRecordSetup(entry, m_pTaskList, m_pTask);
    switch (plan.verdict) {
    case RecordSetupVerdict::kAccepted:
        break;
    case RecordSetupVerdict::kNoWeekDay:
        Message("String51");
        return;
    case RecordSetupVerdict::kNoChannel:
        Message("String80");
        EndDialog(IDCANCEL);
        return;
    // Takes in kSameTimes and kConflict, which share one message.
    default:
        Message("String52");
        return;
    }

    // The task is filled as a copy and changed in one step, so that no
    // refusal leaves it half changed.
    CRecordTask filled = m_pTask != nullptr ? *m_pTask : CRecordTask();
    filled.ChannelName(&channelText);
    filled.ProgramName(&m_strProgramName);
    // Without a selected record, the tuning copied from the old task, or the zeros of a new one,
    // stays in place.
    if (const ChannelRecord* selected = SelectedChannel()) {
        const int frequency = selected->tuning.frequency;
        const int symbolRate = selected->tuning.rate;
        const int polarization = selected->tuning.modulation;
        filled.Frequency(&frequency);
        filled.SymbolRate(&symbolRate);
        filled.Polarization(&polarization);
    }
    char apidText[32] = {};
    ::GetDlgItemTextA(m_hWnd, IDC_RECSET_APID, apidText, sizeof apidText);
    // atoi gives 0 for the "No Apid" placeholder and for an empty text, so 0 stands for no chosen
    // PID.
    const int apid = std::atoi(apidText);
    filled.Apid(&apid);
    filled.SetStartTime(plan.start);
    filled.SetEndTime(plan.end);
    // The plan's mask is 0 for Once and Daily, which clears the days of a task that used to be
    // Weekly.
    filled.WeekMask(&plan.weekMask);
    filled.StartWeekDay(&plan.startWeekDay);
    filled.RecordMode(&m_nMode);
    filled.LoopRange(&m_nRange);
    filled.LoopTimes(&m_nCount);

    // A changed task is assigned in place. Its address stays the same, so the list entry that
    // points at it remains valid.
    CRecordTask* task = m_pTask;
    if (task != nullptr)
        *task = filled;
    if (m_pTaskList != nullptr && (task == nullptr || m_bAddOnOk)) {
        if (task == nullptr)
            task = new CRecordTask(filled);
        // Add takes ownership only when it returns nonzero. After a refusal, the task allocated
        // here is deleted, while one handed in through SetTaskContext is left to its owner.
        if (m_pTaskList->Add(task))
            ::OutputDebugStringA("#### 11-27 add record task to file ****");
        else if (task != m_pTask)
            delete task;
    }
    EndDialog(IDOK);
}
