// The parental password dialog (resource 189 "Password") of the settings
// pages, which the editable list control runs over a masked lock cell.
#pragma once

#include "framework/Ui.h"

class CParentalPasswordDlg : public CDialog {
public:
    explicit CParentalPasswordDlg(CWnd* parent = nullptr);
    // Missing: the dialog comes with the settings pages. Until then it shows
    // nothing and answers IDCANCEL, so no password counts as entered and a
    // masked cell stays masked.
    INT_PTR DoModal() override;
};
