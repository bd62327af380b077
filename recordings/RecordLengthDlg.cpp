/*
 * Moves the chosen record length between the dialog's controls and the state the frame keeps for
 * one device. Opening turns the stored time into a radio choice and enabled controls; each click
 * then reads the controls into the members and adjusts what may be edited. Nothing reaches the
 * frame until OK or Cancel, which fetch the state, let a rule function change it and store it
 * back.
 */
#include "recordings/RecordLengthDlg.h"

#include "app/DialogTextApplier.h"

BEGIN_MESSAGE_MAP(CRecordLengthDlg, CDialog)
    ON_BN_CLICKED(IDC_RECLEN_UNTIL_STOPPED, OnUntilStopped)
    ON_BN_CLICKED(IDC_RECLEN_10, OnFixedLength)
    ON_BN_CLICKED(IDC_RECLEN_30, OnFixedLength)
    ON_BN_CLICKED(IDC_RECLEN_60, OnFixedLength)
    ON_BN_CLICKED(IDC_RECLEN_90, OnFixedLength)
    ON_BN_CLICKED(IDC_RECLEN_OWN, OnOwnMinutes)
    ON_EN_KILLFOCUS(IDC_RECLEN_MINUTES, OnReadValues)
    ON_BN_CLICKED(IDC_RECLEN_STOP_PLAYBACK, OnReadValues)
    ON_BN_CLICKED(IDC_RECLEN_CANCEL, OnCancel)
END_MESSAGE_MAP()

CRecordLengthDlg::CRecordLengthDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CRecordLengthDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_RECLEN_UNTIL_STOPPED, m_nChoice);
    DDX_Text(dx, IDC_RECLEN_MINUTES, m_nOwnMinutes);
    // Has to follow the minutes' DDX_Text directly, since the check refers to the control
    // exchanged last; a value outside 0..kMaxOwnMinutes makes UpdateData(TRUE) return FALSE.
    DDV_MinMaxInt(dx, m_nOwnMinutes, 0, kMaxOwnMinutes);
    DDX_Check(dx, IDC_RECLEN_STOP_PLAYBACK, m_bStopPlayback);
}

BOOL CRecordLengthDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ApplyDialogTexts(m_hWnd, "Dialog30");
    EnableControls(false, true);
    m_pFrame = dynamic_cast<IRecordLengthFrame*>(AfxGetMainWnd());
    if (m_pFrame == nullptr) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_bStopPlayback = FALSE;
    const RecordLengthOpening opening = RecordLengthOpeningFor(m_pFrame->GetRecordLengthState(m_nDevice).recSetTime);
    m_nChoice = opening.choice;
    EnableControls(opening.minutesEnabled, opening.stopBoxEnabled);
    // The base class already filled the controls from the members' initial values, so the choice
    // set since then needs a second transfer.
    UpdateData(FALSE);
    return TRUE;
}

void CRecordLengthDlg::EnableControls(bool minutes, bool stopBox) {
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RECLEN_MINUTES), minutes);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RECLEN_STOP_PLAYBACK), stopBox);
}

void CRecordLengthDlg::OnUntilStopped() {
    // Reading comes before writing back, otherwise UpdateData(FALSE) would replace the new click
    // and any typed minutes with the old member values.
    UpdateData(TRUE);
    EnableControls(false, false);
    UpdateData(FALSE);
}

void CRecordLengthDlg::OnFixedLength() {
    UpdateData(TRUE);
    EnableControls(false, true);
    UpdateData(FALSE);
}

void CRecordLengthDlg::OnOwnMinutes() {
    UpdateData(TRUE);
    EnableControls(true, true);
    m_nChoice = kOwnMinutes;
    UpdateData(FALSE);
}

void CRecordLengthDlg::OnReadValues() { UpdateData(TRUE); }

void CRecordLengthDlg::OnOK() {
    // Minutes that fail the range check leave the dialog open and the frame's state untouched.
    if (m_pFrame == nullptr || !UpdateData(TRUE))
        return;
    RecordLengthState state = m_pFrame->GetRecordLengthState(m_nDevice);
    ApplyRecordLength(state, m_nChoice, m_nOwnMinutes, m_bStopPlayback);
    m_pFrame->SetRecordLengthState(m_nDevice, state);
    EndDialog(IDOK);
}

void CRecordLengthDlg::OnCancel() {
    if (m_pFrame == nullptr) {
        EndDialog(IDCANCEL);
        return;
    }
    if (!UpdateData(TRUE))
        return;
    RecordLengthState state = m_pFrame->GetRecordLengthState(m_nDevice);
    CancelRecordLength(state);
    m_pFrame->SetRecordLengthState(m_nDevice, state);
    EndDialog(IDCANCEL);
}
