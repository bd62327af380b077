// The Goto and About dialogs.
#include "teletext/GotoPageDlg.h"

#include <string>

#include "teletext/resource.h"

BEGIN_MESSAGE_MAP(CGotoPageDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_PAGE_COMBO, OnPageChanged)
    ON_CBN_EDITCHANGE(IDC_PAGE_COMBO, OnPageEdited)
END_MESSAGE_MAP()

CGotoPageDlg::CGotoPageDlg(const teletext::CSubPageTable& table, int page, int subPage, CWnd* parent)
    : CDialog(IDD_GOTO_PAGE, parent), m_table(table), m_page(page), m_subPage(subPage) {}

void CGotoPageDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_PAGE_COMBO, m_pageBox);
    DDX_Control(dx, IDC_SUBPAGE_COMBO, m_subPageBox);
    DDX_CBString(dx, IDC_PAGE_COMBO, m_strPage);
    DDX_CBString(dx, IDC_SUBPAGE_COMBO, m_strSubPage);
}

BOOL CGotoPageDlg::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches both boxes; they can't be filled before
    // it.
    CDialog::OnInitDialog();
    for (int page = teletext::kFirstPage; page <= teletext::kLastPage; ++page) {
        if (m_table.IsKnown(page))
            m_pageBox.AddString(std::to_string(page).c_str());
    }
    // With no page known, both lists stay empty and the edit fields get a starting text to type
    // over.
    if (m_pageBox.GetCount() == 0) {
        m_pageBox.SetWindowText("100");
        m_subPageBox.SetWindowText("0");
        return TRUE;
    }
    // An exact search is needed because FindString would also accept an entry that merely begins
    // with the number.
    int item = m_pageBox.FindStringExact(-1, std::to_string(m_page).c_str());
    // A current page that isn't listed gives way to the first entry, and m_page follows so that
    // the sub-pages match the box.
    if (item == CB_ERR) {
        item = 0;
        CString text;
        m_pageBox.GetLBText(0, text);
        m_page = atoi(text);
    }
    m_pageBox.SetCurSel(item);
    FillSubPages(m_page);
    return TRUE;
}

void CGotoPageDlg::FillSubPages(int page) {
    if (page < teletext::kFirstPage || page > teletext::kLastPage)
        return;
    // Reached only for a page in range, so a rejected number leaves the old sub-pages in place.
    m_subPageBox.ResetContent();
    for (int index = 0; index < m_table.Count(page); ++index)
        m_subPageBox.AddString(std::to_string(m_table.At(page, index)).c_str());
    m_subPageBox.SetCurSel(0);
}

void CGotoPageDlg::OnPageChanged() {
    const int item = m_pageBox.GetCurSel();
    if (item == CB_ERR)
        return;
    // During CBN_SELCHANGE the edit field still shows the previous choice, so the text comes from
    // the list entry.
    CString text;
    m_pageBox.GetLBText(item, text);
    FillSubPages(atoi(text));
}

void CGotoPageDlg::OnPageEdited() {
    CString text;
    m_pageBox.GetWindowText(text);
    // Only a text that starts one of the listed pages counts.
    if (text.IsEmpty() || m_pageBox.FindString(-1, text) == CB_ERR)
        return;
    // A half-typed 12 passes the test above when 123 is listed; FillSubPages then ignores it if it
    // lies below kFirstPage.
    FillSubPages(atoi(text));
}

CTeletextAboutDlg::CTeletextAboutDlg() : CDialog(IDD_ABOUTBOX) {}
