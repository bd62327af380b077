// The view's commands: page moves, hold and flash, the Goto and Find
// dialogs, saved collections and their replay, bitmap export and the mouse.
#include <algorithm>

#include "framework/App.h"
#include "framework/CommonDialogs.h"
#include "framework/Frame.h"
#include "teletext/FindStringDlg.h"
#include "teletext/GotoPageDlg.h"
#include "teletext/PagoraView.h"
#include "teletext/resource.h"

namespace {

// A copy of its own, since the function of this name in PagoraView.cpp is local to that file.
std::string LoadText(UINT id) {
    char text[256] = {};
    ::LoadStringA(AfxGetResourceHandle(), id, text, sizeof text);
    return text;
}

// Reads the first 971 bytes of a page file; false when it cannot be read.
bool ReadRecordData(const std::string& path, uint8_t* data) {
    // Full sharing lets another process write, replace or delete the page file while it is being
    // read here.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Zeroed first, so a file shorter than a record leaves zeros behind its data. Such a short
    // read still counts as success.
    std::fill(data, data + teletext::kTtxRecordDataBytes, 0);
    DWORD read = 0;
    const BOOL ok = ::ReadFile(file, data, teletext::kTtxRecordDataBytes, &read, nullptr);
    ::CloseHandle(file);
    return ok != FALSE;
}

}  // namespace

// Unlike GoToPage this does not check the pair, so the caller must pass a valid page. The move
// itself is carried out by the next tick.
void CPagoraView::ChooseAfterMove(teletext::PageChoice choice) {
    m_currentPage = choice.page;
    m_currentSubPage = choice.subPage;
    m_page->ClearPageLinks();
    m_navigate.Raise();
}

void CPagoraView::OnNext() {
    if (m_replayMode) {
        // With 3 records the index runs from 0 to 2, and Next at 2 does nothing. In replay the
        // current page and sub-page are left as they are.
        if (m_replayIndex + 1 < m_replayCount) {
            ++m_replayIndex;
            LoadReplayRecord();
        }
        return;
    }
    ChooseAfterMove(teletext::NextPage(m_subPages, {m_currentPage, m_currentSubPage}));
}

void CPagoraView::OnPrevious() {
    if (m_replayMode) {
        if (m_replayIndex > 0) {
            --m_replayIndex;
            LoadReplayRecord();
        }
        return;
    }
    ChooseAfterMove(teletext::PreviousPage(m_subPages, {m_currentPage, m_currentSubPage}));
}

void CPagoraView::LoadReplayRecord() {
    teletext::TtxRecord record;
    if (!teletext::ReadTtxRecord(m_replayPath.c_str(), m_replayIndex, record))
        return;
    // The data must be in the page's stored record before the flag is raised, because Tick answers
    // the flag by decoding that record.
    std::copy(record.data, record.data + teletext::kTtxRecordDataBytes, m_page->StoredRecord());
    m_replay.Raise();
}

void CPagoraView::OnHold() { m_hold.Set(1); }

void CPagoraView::OnUpdateHold(CCmdUI* state) { state->Enable(m_hold.Get() == 0); }

// Ends both hold and replay; the next rescan loads the current page from the data folder again.
void CPagoraView::OnFlash() {
    m_replayMode = false;
    m_hold.Set(0);
}

void CPagoraView::OnUpdateFlash(CCmdUI* state) { state->Enable(m_hold.Get() == 1); }

// Shared by the save, Goto and Find commands, which work on the live pages and not on the opened
// collection.
void CPagoraView::OnUpdateNotInReplay(CCmdUI* state) { state->Enable(!m_replayMode); }

void CPagoraView::OnGoto() {
    CGotoPageDlg dialog(m_subPages, m_currentPage, m_currentSubPage, this);
    if (dialog.DoModal() != IDOK)
        return;
    // atoi turns text without a number into 0. As a page that is refused by GoToPage; as a
    // sub-page 0 is valid.
    GoToPage(atoi(dialog.m_strPage), atoi(dialog.m_strSubPage));
}

void CPagoraView::OnFind() {
    CFindStringDlg dialog(this);
    dialog.DoModal();
}

void CPagoraView::OnSaveSubPage() { SaveCollection(teletext::kTtxKindSubPage); }
void CPagoraView::OnSavePage() { SaveCollection(teletext::kTtxKindPage); }
void CPagoraView::OnSaveMagazine() { SaveCollection(teletext::kTtxKindMagazine); }

void CPagoraView::SaveCollection(int kind) {
    const std::string filter = LoadText(IDS_TTX_FILTER);
    CFileDialog dialog(FALSE, "ttx", "temp", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
    if (dialog.DoModal() != IDOK)
        return;
    // The message box below runs its own message loop, in which ticks go on; hold keeps them from
    // loading another page meanwhile.
    m_hold.Set(1);
    std::vector<teletext::TtxRecord> records;
    auto addPage = [&](int page) {
        // A page with no listed sub-pages adds no record, so a magazine holds only the pages the
        // table knows.
        for (int index = 0; index < m_subPages.Count(page); ++index) {
            teletext::TtxRecord record;
            record.page = page;
            record.subPage = m_subPages.At(page, index);
            // A page file that went away keeps its record empty.
            ReadRecordData(PagePath(page, record.subPage), record.data);
            records.push_back(record);
        }
    };
    if (kind == teletext::kTtxKindSubPage) {
        teletext::TtxRecord record;
        record.page = m_currentPage;
        record.subPage = m_currentSubPage;
        // A single sub-page is taken from the page object's memory and not read from the disk
        // again, unlike the other two kinds.
        std::copy(m_page->PreviousFile(), m_page->PreviousFile() + teletext::kTtxRecordDataBytes, record.data);
        records.push_back(record);
    } else if (kind == teletext::kTtxKindPage) {
        addPage(m_currentPage);
    } else {
        // Integer division drops the last two digits: page 345 gives 300, and the loop covers 300
        // to 399.
        const int first = m_currentPage / 100 * 100;
        for (int page = first; page < first + 100; ++page)
            addPage(page);
    }
    if (!teletext::WriteTtxFile(CString(dialog.GetPathName()), kind, records)) {
        CString text;
        text.Format("Cannot save the file %s.", static_cast<const char*>(dialog.GetPathName()));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    m_replayMode = false;
    m_hold.Set(0);
}

void CPagoraView::OnOpen() {
    const std::string filter = LoadText(IDS_TTX_FILTER);
    CFileDialog dialog(TRUE, "ttx", "temp", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), this);
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = static_cast<const char*>(dialog.GetPathName());
    teletext::TtxHeader header;
    teletext::TtxRecord record;
    // The header and the first record are both read before anything is changed, so an unreadable
    // or empty collection leaves the view as it was.
    if (!teletext::ReadTtxHeader(path.c_str(), header) || header.count <= 0 ||
        !teletext::ReadTtxRecord(path.c_str(), 0, record))
        return;
    // Without hold, the next rescan would load the live page over the replayed one.
    m_hold.Set(1);
    m_replayPath = path;
    m_replayCount = header.count;
    std::copy(record.data, record.data + teletext::kTtxRecordDataBytes, m_page->StoredRecord());
    m_page->ClearPageLinks();
    m_replayIndex = 0;
    m_replay.Raise();
    m_replayMode = true;
}

void CPagoraView::OnSaveBitmap() {
    const std::string filter = LoadText(IDS_BMP_FILTER);
    CFileDialog dialog(FALSE, "bmp", "temp", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
    if (dialog.DoModal() != IDOK)
        return;
    m_bitmapPath = static_cast<const char*>(dialog.GetPathName());
    // Only a request: the next tick sees it, draws in full even under hold, and DrawFull writes
    // the file to the path set above.
    m_saveBitmapPending = true;
}

// Returns the page a link under the point leads to, or 0 for none, which no real page uses.
int CPagoraView::LinkAt(CPoint point) const {
    CRect client;
    GetClientRect(&client);
    // The page is a grid of 40 columns and 25 rows. In a client area of 800 x 500 a cell is 20 x
    // 20, and a link at cell 415 lies in column 15, row 10, so it covers x 300 to 360 and y 200 to
    // 220.
    const int width = client.Width() / 40;
    const int height = client.Height() / 25;
    for (int index = 0; index < m_page->PageLinkCount(); ++index) {
        const teletext::PageLink& link = m_page->PageLinkAt(index);
        // Cell 0 marks the end of the links in use.
        if (link.cell == 0)
            break;
        const int left = (link.cell % 40) * width;
        const int top = (link.cell / 40) * height;
        // Three cells wide, the length of a three-digit page number.
        if (point.x >= left && point.x <= left + 3 * width && point.y >= top && point.y <= top + height)
            return link.page;
    }
    return 0;
}

void CPagoraView::OnMouseMove(UINT flags, CPoint point) {
    if (LinkAt(point) != 0 && m_handCursor != nullptr)
        ::SetCursor(m_handCursor);
    CView::OnMouseMove(flags, point);
}

void CPagoraView::OnLButtonUp(UINT flags, CPoint point) {
    if (const int page = LinkAt(point); page != 0) {
        // Opens the first listed sub-page, or 0 when no file of the page has been found yet.
        const int first = m_subPages.First(page);
        ChooseAfterMove({page, first != teletext::kNoSubPage ? first : 0});
    }
    CView::OnLButtonUp(flags, point);
}

void CPagoraView::OnLButtonDblClk(UINT flags, CPoint point) {
    if (m_subtitleMode) {
        if (HWND main = MainProgramWindow())
            ::SendMessageA(main, WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
    } else if (CWnd* frame = GetParent()) {
        // Posted, not sent, so the frame is maximised only after this handler has returned.
        frame->PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    }
    CView::OnLButtonDblClk(flags, point);
}

void CPagoraView::OnFullScreen() {
    // In subtitle mode the main program gets a double-click message instead, the same one
    // OnLButtonDblClk forwards, with a position of 0, 0.
    if (CWnd* frame = GetParent(); frame != nullptr && !m_subtitleMode)
        frame->PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    else if (HWND main = MainProgramWindow())
        ::SendMessageA(main, WM_LBUTTONDBLCLK, 0, 0);
}

void CPagoraView::OnLButtonDown(UINT flags, CPoint point) {
    if (m_subtitleMode) {
        if (HWND main = MainProgramWindow()) {
            POINT screen = point;
            // The forwarded position is in screen coordinates, as the main program's window has
            // another origin than this view.
            ClientToScreen(&screen);
            ::PostMessageA(main, WM_LBUTTONDOWN, flags, MAKELPARAM(screen.x, screen.y));
        }
    }
    CView::OnLButtonDown(flags, point);
}

void CPagoraView::OnContextMenu(CWnd* window, CPoint point) {
    if (m_subtitleMode) {
        if (HWND main = MainProgramWindow()) {
            // A popup menu closes on a click elsewhere only when its owner is the foreground
            // window, so the main window is brought forward before the message is posted.
            // WM_CONTEXTMENU already carries screen coordinates, so the point needs no conversion.
            if (::GetForegroundWindow() != main)
                ::SetForegroundWindow(main);
            ::PostMessageA(main, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(main), MAKELPARAM(point.x, point.y));
        }
    }
    CView::OnContextMenu(window, point);
}
