// A report list whose cells are edited in place: a click opens the column's
// editor over the cell, the next click commits it and tells the page what
// changed. It also sorts by a clicked header and masks the lock column.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Ui.h"

// Passed with WM_APP_LIST_CELL_CHANGED, valid during the call only.
struct CellChangeRecord {
    int32_t row;
    int32_t column;       // 12 the lock column, 99 the row's own check box
    char newText[200];
    char oldText[200];
};
static_assert(sizeof(CellChangeRecord) == 408, "record layout");

enum EditorKind { kEditorEdit = 0, kEditorDropDown = 1, kEditorCheck = 2 };
enum ListClickMode { kClickModeCells = 0, kClickModeEditAlways = 1, kClickModeNoCheckReport = 2 };

class CEditListCtrl : public CListCtrl {
public:
    static constexpr int kLockColumn = 12;
    static constexpr int kCheckColumn = 99;
    static constexpr const char* kMasked = "*****";

    CEditListCtrl();
    ~CEditListCtrl() override;

    void InsertColumns(const char* const* titles, const int* widths, const CString* classNames);
    void SetColumnKinds(const int* kinds, int count);
    void SetCellTexts(const CString* classNames);
    void SetChoices(int column, const CString* five);
    void EditCell(int row, int column);
    void CommitEdit();
    void RemoveAllEditors();
    void PlaceEditors();
    CWnd* GetActiveEditor() const { return active_; }
    void SetPasswordEntered() { passwordEntered_ = TRUE; }
    void SetClickMode(int mode) { clickMode_ = mode; }
    int GetActiveRow() const { return activeRow_; }

    // A click on a cell (row -1: beside the items), as the reflected click
    // delivers it; nm is passed on to the page.
    void HandleClick(int row, int column, NMHDR* nm = nullptr);
    void HandleHeaderClick(int column);

    BOOL DestroyWindow() override;

    afx_msg void OnClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnColumnClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);

private:
    struct Editor {
        int kind;
        int column;
        std::unique_ptr<CWnd> window;
    };

    void EditCellKind(int row, int column, int kind);
    void FillEditor(Editor& editor, int row, int column);
    void Report(int column, const CString& newText, const CString& oldText, LPARAM typed);
    void ShowText(const char* key);
    static int CALLBACK CompareItems(LPARAM a, LPARAM b, LPARAM self);

    CString choices13_[5];
    CString choices14_[5];
    std::vector<std::unique_ptr<Editor>> editors_;
    int columnKinds_[15] = {};
    int editItemCount_ = 0;
    int activeRow_ = -1;
    int activeColumn_ = 0;
    int nextEditorId_ = 0;
    char oldText_[400] = {};
    CString classNames_[12];
    BOOL passwordEntered_ = FALSE;
    int lastSortColumn_ = -1;
    CWnd* active_ = nullptr;
    BOOL ascending_ = TRUE;
    int clickMode_ = kClickModeCells;
    std::vector<CString> textKeys_;
    std::vector<long> numberKeys_;
    bool numericSort_ = false;

    DECLARE_MESSAGE_MAP()
};
