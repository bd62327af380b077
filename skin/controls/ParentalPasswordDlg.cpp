/*
 * Answers a password request with IDCANCEL and a debug line, opening no window.
 */
#include "skin/controls/ParentalPasswordDlg.h"

CParentalPasswordDlg::CParentalPasswordDlg(CWnd* parent) : CDialog(189, parent) {}

INT_PTR CParentalPasswordDlg::DoModal() {
    ::OutputDebugStringA("Parental password dialog is not available: the lock cell stays masked\n");
    return IDCANCEL;
}
