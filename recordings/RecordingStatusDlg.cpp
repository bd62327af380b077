/*
 * Shows a running recording, or the closing of a disc, by polling the main frame on timers.
 * OnInitDialog picks one of two layouts: the normal one runs the figures and disc timers, the
 * closing one just the closing timer. A tick asks the frame for new figures, puts them in the
 * member strings and calls UpdateData(FALSE) to show them, while the progress bar is set directly.
 * Whether a disc is being closed is asked of the frame again when the user tries to leave, not
 * remembered from the opening.
 */
#include "recordings/RecordingStatusDlg.h"

#include <algorithm>
#include <iterator>

#include "app/DialogTextApplier.h"
#include "app/LanguageFile.h"
#include "lumarq/CommandIds.h"

namespace {

constexpr int kDetailControls[] = {
    IDC_RECSTAT_RECORDING_GROUP, IDC_RECSTAT_FROM_LABEL, IDC_RECSTAT_FROM, IDC_RECSTAT_TO_LABEL, IDC_RECSTAT_TO,
    IDC_RECSTAT_DISK_LABEL, IDC_RECSTAT_DISK, IDC_RECSTAT_DISK_UNIT, IDC_RECSTAT_RECORDED_LABEL,
    IDC_RECSTAT_RECORDED, IDC_RECSTAT_TIME_LABEL, IDC_RECSTAT_TIME, IDC_RECSTAT_RECORDED_UNIT, IDC_RECSTAT_LINE,
    IDC_RECSTAT_DVD_GROUP, IDC_RECSTAT_DRIVE_LABEL, IDC_RECSTAT_VOLUME_LABEL, IDC_RECSTAT_DRIVE,
    IDC_RECSTAT_TYPE_GROUP, IDC_RECSTAT_VOLUME, IDC_RECSTAT_TYPE_LABEL, IDC_RECSTAT_TYPE, IDC_RECSTAT_SPACE_LABEL,
    IDC_RECSTAT_FORMAT, IDC_RECSTAT_FORMAT_LABEL, IDC_RECSTAT_SPACE, IDC_RECSTAT_SPACE_UNIT,
    IDC_RECSTAT_BITRATE_LABEL, IDC_RECSTAT_BITRATE, IDC_RECSTAT_BITRATE_UNIT, IDC_RECSTAT_ESTIMATE_LABEL,
    IDC_RECSTAT_ESTIMATE, IDC_RECSTAT_ESTIMATE_UNIT};
// Hidden with the details but never shown again.
constexpr int kBitRateControls[] = {IDC_RECSTAT_BITRATE_LABEL, IDC_RECSTAT_BITRATE, IDC_RECSTAT_BITRATE_UNIT};
// These stay visible and move down or up as the details open or fold.
constexpr int kMovedWithDetails[] = {IDC_RECSTAT_YES, IDC_RECSTAT_NO, IDC_RECSTAT_QUESTION};
constexpr int kDiscBlock[] = {IDC_RECSTAT_DVD_GROUP,   IDC_RECSTAT_DRIVE_LABEL, IDC_RECSTAT_VOLUME_LABEL,
                              IDC_RECSTAT_DRIVE,       IDC_RECSTAT_TYPE_GROUP,  IDC_RECSTAT_VOLUME,
                              IDC_RECSTAT_TYPE_LABEL,  IDC_RECSTAT_TYPE,        IDC_RECSTAT_SPACE_LABEL,
                              IDC_RECSTAT_FORMAT,      IDC_RECSTAT_FORMAT_LABEL, IDC_RECSTAT_SPACE,
                              IDC_RECSTAT_SPACE_UNIT,  IDC_RECSTAT_BITRATE_LABEL, IDC_RECSTAT_BITRATE,
                              IDC_RECSTAT_BITRATE_UNIT, IDC_RECSTAT_ESTIMATE_LABEL, IDC_RECSTAT_ESTIMATE,
                              IDC_RECSTAT_ESTIMATE_UNIT};
constexpr int kHiddenWhileClosing[] = {IDC_RECSTAT_YES,     IDC_RECSTAT_NO,          IDC_RECSTAT_DETAILS,
                                       IDC_RECSTAT_HIDE,    IDC_RECSTAT_STOP_RECORD, IDC_RECSTAT_PROGRAM_LABEL,
                                       IDC_RECSTAT_PROGRAM, IDC_RECSTAT_APID_LABEL,  IDC_RECSTAT_APID};
constexpr int kSpareTimeControls[] = {IDC_RECSTAT_SPARE_LABEL, IDC_RECSTAT_SPARE, IDC_RECSTAT_SPARE_UNIT};
// Pixels, not dialog units, because both figures go straight into SetWindowPos.
constexpr int kDetailsMove = 210;
constexpr int kDialogGrowth = 200;

CString Number(long long value) {
    CString text;
    text.Format("%lld", value);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CRecordingStatusDlg, CDialog)
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_RECSTAT_DETAILS, OnToggleDetails)
    ON_BN_CLICKED(IDC_RECSTAT_YES, OnYes)
    ON_BN_CLICKED(IDC_RECSTAT_NO, OnNo)
    ON_BN_CLICKED(IDC_RECSTAT_HIDE, OnHide)
    ON_BN_CLICKED(IDC_RECSTAT_STOP_RECORD, OnStopRecord)
END_MESSAGE_MAP()

CRecordingStatusDlg::CRecordingStatusDlg(CWnd* parent) : CDialog(IDD, parent) {}

// Covers the texts only. A changed string stays invisible until UpdateData(FALSE) runs this, so
// each handler that changes one has to end with that call.
void CRecordingStatusDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_RECSTAT_PROGRAM, m_strProgram);
    DDX_Text(dx, IDC_RECSTAT_APID, m_strApid);
    DDX_Text(dx, IDC_RECSTAT_FROM, m_strFrom);
    DDX_Text(dx, IDC_RECSTAT_TO, m_strTo);
    DDX_Text(dx, IDC_RECSTAT_DISK, m_strDiskSpace);
    DDX_Text(dx, IDC_RECSTAT_RECORDED, m_strRecorded);
    DDX_Text(dx, IDC_RECSTAT_TIME, m_strRecordedTime);
    DDX_Text(dx, IDC_RECSTAT_DRIVE, m_strDrive);
    DDX_Text(dx, IDC_RECSTAT_VOLUME, m_strVolume);
    DDX_Text(dx, IDC_RECSTAT_TYPE, m_strDiscType);
    DDX_Text(dx, IDC_RECSTAT_FORMAT, m_strDiscFormat);
    DDX_Text(dx, IDC_RECSTAT_SPACE, m_strDiscSpace);
    DDX_Text(dx, IDC_RECSTAT_BITRATE, m_strBitRate);
    DDX_Text(dx, IDC_RECSTAT_ESTIMATE, m_strEstimate);
    DDX_Text(dx, IDC_RECSTAT_SPARE, m_strSpareTime);
}

BOOL CRecordingStatusDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ApplyDialogTexts(m_hWnd, "Dialog29");
    // Null without a main window, and also when the main window doesn't implement the interface.
    m_pFrame = dynamic_cast<IRecordingStatusFrame*>(AfxGetMainWnd());
    if (m_pFrame == nullptr) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    for (int id : kSpareTimeControls)
        ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
    RecordingStatusFigures figures = m_pFrame->GetRecordingStatus(m_nDevice);
    // Tested before the disc check below, which could otherwise end the dialog while a disc is
    // being closed.
    if (IsClosingDisc(figures)) {
        StartClosingLayout();
        return TRUE;
    }
    if (figures.dvdRecording) {
        figures.burnedBytes = m_pFrame->ReadDvdBurnedBytes();
        // Progress and free space can't be worked out from burned bytes without a capacity. With
        // nothing burned yet the dialog still opens.
        if (figures.burnedBytes > 0 && figures.discCapacity <= 0) {
            EndDialog(0);
            return FALSE;
        }
    }
    StartNormalLayout(figures);
    return TRUE;
}

bool CRecordingStatusDlg::IsClosingDisc(const RecordingStatusFigures& figures) const {
    return figures.dvdRecording && figures.discClosing;
}

void CRecordingStatusDlg::StartClosingLayout() {
    m_pFrame->ResetDvdBurnedBytes();
    CString caption;
    GetWindowText(caption);
    CString closingCaption;
    // Format takes variable arguments, which convert nothing, so the string has to be cast to a
    // character pointer by hand.
    closingCaption.Format("DVD %s", static_cast<const char*>(caption));
    SetWindowText(closingCaption);
    // m_bCollapsed starts as false, so this first call folds the details away. The details button
    // is hidden below, which keeps them folded while the disc is closed.
    ToggleDetails();
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RECSTAT_CLOSING), SW_SHOW);
    for (int id : kHiddenWhileClosing)
        ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
    // GetWindowRect gives screen coordinates but MoveWindow places a child in its parent's client
    // area, so the corners are mapped in between. A bar from 20 to 220 ends up from 30 to 310.
    HWND progress = ::GetDlgItem(m_hWnd, IDC_RECSTAT_PROGRESS);
    RECT rect{};
    ::GetWindowRect(progress, &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    ::MoveWindow(progress, rect.left + 10, rect.top, rect.right - rect.left + 80, rect.bottom - rect.top, TRUE);
    ::ShowWindow(progress, SW_SHOW);
    ::SendMessageA(progress, PBM_SETRANGE32, 0, 100);
    m_nClosingTicks = 0;
    m_nClosingTimer = SetTimer(kClosingTimer, 100);
}

void CRecordingStatusDlg::StartNormalLayout(const RecordingStatusFigures& figures) {
    // Program, audio PID, start and end are set here once; the timers don't refresh them.
    m_strProgram = figures.programName;
    m_strApid = Number(figures.audioPid);
    m_strFrom = ClockText(figures.startTime);
    m_strTo = RecordEndText(figures);
    ::SendMessageA(::GetDlgItem(m_hWnd, IDC_RECSTAT_PROGRESS), PBM_SETRANGE32, 0, 100);
    ShowFigures(figures);
    ShowDiscFigures(figures);
    // The disc controls are greyed, not hidden, so they still appear when the details are opened.
    if (!figures.dvdRecording) {
        for (int id : kDiscBlock)
            ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    }
    if (m_nDiscTimer != 0)
        KillTimer(m_nDiscTimer);
    m_nDiscTimer = SetTimer(kDiscTimer, 10000);
    m_nFiguresTimer = SetTimer(kFiguresTimer, 1000);
    // The dialog opens with the details folded, as m_bCollapsed is still false here.
    ToggleDetails();
    UpdateData(FALSE);
}

// Fills the first view, before a timer has fired. Later the figures tick renews the three texts
// and the disc tick the bar.
void CRecordingStatusDlg::ShowFigures(const RecordingStatusFigures& figures) {
    m_strDiskSpace = figures.freeDiskText;
    m_strRecorded = figures.recordText;
    m_strRecordedTime = DurationText(figures.recordedSeconds);
    SetProgress(RecordProgress(figures));
}

void CRecordingStatusDlg::ShowDiscFigures(const RecordingStatusFigures& figures) {
    if (!figures.dvdRecording) {
        m_strDrive.Empty();
        m_strVolume.Empty();
        m_strDiscType.Empty();
        m_strDiscFormat.Empty();
        m_strDiscSpace.Empty();
        m_strEstimate.Empty();
        return;
    }
    m_strDrive = figures.burnerDrive;
    m_strVolume = DiscVolumeText(figures, CTime::GetCurrentTime());
    m_strDiscType = DiscTypeText(figures);
    m_strDiscFormat = DiscFormatText(figures);
    m_strDiscSpace = Number(DiscSpaceMegabytes(figures));
    // 0 means there is no estimate yet, so the field keeps its text rather than showing 0 minutes.
    const int estimate = EstimatedRecordMinutes(figures);
    if (estimate != 0)
        m_strEstimate = Number(estimate);
}

void CRecordingStatusDlg::SetProgress(int position) {
    ::SendMessageA(::GetDlgItem(m_hWnd, IDC_RECSTAT_PROGRESS), PBM_SETPOS, position, 0);
}

// Flips between the folded and the open state. The moves are relative to where things stand now,
// so each call must reverse the one before; m_bCollapsed guarantees that and has to be updated on
// every pass.
void CRecordingStatusDlg::ToggleDetails() {
    const bool show = m_bCollapsed;
    for (int id : kDetailControls) {
        const bool bitRate = std::find(std::begin(kBitRateControls), std::end(kBitRateControls), id) !=
                             std::end(kBitRateControls);
        // Hiding applies to every detail control, showing leaves out the bit rate ones.
        if (!show || !bitRate)
            ::ShowWindow(::GetDlgItem(m_hWnd, id), show ? SW_SHOW : SW_HIDE);
    }
    ::SetDlgItemTextA(m_hWnd, IDC_RECSTAT_DETAILS, GetLangString(g_strLanguageFile, show ? "String151" : "String152"));
    const int move = show ? kDetailsMove : -kDetailsMove;
    // The position is mapped from screen to client coordinates before the shift. SWP_NOSIZE makes
    // the two zero sizes ignored.
    for (int id : kMovedWithDetails) {
        HWND control = ::GetDlgItem(m_hWnd, id);
        RECT rect{};
        ::GetWindowRect(control, &rect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        ::SetWindowPos(control, nullptr, rect.left, rect.top + move, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    // Only the height changes: SWP_NOMOVE keeps the top left corner where it is.
    const int growth = show ? kDialogGrowth : -kDialogGrowth;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + growth,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_bCollapsed = !show;
}

void CRecordingStatusDlg::OnToggleDetails() { ToggleDetails(); }

// KillTimer doesn't remove a WM_TIMER that is already queued. The test of the timer's member
// against 0 drops such a late tick.
void CRecordingStatusDlg::OnTimer(UINT_PTR id) {
    if (m_pFrame == nullptr)
        return;
    if (id == kClosingTimer && m_nClosingTimer != 0) {
        OnClosingTick();
    } else if (id == kFiguresTimer && m_nFiguresTimer != 0) {
        // Renews the texts only; the bar waits for the disc tick and so moves every 10 seconds at
        // most.
        const RecordingStatusFigures figures = m_pFrame->GetRecordingStatus(m_nDevice);
        m_strRecorded = figures.recordText;
        m_strDiskSpace = figures.freeDiskText;
        m_strRecordedTime = DurationText(figures.recordedSeconds);
        UpdateData(FALSE);
    } else if (id == kDiscTimer && m_nDiscTimer != 0) {
        OnDiscTick();
    }
}

// Runs until the frame no longer reports a disc recording, or until the tick limit is reached.
void CRecordingStatusDlg::OnClosingTick() {
    RecordingStatusFigures figures = m_pFrame->GetRecordingStatus(m_nDevice);
    SetProgress(figures.burnProgress);
    CString caption;
    caption.Format("Progress %d/5", figures.burnStages);
    SetWindowText(caption);
    m_strSpareTime = Number(1199 - m_nClosingTicks);
    ++m_nClosingTicks;
    // 3000 ticks of 100 ms are about five minutes. The figures are fetched again after the
    // clearing, because the test of dvdRecording below would otherwise use the old copy.
    if (m_nClosingTicks >= kClosingTicks) {
        m_pFrame->ClearDvdRecording();
        figures = m_pFrame->GetRecordingStatus(m_nDevice);
    }
    UpdateData(FALSE);
    if (figures.dvdRecording)
        return;
    // Reached once the disc recording is over. The frame is brought up to date before the dialog
    // ends, and the timer is stopped so that no further tick repeats these calls.
    m_pFrame->ReadDvdDiscCapacity();
    m_pFrame->FinishDiscClosing();
    KillTimer(m_nClosingTimer);
    m_nClosingTimer = 0;
    EndDialog(0);
}

void CRecordingStatusDlg::OnDiscTick() {
    RecordingStatusFigures figures = m_pFrame->GetRecordingStatus(m_nDevice);
    if (figures.dvdRecording) {
        // The newly read count replaces the one in the local copy, so space, progress and estimate
        // below all rest on the same figure.
        figures.burnedBytes = m_pFrame->ReadDvdBurnedBytes();
        m_strDiscSpace = Number(DiscSpaceMegabytes(figures));
        if (figures.burnedBytes > 0) {
            if (figures.discCapacity <= 0) {
                // The return below skips the update at the end, so the new texts are shown before
                // the message.
                UpdateData(FALSE);
                AfxMessageBox(GetLangString(g_strLanguageFile, "String203"));
                return;
            }
            const int position = RecordProgress(figures);
            SetProgress(position);
            // Without a set length the position is the burned share of the disc. 4000 of 5000
            // bytes are 80 and go on; 4050 are 81 and start the burn. A recording with a set
            // length is never cut short here.
            if (!HasRecordLength(figures) && position > kBurnAtPercent) {
                // The timer goes first so that another disc tick can't start the burn again.
                // EndDialog only marks the dialog to close, so the call to the frame after it
                // still runs with the object alive.
                KillTimer(m_nDiscTimer);
                m_nDiscTimer = 0;
                EndDialog(0);
                m_pFrame->StartDvdBurn();
                return;
            }
            const int estimate = EstimatedRecordMinutes(figures);
            if (estimate != 0)
                m_strEstimate = Number(estimate);
        }
    } else {
        // For a recording to the hard disk the bar shows the minutes, or the recorded bytes
        // against the space free at the start.
        SetProgress(RecordProgress(figures));
    }
    UpdateData(FALSE);
}

// Stops the two timers of the normal layout; the closing timer is ended by OnClosingTick. Setting
// the members to 0 makes a second call harmless and lets OnTimer ignore ticks still queued.
void CRecordingStatusDlg::StopTimers() {
    for (UINT_PTR* timer : {&m_nDiscTimer, &m_nFiguresTimer}) {
        if (*timer != 0)
            KillTimer(*timer);
        *timer = 0;
    }
}

void CRecordingStatusDlg::OnOK() {
    StopTimers();
    EndDialog(IDOK);
}

void CRecordingStatusDlg::OnCancel() {
    // Asks the frame anew, since closing may have begun or ended after the dialog opened. Without
    // a frame there is nothing to ask and the dialog may end.
    if (m_pFrame != nullptr && IsClosingDisc(m_pFrame->GetRecordingStatus(m_nDevice)))
        return;
    StopTimers();
    EndDialog(IDCANCEL);
}

void CRecordingStatusDlg::OnYes() {
    if (m_pFrame != nullptr && !IsClosingDisc(m_pFrame->GetRecordingStatus(m_nDevice)))
        OnCancel();
}

// OnOK doesn't look at the disc, so the test has to be made here.
void CRecordingStatusDlg::OnNo() {
    if (m_pFrame != nullptr && !IsClosingDisc(m_pFrame->GetRecordingStatus(m_nDevice)))
        OnOK();
}

// Goes through OnCancel and so also does nothing while a disc is being closed.
void CRecordingStatusDlg::OnHide() { OnCancel(); }

void CRecordingStatusDlg::OnStopRecord() {
    if (m_pFrame == nullptr)
        return;
    // The frame is called directly, before the dialog ends, whereas the End key posts a command
    // instead.
    m_pFrame->StopPlay();
    StopTimers();
    EndDialog(IDOK);
}

// Catches the End key before the control with the focus gets it. The stop command is posted, not
// sent, so it runs after this handler has returned; TRUE marks the key as used up.
BOOL CRecordingStatusDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_END && m_pFrame != nullptr) {
        StopTimers();
        EndDialog(IDOK);
        if (CWnd* frame = AfxGetMainWnd())
            frame->PostMessage(WM_COMMAND, ID_CMD_STOP, 0);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}
