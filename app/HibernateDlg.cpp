/*
 * Shows the countdown in a dialog and, when it runs out or OK is pressed, tells the main window to
 * hibernate. Each timer tick lowers the count and refreshes the text; OnOK and OnCancel both stop
 * the timer before closing.
 */
#include "app/HibernateDlg.h"

#include "app/DialogTextApplier.h"
#include "lumarq/WindowMessages.h"

BEGIN_MESSAGE_MAP(CHibernateDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CHibernateDlg::CHibernateDlg(CWnd* parent) : CDialog(IDD, parent) { m_strCount = m_countdown.Text().c_str(); }

CHibernateDlg::~CHibernateDlg() = default;

void CHibernateDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kCountControl, m_strCount);
}

BOOL CHibernateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ApplyDialogTexts(m_hWnd, "Dialog38");
    m_pFrameWnd = AfxGetMainWnd();
    // Without a main window nobody could receive the hibernate message, so the dialog cancels
    // itself.
    if (m_pFrameWnd == nullptr || m_pFrameWnd->GetSafeHwnd() == nullptr) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_countdown = HibernateCountdown();
    m_nTimer = SetTimer(kCountdownTimer, 1000);
    return TRUE;
}

void CHibernateDlg::OnTimer(UINT_PTR id) {
    // A zero m_nTimer also drops a tick that was already queued when the countdown stopped.
    if (id != kCountdownTimer || m_nTimer == 0) {
        return;
    }
    const bool done = m_countdown.Tick();
    m_strCount = m_countdown.Text().c_str();
    UpdateData(FALSE);
    if (done) {
        OnOK();
    }
}

void CHibernateDlg::StopCountdown() {
    if (m_nTimer != 0) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
}

void CHibernateDlg::OnOK() {
    StopCountdown();
    EndDialog(IDOK);
    if (m_pFrameWnd != nullptr) {
        // Posted rather than sent, so this handler returns without waiting for the frame to act on
        // it.
        m_pFrameWnd->PostMessage(WM_APP_HIBERNATE);
    }
}

void CHibernateDlg::OnCancel() {
    StopCountdown();
    EndDialog(IDCANCEL);
}
