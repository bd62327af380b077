/*
 * Runs the in-place editing and sorting of a report list. A click first commits the open editor,
 * then records the new row and opens the editor its column's kind asks for, and the page learns of
 * changes through messages to the list's parent. Committing relies on the row, the item count and
 * the old text remembered at opening, so it has to run before those are replaced. The old text
 * doubles as a marker: "T" or "F" stands for the row's check box, "Y" or "N" for the lock cell.
 * Sorting closes the editor first and then compares keys copied from the cells.
 */
#include "skin/controls/EditListCtrl.h"

#include <cstdlib>
#include <cstring>

#include "LanguageFile.h"
#include "lumarq/SkinMessages.h"
#include "lumarq/WindowMessages.h"
#include "skin/SkinFrame.h"
#include "skin/controls/HelperControls.h"
#include "skin/controls/ParentalPasswordDlg.h"

namespace {

bool IsDigitsOnlyColumn(int column) {
    return column == 1 || column == 8 || column == 9 || column == 10 || column == 11;
}

// Column 10 takes digits only but sorts as text, so there "10" comes before "9"; columns 13 and 14
// sort by number although they are edited as drop-downs.
bool IsNumericSortColumn(int column) {
    return column == 1 || column == 8 || column == 9 || column == 11 || column == 13 || column == 14;
}

// Cuts at 199 characters so that text and terminator fit the 200-byte fields of CellChangeRecord.
// strncpy adds no terminator when the text fills the count, hence the explicit one; null text
// becomes an empty string.
void CopyCut(char* target, const char* text) {
    std::strncpy(target, text ? text : "", 199);
    target[199] = '\0';
}

}  // namespace

BEGIN_MESSAGE_MAP(CEditListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CEditListCtrl::CEditListCtrl() = default;

// Closes the editor's child window before the member vector frees its object.
CEditListCtrl::~CEditListCtrl() { RemoveAllEditors(); }

// The editors are children of this window and would be destroyed with it, so they are closed while
// it still exists.
BOOL CEditListCtrl::DestroyWindow() {
    RemoveAllEditors();
    return CListCtrl::DestroyWindow();
}

// The titles end with a null pointer; widths, when given, needs an entry for each title, otherwise
// each column is 80 pixels wide.
void CEditListCtrl::InsertColumns(const char* const* titles, const int* widths, const CString* classNames) {
    SetCellTexts(classNames);
    for (int i = 0; titles && titles[i]; ++i)
        InsertColumn(i, titles[i], LVCFMT_LEFT, widths ? widths[i] : 80);
}

// Entries past the 15th are ignored. A column that is never set keeps kind 0, the plain edit box;
// a value outside 0 to 2 makes its cells open no editor.
void CEditListCtrl::SetColumnKinds(const int* kinds, int count) {
    for (int i = 0; i < count && i < 15; ++i)
        columnKinds_[i] = kinds[i];
}

// Needs twelve strings, which become the choices of column 7's drop-down; null keeps the present
// ones.
void CEditListCtrl::SetCellTexts(const CString* classNames) {
    if (!classNames)
        return;
    for (int i = 0; i < 12; ++i)
        classNames_[i] = classNames[i];
}

// Serves columns 13 and 14 only and reads five strings. The page can call it while it handles
// WM_APP_LIST_CELL_CHOICES, because the editor is filled after that message returns.
void CEditListCtrl::SetChoices(int column, const CString* five) {
    CString* target = column == 13 ? choices13_ : column == 14 ? choices14_ : nullptr;
    for (int i = 0; target && i < 5; ++i)
        target[i] = five[i];
}

// Drops whatever the editor holds, so a caller that wants it stored calls CommitEdit first.
// active_ points into editors_ and must be cleared together with it; the active row and old text
// stay for a later commit.
void CEditListCtrl::RemoveAllEditors() {
    for (auto& editor : editors_) {
        if (editor->window && editor->window->m_hWnd)
            editor->window->DestroyWindow();
    }
    editors_.clear();
    active_ = nullptr;
}

// Opens an editor from code, without the click messages to the page. A negative row only commits,
// and the open editor stays.
void CEditListCtrl::EditCell(int row, int column) {
    CommitEdit();
    if (row < 0)
        return;
    activeRow_ = row;
    activeColumn_ = column;
    // CommitEdit compares this count with the current one and writes nothing if rows were added or
    // removed, since the row number may then mean another item.
    editItemCount_ = GetItemCount();
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // A column outside the table gives kind -1, which closes the old editor and opens none.
    EditCellKind(row, column, column >= 0 && column < 15 ? columnKinds_[column] : -1);
}

void CEditListCtrl::EditCellKind(int row, int column, int kind) {
    RemoveAllEditors();
    // Remembers the row's check box until an editor's text replaces it. If no editor opens, a row
    // that was "T" and is then unticked is reported by the next CommitEdit as column 99, "T" to
    // "F".
    std::strcpy(oldText_, GetCheck(row) ? "T" : "F");
    if (kind < kEditorEdit || kind > kEditorCheck)
        return;
    if (activeRow_ < 0)
        activeRow_ = 0;
    auto editor = std::make_unique<Editor>();
    editor->kind = kind;
    editor->column = column;
    const UINT id = static_cast<UINT>(nextEditorId_);
    nextEditorId_ += 13;
    // The editor starts empty-sized and without WS_VISIBLE, so it is not seen until PlaceEditors
    // has put it over the cell.
    const RECT none = {0, 0, 0, 0};
    BOOL created = FALSE;
    if (kind == kEditorEdit) {
        auto* edit = new CEdit;
        editor->window.reset(edit);
        DWORD style = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL;
        if (IsDigitsOnlyColumn(column))
            style |= ES_NUMBER;
        created = edit->Create(style, none, this, id);
    } else if (kind == kEditorDropDown) {
        // These three columns accept typed text as well as a choice, and their box passes
        // selection changes on to the page; the others allow list entries only.
        const bool editable = column == 7 || column == 13 || column == 14;
        CComboBox* combo = editable ? new CNotifyComboBox(this, column) : new CComboBox;
        editor->window.reset(combo);
        created = combo->Create(WS_CHILD | WS_BORDER | WS_VSCROLL | (editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST),
                                none, this, id);
    } else {
        auto* check = new CButton;
        editor->window.reset(check);
        created = check->Create("", WS_CHILD | WS_BORDER | BS_AUTOCHECKBOX, none, this, id);
    }
    // On failure the local pointer frees the object, and active_ is still null from
    // RemoveAllEditors, so no half-made editor can be committed.
    if (!created)
        return;
    editor->window->SetFont(GetFont(), FALSE);
    active_ = editor->window.get();
    FillEditor(*editor, row, column);
    // PlaceEditors works on the last entry of editors_, so the editor has to be stored before it
    // is placed.
    editors_.push_back(std::move(editor));
    PlaceEditors();
    if (active_) {
        active_->ShowWindow(SW_SHOW);
        active_->EnableWindow(TRUE);
    }
}

void CEditListCtrl::FillEditor(Editor& editor, int row, int column) {
    const CString cell = GetItemText(row, column);
    if (editor.kind == kEditorEdit) {
        CopyCut(oldText_, cell);
        editor.window->SetWindowText(CString(oldText_));
        editor.window->SetFocus();
        return;
    }
    // A check box takes its tick from the cell in PlaceEditors, and oldText_ keeps the "T" or "F"
    // of the row.
    if (editor.kind != kEditorDropDown)
        return;
    auto* combo = static_cast<CComboBox*>(editor.window.get());
    if (column == 3 || column == 4 || column == 7) {
        if (column == 3) {
            combo->AddString("Free");
            combo->AddString("Pay");
        } else if (column == 4) {
            combo->AddString("TV");
            combo->AddString("Radio");
        } else {
            for (const CString& name : classNames_)
                combo->AddString(name);
        }
        CString text;
        combo->GetWindowText(text);
        CopyCut(oldText_, text);
        // The first entry is only a default; PlaceEditors then selects the entry that matches the
        // cell, if there is one.
        combo->SetCurSel(0);
    } else if (column == 13 || column == 14) {
        const CString* choices = column == 13 ? choices13_ : choices14_;
        for (int i = 0; i < 5; ++i)
            combo->AddString(choices[i]);
        combo->SetCurSel(0);
        CopyCut(oldText_, choices[0]);
    }
}

// Moves the open editor over its cell, both on opening and after each scroll, and loads drop-downs
// and check boxes from the cell's text.
void CEditListCtrl::PlaceEditors() {
    if (!active_ || editors_.empty() || activeRow_ < 0)
        return;
    const Editor& editor = *editors_.back();
    RECT cell = {};
    if (!GetSubItemRect(activeRow_, editor.column, LVIR_LABEL, &cell))
        return;
    cell.bottom += 3;
    if (editor.column == 0) {
        RECT icon = {};
        if (GetItemRect(activeRow_, &icon, LVIR_ICON))
            cell.left += icon.right;
    }
    // A combo box's window height includes its opened list, so this leaves room for the choices
    // below the field.
    if (editor.kind == kEditorDropDown)
        cell.bottom = cell.top + 100;
    RECT item = {};
    GetItemRect(activeRow_, &item, LVIR_BOUNDS);
    active_->MoveWindow(&cell, TRUE);
    // The header covers the top of the client area, so a cell less than one row height down counts
    // as hidden behind it. With 17-pixel rows a top of 10 hides the editor and a top of 20 shows
    // it.
    if (cell.top < item.bottom - item.top) {
        active_->ShowWindow(SW_HIDE);
        return;
    }
    active_->ShowWindow(SW_SHOW);
    active_->SetFocus();
    const CString text = GetItemText(activeRow_, editor.column);
    // SelectString matches the start of an entry without regard to case and leaves the selection
    // alone when nothing matches. In column 3 a cell "Pay" moves it from "Free" to "Pay".
    if (editor.kind == kEditorDropDown)
        static_cast<CComboBox*>(active_)->SelectString(-1, text);
    else if (editor.kind == kEditorCheck)
        static_cast<CButton*>(active_)->SetCheck(text.CompareNoCase("TRUE") == 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Sent rather than posted, because the record lives on this stack. The row comes from activeRow_,
// so this must run before a new click replaces it.
void CEditListCtrl::Report(int column, const CString& newText, const CString& oldText, LPARAM typed) {
    CellChangeRecord record = {};
    record.row = activeRow_;
    record.column = column;
    CopyCut(record.newText, newText);
    CopyCut(record.oldText, oldText);
    if (CWnd* page = GetParent())
        page->SendMessage(WM_APP_LIST_CELL_CHANGED, reinterpret_cast<WPARAM>(&record), typed);
}

// Shows the key itself when the language file yields no text for it.
void CEditListCtrl::ShowText(const char* key) {
    const CString text = GetLangString(g_strLanguageFile, key);
    MessageBox(text.IsEmpty() ? CString(key) : text);
}

// Stores the editor's value, then checks the lock cell or the row's check box against the old
// marker. The editor stays open; callers close or replace it.
void CEditListCtrl::CommitEdit() {
    if (activeRow_ < 0 || GetItemCount() != editItemCount_)
        return;
    const CString old(oldText_);
    if (active_ && !editors_.empty()) {
        const Editor& editor = *editors_.back();
        const int column = editor.column;
        if (editor.kind == kEditorEdit) {
            CString text;
            active_->GetWindowText(text);
            // Strips these characters silently: "a/b,c" is stored as "abc". If nothing remains,
            // the user gets a message and the cell keeps its text.
            for (char banned : {'/', '\\', '^', '+', '%', ','})
                text.Remove(banned);
            if (text.IsEmpty()) {
                ShowText("String202");
            } else {
                SetItemText(activeRow_, column, text);
                // A change of case alone, "news" to "News", is stored but not reported; the
                // drop-down branch below does report it.
                if (text.CompareNoCase(old) != 0)
                    Report(column, text, old, 0);
            }
        } else if (editor.kind == kEditorDropDown) {
            auto* combo = static_cast<CComboBox*>(active_);
            // No selection means the text was typed into an editable box; the page is told so by a
            // 1 in the message's last parameter.
            const int selected = combo->GetCurSel();
            CString text;
            if (selected < 0)
                combo->GetWindowText(text);
            else
                combo->GetLBText(selected, text);
            if (!text.IsEmpty()) {
                SetItemText(activeRow_, column, text);
                if (text.Compare(old) != 0)
                    Report(column, text, old, selected < 0 ? 1 : 0);
            }
        } else if (editor.kind == kEditorCheck) {
            const bool checked = static_cast<CButton*>(active_)->GetCheck() == BST_CHECKED;
            SetItemText(activeRow_, column, checked ? "TRUE" : "FALSE");
        }
    }
    // A click on the lock column left this marker and closed the editor. After masking, "N" is
    // compared with "Y" and reported; storing the new value keeps the next commit from reporting
    // it again.
    if (old == "Y" || old == "N") {
        const CString now = GetItemText(activeRow_, kLockColumn) == kMasked ? "Y" : "N";
        if (now != old) {
            Report(kLockColumn, now, old, 0);
            std::strcpy(oldText_, now);
        }
        return;
    }
    if (old == "T" || old == "F") {
        const CString now = GetCheck(activeRow_) ? "T" : "F";
        // The mode without check reports suppresses only the message; the new state is still
        // remembered.
        if (now != old && clickMode_ != kClickModeNoCheckReport)
            Report(kCheckColumn, now, old, 0);
        std::strcpy(oldText_, now);
    }
}

// The page hears of the click before the old edit is committed. nm is null when the call comes
// from a header click.
void CEditListCtrl::HandleClick(int row, int column, NMHDR* nm) {
    if (CWnd* page = GetParent()) {
        page->SendMessage(WM_APP_LIST_CLICK, reinterpret_cast<WPARAM>(nm), 0);
        page->SendMessage(WM_APP_LIST_CLICKED, 0, 0);
    }
    if (GetItemCount() == 0)
        return;
    // Must precede the new activeRow_, or the old editor's text would land in the clicked row.
    if (activeRow_ >= 0)
        CommitEdit();
    editItemCount_ = GetItemCount();
    activeRow_ = row;
    if (clickMode_ != kClickModeEditAlways)
        activeColumn_ = column;
    if (row < 0) {
        RemoveAllEditors();
        return;
    }
    // This mode opens editors purely by column kind: no masking in the lock column and no request
    // for choices.
    if (clickMode_ == kClickModeEditAlways) {
        SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        EditCellKind(row, column, column >= 0 && column < 15 ? columnKinds_[column] : -1);
        return;
    }
    if (column == kLockColumn) {
        ISkinFrame* frame = GetSkinFrame();
        if (!frame || !frame->IsParentalPasswordSet()) {
            ShowText("String50");
            return;
        }
        // Masking needs no password entry, unmasking does. oldText_ gets the state before the
        // change, so the next commit can report it.
        if (GetItemText(row, kLockColumn) != kMasked) {
            SetItemText(row, kLockColumn, kMasked);
            std::strcpy(oldText_, "N");
        } else {
            CParentalPasswordDlg password;
            password.DoModal();
            // The flag set through SetPasswordEntered decides, not the dialog's result, and
            // clearing it makes it good for one cell.
            if (passwordEntered_) {
                passwordEntered_ = FALSE;
                SetItemText(row, kLockColumn, "");
                std::strcpy(oldText_, "Y");
            }
        }
        SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        RemoveAllEditors();
        return;
    }
    // Lets the page supply the row's choices before the box is filled from them.
    if ((column == 13 || column == 14) && GetParent())
        GetParent()->SendMessage(WM_APP_LIST_CELL_CHOICES, static_cast<WPARAM>(row), column);
    SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    EditCellKind(row, column, column >= 0 && column < 15 ? columnKinds_[column] : -1);
}

void CEditListCtrl::OnClick(NMHDR* nm, LRESULT* result) {
    const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(nm);
    LVHITTESTINFO hit = {};
    hit.pt = activate->ptAction;
    // Off the rows the hit test gives item -1, which commits and closes the editor.
    SubItemHitTest(&hit);
    HandleClick(hit.iItem, hit.iSubItem, nm);
    *result = 0;
}

void CEditListCtrl::HandleHeaderClick(int column) {
    // Commits and closes the editor, since sorting moves rows and the active row would then mean
    // another item.
    HandleClick(-1, 0, nullptr);
    const int scrolled = GetScrollPos(SB_HORZ);
    if (CWnd* page = GetParent())
        page->SendMessage(WM_APP_LIST_HEADER_CLICK, 0, 0);
    Scroll(CSize(scrolled, 0));
    // Posted, so the main window handles it after the sort here is done.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_APP_SORT_COLUMN, static_cast<WPARAM>(column), 0);

    const int count = GetItemCount();
    numericSort_ = IsNumericSortColumn(column);
    // The keys are indexed by row, while SortItems hands the items' data to CompareItems. Each
    // item's data must therefore equal its row number by now; the header message above gives the
    // page its chance to renumber.
    textKeys_.assign(static_cast<size_t>(count), CString());
    numberKeys_.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        if (column == 0) {
            textKeys_[i] = GetCheck(i) ? "1" : "0";
        } else {
            textKeys_[i] = GetItemText(i, column);
            // atol yields 0 for text without a leading number, so empty cells sort as zero.
            numberKeys_[i] = std::atol(textKeys_[i]);
        }
    }
    if (column == 0)
        numericSort_ = false;
    // Clicking columns 5, 5 and 8 in turn sorts ascending, descending, then ascending.
    ascending_ = column == lastSortColumn_ ? !ascending_ : TRUE;
    lastSortColumn_ = column;
    SortItems(&CEditListCtrl::CompareItems, reinterpret_cast<DWORD_PTR>(this));
    textKeys_.clear();
    numberKeys_.clear();
}

int CALLBACK CEditListCtrl::CompareItems(LPARAM a, LPARAM b, LPARAM self) {
    const auto* list = reinterpret_cast<const CEditListCtrl*>(self);
    const size_t count = list->textKeys_.size();
    const auto ia = static_cast<size_t>(a);
    const auto ib = static_cast<size_t>(b);
    // Item data that names no row (the page did not renumber its items)
    // sorts after every known row instead of reading past the keys.
    int order;
    if (ia >= count || ib >= count) {
        // With three keys, items 1 and 7 give 0 - 1 = -1, and two unknown items compare equal. A
        // negative value turns huge in size_t and counts as unknown too.
        order = (ia >= count) - (ib >= count);
    } else if (list->numericSort_) {
        const long x = list->numberKeys_[ia];
        const long y = list->numberKeys_[ib];
        order = x < y ? -1 : x > y ? 1 : 0;
    } else {
        order = list->textKeys_[ia].CompareNoCase(list->textKeys_[ib]);
        order = order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    // The reversal covers unknown items as well, so in a descending sort they come first.
    return list->ascending_ ? order : -order;
}

void CEditListCtrl::OnColumnClick(NMHDR* nm, LRESULT* result) {
    HandleHeaderClick(reinterpret_cast<NMLISTVIEW*>(nm)->iSubItem);
    *result = 0;
}

void CEditListCtrl::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    // The base class scrolls first, so that PlaceEditors reads the cell's new position.
    CListCtrl::OnHScroll(code, pos, bar);
    PlaceEditors();
}

void CEditListCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    CListCtrl::OnVScroll(code, pos, bar);
    PlaceEditors();
}

BOOL CEditListCtrl::OnMouseWheel(UINT flags, short delta, CPoint point) {
    // Closes the editor without committing, unlike the scroll bars, which move it along.
    RemoveAllEditors();
    return CListCtrl::OnMouseWheel(flags, delta, point);
}
