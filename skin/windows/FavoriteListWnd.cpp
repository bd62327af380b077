/*
 * Runs a channel list window in which one list control per view lies on the same skin rectangle
 * and a view switch hides the others. OnSkinLoaded builds the controls and fills them from the
 * frame's record chains; view switches and sort presses refill them. lists_, rows_, firstRows_ and
 * currentRows_ share one slot index per view, and item i of a control must stay element i of its
 * rows_ entry. Scrolling is done in single line messages, counted in firstRows_. The frame holds
 * the sort column and direction, so a new sort goes there before SortActiveView reads it back.
 * Activating a row gathers facts for PlayFavoriteRow, which acts through PlayHost.
 */
#include "skin/windows/FavoriteListWnd.h"

#include <algorithm>

#include "LanguageFile.h"
#include "framework/FlatScrollBar.h"
#include "lumarq/CommandIds.h"
#include "lumarq/SkinMessages.h"
#include "lumarq/WindowMessages.h"
#include "skin/SkinFile.h"
#include "skin/SkinFolder.h"
#include "skin/SkinFrame.h"
#include "skin/SkinObject.h"
#include "skin/windows/FavoriteRowPlay.h"
#include "skin/windows/FavoriteSkinItemTable.h"

namespace {

constexpr UINT kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                            LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER;
constexpr UINT kIconsBitmap = 178;
// Pixels of this teal in the bitmap become transparent, so the list colour shows through around
// the icons.
constexpr COLORREF kIconsMask = RGB(0, 128, 128);
// Width at which the bitmap is cut into cells: icon index 2 starts at pixel 32 and index 8 at
// pixel 128.
constexpr int kIconSize = 16;

}  // namespace

// Plays a row through the frame; the window keeps the current row.
class CFavoriteListWnd::PlayHost : public IFavPlayHost {
public:
    // Holds references only, so it must not outlive the window or the frame; OnRowActivated keeps
    // it on the stack for one play request. The slot is fixed here, so a view change during the
    // request does not move where the current row is stored.
    PlayHost(CFavoriteListWnd& window, IChannelListFrame& frame, int slot)
        : window_(window), frame_(frame), slot_(slot) {}

    int GetPlayState() override { return frame_.GetPlayState(FALSE, -1); }
    bool AskYesNo(const char* languageKey, bool noByDefault) override {
        // With the second button as default, Enter answers No. Only IDYES counts as consent, so a
        // message box that fails to open also reads as No.
        const UINT type = MB_YESNO | MB_ICONQUESTION | (noByDefault ? MB_DEFBUTTON2 : 0);
        return window_.MessageBox(GetLangString(g_strLanguageFile, languageKey), nullptr, type) == IDYES;
    }
    void StopFmSearch() override { frame_.StopFmSearch(); }
    void SetListPlay() override { frame_.SetListPlay(); }
    void SetCurrentRow(int row) override {
        // Both copies change together: currentRow_ is the row of the window as a whole, while the
        // slot's entry is what MoveCurrentItem and RestoreSelection use.
        window_.currentRow_ = row;
        window_.currentRows_[slot_] = row;
    }
    void StopPlay() override { frame_.StopPlay(); }
    void StartPlay(const ChannelRecord& record) override {
        // The frame keeps its own copy of what it plays.
        ChannelRecord copy = record;
        frame_.StartPlay(&copy);
    }
    void StopRecord() override { frame_.StopRecord(-1); }
    void SetPlayStateLive() override { frame_.SetPlayState(kFavStateLive, FALSE, -1); }
    void SetProgramPosition(int row) override { frame_.SetProgramPosition(row); }
    void SetBroadcastMode(int view) override { frame_.SetBroadcastMode(view); }
    void ClearNumericEntry() override { frame_.ClearChannelEntry(); }
    void SetChannelChange(bool on) override { frame_.SetChannelChanging(on ? TRUE : FALSE); }
    void SelectInFavoriteWindow(int channelNumber) override { frame_.SelectInFavoriteWindow(channelNumber); }

private:
    CFavoriteListWnd& window_;
    IChannelListFrame& frame_;
    int slot_;
};

// The view buttons use ON_COMMAND_RANGE even for a single identifier, because only the range form
// passes the command number, and OnCmdView needs it to find the view. A number inside the first
// range that belongs to no view is dropped there.
BEGIN_MESSAGE_MAP(CFavoriteListWnd, CSkinDialog)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_FAVLIST_ROW_CLICK, OnRowClicked)
    ON_MESSAGE(WM_FAVLIST_ROW_ACTIVATE, OnRowActivated)
    ON_MESSAGE(WM_SKIN_SLIDER, OnSkinSlider)
    ON_MESSAGE(WM_SKIN_BUTTON_ENTER, OnButtonEnter)
    ON_COMMAND(ID_FAV_CLOSE, OnCmdClose)
    ON_COMMAND(ID_FAV_UP, OnCmdUp)
    ON_COMMAND(ID_FAV_DOWN, OnCmdDown)
    ON_COMMAND_RANGE(ID_FAV_LIST_SCRAMBLE, ID_FAV_LIST_TERRESTRIAL, OnCmdView)
    ON_COMMAND_RANGE(ID_FAV_LIST_SATELLITE, ID_FAV_LIST_SATELLITE, OnCmdView)
    ON_COMMAND_RANGE(ID_FAV_LIST_SCT, ID_FAV_LIST_SCT, OnCmdView)
    ON_COMMAND_RANGE(ID_FAV_LIST_FM, ID_FAV_LIST_FM, OnCmdView)
    ON_COMMAND(ID_FAV_ASCEND, OnCmdAscend)
    ON_COMMAND(ID_FAV_DESCEND, OnCmdDescend)
END_MESSAGE_MAP()

CFavoriteListWnd::CFavoriteListWnd(CWnd* parent, CSkinGroup* group)
    : CSkinDialog(parent, group), frame_(GetChannelListFrame()) {
    // Without a frame the setting reads as 0, which presses Ascend. Column 1 ascending holds only
    // until SortActiveView or a sort press loads the frame's values.
    sort_ = FavSortStateFromSetting(frame_ != nullptr ? frame_->GetFavListDescending() : 0, 1, kFavSortAscending);
}

// The window has to go while this class is still whole: once the base destructor runs, OnDestroy
// of this class would no longer be reached. If OnDestroy has already emptied the slots, the second
// DestroyLists finds nothing to delete.
CFavoriteListWnd::~CFavoriteListWnd() {
    if (m_hWnd != nullptr)
        DestroyWindow();
    DestroyLists();
}

// Turns a view number into the index used by all per-view arrays: view 8 gives 7, and view 10
// gives 8 because there is no view 9. Anything else gives -1, which must be tested before
// indexing.
int CFavoriteListWnd::SlotOf(int view) { return FavViewIndex(view); }

CFavoriteListCtrl* CFavoriteListWnd::GetViewList(int view) const {
    const int slot = SlotOf(view);
    return slot >= 0 ? lists_[slot] : nullptr;
}

// Returns a reference, so an unknown view needs the static empty vector to refer to. The next
// FillView of the view replaces the elements, so pointers to rows must not be kept across a
// refill.
const std::vector<FavRow>& CFavoriteListWnd::GetActiveRows() const {
    static const std::vector<FavRow> none;
    const int slot = SlotOf(activeView_);
    return slot >= 0 ? rows_[slot] : none;
}

int CFavoriteListWnd::GetFirstVisibleRow() const {
    const int slot = SlotOf(activeView_);
    return slot >= 0 ? firstRows_[slot] : 0;
}

// Matches the sender's value against the window's own lists without following it, so a stale or
// foreign value just gives -1. Empty slots are skipped, which keeps a zero from matching one of
// them.
int CFavoriteListWnd::SlotOfList(WPARAM list) const {
    for (int slot = 0; slot < kViewCount; ++slot)
        if (lists_[slot] != nullptr && reinterpret_cast<WPARAM>(lists_[slot]) == list)
            return slot;
    return -1;
}

CSkinObject* CFavoriteListWnd::ButtonObject(int commandId) const {
    return group_ != nullptr ? group_->FindObjectById(commandId) : nullptr;
}

BOOL CFavoriteListWnd::ApplySkinItemTable() {
    if (group_ == nullptr)
        return FALSE;
    BindSkinItemTable(group_, FavoriteSkinItemTable, FavoriteSkinItemTableSize);
    return TRUE;
}

// ---------------------------------------------------------------- set-up

void CFavoriteListWnd::OnSkinLoaded() {
    // A new skin replaces the lists: the old ones go first.
    DestroyLists();
    // From here on, each early return leaves the window without lists, and the handlers that need
    // one test for that before they act.
    if (frame_ == nullptr || group_ == nullptr)
        return;
    if (ISkinFrame* skinFrame = GetSkinFrame())
        SetAccelerator(skinFrame->GetAcceleratorTable());
    CSkinObject* view = group_->FindObjectById(ID_FAV_LIST_VIEW);
    if (view == nullptr || group_->FindObjectById(ID_FAV_ASCEND) == nullptr ||
        group_->FindObjectById(ID_FAV_DESCEND) == nullptr)
        return;
    const RECT area = ToRect(view->Rect());
    // All or nothing: if one list cannot be created, those already made are destroyed. The loops
    // further down rely on this and use each list without a null test.
    for (int slot = 0; slot < kViewCount; ++slot) {
        if (!CreateViewList(slot, area)) {
            DestroyLists();
            return;
        }
    }
    listColour_ = SampleListColour(area);
    MakeListFont();
    // The image list object must be empty before Create attaches a new handle to it on a second
    // skin load.
    images_.DeleteImageList();
    images_.Create(kIconsBitmap, kIconSize, 0, kIconsMask);
    for (CFavoriteListCtrl* list : lists_) {
        fw::InitializeFlatSB(list->m_hWnd);
        fw::FlatSB_EnableScrollBar(list->m_hWnd, SB_BOTH, ESB_DISABLE_BOTH);
        fw::FlatSB_ShowScrollBar(list->m_hWnd, SB_HORZ, FALSE);
        // The text background gets the same colour as the list, otherwise each text would stand in
        // a box of its own.
        list->SetBkColor(listColour_);
        list->SetTextBkColor(listColour_);
        list->SetTextColor(group_->GetFontColor());
        list->SetFont(font_.get());
        list->SetImageList(images_.GetSafeHandle(), LVSIL_SMALL);
    }
    PlaceAtRightEdge();
    // Must come before the views are filled, because measuring empties the first list, and
    // FillAllViews needs the page size to bring the current row into sight.
    MeasurePageRows();

    // The frame's mode may be a number without a list, such as 0 or 9; the free-to-air view then
    // stands in, so activeView_ has a valid slot afterwards.
    activeView_ = frame_->GetBroadcastMode();
    if (SlotOf(activeView_) < 0)
        activeView_ = kFavViewFreeToAir;
    if (activeView_ == kFavViewAnalog) {
        currentRow_ = frame_->GetAnalogProgramRow();
        ForceFavAscending(sort_);
        UpdateViewButtons();
        frame_->SetFavListDescending(sort_.RecFavListAscend());
        SetSliderPos(ID_FAV_LIST_MOVE, 0);
        // Keeps the frame's column and changes only the direction, so the next view that sorts
        // from the frame's values also starts ascending.
        frame_->SetListSort(frame_->GetListSortColumn(), kFavSortAscending);
    } else {
        currentRow_ = 0;
    }
    // The lists are created with WS_VISIBLE. SwitchToView returns early for a list that is already
    // visible, so without hiding them first the starting view could miss its sort, row count and
    // slider range.
    for (CFavoriteListCtrl* list : lists_)
        list->ShowWindow(SW_HIDE);
    FillAllViews();
    // Runs after the fill because it decides by item counts; earlier, the buttons of all views
    // would be hidden.
    ShowUsedViewButtons();
}

// The unique_ptr deletes the control on the failure path; after release the slot owns it and
// DestroyLists has to delete it. All lists carry the same control identifier, so senders are told
// apart by object, as SlotOfList does.
BOOL CFavoriteListWnd::CreateViewList(int slot, const RECT& area) {
    auto list = std::make_unique<CFavoriteListCtrl>(this);
    CWnd* parent = background_.m_hWnd != nullptr ? static_cast<CWnd*>(&background_) : this;
    if (!list->Create(kListStyle, area, parent, kListId))
        return FALSE;
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    for (int column = 0; column < kFavColumnCount; ++column)
        list->InsertColumn(column, "", LVCFMT_LEFT, kFavColumnWidths[column]);
    lists_[slot] = list.release();
    return TRUE;
}

// Destroys the window before its C++ object and clears the slot, so a repeated call is harmless.
// The rows go too, because they describe items that no longer exist and hold pointers to records.
void CFavoriteListWnd::DestroyLists() {
    for (int slot = 0; slot < kViewCount; ++slot) {
        if (CFavoriteListCtrl* list = lists_[slot]) {
            if (list->m_hWnd != nullptr)
                list->DestroyWindow();
            delete list;
            lists_[slot] = nullptr;
        }
        rows_[slot].clear();
    }
}

void CFavoriteListWnd::ReleaseFlatScrollBars() {
    for (CFavoriteListCtrl* list : lists_)
        if (list != nullptr && list->m_hWnd != nullptr)
            fw::UninitializeFlatSB(list->m_hWnd);
}

// Blends the lists into the skin by averaging four pixels of the background bitmap; red values 10,
// 20, 30 and 40 give 25. The list rectangle serves directly as bitmap coordinates. Without an
// image the system window colour is used.
COLORREF CFavoriteListWnd::SampleListColour(const RECT& area) {
    if (!base_.HasImage())
        return ::GetSysColor(COLOR_WINDOW);
    CClientDC screen(this);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap* old = memory.SelectObject(&base_);
    FavPoint points[4];
    FavColourSamplePoints(SkinRect{area.left, area.top, area.right, area.bottom}, points);
    uint32_t samples[4];
    for (int i = 0; i < 4; ++i)
        samples[i] = memory.GetPixel(points[i].x, points[i].y);
    // A bitmap can be selected into only one device context at a time, so base_ must be released
    // here before it can be drawn from elsewhere.
    memory.SelectObject(old);
    return FavListColour(samples);
}

void CFavoriteListWnd::MakeListFont() {
    LOGFONTA description{};
    if (CFont* windowFont = GetFont())
        windowFont->GetLogFont(&description);
    // A positive height is that of the character cell, internal leading included; a negative one
    // would ask for the glyph height and give larger text. Width 0 lets the font mapper keep the
    // proportions.
    description.lfHeight = 14;
    description.lfWidth = 0;
    description.lfWeight = FW_BOLD;
    description.lfItalic = 0;
    description.lfUnderline = 0;
    description.lfQuality = PROOF_QUALITY;
    description.lfCharSet = DEFAULT_CHARSET;
    const CString face = group_->GetFontFace();
    // For "System" the face copied from the window's own font stays. A longer name is cut to
    // LF_FACESIZE, terminator included.
    if (face != "System")
        lstrcpynA(description.lfFaceName, face, LF_FACESIZE);
    font_ = std::make_unique<CFont>();
    font_->CreateFontIndirect(&description);
}

void CFavoriteListWnd::MeasurePageRows() {
    CFavoriteListCtrl* list = lists_[0];
    RECT client;
    list->GetClientRect(&client);
    // The row height needs a row: one is put in for the measure.
    list->InsertItem(0, "");
    RECT label{};
    list->GetSubItemRect(0, 1, LVIR_LABEL, &label);
    list->DeleteAllItems();
    // A client height of 180 with rows of 17 leaves 10 pixels over and gives 10 rows; a height of
    // 170 leaves none and gives 9. If the label could not be measured, its height is 0 and so is
    // the page.
    pageRows_ = FavPageRows(client.bottom - client.top, label.bottom - label.top);
}

void CFavoriteListWnd::PlaceAtRightEdge() {
    RECT window;
    GetWindowRect(&window);
    // A 200 by 600 window on a 1024 by 768 screen goes to 824, 84. With a height of 900 the
    // centred position would be -66, so the top is set to 0 and the title end stays in reach.
    const FavPoint at = FavWindowOrigin(window.right - window.left, window.bottom - window.top,
                                        ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- views

FavSources CFavoriteListWnd::Sources() const {
    // Collected anew for each fill and each play request, since the chains belong to the frame and
    // are only borrowed here. The caller must have checked frame_.
    FavSources sources;
    sources.favorites = frame_->GetFavoriteList();
    sources.fm = frame_->GetFmList();
    sources.analog = frame_->GetAnalogList();
    sources.hasAnalogSource = frame_->HasAnalogSource() != FALSE;
    // The frame reports its analog settings in a channel record; just three fields are taken over,
    // with the video standard read from the rate field and the flag from lnbType.
    ChannelRecord settings{};
    frame_->FillAnalogInputSettings(settings);
    sources.analogSettings.deviceSlot = settings.deviceSlot;
    sources.analogSettings.videoStandard = settings.tuning.rate;
    sources.analogSettings.analogFlag = settings.tuning.lnbType;
    return sources;
}

void CFavoriteListWnd::InsertRow(CListCtrl* list, int index, const FavRow& row) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<char*>("");
    item.iImage = row.icon;
    item.lParam = row.itemData;
    // The control may place the item elsewhere than asked, for instance at the end when the index
    // is too high, so the texts go to the index it returns.
    const int at = list->InsertItem(&item);
    if (at < 0)
        return;
    list->SetItemText(at, 1, row.number.c_str());
    list->SetItemText(at, 2, row.name.c_str());
    if (!row.third.empty())
        list->SetItemText(at, 3, row.third.c_str());
}

void CFavoriteListWnd::InsertChannelRow(const ChannelRecord* record, CListCtrl* list, int row) {
    if (record != nullptr && list != nullptr && list->m_hWnd != nullptr)
        InsertRow(list, row, FmRow(*record, row));
}

// Replaces the control's items and rows_ from the same vector, which keeps their indexes equal;
// OnRowActivated and FindFavRow depend on that. Unsorted means source-list order. rowCount_
// describes the active view only, so filling another view leaves it alone.
void CFavoriteListWnd::FillView(int view, bool sorted) {
    const int slot = SlotOf(view);
    if (slot < 0 || lists_[slot] == nullptr)
        return;
    std::vector<FavRow> rows = FavViewRows(view, Sources(), fixedInputs_);
    if (sorted)
        SortFavRows(rows, sort_.column, sort_.direction);
    CFavoriteListCtrl* list = lists_[slot];
    list->DeleteAllItems();
    for (size_t i = 0; i < rows.size(); ++i)
        InsertRow(list, static_cast<int>(i), rows[i]);
    rows_[slot] = std::move(rows);
    if (view == activeView_)
        rowCount_ = list->GetItemCount();
}

void CFavoriteListWnd::FillAllViews() {
    for (int view : kFavViews) {
        FillView(view);
        if (view != activeView_)
            continue;
        currentRows_[SlotOf(view)] = currentRow_;
        SwitchToView(view);
        // With current row 12 and a page of 10 this presses Down 3 times, so rows 3 to 12 show.
        // SwitchToView has to come first, as it sets the row count that limits OnCmdDown.
        for (int n = FavDownPressesToShow(currentRow_, pageRows_); n > 0; --n)
            OnCmdDown();
        GetViewList(view)->Invalidate();
    }
    // Comes last because the refill and sort inside SwitchToView remove or move the selection.
    RestoreSelection();
}

void CFavoriteListWnd::ShowUsedViewButtons() {
    for (int view : kFavViews) {
        CSkinObject* button = ButtonObject(FavViewCommand(view));
        CFavoriteListCtrl* list = GetViewList(view);
        if (button != nullptr)
            button->Show(list != nullptr && list->GetItemCount() > 0);
    }
}

void CFavoriteListWnd::UpdateViewButtons() {
    for (int view : kFavViews)
        if (CSkinObject* button = ButtonObject(FavViewCommand(view)))
            button->SetCheck(view == pressedView_);
    if (CSkinObject* ascend = ButtonObject(ID_FAV_ASCEND))
        ascend->SetCheck(sort_.ascendPressed);
    if (CSkinObject* descend = ButtonObject(ID_FAV_DESCEND))
        descend->SetCheck(sort_.descendPressed);
}

// The active view is set first since the sort, scroll bar and slider steps all work on it. The FM
// list is refilled in source order on each switch; the others go through SortActiveView. The row
// count must be current before the scroll bar and slider take their ranges from it.
void CFavoriteListWnd::SwitchToView(int view) {
    pressedView_ = view;
    activeView_ = view;
    UpdateViewButtons();
    CFavoriteListCtrl* list = GetViewList(view);
    if (list == nullptr || list->IsWindowVisible())
        return;
    for (CFavoriteListCtrl* other : lists_)
        if (other != nullptr)
            other->ShowWindow(SW_HIDE);
    list->ShowWindow(SW_SHOW);
    if (view == kFavViewFm)
        FillView(view);
    else
        SortActiveView();
    rowCount_ = list->GetItemCount();
    SyncListScrollBar();
    UpdateSliderRange();
    SetSliderPos(ID_FAV_LIST_MOVE, 0);
}

void CFavoriteListWnd::OnCmdView(UINT command) {
    const int view = FavViewOfCommand(static_cast<int>(command));
    if (view != 0 && HasLists())
        SwitchToView(view);
}

void CFavoriteListWnd::ShowFmView() { OnCmdView(ID_FAV_LIST_FM); }

// ---------------------------------------------------------------- sort

void CFavoriteListWnd::SortActiveView() {
    const int slot = SlotOf(activeView_);
    CFavoriteListCtrl* list = ActiveList();
    if (list == nullptr)
        return;
    sort_.column = frame_->GetListSortColumn();
    sort_.direction = frame_->GetListSortDirection();
    // The mark is a row index and loses its meaning in the refill, so the channel number is
    // remembered and looked up afterwards. If channel 10 was at row 3 and a sort by name brings it
    // to row 0, row 0 is selected.
    const int mark = list->GetSelectionMark();
    const bool hadMark = mark >= 0 && mark < static_cast<int>(rows_[slot].size());
    const int remembered = hadMark ? FavRowNumber(rows_[slot][mark]) : -1;
    // The analog view keeps its source order, with the S-Video and Composite rows last, and hands
    // no channel numbers to the frame.
    if (activeView_ == kFavViewAnalog) {
        FillView(activeView_);
        ForceFavAscending(sort_);
        frame_->SetFavListDescending(sort_.RecFavListAscend());
        UpdateViewButtons();
        return;
    }
    FillView(activeView_, true);
    if (activeView_ == kFavViewFm) {
        SelectRow(list, 0);
        return;
    }
    const std::vector<int> numbers = FavChannelNumbers(rows_[slot]);
    frame_->SetSortedChannelNumbers(numbers.data(), static_cast<int>(numbers.size()));
    // A channel the sort lost leaves no selection behind.
    SelectRow(list, hadMark ? FindFavRow(rows_[slot], remembered) : -1);
}

void CFavoriteListWnd::AfterSortPress(int lastResetView) {
    UpdateViewButtons();
    frame_->SetFavListDescending(sort_.RecFavListAscend());
    SetSliderPos(ID_FAV_LIST_MOVE, 0);
    // Must precede SortActiveView, which loads column and direction from the frame and would
    // otherwise undo the press.
    frame_->SetListSort(sort_.column, sort_.direction);
    for (int view = kFavViewScrambled; view <= lastResetView; ++view)
        firstRows_[SlotOf(view)] = 0;
    SortActiveView();
}

void CFavoriteListWnd::OnCmdAscend() {
    if (!HasLists())
        return;
    // The frame's copy counts, not the one left in sort_. If it holds column 3 ascending, the
    // press wraps to column 1 and the list is ordered by number again.
    sort_.column = frame_->GetListSortColumn();
    sort_.direction = frame_->GetListSortDirection();
    if (PressFavAscend(sort_, activeView_))
        AfterSortPress(kFavViewAnalog);
}

void CFavoriteListWnd::OnCmdDescend() {
    if (!HasLists())
        return;
    sort_.column = frame_->GetListSortColumn();
    sort_.direction = frame_->GetListSortDirection();
    if (PressFavDescend(sort_, activeView_))
        AfterSortPress(kFavViewTerrestrial);
}

// ---------------------------------------------------------------- scrolling

void CFavoriteListWnd::SyncListScrollBar() {
    CFavoriteListCtrl* list = ActiveList();
    if (list == nullptr)
        return;
    fw::FlatSB_SetScrollRange(list->m_hWnd, SB_VERT, 0, rowCount_, TRUE);
    fw::FlatSB_SetScrollPos(list->m_hWnd, SB_VERT, GetFirstVisibleRow(), TRUE);
}

void CFavoriteListWnd::UpdateSliderRange() {
    const FavSliderRange range = FavSliderRangeFor(activeView_, rowCount_, pageRows_);
    SetSliderRange(ID_FAV_LIST_MOVE, range.minimum, range.maximum, range.clickStep);
}

void CFavoriteListWnd::OnCmdDown() {
    CFavoriteListCtrl* list = ActiveList();
    if (list == nullptr)
        return;
    // A reference into firstRows_, so the step below is stored for this view. The count and the
    // control move together, one line message per step; the limit test keeps the count from
    // running past the last page.
    int& first = firstRows_[SlotOf(activeView_)];
    if (!FavCanScrollDown(first, rowCount_, pageRows_))
        return;
    ++first;
    list->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    SetSliderPos(ID_FAV_LIST_MOVE, first);
}

void CFavoriteListWnd::OnCmdUp() {
    CFavoriteListCtrl* list = ActiveList();
    if (list == nullptr)
        return;
    int& first = firstRows_[SlotOf(activeView_)];
    if (!FavCanScrollUp(first))
        return;
    --first;
    list->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    SetSliderPos(ID_FAV_LIST_MOVE, first);
}

// Scrolls by the difference from the stored first row: from 4 to 9 sends five line-downs, from 4
// to 2 two line-ups. The slider is not set, because its own message brought the position here.
void CFavoriteListWnd::ScrollVerticalTo(int position) {
    CFavoriteListCtrl* list = ActiveList();
    if (list == nullptr)
        return;
    int& first = firstRows_[SlotOf(activeView_)];
    const int lines = FavLineScrolls(first, position);
    for (int n = std::abs(lines); n > 0; --n)
        list->SendMessage(WM_VSCROLL, lines > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    first = position;
}

void CFavoriteListWnd::ScrollHorizontalTo(int position) {
    CFavoriteListCtrl* list = ActiveList();
    if (list == nullptr || activeView_ == kFavViewFm)
        return;
    int& horizontal = horizontalPositions_[SlotOf(activeView_)];
    const int lines = FavLineScrolls(horizontal, position);
    for (int n = std::abs(lines); n > 0; --n)
        list->SendMessage(WM_HSCROLL, lines > 0 ? SB_LINERIGHT : SB_LINELEFT, 0);
    horizontal = position;
}

LRESULT CFavoriteListWnd::OnSkinSlider(WPARAM slider, LPARAM position) {
    // Only this window's own sliders count; the pointer is compared, never
    // followed.
    const int pos = static_cast<int>(position & 0xFFFF);
    CSkinObject* vertical = group_ != nullptr ? group_->FindObjectById(ID_FAV_LIST_MOVE) : nullptr;
    CSkinObject* horizontal = group_ != nullptr ? group_->FindObjectById(ID_FAV_LIST_MOVE2) : nullptr;
    // The test for zero keeps a slider object that has no window yet from matching a message
    // without a sender.
    if (vertical != nullptr && reinterpret_cast<WPARAM>(vertical->GetSliderWnd()) == slider && slider != 0)
        ScrollVerticalTo(pos);
    else if (horizontal != nullptr && reinterpret_cast<WPARAM>(horizontal->GetSliderWnd()) == slider &&
             slider != 0)
        ScrollHorizontalTo(pos);
    return 0;
}

// ---------------------------------------------------------------- selection

void CFavoriteListWnd::SelectRow(CListCtrl* list, int row) {
    // Item -1 addresses every item, so the old selection and focus go in one call. The selection
    // mark is kept in step by hand because SortActiveView and OnRowActivated read it; a row out of
    // range clears all three.
    list->SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0 && row < list->GetItemCount()) {
        list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list->SetSelectionMark(row);
    } else {
        list->SetSelectionMark(-1);
    }
}

void CFavoriteListWnd::MoveCurrentItem(int step) {
    CFavoriteListCtrl* list = ActiveList();
    if (list == nullptr)
        return;
    const int slot = SlotOf(activeView_);
    // The whole move is worked out before the first press, since each press changes firstRows_.
    // Step 3 on row 29 of 30 wraps to row 0, and Up presses then bring the top back.
    const FavCurrentMove move =
        FavMoveCurrentItem(activeView_, step, currentRows_[slot], rowCount_, firstRows_[slot], pageRows_);
    currentRows_[slot] = move.currentRow;
    for (int n = move.upPresses; n > 0; --n)
        OnCmdUp();
    for (int n = move.downPresses; n > 0; --n)
        OnCmdDown();
    RestoreSelection();
}

void CFavoriteListWnd::RestoreSelection() {
    if (CFavoriteListCtrl* list = ActiveList())
        SelectRow(list, currentRows_[SlotOf(activeView_)]);
}

void CFavoriteListWnd::SelectChannelRow(int channelNumber) {
    CFavoriteListCtrl* list = ActiveList();
    if (list == nullptr || activeView_ == kFavViewFm)
        return;
    const int row = FindFavRow(rows_[SlotOf(activeView_)], channelNumber);
    // An unknown number leaves the selection as it was. Only the highlight moves; the view's
    // current row does not.
    if (row >= 0)
        SelectRow(list, row);
}

void CFavoriteListWnd::MarkChannelNumber(int channelNumber) { SelectChannelRow(channelNumber); }

void CFavoriteListWnd::SelectChannel(int channelNumber) { SelectChannelRow(channelNumber); }

void CFavoriteListWnd::ScrollToChannel(int channelNumber) {
    CFavoriteListCtrl* list = ActiveList();
    if (list == nullptr)
        return;
    const int slot = SlotOf(activeView_);
    const int row = FindFavRow(rows_[slot], channelNumber);
    // Without the row nothing changes: the list keeps its scroll, and the
    // first visible row stays what the list shows.
    if (list->GetItemCount() == 0 || row < 0)
        return;
    firstRows_[slot] = 0;
    SelectRow(list, row);
    // As many line-ups as there are items reach the top from any scroll position, which makes the
    // 0 in firstRows_ true. Row 25 with a page of 10 then needs 16 Down presses and ends as the
    // last row in sight.
    for (int n = list->GetItemCount(); n > 0; --n)
        list->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    SetSliderPos(ID_FAV_LIST_MOVE, 0);
    for (int n = FavDownPressesToShow(row, pageRows_); n > 0; --n)
        OnCmdDown();
}

LRESULT CFavoriteListWnd::OnRowClicked(WPARAM list, LPARAM click) {
    const int slot = SlotOfList(list);
    if (slot < 0 || click == 0)
        return 0;
    const int item = reinterpret_cast<const NMITEMACTIVATE*>(click)->iItem;
    // A click below the last row reports item -1 and keeps the current row.
    if (item >= 0) {
        currentRow_ = item;
        currentRows_[slot] = item;
    }
    return 0;
}

// ---------------------------------------------------------------- playing

LRESULT CFavoriteListWnd::OnRowActivated(WPARAM sender, LPARAM click) {
    if (frame_ == nullptr)
        return kFavPlayNothing;
    frame_->NotePlayRequested();
    FavPlayFacts facts;
    int slot = -1;
    // The list on screen decides which view plays, not activeView_. If none is visible, the facts
    // keep their defaults for view and row.
    for (int view : kFavViews) {
        CFavoriteListCtrl* list = GetViewList(view);
        if (list != nullptr && list->IsWindowVisible()) {
            facts.view = view;
            slot = SlotOf(view);
            break;
        }
    }
    if (slot >= 0) {
        CFavoriteListCtrl* list = lists_[slot];
        // The click's record is read only when one of the lists sent it.
        facts.item = click != 0 && SlotOfList(sender) >= 0 ? reinterpret_cast<const NMITEMACTIVATE*>(click)->iItem
                                                           : list->GetSelectionMark();
        const int selected = list->GetNextItem(-1, LVNI_SELECTED);
        // Points into rows_, so this view must not be refilled while PlayFavoriteRow still reads
        // the row.
        if (selected >= 0 && selected < static_cast<int>(rows_[slot].size()))
            facts.selected = &rows_[slot][selected];
    }
    facts.allDevicesStopped = frame_->AreAllDevicesStopped() != FALSE;
    const int layout = frame_->GetVideoLayout();
    facts.multiWindow = layout == 1;
    facts.separateWindow = layout == 2;
    facts.playing = frame_->GetCurrentProgram();
    facts.sources = Sources();
    // The host indexes currentRows_ with the slot, so it gets 0 rather than -1 when no list is
    // visible.
    PlayHost host(*this, *frame_, slot >= 0 ? slot : 0);
    return PlayFavoriteRow(facts, host);
}

// ---------------------------------------------------------------- buttons

LRESULT CFavoriteListWnd::OnButtonEnter(WPARAM commandId, LPARAM) {
    const int command = static_cast<int>(commandId);
    const char* key = FavSortTooltipKey(command, sort_);
    CSkinObject* object = key != nullptr ? ButtonObject(command) : nullptr;
    CWnd* button = object != nullptr ? object->GetButtonWnd() : nullptr;
    CToolTipCtrl* tips = GetToolTips();
    if (button == nullptr || button->m_hWnd == nullptr || tips == nullptr || tips->m_hWnd == nullptr)
        return 0;
    tips->Activate(TRUE);
    // Ascend has no tool of its own until its first hover.
    tips->DelTool(button);
    // The text names the sort the next click will bring, so it is set again at each hover: with
    // column 2 ascending, Ascend shows "String156" for column 3.
    tips->AddTool(button, GetLangString(g_strLanguageFile, key));
    tips->SendMessage(TTM_UPDATE);
    return 0;
}

void CFavoriteListWnd::OnCmdClose() {
    // Posted rather than sent, so this handler has returned before the main window acts on the
    // command.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_CMD_FAVORITE_LIST, 0);
}

void CFavoriteListWnd::OnDestroy() {
    CSkinDialog::OnDestroy();
    // The lists go before the font, because a control only borrows the font it was given and must
    // not outlive it.
    DestroyLists();
    font_.reset();
    images_.DeleteImageList();
}
