// The Find dialog.
#include "teletext/FindStringDlg.h"

#include <cstring>
#include <string>

#include "lumarq/TeletextPageFile.h"
#include "teletext/PagoraView.h"
#include "teletext/resource.h"

BEGIN_MESSAGE_MAP(CFindStringDlg, CDialog)
    ON_BN_CLICKED(IDC_FIND, OnCmdFind)
    ON_BN_CLICKED(IDC_FIND_EXIT, OnCmdExit)
    ON_LBN_DBLCLK(IDC_HIT_LIST, OnHitDoubleClick)
END_MESSAGE_MAP()

CFindStringDlg::CFindStringDlg(CPagoraView* view) : CDialog(IDD_FIND_STRING, view), m_pView(view) {}

void CFindStringDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_HIT_LIST, m_hits);
    DDX_Text(dx, IDC_FIND_TEXT, m_strFind);
}

// Compares the raw bytes of the typed text with the glyphs of each page file in the data folder,
// so upper and lower case differ. An empty text leaves the earlier hits standing.
void CFindStringDlg::OnCmdFind() {
    UpdateData(TRUE);
    const std::string text = static_cast<const char*>(m_strFind);
    if (text.empty())
        return;
    m_hits.ResetContent();
    WIN32_FIND_DATAA found;
    const std::string pattern = m_pView->DataFolder() + "*.dat";
    HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    teletext::CTeletextPage* page = m_pView->Page();
    do {
        int number = 0;
        int subPage = 0;
        // In a do loop, continue still runs the FindNextFileA condition, so a foreign file name is
        // skipped without ending the search.
        if (!lumarq::ttx::ParsePageFileName(found.cFileName, number, subPage))
            continue;
        page->LoadSearchFile(m_pView->PagePath(number, subPage).c_str());
        const uint8_t* glyphs = page->SearchGlyphs();
        const int length = static_cast<int>(text.size());
        // The bound keeps memcmp inside the kCells glyphs; a text longer than the page never
        // enters the loop.
        for (int start = 0; start < teletext::kCells - length; ++start) {
            if (std::memcmp(glyphs + start, text.data(), text.size()) == 0) {
                // Six characters of the file name are listed, and OpenSelectedHit puts ".dat" back
                // to parse them. The break lists a page once however often the text occurs.
                m_hits.AddString(std::string(found.cFileName, 6).c_str());
                m_hits.SetCurSel(0);
                break;
            }
        }
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

void CFindStringDlg::OnCmdExit() { EndDialog(IDCANCEL); }

void CFindStringDlg::OnHitDoubleClick() { OpenSelectedHit(); }

void CFindStringDlg::OpenSelectedHit() {
    const int item = m_hits.GetCurSel();
    if (item == LB_ERR)
        return;
    CString line;
    m_hits.GetText(item, line);
    int page = 0;
    int subPage = 0;
    if (!lumarq::ttx::ParsePageFileName(std::string(static_cast<const char*>(line)) + ".dat", page, subPage))
        return;
    // Through the same door as every other choice of page.
    m_pView->GoToPage(page, subPage);
}

// Enter in the hit list opens the selected page and is consumed, so the dialog doesn't also treat
// it as a press of its default button. The window test covers messages that come before
// DDX_Control attaches the list.
BOOL CFindStringDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_hits.m_hWnd != nullptr &&
        ::GetFocus() == m_hits.m_hWnd && m_hits.GetCurSel() != LB_ERR) {
        OpenSelectedHit();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}
