// Wrappers of the standard and common controls. Owner-drawn controls get
// their WM_DRAWITEM and WM_MEASUREITEM back from the parent as DrawItem and
// MeasureItem.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "framework/Window.h"

// Each class here wraps one kind of Windows control on top of CWnd and adds no data members, so
// text, items, selection and ranges live in the control window itself. An object is therefore of
// use only while it has a window. Messages go down to the control through the methods, while the
// parent's notifications come back up through OnChildNotify in the classes that can be
// owner-drawn. Indexes count from zero throughout, and list-like controls report a failed lookup
// as -1.
class CBitmap;

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // The default id suits labels that nobody looks up; a static control that must be found by id
    // or that sends notifications needs its own.
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    // A static control shows a bitmap only with the SS_BITMAP style. Setting one does not pass
    // ownership of the handle to the control.
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    // 0 is unchecked, 1 checked and 2 indeterminate; the last applies only to the three-state
    // button styles.
    void SetCheck(int check);
    // A button's state is a set of bits: the check state in the low two, then 4 for pushed and 8
    // for focus. A checked button with the focus gives 1 + 8 = 9, so mask before comparing.
    UINT GetState() const;
    void SetState(BOOL highlight);
    // The button kind is a value in the low four bits, not a flag: BS_OWNERDRAW (0x0B) contains
    // the bits of BS_AUTOCHECKBOX (0x03). Compare after masking with BS_TYPEMASK.
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;

    // Owner-drawn buttons draw themselves here.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The end is exclusive: 2 and 5 select three characters. 0 and -1 select everything, and a
    // start of -1 drops the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    // Without a selection the text goes in at the caret. By default the user cannot undo the
    // replacement.
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    // 0 asks for the control's largest limit. The limit holds back typing and pasting, not text
    // set by the program.
    void LimitText(int maxChars = 0);
    void SetLimitText(UINT maxChars) { LimitText(static_cast<int>(maxChars)); }
    UINT GetLimitText() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    int GetLineCount() const;
    int LineIndex(int line = -1) const;
    // The edit control measures a line by a character index within it, not by a line number;
    // LineIndex gives the index for a number.
    int LineLength(int line = -1) const;
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    BOOL Undo();
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const;
    // In a sorted list box the new string can land anywhere, so use the returned index for
    // SetItemData.
    int AddString(const char* text);
    // An index of -1 appends. Insertion does not sort, even in a list box with LBS_SORT.
    int InsertString(int index, const char* text);
    // Later items move up by one. To delete items 2 and 4, delete 4 first; otherwise the old item
    // 4 has become item 3.
    int DeleteString(UINT index);
    void ResetContent();
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetSel(int index) const;
    // For multiple-selection list boxes only, where -1 addresses all items; SetCurSel serves
    // single selection.
    int SetSel(int index, BOOL select = TRUE);
    int GetSelCount() const;
    int GetSelItems(int maxItems, int* items) const;
    // The buffer must hold GetTextLen(index) + 1 characters, as the terminating NUL is not counted
    // in the length.
    int GetText(int index, char* buffer) const;
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    // Matches a prefix without regard to case, starting after the given item and wrapping round;
    // -1 searches from the top.
    int FindString(int startAfter, const char* text) const;
    int FindStringExact(int startAfter, const char* text) const;
    int SelectString(int startAfter, const char* text);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    int GetTopIndex() const;
    int SetTopIndex(int index);
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, UINT height);
    int GetItemRect(int index, RECT* rect) const;

    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    // With a fixed item height, Windows asks for the measurement while the control is being
    // created, so an object attached later misses it.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const;
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCurSel() const;
    // A selection set by the program sends no CBN_SELCHANGE, so the caller must do any work that
    // depends on it.
    int SetCurSel(int index);
    int GetLBText(int index, char* buffer) const;
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int FindString(int startAfter, const char* text) const;
    int FindStringExact(int startAfter, const char* text) const;
    int SelectString(int startAfter, const char* text);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    BOOL LimitText(int maxChars);
    BOOL SetEditSel(int start, int end);
    int SetDroppedWidth(UINT width);
    int GetItemHeight(int index) const;
    // Index -1 means the selection field rather than the list's items.
    int SetItemHeight(int index, UINT height);

    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    int GetScrollPos() const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
};

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    int GetItemCount() const;
    int InsertItem(int index, HDITEMA* item);
    BOOL DeleteItem(int index);
    BOOL GetItem(int index, HDITEMA* item) const;
    BOOL SetItem(int index, HDITEMA* item);
    BOOL GetItemRect(int index, RECT* rect) const;
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    int InsertColumn(int column, const LVCOLUMNA* info);
    BOOL DeleteColumn(int column);
    BOOL GetColumn(int column, LVCOLUMNA* info) const;
    BOOL SetColumn(int column, const LVCOLUMNA* info);
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    CHeaderCtrl* GetHeaderCtrl() const;

    // This makes the row and its first column; the other columns are filled with SetItemText,
    // which needs the row to exist.
    int InsertItem(int index, const char* text);
    int InsertItem(const LVITEMA* item);
    int InsertItem(UINT mask, int index, const char* text, UINT state, UINT stateMask, int image, LPARAM data);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL GetItem(LVITEMA* item) const;
    BOOL SetItem(const LVITEMA* item);
    BOOL SetItemText(int index, int subItem, const char* text);
    CString GetItemText(int index, int subItem) const;
    int GetItemText(int index, int subItem, char* buffer, int length) const;
    DWORD_PTR GetItemData(int index) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    UINT GetItemState(int index, UINT mask) const;
    BOOL SetItemState(int index, UINT state, UINT mask);
    // Check boxes are state images kept in bits 12 to 15 of the item state: 1 is unchecked, 2 is
    // checked. A state of 0x2000 shifted right by 12 gives 2, hence checked.
    BOOL GetCheck(int index) const;
    BOOL SetCheck(int index, BOOL check = TRUE);
    // The start item itself is not examined, so begin with -1 and pass each result back in until
    // -1 returns.
    int GetNextItem(int start, int flags) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int index);
    BOOL EnsureVisible(int index, BOOL partialOk);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL GetItemRect(int index, RECT* rect, UINT code) const;
    BOOL GetSubItemRect(int index, int subItem, int area, RECT* rect) const;
    int HitTest(POINT point, UINT* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info);
    int FindItem(LVFINDINFOA* info, int start = -1) const;
    // The compare function receives the items' data values, not their indexes, so set meaningful
    // item data before sorting.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
    BOOL RedrawItems(int first, int last);
    BOOL Update(int index);
    BOOL Scroll(SIZE size);
    DWORD GetExtendedStyle() const;
    // There is no mask here; start from GetExtendedStyle when other extended styles must stay set.
    DWORD SetExtendedStyle(DWORD style);
    BOOL SetBkColor(COLORREF color);
    BOOL SetTextColor(COLORREF color);
    BOOL SetTextBkColor(COLORREF color);
    // The list view destroys its image lists along with itself unless it has LVS_SHAREIMAGELISTS,
    // which a list used elsewhere needs.
    HIMAGELIST SetImageList(HIMAGELIST list, int kind);
    CEdit* EditLabel(int index);
    // The edit box of the label being edited; null when none is.
    CEdit* GetEditControl() const;

    // List views are owner-drawn only in report view, one call for a whole row including its
    // subitems.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(int minPos, int maxPos, BOOL redraw = FALSE);
    void GetRange(int& minPos, int& maxPos) const;
    void SetRangeMin(int minPos, BOOL redraw = FALSE);
    void SetRangeMax(int maxPos, BOOL redraw = FALSE);
    int GetRangeMin() const;
    int GetRangeMax() const;
    int GetPos() const;
    void SetPos(int pos);
    // Takes effect only with TBS_AUTOTICKS: a frequency of 10 over the range 0 to 100 marks every
    // tenth position.
    void SetTicFreq(int frequency);
    void ClearTics(BOOL redraw = FALSE);
    int SetPageSize(int size);
    int GetPageSize() const;
    int SetLineSize(int size);
    int GetLineSize() const;
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Limits are 16-bit, so an upper bound such as 40000 needs SetRange32.
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int GetPos() const;
    int SetPos(int pos);
    int OffsetPos(int delta);
    int SetStep(int step);
    // Advances by the SetStep increment and starts again from the minimum once the maximum is
    // passed.
    int StepIt();
};

class CTime;

// Date and time pickers; their times are local.
class CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // GDT_VALID with the time, GDT_NONE when the picker shows no time.
    DWORD GetTime(CTime& time) const;
    BOOL SetTime(const CTime& time);
    // A null format returns the picker to its default display.
    BOOL SetFormat(const char* format);
};

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    // A tool for a whole child window (id 0), or a rectangle of the parent.
    BOOL AddTool(CWnd* window, const char* text, const RECT* rect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* window, UINT_PTR toolId = 0);
    void UpdateTipText(const char* text, CWnd* window, UINT_PTR toolId = 0);
    void Activate(BOOL activate);
    // Without TTF_SUBCLASS on a tool, the tooltip learns of mouse movement only from messages
    // relayed here.
    void RelayEvent(MSG* msg);
    // Setting a width also lets tips break into several lines; -1 puts them back on one.
    int SetMaxTipWidth(int width);
    void SetDelayTime(UINT delay);
    int GetToolCount() const;

private:
    // The tooltip control identifies a tool by its owner window and id together, so deleting or
    // updating must build the same pair that adding did.
    void FillToolInfo(TTTOOLINFOA& info, CWnd* window, UINT_PTR toolId) const;
};
