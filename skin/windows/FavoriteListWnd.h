// The skinned channel list: nine lists (one per view) over the skin's
// "List_View" area, sorted, scrolled by skin buttons, sliders and the wheel,
// that play a row through the frame.
#pragma once

#include <array>
#include <memory>

#include <vector>

#include "framework/Ui.h"
#include "skin/windows/FavoriteListCtrl.h"
#include "skin/windows/FavoriteListRules.h"
#include "skin/windows/SkinDialog.h"

class CSkinObject;
class IChannelListFrame;

class CFavoriteListWnd : public CSkinDialog {
public:
    static constexpr int kViewCount = 9;
    static constexpr UINT kListId = 1263;

    // The frame is the thread's main window; the group is the skin's
    // "Favorite_List".
    CFavoriteListWnd(CWnd* parent, CSkinGroup* group);
    ~CFavoriteListWnd() override;

    // What the frame calls; all do nothing before the lists exist.
    void MoveCurrentItem(int step);
    void MarkChannelNumber(int channelNumber);
    void SelectChannel(int channelNumber);
    void RestoreSelection();
    void ScrollToChannel(int channelNumber);
    void ShowFmView();
    // Releases the lists' flat scroll bars (the frame's close).
    void ReleaseFlatScrollBars();
    // The FM row writer, also used by the frame for its own lists.
    static void InsertChannelRow(const ChannelRecord* record, CListCtrl* list, int row);

    // The list of a view (1-8, 10); null when there is none.
    CFavoriteListCtrl* GetViewList(int view) const;
    int GetActiveView() const { return activeView_; }
    int GetCurrentRow() const { return currentRow_; }
    int GetPageRows() const { return pageRows_; }
    const FavSortState& GetSortState() const { return sort_; }
    // The rows the active view's list shows, in list order.
    const std::vector<FavRow>& GetActiveRows() const;
    int GetFirstVisibleRow() const;
    COLORREF GetListColour() const { return listColour_; }

    // Skinned-dialog slots.
    void SwitchShape() override {}
    BOOL ApplySkinItemTable() override;
    void Reserved() override {}
    void PaintHook1() override {}
    void OnSkinLoaded() override;

protected:
    afx_msg void OnDestroy();
    afx_msg LRESULT OnRowClicked(WPARAM list, LPARAM click);
    afx_msg LRESULT OnRowActivated(WPARAM sender, LPARAM click);
    afx_msg LRESULT OnSkinSlider(WPARAM slider, LPARAM position);
    afx_msg LRESULT OnButtonEnter(WPARAM commandId, LPARAM button);
    afx_msg void OnCmdClose();
    afx_msg void OnCmdUp();
    afx_msg void OnCmdDown();
    afx_msg void OnCmdView(UINT command);
    afx_msg void OnCmdAscend();
    afx_msg void OnCmdDescend();

private:
    // Index 0-7 for views 1-8, 8 for the FM view; -1 for no view.
    static int SlotOf(int view);
    CFavoriteListCtrl* ActiveList() const { return GetViewList(activeView_); }
    bool HasLists() const { return lists_[0] != nullptr; }
    BOOL CreateViewList(int slot, const RECT& area);
    void DestroyLists();
    COLORREF SampleListColour(const RECT& area);
    void MakeListFont();
    void MeasurePageRows();
    void PlaceAtRightEdge();

    FavSources Sources() const;
    void FillAllViews();
    // Fills the view's list from its source, in the window's sort when
    // asked.
    void FillView(int view, bool sorted = false);
    static void InsertRow(CListCtrl* list, int index, const FavRow& row);
    void ShowUsedViewButtons();
    void UpdateViewButtons();
    void SwitchToView(int view);
    void SortActiveView();
    void SyncListScrollBar();
    void UpdateSliderRange();
    void ScrollVerticalTo(int position);
    void ScrollHorizontalTo(int position);
    void SelectRow(CListCtrl* list, int row);
    void SelectChannelRow(int channelNumber);
    void AfterSortPress(int lastResetView);
    CSkinObject* ButtonObject(int commandId) const;
    int SlotOfList(WPARAM list) const;
    class PlayHost;

    IChannelListFrame* frame_;
    std::array<CFavoriteListCtrl*, kViewCount> lists_{};
    // The rows each list shows, in list order, and the records of the fixed
    // S-Video and Composite rows.
    std::array<std::vector<FavRow>, kViewCount> rows_;
    ChannelRecord fixedInputs_[2] = {};
    int pageRows_ = 0;
    // The view whose button is pressed; the sort and its buttons.
    int pressedView_ = 0;
    FavSortState sort_;
    std::unique_ptr<CFont> font_;
    CImageList images_;
    COLORREF listColour_ = 0;
    int rowCount_ = 0;
    std::array<int, kViewCount> firstRows_{};
    std::array<int, kViewCount> horizontalPositions_{};
    std::array<int, kViewCount> currentRows_{};
    int activeView_ = kFavViewFreeToAir;
    int currentRow_ = 0;

    DECLARE_MESSAGE_MAP()
};
