/*
 * Implements small dialogs that take their texts from ApplyDialogTexts while they initialise. The
 * About box also builds a version line from the main frame's language text and settings. The
 * unsupported-card and lock-failure dialogs pass the user's answer on, the first by a call to the
 * frame and the second through a member the caller reads.
 */
#include "app/StartupDialogs.h"

#include "app/DialogTextApplier.h"
#include "app/MainFrame.h"

namespace {

// A null main window stays null through the cast, so callers test the result before using it.
CMainFrame* MainFrame() { return static_cast<CMainFrame*>(AfxGetMainWnd()); }

}  // namespace

// ---------------------------------------------------------------- CAboutDlg

CAboutDlg::CAboutDlg() : CDialog(IDD) {}

BOOL CAboutDlg::OnInitDialog() {
    ApplyDialogTexts(m_hWnd, "Dialog0");
    if (CMainFrame* frame = MainFrame()) {
        // Must be filled before the base OnInitDialog below, because that call runs
        // DoDataExchange, which copies the string into the control.
        m_strVersion.Format("%s %s", frame->LoadLangText(IDC_ABOUT_NAME).GetString(),
                            frame->GetSettings().versionInformation.GetString());
    }
    return CDialog::OnInitDialog();
}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_ABOUT_VERSION, m_strVersion);
}

// ---------------------------------------------------------------- wait dialogs

CWaitDlg::CWaitDlg(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CWaitDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ApplyDialogTexts(m_hWnd);
    return TRUE;
}

CPleaseWaitDlg::CPleaseWaitDlg(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CPleaseWaitDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ApplyDialogTexts(m_hWnd);
    return TRUE;
}

// ---------------------------------------------------------------- CUnsupportedCardDlg

CUnsupportedCardDlg::CUnsupportedCardDlg(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CUnsupportedCardDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pMainFrame = MainFrame();
    CRect frameRect;
    if (m_pMainFrame != nullptr) {
        m_pMainFrame->GetWindowRect(&frameRect);
    }
    // SWP_NOSIZE makes the two zeros for width and height ignored, so the dialog keeps its size.
    SetWindowPos(&wndTopMost, frameRect.Width() / 2, frameRect.Height() / 2, 0, 0,
                 SWP_NOSIZE | SWP_SHOWWINDOW);
    return TRUE;
}

void CUnsupportedCardDlg::OnOK() {
    if (m_pMainFrame != nullptr) {
        // Set before the dialog closes. Closing it by another route than OK does not pass here and
        // leaves the frame untold.
        m_pMainFrame->SetUserGaveUp();
    }
    CDialog::OnOK();
}

// ---------------------------------------------------------------- CLockFailDlg

BEGIN_MESSAGE_MAP(CLockFailDlg, CDialog)
    ON_BN_CLICKED(IDC_LOCK_FAIL_RETRY, OnRetry)
    ON_BN_CLICKED(IDC_LOCK_FAIL_GOTO_ZERO_RETRY, OnGotoZeroAndRetry)
END_MESSAGE_MAP()

CLockFailDlg::CLockFailDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CLockFailDlg::OnRetry() { ChooseAndClose(kRetry); }

void CLockFailDlg::OnGotoZeroAndRetry() { ChooseAndClose(kGotoZeroAndRetry); }

void CLockFailDlg::ChooseAndClose(int choice) {
    // Stored before the close request, which is posted and handled later. If the user closes the
    // dialog without either button, kNoChoice remains.
    m_nChoice = choice;
    PostMessage(WM_SYSCOMMAND, SC_CLOSE);
}
