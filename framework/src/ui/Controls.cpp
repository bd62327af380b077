// Wrappers of the standard and common controls.
#include "framework/Controls.h"

#include <vector>

#include "Internal.h"
#include "framework/Time.h"

namespace {

// Gives standard and common controls a typed interface over window messages. Create makes the
// window through the shared helper, which prepares the common controls first, and the other
// methods mostly send one message to m_hWnd and cast the reply. The state lives in the system
// control and not in these objects, so the window must exist before the methods are useful. In the
// other direction, owner-draw requests arrive at OnChildNotify, which hands them to DrawItem or
// MeasureItem for derived classes to override.
template <class Control>
BOOL CreateControl(Control& control, const char* className, const char* text, DWORD style, const RECT& rect,
                   CWnd* parent, UINT id) {
    fw::EnsureCommonControls();
    return control.CreateEx(0, className, text, style, rect, parent, id);
}

}  // namespace

// Records CWnd as the base of each wrapper for run-time type checks.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

// ---------------------------------------------------------------- CStatic

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // WS_CHILD is added here and in the similar Create methods. WS_VISIBLE is not, so the caller
    // must pass it or show the control later.
    return CreateControl(*this, "STATIC", text, style | WS_CHILD, rect, parent, id);
}

// Returns the bitmap shown before. The control does not delete it, so the caller has to keep track
// of who frees it.
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }

HICON CStatic::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}

HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }

// ---------------------------------------------------------------- CButton

BOOL CButton::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(*this, "BUTTON", text, style | WS_CHILD, rect, parent, id);
}

// The result is BST_UNCHECKED (0), BST_CHECKED (1) or BST_INDETERMINATE (2), so compare it with a
// constant when the button has three states.
int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
// Combines the check value with bits for highlight and focus, so mask the result before comparing
// it.
UINT CButton::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
// Changes the pressed look alone; the check value stays as it is.
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(highlight)); }
// Keeps the low byte, where the button type is held. A visible child check box with style
// 0x50000003 gives 3, BS_AUTOCHECKBOX.
UINT CButton::GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFF); }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }

HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CButton::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)); }

// Empty on purpose for derived classes: a BS_OWNERDRAW button without an override shows nothing.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Receives WM_DRAWITEM that the parent passes back to the control. TRUE tells the caller that it
// was handled; the message's own result goes through the pointer, which may be null.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result != nullptr)
        *result = TRUE;
    return TRUE;
}

// ---------------------------------------------------------------- CEdit

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(*this, "EDIT", nullptr, style | WS_CHILD, rect, parent, id);
}

// The range 0 to -1 selects the whole text, and a start of -1 removes the selection. EM_SETSEL
// does not scroll by itself, so the caret is brought into view separately unless noScroll is set.
void CEdit::SetSel(int start, int end, BOOL noScroll) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const {
    DWORD first = 0;
    DWORD last = 0;
    // The positions are taken through pointers because the packed return value has 16 bits for
    // each and cannot express positions above 65535.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    start = static_cast<int>(first);
    end = static_cast<int>(last);
}

// Without a selection the text is inserted at the caret. Pass TRUE for canUndo if the user should
// be able to undo the change.
void CEdit::ReplaceSel(const char* text, BOOL canUndo) {
    SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
}

// Limits what the user can enter. Text set by the program may be longer.
void CEdit::LimitText(int maxChars) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(maxChars)); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
int CEdit::GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
// Gives the character index at which a line starts, or -1 past the last line. A line of -1 means
// the one with the caret.
int CEdit::LineIndex(int line) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line))); }
int CEdit::LineLength(int line) const {
    return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(line)));
}
BOOL CEdit::GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
void CEdit::SetModify(BOOL modified) { SendMessage(EM_SETMODIFY, modified); }
// Deletes the selection without touching the clipboard, unlike Cut.
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }
BOOL CEdit::Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }

// ---------------------------------------------------------------- CListBox

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(*this, "LISTBOX", nullptr, style | WS_CHILD, rect, parent, id);
}

int CListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
// Returns the index where the string landed. With LBS_SORT this is its sorted place, otherwise the
// end, so use the result and not the old count to attach item data. Negative values mean failure.
int CListBox::AddString(const char* text) {
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
// Places the string exactly at the index, even in a sorted list; -1 appends it.
int CListBox::InsertString(int index, const char* text) {
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
// Later items move down by one, so delete several from the highest index to the lowest. The result
// is the number of items left.
int CListBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
// An index of -1 clears the selection, and the control then answers LB_ERR although nothing went
// wrong. Meant for single-selection lists.
int CListBox::SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
int CListBox::GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index))); }
// For multiple-selection lists. The index travels in lParam, and -1 applies the change to every
// item.
int CListBox::SetSel(int index, BOOL select) {
    return static_cast<int>(SendMessage(LB_SETSEL, select, index));
}
int CListBox::GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
// Fills at most maxItems indexes and returns how many were written. Size the array from
// GetSelCount.
int CListBox::GetSelItems(int maxItems, int* items) const {
    return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(maxItems), reinterpret_cast<LPARAM>(items)));
}
// The control is told no buffer size, so the buffer must hold GetTextLen(index) characters plus
// the terminator.
int CListBox::GetText(int index, char* buffer) const {
    return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
// Asks for the length first so the string can offer enough room. For "cat" it requests 3
// characters, the control writes them with a terminator, and ReleaseBuffer takes the length from
// that terminator.
void CListBox::GetText(int index, CString& text) const {
    int length = GetTextLen(index);
    // A bad index reports LB_ERR, a negative length that must not reach GetBuffer. The caller gets
    // an empty string instead of stale text.
    if (length < 0) {
        text.Empty();
        return;
    }
    GetText(index, text.GetBuffer(length));
    text.ReleaseBuffer();
}
int CListBox::GetTextLen(int index) const {
    return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
}
// Matches the beginning of items without regard to case. The search starts after startAfter and
// wraps round to the top, so -1 searches from the first item.
int CListBox::FindString(int startAfter, const char* text) const {
    return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
// Compares the whole item, so "cat" does not find "catalog", which FindString would accept.
int CListBox::FindStringExact(int startAfter, const char* text) const {
    return static_cast<int>(
        SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
// Finds by prefix, as FindString does, and selects the match. When nothing matches, the current
// selection stays.
int CListBox::SelectString(int startAfter, const char* text) {
    return static_cast<int>(
        SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
// An invalid index gives LB_ERR, which looks the same as stored data of -1.
DWORD_PTR CListBox::GetItemData(int index) const {
    return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CListBox::SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
int CListBox::GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
int CListBox::GetItemHeight(int index) const {
    return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}
// With variable-height owner drawing the index picks the item; otherwise it should be 0 and the
// height applies to the whole list.
int CListBox::SetItemHeight(int index, UINT height) {
    return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(height, 0)));
}
int CListBox::GetItemRect(int index, RECT* rect) const {
    return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

// Both hooks do nothing until a derived class overrides them. MeasureItem should fill in the item
// height in the structure it is given.
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Reports owner-draw work as handled by returning TRUE and, where a result pointer is given,
// storing TRUE there. Other messages go to the base class.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM)
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    else if (message == WM_MEASUREITEM)
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    else
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    if (result != nullptr)
        *result = TRUE;
    return TRUE;
}

// ---------------------------------------------------------------- CComboBox

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(*this, "COMBOBOX", nullptr, style | WS_CHILD, rect, parent, id);
}

int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
// As with the list box, CBS_SORT decides the place, so keep the returned index.
int CComboBox::AddString(const char* text) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
// Ignores CBS_SORT, and an index of -1 appends the string.
int CComboBox::InsertString(int index, const char* text) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
// An index of -1 clears both the selection and the edit field, and it returns CB_ERR even then.
int CComboBox::SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
// The buffer needs GetLBTextLen(index) characters plus one, because no size is sent along.
int CComboBox::GetLBText(int index, char* buffer) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
// Reads an item of the list, which can differ from what the user has typed in the edit field. A
// bad index empties the string before any buffer is requested.
void CComboBox::GetLBText(int index, CString& text) const {
    int length = GetLBTextLen(index);
    if (length < 0) {
        text.Empty();
        return;
    }
    GetLBText(index, text.GetBuffer(length));
    text.ReleaseBuffer();
}
int CComboBox::GetLBTextLen(int index) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}
// A prefix search that wraps round, starting after the given index. Use -1 to begin with the first
// item.
int CComboBox::FindString(int startAfter, const char* text) const {
    return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::FindStringExact(int startAfter, const char* text) const {
    return static_cast<int>(
        SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
// Besides selecting the match, this copies its text into the edit field.
int CComboBox::SelectString(int startAfter, const char* text) {
    return static_cast<int>(
        SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
DWORD_PTR CComboBox::GetItemData(int index) const {
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, show); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
BOOL CComboBox::LimitText(int maxChars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(maxChars))); }
// Both positions are packed into 16 bits each. The range 0 to -1 becomes 0xFFFF0000 and selects
// the whole text, and a start of -1 removes the selection.
BOOL CComboBox::SetEditSel(int start, int end) {
    return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)));
}
// Sets a minimum: the dropped list is not made narrower than the combo box itself.
int CComboBox::SetDroppedWidth(UINT width) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width)); }
// An index of -1 asks for the height of the selection field, and 0 for that of the list items,
// unless the items have variable heights.
int CComboBox::GetItemHeight(int index) const {
    return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}
// The height fills lParam directly, where the list box version packs it into the low word. The
// index follows the same rule as GetItemHeight, so field and list need separate calls.
int CComboBox::SetItemHeight(int index, UINT height) {
    return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Same contract as CListBox::OnChildNotify: drawing and measuring are answered with TRUE, and the
// rest is left to CWnd.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM)
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    else if (message == WM_MEASUREITEM)
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    else
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    if (result != nullptr)
        *result = TRUE;
    return TRUE;
}

// ---------------------------------------------------------------- CScrollBar

int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
int CScrollBar::SetScrollPos(int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
    ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw);
}

// ---------------------------------------------------------------- CHeaderCtrl

int CHeaderCtrl::GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
// The mask in the structure tells the control which fields are valid. The result is the new index,
// or -1 on failure.
int CHeaderCtrl::InsertItem(int index, HDITEMA* item) {
    return static_cast<int>(SendMessage(HDM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
BOOL CHeaderCtrl::DeleteItem(int index) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(index))); }
// Set the mask before calling: it chooses which fields the control fills, and a text request also
// needs a buffer and its size.
BOOL CHeaderCtrl::GetItem(int index, HDITEMA* item) const {
    return static_cast<BOOL>(SendMessage(HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
BOOL CHeaderCtrl::SetItem(int index, HDITEMA* item) {
    return static_cast<BOOL>(SendMessage(HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
BOOL CHeaderCtrl::GetItemRect(int index, RECT* rect) const {
    return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

// ---------------------------------------------------------------- CListCtrl

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(*this, WC_LISTVIEWA, nullptr, style | WS_CHILD, rect, parent, id);
}

// Builds the column description from separate values. A width or subItem of -1 means not given,
// and its mask bit is left off so the control uses its default instead of reading -1 as a value.
int CListCtrl::InsertColumn(int column, const char* heading, int format, int width, int subItem) {
    LVCOLUMNA info{};
    info.mask = LVCF_TEXT | LVCF_FMT;
    info.fmt = format;
    // The cast is needed because one structure serves reading and writing. Inserting does not
    // change the text.
    info.pszText = const_cast<char*>(heading);
    if (width != -1) {
        info.mask |= LVCF_WIDTH;
        info.cx = width;
    }
    if (subItem != -1) {
        info.mask |= LVCF_SUBITEM;
        info.iSubItem = subItem;
    }
    return InsertColumn(column, &info);
}

int CListCtrl::InsertColumn(int column, const LVCOLUMNA* info) {
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
}
BOOL CListCtrl::DeleteColumn(int column) {
    return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column)));
}
// The caller sets the mask to select the fields wanted, with a buffer and its size if the heading
// text is one of them.
BOOL CListCtrl::GetColumn(int column, LVCOLUMNA* info) const {
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
}
BOOL CListCtrl::SetColumn(int column, const LVCOLUMNA* info) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
}
int CListCtrl::GetColumnWidth(int column) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
}
// The width occupies the low word, so the special value LVSCW_AUTOSIZE (-1) travels as 0xFFFF.
BOOL CListCtrl::SetColumnWidth(int column, int width) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0)));
}
// The object from FromHandle may be temporary, and idle processing deletes temporary objects.
// Fetch it again when needed instead of storing it.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
    return static_cast<CHeaderCtrl*>(FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER))));
}

int CListCtrl::InsertItem(int index, const char* text) {
    // The mask names the text alone, so the zeros for state, image and data are ignored.
    return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(const LVITEMA* item) {
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

// Mask bits decide which arguments count, for example LVIF_TEXT | LVIF_PARAM for text and data. A
// sorted list may choose another position than index, so use the returned one.
int CListCtrl::InsertItem(UINT mask, int index, const char* text, UINT state, UINT stateMask, int image,
                          LPARAM data) {
    // Zeroing leaves iSubItem at 0, as an insertion requires; text for other columns follows
    // through SetItemText.
    LVITEMA item{};
    item.mask = mask;
    item.iItem = index;
    item.pszText = const_cast<char*>(text);
    item.state = state;
    item.stateMask = stateMask;
    item.iImage = image;
    item.lParam = data;
    return InsertItem(&item);
}

// Items after this one move up, so indexes held elsewhere become stale.
BOOL CListCtrl::DeleteItem(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
// The item index, subitem and mask must be filled in by the caller before the call.
BOOL CListCtrl::GetItem(LVITEMA* item) const {
    return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CListCtrl::SetItem(const LVITEMA* item) {
    return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

// LVM_SETITEMTEXT uses just the subitem and the text pointer, so no mask is set. Subitem 0 is the
// item's own label.
BOOL CListCtrl::SetItemText(int index, int subItem, const char* text) {
    LVITEMA item{};
    item.iSubItem = subItem;
    item.pszText = const_cast<char*>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int index, int subItem) const {
    // The control reports only how much it copied, so the buffer grows until
    // the text fits with room to spare.
    std::vector<char> buffer(256);
    for (;;) {
        int length = GetItemText(index, subItem, buffer.data(), static_cast<int>(buffer.size()));
        // A count that reaches size - 1 may mean the text was cut. With 256 bytes, 254 characters
        // are accepted at once, while 255 cause a second read with 512 bytes, where 255 is below
        // 511.
        if (length < static_cast<int>(buffer.size()) - 1)
            return CString(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

int CListCtrl::GetItemText(int index, int subItem, char* buffer, int length) const {
    // Without room for even a terminator, nothing may be written, so this comes before the first
    // write to the buffer.
    if (length <= 0)
        return 0;
    // Leaves a valid empty string in the buffer if the control writes nothing, for instance for a
    // bad index.
    buffer[0] = '\0';
    LVITEMA item{};
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = length;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

// The structure starts zeroed, so a failed lookup gives 0, the same as an item whose data is 0.
DWORD_PTR CListCtrl::GetItemData(int index) const {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}

// LVIF_PARAM limits the update to the data, so text, image and state stay as they are. SortItems
// hands these values to its comparison.
BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
}

// Just the bits in the mask are meaningful in the result, so ask for LVIS_SELECTED or the like and
// test that bit.
UINT CListCtrl::GetItemState(int index, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
}

// The mask says which bits change and the state gives their new values. To deselect, pass state 0
// with mask LVIS_SELECTED. An index of -1 applies the change to every item.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
    LVITEMA item{};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::GetCheck(int index) const {
    // The check mark is a state image number kept from bit 12 up: 1 is unchecked and 2 checked.
    // 0x2000 shifts to 2, less 1 is 1, so TRUE; 0x1000 gives 0. Without a state image, 0 - 1 wraps
    // to a huge unsigned value, which is also FALSE.
    return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1;
}

BOOL CListCtrl::SetCheck(int index, BOOL check) {
    // Image 2 becomes 0x2000 and image 1 becomes 0x1000. The mask confines the change to the state
    // image, so selection and focus are kept. The boxes appear with LVS_EX_CHECKBOXES.
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// The search excludes start, so begin with -1 and pass each result back in until -1 is returned.
// With LVNI_SELECTED this visits the selected items.
int CListCtrl::GetNextItem(int start, int flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
}
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
int CListCtrl::GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
// Returns the previous mark. The mark is the anchor of a range selection and does not select
// anything itself.
int CListCtrl::SetSelectionMark(int index) {
    return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, index));
}
// With partialOk TRUE, an item that is already partly visible is not scrolled further.
BOOL CListCtrl::EnsureVisible(int index, BOOL partialOk) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk));
}
int CListCtrl::GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }

BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const {
    // The rectangle is input as well as output: left carries the code for the wanted part, such as
    // LVIR_BOUNDS or LVIR_LABEL, until the control overwrites it.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int area, RECT* rect) const {
    // The request travels in the rectangle here too, with the subitem number in top and the wanted
    // area in left. Values the caller had there are lost.
    rect->top = subItem;
    rect->left = area;
    return static_cast<BOOL>(
        SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

// The point is in client coordinates. The result is the item index or -1, and the optional flags
// tell which part was hit or on which side the point missed.
int CListCtrl::HitTest(POINT point, UINT* flags) const {
    LVHITTESTINFO info{};
    info.pt = point;
    int index = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags != nullptr)
        *flags = info.flags;
    return index;
}

// The caller fills in pt, and the control writes iItem, iSubItem and flags into the same
// structure. Unlike HitTest, this one can tell the columns apart.
int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) {
    return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

// The item at start is left out of the search, and -1 begins at the top.
int CListCtrl::FindItem(LVFINDINFOA* info, int start) const {
    return static_cast<int>(SendMessage(LVM_FINDITEMA, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(info)));
}

// The comparison receives the lParam values of two items, not their indexes, followed by data.
// Give the items useful data before sorting, and expect indexes to change afterwards.
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
}

// Marks the range, both ends included, for repainting. The drawing follows with the next paint
// message.
BOOL CListCtrl::RedrawItems(int first, int last) {
    return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
}
BOOL CListCtrl::Update(int index) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(index))); }
BOOL CListCtrl::Scroll(SIZE size) {
    return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy));
}
DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
// A mask of 0 replaces the complete set of extended styles. To add one style, pass
// GetExtendedStyle() combined with it, or the others are switched off. Returns the previous set.
DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}
BOOL CListCtrl::SetBkColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, color)); }
BOOL CListCtrl::SetTextColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, color)); }
BOOL CListCtrl::SetTextBkColor(COLORREF color) {
    return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, color));
}
// Returns the list used before for that kind, such as LVSIL_SMALL. Unless the control has
// LVS_SHAREIMAGELISTS, it destroys its image lists along with itself.
HIMAGELIST CListCtrl::SetImageList(HIMAGELIST list, int kind) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list)));
}
// Starts editing in place, which needs the LVS_EDITLABELS style and the focus on the list. The
// edit control lives just as long as the editing does, so do not keep the pointer.
CEdit* CListCtrl::EditLabel(int index) {
    return static_cast<CEdit*>(
        FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_EDITLABELA, static_cast<WPARAM>(index)))));
}

CEdit* CListCtrl::GetEditControl() const {
    HWND edit = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, LVM_GETEDITCONTROL, 0, 0));
    // No label is being edited when the control answers null, and FromHandle is then skipped.
    return edit == nullptr ? nullptr : static_cast<CEdit*>(FromHandle(edit));
}

// The hook for LVS_OWNERDRAWFIXED lists; without an override the rows stay blank.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// Handles drawing alone. Unlike in the list box, WM_MEASUREITEM goes on to the base class.
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result != nullptr)
        *result = TRUE;
    return TRUE;
}

// ---------------------------------------------------------------- CSliderCtrl

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(*this, TRACKBAR_CLASSA, nullptr, style | WS_CHILD, rect, parent, id);
}

void CSliderCtrl::SetRange(int minPos, int maxPos, BOOL redraw) {
    // The first message asks for no redraw, so the control is repainted at most once, when both
    // ends are in place.
    SendMessage(TBM_SETRANGEMIN, FALSE, minPos);
    SendMessage(TBM_SETRANGEMAX, redraw, maxPos);
}

void CSliderCtrl::GetRange(int& minPos, int& maxPos) const {
    minPos = GetRangeMin();
    maxPos = GetRangeMax();
}

void CSliderCtrl::SetRangeMin(int minPos, BOOL redraw) { SendMessage(TBM_SETRANGEMIN, redraw, minPos); }
void CSliderCtrl::SetRangeMax(int maxPos, BOOL redraw) { SendMessage(TBM_SETRANGEMAX, redraw, maxPos); }
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
int CSliderCtrl::GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
// TRUE makes the thumb move on screen as well as changing the stored position.
void CSliderCtrl::SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
// Takes effect with the TBS_AUTOTICKS style: for a range of 0 to 100, a frequency of 10 puts a
// mark at every tenth position.
void CSliderCtrl::SetTicFreq(int frequency) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency)); }
void CSliderCtrl::ClearTics(BOOL redraw) { SendMessage(TBM_CLEARTICS, redraw); }
// The page size is the step for Page Up, Page Down and clicks beside the thumb. Returns the
// previous size.
int CSliderCtrl::SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
int CSliderCtrl::GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
// The line size is the step for the arrow keys. Returns the previous size.
int CSliderCtrl::SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
int CSliderCtrl::GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }

// ---------------------------------------------------------------- CProgressCtrl

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(*this, DATETIMEPICK_CLASSA, nullptr, style | WS_CHILD, rect, parent, id);
}

// Changes the caller's time just when the control holds a date. With DTS_SHOWNONE and a cleared
// box the result is GDT_NONE and time keeps its old value, so check the result before using it.
DWORD CDateTimeCtrl::GetTime(CTime& time) const {
    SYSTEMTIME local{};
    const DWORD result = static_cast<DWORD>(::SendMessageA(m_hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&local)));
    if (result == GDT_VALID)
        time = CTime(local);
    return result;
}

BOOL CDateTimeCtrl::SetTime(const CTime& time) {
    SYSTEMTIME local{};
    // A time that cannot be converted is not sent, and the control keeps its current date.
    if (!time.GetAsSystemTime(local))
        return FALSE;
    return ::SendMessageA(m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&local)) != 0;
}

// A null format brings back the default display for the control's style.
BOOL CDateTimeCtrl::SetFormat(const char* format) {
    return ::SendMessageA(m_hWnd, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(format)) != 0;
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(*this, PROGRESS_CLASSA, nullptr, style | WS_CHILD, rect, parent, id);
}

// Both limits must fit in 16 bits, because they share one lParam. Use SetRange32 for larger ones.
void CProgressCtrl::SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
void CProgressCtrl::SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    PBRANGE range{};
    // The two limits come back through the structure, so values set with SetRange32 are not cut to
    // 16 bits. TRUE concerns the plain return value, which is not used here.
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    lower = range.iLow;
    upper = range.iHigh;
}

int CProgressCtrl::GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
// Returns the previous position, not the new one.
int CProgressCtrl::SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
int CProgressCtrl::OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
int CProgressCtrl::SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
// Advances by the amount given to SetStep and returns the old position. Stepping past the upper
// end starts again from the lower end.
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }

// ---------------------------------------------------------------- CToolTipCtrl

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    fw::EnsureCommonControls();
    return CreateEx(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr);
}

// Builds the key by which the control recognises a tool, so AddTool, DelTool and UpdateTipText
// must be given the same window and toolId to mean the same one.
void CToolTipCtrl::FillToolInfo(TTTOOLINFOA& info, CWnd* window, UINT_PTR toolId) const {
    info = TTTOOLINFOA{};
    info.cbSize = sizeof(TTTOOLINFOA);
    // An id of 0 means the window as a whole: its handle is the id, TTF_IDISHWND says so, and its
    // parent gets the notifications. Any other id names an area inside the window itself, so
    // window must not be null in either case.
    if (toolId == 0) {
        info.hwnd = ::GetParent(window->m_hWnd);
        info.uFlags = TTF_IDISHWND;
        info.uId = reinterpret_cast<UINT_PTR>(window->m_hWnd);
    } else {
        info.hwnd = window->m_hWnd;
        info.uId = toolId;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* window, const char* text, const RECT* rect, UINT_PTR toolId) {
    TTTOOLINFOA info;
    FillToolInfo(info, window, toolId);
    // TTF_SUBCLASS lets the tooltip watch the tool's mouse messages by itself, so RelayEvent is
    // not needed for it. The flag is OR-ed in to keep TTF_IDISHWND.
    info.uFlags |= TTF_SUBCLASS;
    // Null text means that the text is requested by notification each time the tip is about to
    // appear.
    info.lpszText = const_cast<char*>(text != nullptr ? text : LPSTR_TEXTCALLBACKA);
    // The rectangle, in client coordinates, marks an area tool. It is ignored for a whole-window
    // tool.
    if (rect != nullptr)
        info.rect = *rect;
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR toolId) {
    TTTOOLINFOA info;
    FillToolInfo(info, window, toolId);
    SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

// Affects a tool that was added earlier; an unknown key changes nothing.
void CToolTipCtrl::UpdateTipText(const char* text, CWnd* window, UINT_PTR toolId) {
    TTTOOLINFOA info;
    FillToolInfo(info, window, toolId);
    info.lpszText = const_cast<char*>(text);
    SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }
// Meant for tools registered without TTF_SUBCLASS, whose mouse messages have to be passed in from
// a message loop.
void CToolTipCtrl::RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
// Setting a width also allows tips of several lines, which are broken to fit it. Returns the
// previous width.
int CToolTipCtrl::SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
// With TTDT_AUTOMATIC the other times follow from this one in milliseconds: 500 gives a first
// delay of 500, a display time of 5000 and a delay of 100 between neighbouring tools.
void CToolTipCtrl::SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, delay); }
int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
