// The Goto dialog: a known page and one of its sub-pages.
#pragma once

#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "teletext/PageNavigation.h"

class CGotoPageDlg : public CDialog {
public:
    CGotoPageDlg(const teletext::CSubPageTable& table, int page, int subPage, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    afx_msg void OnPageChanged();
    afx_msg void OnPageEdited();

    // The texts of the two boxes, exchanged by DoDataExchange; they are strings, so the caller has
    // to convert them.
    CString m_strPage;
    CString m_strSubPage;

private:
    void FillSubPages(int page);

    // A copy of the caller's table, so pages that arrive while the dialog is open don't change its
    // lists.
    teletext::CSubPageTable m_table;
    int m_page;
    int m_subPage;
    CComboBox m_pageBox;
    CComboBox m_subPageBox;

    DECLARE_MESSAGE_MAP()
};

// The About dialog.
class CTeletextAboutDlg : public CDialog {
public:
    CTeletextAboutDlg();
};
