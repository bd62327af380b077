/*
 * Turns mouse activity over a channel list into tooltips, owner messages and scroll commands,
 * leaving the arithmetic to the FavoriteListRules functions. For a tooltip, OnToolHitTest finds
 * the cell through CellFromPoint and packs it into a tool id, from which OnToolTipText later
 * recovers the row to fetch its name. Clicks are sent to the owner window and wheel steps are
 * posted to it as commands, so the wheel does not scroll the list directly. Without a living owner
 * window, clicks and wheel turns go no further.
 */
#include "skin/windows/FavoriteListCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "skin/windows/FavoriteListRules.h"

namespace {

constexpr int kNameColumn = 2;
// The tooltip notifications' own text buffer.
constexpr size_t kTipChars = 80;
// The click notifications pause the UI thread after the window handled them.
constexpr DWORD kClickPauseMs = 100;

// Adapts the system call to the plain function pointer that FavTooltipText takes.
bool IsLeadByte(unsigned char c) { return ::IsDBCSLeadByte(c) != FALSE; }

}  // namespace

BEGIN_MESSAGE_MAP(CFavoriteListCtrl, CListCtrl)
    ON_WM_CREATE()
    ON_WM_MOUSEWHEEL()
    ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSize)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFF, OnToolTipText)
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDoubleClick)
END_MESSAGE_MAP()

void CFavoriteListCtrl::PreSubclassWindow() {
    CListCtrl::PreSubclassWindow();
    // Enabled here as well as in OnCreate, so a list attached to an existing window, which gets no
    // WM_CREATE, has tooltips too.
    EnableToolTips(TRUE);
}

int CFavoriteListCtrl::OnCreate(LPCREATESTRUCT cs) {
    if (CListCtrl::OnCreate(cs) == -1)
        return -1;
    EnableToolTips(TRUE);
    return 0;
}

int CFavoriteListCtrl::CellFromPoint(CPoint point, int* column, RECT* cell) const {
    const int top = GetTopIndex();
    const int count = GetItemCount();
    // The page count covers fully visible rows, so one more row is taken for a partly visible one:
    // top 5 with 10 per page covers rows 5 to 15. An empty list gives last = -1 and no rows.
    const int last = std::min(top + GetCountPerPage(), count - 1);
    std::vector<SkinRect> bounds;
    for (int row = top; row <= last; ++row) {
        RECT r{};
        GetItemRect(row, &r, LVIR_BOUNDS);
        bounds.push_back(SkinRect{r.left, r.top, r.right, r.bottom});
    }
    CHeaderCtrl* header = GetHeaderCtrl();
    const int columns = header != nullptr ? header->GetItemCount() : 0;
    std::vector<int> widths;
    for (int c = 0; c < columns; ++c)
        widths.push_back(GetColumnWidth(c));
    RECT client;
    GetClientRect(&client);
    const FavCellHit hit = FavCellFromPoint(point.x, point.y, top, count, bounds, widths, client.right);
    // On a miss the caller's column and cell are left untouched.
    if (hit.row < 0)
        return -1;
    if (column != nullptr)
        *column = hit.column;
    if (cell != nullptr)
        *cell = RECT{hit.rect.left, hit.rect.top, hit.rect.right, hit.rect.bottom};
    return hit.row;
}

INT_PTR CFavoriteListCtrl::OnToolHitTest(CPoint point, TTTOOLINFOA* info) const {
    int column = 0;
    RECT cell;
    const int row = CellFromPoint(point, &column, &cell);
    if (row < 0)
        return -1;
    info->hwnd = m_hWnd;
    // Each cell has its own id, so moving to another cell counts as entering a new tool.
    info->uId = static_cast<UINT_PTR>(FavCellToolId(row, column));
    // The text is not supplied now; the tooltip asks for it through the notifications that
    // OnToolTipText handles.
    info->lpszText = LPSTR_TEXTCALLBACKA;
    info->rect = cell;
    return static_cast<INT_PTR>(info->uId);
}

BOOL CFavoriteListCtrl::OnToolTipText(UINT, NMHDR* header, LRESULT* result) {
    const int id = static_cast<int>(header->idFrom);
    const int row = FavToolRow(id);
    // Id 0 must be refused explicitly, because FavToolRow(0) is 0 through integer division. The
    // row check covers items removed since the hit test.
    if (id <= 0 || row >= GetItemCount())
        return FALSE;
    // The tip shows the name column whichever cell of the row was hit.
    const std::string text = FavTooltipText(GetItemText(row, kNameColumn).GetString(), kTipChars, IsLeadByte);
    if (header->code == TTN_NEEDTEXTA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        lstrcpynA(info->szText, text.c_str(), sizeof info->szText);
        info->lpszText = info->szText;
    } else {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        const int count = sizeof info->szText / sizeof info->szText[0];
        // The length -1 converts the terminator as well; a failed conversion yields an empty tip.
        if (::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, info->szText, count) == 0)
            info->szText[0] = L'\0';
        info->lpszText = info->szText;
    }
    *result = 0;
    return TRUE;
}

void CFavoriteListCtrl::OnClick(NMHDR* header, LRESULT* result) {
    // Sent rather than posted, because the header belongs to the notification's sender and is
    // valid just during this call.
    if (owner_ != nullptr && owner_->m_hWnd != nullptr)
        owner_->SendMessage(WM_FAVLIST_ROW_CLICK, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(header));
    ::Sleep(kClickPauseMs);
    *result = 0;
}

void CFavoriteListCtrl::OnDoubleClick(NMHDR* header, LRESULT* result) {
    if (owner_ != nullptr && owner_->m_hWnd != nullptr)
        owner_->SendMessage(WM_FAVLIST_ROW_ACTIVATE, reinterpret_cast<WPARAM>(this),
                            reinterpret_cast<LPARAM>(header));
    ::Sleep(kClickPauseMs);
    *result = 0;
}

BOOL CFavoriteListCtrl::OnMouseWheel(UINT, short delta, CPoint) {
    if (owner_ == nullptr || owner_->m_hWnd == nullptr)
        return TRUE;
    const int steps = FavWheelSteps(delta);
    const UINT command = steps > 0 ? ID_FAV_UP : ID_FAV_DOWN;
    // Each step becomes one posted command: a delta of 240 posts ID_FAV_UP twice, and zero posts
    // nothing.
    for (int n = std::abs(steps); n > 0; --n)
        owner_->PostMessage(WM_COMMAND, command, 0);
    return TRUE;
}

LRESULT CFavoriteListCtrl::OnNcCalcSize(WPARAM wParam, LPARAM lParam) {
    // The skin's sliders stand for the list's own bars, which stay hidden
    // however the list sets its scroll ranges.
    ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
    // Comes after the style change because the default handling reserves room for scroll bars
    // according to the current style.
    return DefWindowProc(WM_NCCALCSIZE, wParam, lParam);
}
