/*
 * Shows the one-line result of a scan and, on OK, has the main frame bring its program list and
 * selection up to date.
 */
#include "scan/ScanSummaryDlg.h"

#include "app/DialogTextApplier.h"
#include "app/LanguageFile.h"
#include "scan/ScanDialogFrame.h"

CScanSummaryDlg::CScanSummaryDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CScanSummaryDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SCAN_SUMMARY_TEXT, m_strSummary);
}

BOOL CScanSummaryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ApplyDialogTexts(m_hWnd);
    SetWindowText(GetLangString(g_strLanguageFile, "String162"));
    return TRUE;
}

void CScanSummaryDlg::OnOK() {
    CDialog::OnOK();
    // The cast yields null when there is no main window or it is not a ScanDialogFrame; OK then
    // only closes the dialog.
    auto* frame = dynamic_cast<ScanDialogFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    // Nothing found from the open sheet: the user gets the sheet anew.
    if (frame->IsScanSheetOpen() && frame->GetTvCount() == 0 && frame->GetOtherProgramCount() == 0)
        frame->ReopenScanSheet(1);
    frame->RebuildFavoriteList();
    frame->SelectProgramAfterScan();
}
