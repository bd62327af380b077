/*
 * Shows the progress of a running scan and lets the user stop it. The main window, seen as a
 * ScanDialogFrame, supplies the scan state and takes the control calls. Opening picks the layout,
 * and the first idle message then releases the scan. SetTotal and StepProgress move the bar and
 * call UpdateTexts, which has ViewOf decide what to show. The stop button and the close box both
 * end in StopScan.
 */
#include "scan/ScanProgressDlg.h"

#include <commctrl.h>

#include <string>

#include "app/DialogTextApplier.h"
#include "app/LanguageFile.h"
#include "scan/ScanProgressView.h"

using namespace scanprogress;

// ViewOf and PlacementOf name controls by their own constants, which are used here directly as
// dialog ids. A renumbered resource must break the build rather than move or fill the wrong
// control.
static_assert(kProgressBar == IDC_SCAN_PROGRESS_BAR && kSatelliteLabel == IDC_SCAN_SATELLITE_LABEL &&
              kSatelliteValue == IDC_SCAN_SATELLITE && kFrequencyLabel == IDC_SCAN_FREQUENCY_LABEL &&
              kFrequencyValue == IDC_SCAN_FREQUENCY && kRateLabel == IDC_SCAN_RATE_LABEL &&
              kRateValue == IDC_SCAN_RATE && kPolarisationLabel == IDC_SCAN_POLARISATION_LABEL &&
              kPolarisationValue == IDC_SCAN_POLARISATION && kTransponderLabel == IDC_SCAN_TRANSPONDER_LABEL &&
              kTransponderValue == IDC_SCAN_TRANSPONDER && kDetailCounts == IDC_SCAN_DETAIL_COUNTS &&
              kCompactCounts == IDC_SCAN_COUNTS && kStopButton == IDC_SCAN_STOP);

namespace {

constexpr const char* kClearQamCaption = "Scan Progress -C";
// A stop button with this text, in upper or lower case, makes StopScan close the dialog instead of
// stopping a scan.
constexpr const char* kEndedButtonText = "OK";

std::string Lang(const char* key) {
    return static_cast<const char*>(GetLangString(g_strLanguageFile, key));
}

}  // namespace

BEGIN_MESSAGE_MAP(CScanProgressDlg, CDialog)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
    ON_BN_CLICKED(IDC_SCAN_STOP, OnCmdCancel)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CScanProgressDlg::CScanProgressDlg(CWnd* parent) : CDialog(IDD, parent) {}

// The first exchange also attaches m_progress to its window; until then GetSafeHwnd gives null,
// which SetTotal and StepProgress check.
void CScanProgressDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SCAN_COUNTS, m_countsText);
    DDX_Control(dx, IDC_SCAN_PROGRESS_BAR, m_progress);
    DDX_Text(dx, IDC_SCAN_FREQUENCY, m_strFrequency);
    DDX_Text(dx, IDC_SCAN_POLARISATION, m_strPolarisation);
    DDX_Text(dx, IDC_SCAN_SATELLITE, m_strSatellite);
    DDX_Text(dx, IDC_SCAN_DETAIL_COUNTS, m_strDetailCounts);
    DDX_Text(dx, IDC_SCAN_RATE, m_strRate);
    DDX_Text(dx, IDC_SCAN_TRANSPONDER, m_strTransponder);
    DDX_Text(dx, IDC_SCAN_COUNTS, m_strCounts);
}

// Null when there is no main window or it does not implement the interface; callers check for both
// at once.
ScanDialogFrame* CScanProgressDlg::Frame() const { return dynamic_cast<ScanDialogFrame*>(AfxGetMainWnd()); }

BOOL CScanProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ApplyDialogTexts(m_hWnd, "Dialog23");
    ScanDialogFrame* frame = Frame();
    if (!frame)
        return FALSE;
    if (frame->IsAnalogScan())
        SetWindowText(Lang("String177").c_str());
    else if (frame->IsClearQamScan())
        SetWindowText(kClearQamCaption);
    else
        SetWindowText(Lang("String176").c_str());
    if (!frame->HasScanDevices())
        return FALSE;
    frame->BeginScanKeepAwake();
    // The cleared flag counts for one dialog only: it is set back at once, and the choice lives on
    // in m_bDetailed.
    if (!frame->GetProgressLayoutFlag()) {
        m_bDetailed = FALSE;
        frame->SetProgressLayoutFlag(true);
    }
    for (int id : kHiddenAtStart)
        ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
    UpdateData(FALSE);
    return TRUE;
}

// The scan is released only now, when the dialog is up and its loop idle. The cancel mark is
// cleared first, so that a released scan does not meet one left from before. Without a frame
// m_bFirstIdle stays set and the next idle message tries again.
LRESULT CScanProgressDlg::OnKickIdle(WPARAM, LPARAM) {
    if (m_bFirstIdle) {
        if (ScanDialogFrame* frame = Frame()) {
            frame->SetScanCancelled(false);
            frame->ReleaseScan();
            m_bFirstIdle = FALSE;
        }
    }
    return 0;
}

// Only stores the name; it appears with the next UpdateData(FALSE), such as the one in
// UpdateTexts.
void CScanProgressDlg::SetSatelliteName(const CString& name) { m_strSatellite = name; }

// Shifts a control by dy from where it is now, so repeated calls add up. The rectangle comes in
// screen coordinates and must be mapped, because a child window is placed in its parent's client
// area. An id without a control is passed over.
void CScanProgressDlg::MoveControl(int id, int dy) {
    HWND control = ::GetDlgItem(m_hWnd, id);
    RECT rect;
    if (!control || !::GetWindowRect(control, &rect))
        return;
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    ::SetWindowPos(control, nullptr, rect.left, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CScanProgressDlg::SetTotal(int count) {
    m_nTotal = count;
    if (m_progress.GetSafeHwnd()) {
        m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, BarRange(count)));
        // The position is kept, not reset, so steps counted before the total was known still show.
        m_progress.SetPos(m_nPosition);
        m_progress.SetStep(0);
    }
    ScanDialogFrame* frame = Frame();
    // Without a frame the placement is worked out for no device kinds.
    const Placement placement = PlacementOf(m_bDetailed != FALSE, frame ? frame->GetDeviceKinds() : 0);
    for (const auto& [id, dy] : placement.moves)
        MoveControl(id, dy);
    if (placement.windowHeightChange != 0) {
        RECT window;
        ::GetWindowRect(m_hWnd, &window);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left,
                       window.bottom - window.top + placement.windowHeightChange,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    UpdateTexts();
}

void CScanProgressDlg::StepProgress() {
    // Counted even while the bar has no window; SetTotal applies the position later.
    ++m_nPosition;
    if (m_progress.GetSafeHwnd())
        m_progress.SetPos(m_nPosition);
    UpdateTexts();
}

void CScanProgressDlg::UpdateTexts() {
    ScanDialogFrame* frame = Frame();
    if (!frame || !frame->HasScanDevices() || !m_hWnd)
        return;
    State state;
    state.mode = frame->GetScanType();
    state.detailed = m_bDetailed != FALSE;
    state.analogDisplay = frame->IsAnalogDisplay();
    const ScanValues values = frame->GetCurrentScanValues();
    state.frequency = values.frequency;
    state.rate = values.rate;
    state.third = values.third;
    state.position = m_nPosition;
    state.total = m_nTotal;
    const View view = ViewOf(state, Lang);
    for (const auto& [id, shown] : view.shown)
        ::ShowWindow(::GetDlgItem(m_hWnd, id), shown ? SW_SHOW : SW_HIDE);
    // Values go through the members, labels straight to their controls.
    for (const auto& [id, text] : view.texts) {
        // These four are bound in DoDataExchange. Text set straight on their controls would be
        // overwritten with the old member values by the UpdateData below.
        switch (id) {
        case kFrequencyValue:
            m_strFrequency = text.c_str();
            break;
        case kRateValue:
            m_strRate = text.c_str();
            break;
        case kPolarisationValue:
            m_strPolarisation = text.c_str();
            break;
        case kTransponderValue:
            m_strTransponder = text.c_str();
            break;
        default:
            ::SetDlgItemTextA(m_hWnd, id, text.c_str());
            break;
        }
    }
    UpdateData(FALSE);
}

void CScanProgressDlg::StopScan() {
    ScanDialogFrame* frame = Frame();
    if (!frame)
        return;
    // Withdrawn before the button is looked at, so that closing an ended scan leaves no stop
    // request behind; a running scan gets its request below.
    frame->SetScanStopRequest(FALSE);
    char text[16] = {};
    ::GetDlgItemTextA(m_hWnd, IDC_SCAN_STOP, text, sizeof text);
    if (lstrcmpiA(text, kEndedButtonText) == 0) {
        CDialog::OnCancel();
        return;
    }
    frame->SetTotalSet(false);
    frame->SetScanPosition(0);
    // The scan is marked as cancelled before the stop request and the abort can end it. The dialog
    // stays open here and closes on a later press, once the button reads "OK".
    frame->SetScanCancelled(true);
    frame->SetScanStopRequest(TRUE);
    frame->AbortSourceScan();
}

void CScanProgressDlg::OnCmdCancel() { StopScan(); }

void CScanProgressDlg::OnClose() { StopScan(); }
