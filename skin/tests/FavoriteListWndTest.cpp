// The channel list window on the default skin over a fake frame: its nine
// lists (also after a new skin), rows from fixture records, view switching
// and sorting, the wheel, the skin slider, cell tooltips, and a played row
// reaching the frame.
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "SkinTestSupport.h"
#include "lumarq/ChannelRecord.h"
#include "lumarq/CommandIds.h"
#include "lumarq/SkinMessages.h"
#include "lumarq/WindowMessages.h"
#include "skin/SkinFile.h"
#include "skin/SkinFolder.h"
#include "skin/SkinObject.h"
#include "skin/windows/FavoriteListWnd.h"
#include "skin/windows/FavoriteRowPlay.h"
#include "LanguageFile.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

// Turns an absolute path with forward slashes into one on drive Z, so "/a/b" becomes "Z:\a\b". The
// path is taken by value because it is changed in place.
std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

// Records chained as the frame keeps its lists.
class RecordChain {
public:
    // A video PID of 0 makes a radio service, as the stream kind is derived from it. The reference
    // returned lets the caller set further fields, such as the FM frequency or the shown flag.
    ChannelRecord& Add(int number, const char* name, uint32_t sourceType, int videoPid, bool scrambled) {
        ChannelRecord& record = records_.emplace_back();
        record = ChannelRecord{};
        record.channelNumber = static_cast<uint32_t>(number);
        record.sourceType = sourceType;
        record.shown = 1;
        record.service1.videoPid = videoPid;
        record.service1.scrambled = scrambled ? 1 : 0;
        record.service2.streamKind = videoPid != 0 ? 1 : 0;
        // lstrcpynA counts the terminating zero in the size it is given, so a longer name is cut
        // and still ends properly.
        lstrcpynA(record.service1.programName, name, sizeof record.service1.programName);
        // Links the record before this one to it. The first record has no predecessor, and the
        // newest keeps the null next pointer that ends the chain.
        if (records_.size() > 1)
            records_[records_.size() - 2].next = &record;
        return record;
    }
    // An empty chain gives null, the same value the frame reports for a list it does not have.
    ChannelRecord* Head() { return records_.empty() ? nullptr : &records_.front(); }

private:
    // A deque, because growing it at the end leaves existing records where they are. A vector
    // could move them and leave the next pointers and the list heads dangling.
    std::deque<ChannelRecord> records_;
};

// Answers the window's questions from plain members that a test can set, and notes the requests
// that matter in calls, in the order they arrive. Sort settings are kept, so the window reads back
// what it stored. The list pointers belong to the test's chains.
class FakeListFrame : public FakeFrame, public IChannelListFrame {
public:
    ChannelRecord* GetFavoriteList() const override { return favorites; }
    ChannelRecord* GetFmList() const override { return fm; }
    // With no analog list and no analog source the analog view stays empty, which leads to its
    // button being hidden.
    ChannelRecord* GetAnalogList() const override { return nullptr; }
    BOOL HasAnalogSource() const override { return FALSE; }
    int GetBroadcastMode() const override { return broadcastMode; }
    int GetAnalogProgramRow() const override { return 0; }
    int GetFavListDescending() const override { return descending; }
    void SetFavListDescending(int value) override { descending = value; }
    int GetListSortColumn() const override { return sortColumn; }
    int GetListSortDirection() const override { return sortDirection; }
    void SetListSort(int column, int direction) override {
        sortColumn = column;
        sortDirection = direction;
    }
    // The numbers are copied, because the array is not the frame's and is not assumed to last
    // beyond the call.
    void SetSortedChannelNumbers(const int* numbers, int count) override { sorted.assign(numbers, numbers + count); }
    void FillAnalogInputSettings(ChannelRecord&) const override {}
    ChannelRecord* GetCurrentProgram() override { return &current; }
    int GetVideoLayout() const override { return 0; }
    BOOL AreAllDevicesStopped() const override { return state == kFavStateStopped; }
    // One state serves every device; both arguments are ignored.
    int GetPlayState(BOOL, int) const override { return state; }
    void SetPlayState(int value, BOOL, int) override { state = value; }
    void StopFmSearch() override {}
    // Stopping changes the state as well, so that later queries see a stopped device. StopRecord
    // just notes its call and leaves the state alone.
    void StopPlay() override {
        calls.push_back("StopPlay");
        state = kFavStateStopped;
    }
    void StopRecord(int) override { calls.push_back("StopRecord"); }
    // The program is copied, so GetCurrentProgram keeps pointing at the frame's own record and not
    // at a row's.
    void StartPlay(ChannelRecord* program) override {
        calls.push_back("StartPlay " + std::to_string(program->channelNumber));
        current = *program;
    }
    void SetProgramPosition(int row) override { calls.push_back("Position " + std::to_string(row)); }
    void SetBroadcastMode(int view) override { calls.push_back("Mode " + std::to_string(view)); }
    void SelectInFavoriteWindow(int number) override { calls.push_back("Select " + std::to_string(number)); }
    void NotePlayRequested() override { ++playRequests; }
    void SetListPlay() override {}
    void SetChannelChanging(BOOL) override {}
    void ClearChannelEntry() override {}

    ChannelRecord* favorites = nullptr;
    ChannelRecord* fm = nullptr;
    ChannelRecord current{};
    // Decides the view the window opens with: free to air, sorted by number ascending through the
    // two sort members below.
    int broadcastMode = kFavViewFreeToAir;
    int descending = 0;
    int sortColumn = 1;
    int sortDirection = kFavSortAscending;
    int state = kFavStateLive;
    int playRequests = 0;
    std::vector<int> sorted;
    std::vector<std::string> calls;
};

std::vector<std::string> ColumnTexts(CListCtrl* list, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < list->GetItemCount(); ++row)
        texts.push_back(list->GetItemText(row, column).GetString());
    return texts;
}

// Goes down through all levels, as the lists need not be direct children of the window. The nine
// lists share the control id 1263, so the id together with the class name separates them from
// other controls, and the view cannot be told from the id.
int CountLists(HWND window) {
    int count = 0;
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char name[32] = {};
        ::GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, WC_LISTVIEWA) == 0 && ::GetDlgCtrlID(child) == 1263)
            ++count;
        count += CountLists(child);
    }
    return count;
}

// The window uses the frame, the skin group and the record chains through pointers, so it is
// declared last and also destroyed explicitly before they go.
class FavoriteListWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitSkinTestApp();
        // The closing backslash belongs to the path, which is handed on as a folder.
        SkinFolderPath = CString((WindowsPath(LUMARQ_SKINS_DIR) + "\\default\\").c_str());
        ASSERT_EQ(1, skin_.Load(FirstSkinDescription(SkinFolderPath)));
        group_ = skin_.FindGroup("Favorite_List");
        ASSERT_NE(nullptr, group_);
        // Added out of number order and with mixed upper and lower case, so that an unsorted or
        // case-sensitive list is noticed. Channel 7 is the one scrambled record: of the 44
        // favourites 43 are free to air.
        favorites_.Add(12, "  Zeta TV", 1, 100, false);
        favorites_.Add(2, "alpha radio", 2, 0, false);
        favorites_.Add(7, "Mu Pay", 3, 200, true);
        favorites_.Add(10, "beta TV", 1, 300, false);
        // Forty fillers on cable, numbered 100 to 139, make the list longer than a page so that
        // scrolling has something to do.
        for (int n = 0; n < 40; ++n)
            favorites_.Add(100 + n, ("Filler " + std::to_string(n)).c_str(), 5, 400, false);
        // For an FM record identity1 holds the frequency in hertz, here shown as 89.05. The second
        // record is marked not shown, so the view has one row.
        fm_.Add(1, "Radio One", 0, 0, false).service1.identity1 = 89050000;
        fm_.Add(2, "Hidden", 0, 0, false).shown = 0;
        frame_.favorites = favorites_.Head();
        frame_.fm = fm_.Head();
    }
    void TearDown() override {
        // The window goes first, while the frame and the records still exist; then the messages
        // still in the queue are handled before the next test starts.
        if (window_) {
            window_->DestroyWindow();
            window_.reset();
        }
        PumpMessages();
        // The folder is a global, so it is cleared for the tests that follow.
        SkinFolderPath = "";
    }
    // SW_SHOWNOACTIVATE makes the window visible, which the visibility checks need, without taking
    // the focus. EXPECT is used because ASSERT needs a function that returns nothing.
    CFavoriteListWnd& Open() {
        window_ = std::make_unique<CFavoriteListWnd>(&frame_, group_);
        EXPECT_TRUE(window_->Create(IDD_SKIN_DIALOG, &frame_));
        window_->ShowWindow(SW_SHOWNOACTIVATE);
        return *window_;
    }

    FakeListFrame frame_;
    RecordChain favorites_;
    RecordChain fm_;
    CSkinFile skin_;
    CSkinGroup* group_ = nullptr;
    std::unique_ptr<CFavoriteListWnd> window_;
};

TEST_F(FavoriteListWndTest, NineListsOverTheViewAreaAlsoAfterANewSkin) {
    CFavoriteListWnd& window = Open();
    EXPECT_EQ(CFavoriteListWnd::kViewCount, CountLists(window.m_hWnd));
    // The nine lists lie over each other, so exactly one may be visible at a time.
    int visible = 0;
    for (int view : kFavViews) {
        CFavoriteListCtrl* list = window.GetViewList(view);
        ASSERT_NE(nullptr, list) << view;
        visible += list->IsWindowVisible() ? 1 : 0;
    }
    EXPECT_EQ(1, visible);
    EXPECT_GT(window.GetPageRows(), 0);
    RECT placed;
    window.GetWindowRect(&placed);
    EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), placed.right) << "at the right screen edge";

    EXPECT_EQ(CFavoriteListWnd::kViewCount, CFavoriteListCtrl::LiveCount());
    // The same group is set again, which makes the window build its lists anew. The child windows
    // and the live objects are counted separately: a list object left behind without a window
    // would show up in LiveCount alone.
    window.SetSkinGroup(group_);
    EXPECT_EQ(CFavoriteListWnd::kViewCount, CountLists(window.m_hWnd));
    EXPECT_EQ(CFavoriteListWnd::kViewCount, CFavoriteListCtrl::LiveCount()) << "the old lists are gone";
    for (int view : kFavViews)
        EXPECT_NE(nullptr, window.GetViewList(view)->m_hWnd) << view;
    EXPECT_EQ(43, window.GetViewList(kFavViewFreeToAir)->GetItemCount()) << "refilled";

    // Every list: the row icons, its own bars hidden also with more rows
    // than it shows.
    for (int view : kFavViews) {
        CFavoriteListCtrl* list = window.GetViewList(view);
        // The lists draw their icons from the small image list; its nine pictures are what the row
        // icon numbers index.
        const HIMAGELIST icons = reinterpret_cast<HIMAGELIST>(list->SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL));
        ASSERT_NE(nullptr, icons) << view;
        EXPECT_EQ(9, ImageList_GetImageCount(icons)) << view;
        EXPECT_FALSE(list->GetStyle() & (WS_HSCROLL | WS_VSCROLL)) << view;
        RECT outside;
        RECT inside;
        list->GetWindowRect(&outside);
        list->GetClientRect(&inside);
        // The client rectangle starts at 0, so its right side is its width. It equals the outer
        // width only if neither a scroll bar nor a border takes any room.
        EXPECT_EQ(outside.right - outside.left, inside.right) << "no room kept for a bar";
    }
    // Row 0 is channel 2, the lowest number in the initial sort, and was added with video PID 0.
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 0;
    ASSERT_TRUE(window.GetViewList(kFavViewFreeToAir)->GetItem(&item));
    EXPECT_EQ(kFavIconRadio, item.iImage) << "channel 2 is a radio service";
    window.DestroyWindow();
    // The window object still exists here, so the lists must go when the window is destroyed and
    // not first with the object.
    EXPECT_EQ(0, CFavoriteListCtrl::LiveCount());
}

// A skin without the list's objects (the panel's group has none of them),
// and a window without any skin group: no lists are made, and every
// operation, command and scroll skips what is missing.
TEST_F(FavoriteListWndTest, WithoutListObjectsEveryOperationSkipsTheLists) {
    // The group goes by either of two names. The assertion on ID_FAV_LIST_VIEW makes sure it
    // really lacks the list area, as the test would otherwise prove nothing.
    CSkinGroup* player = skin_.FindGroup("Player");
    if (player == nullptr)
        player = skin_.FindGroup("Telmora_Player");
    ASSERT_NE(nullptr, player);
    ASSERT_EQ(nullptr, player->FindObjectById(ID_FAV_LIST_VIEW));
    // The second round passes a null group, which the window must accept at creation and in each
    // later call.
    for (CSkinGroup* group : {player, static_cast<CSkinGroup*>(nullptr)}) {
        SCOPED_TRACE(group != nullptr ? "Player group" : "no group");
        CFavoriteListWnd window(&frame_, group);
        ASSERT_TRUE(window.Create(IDD_SKIN_DIALOG, &frame_));
        EXPECT_EQ(0, CountLists(window.m_hWnd));
        for (int view : kFavViews)
            EXPECT_EQ(nullptr, window.GetViewList(view)) << view;
        window.MoveCurrentItem(1);
        window.MoveCurrentItem(-1);
        window.MarkChannelNumber(7);
        window.SelectChannel(7);
        window.RestoreSelection();
        window.ScrollToChannel(7);
        window.ShowFmView();
        // Sent, not posted, so every handler has run before the checks below.
        for (UINT command : {ID_FAV_UP, ID_FAV_DOWN, ID_FAV_LIST_TV, ID_FAV_LIST_FM, ID_FAV_ASCEND, ID_FAV_DESCEND})
            window.SendMessage(WM_COMMAND, command, 0);
        window.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -240), 0);
        // The first parameter, where the slider is passed, is null, and the window has no slider
        // of its own to compare it with.
        window.SendMessage(WM_SKIN_SLIDER, 0, MAKELPARAM(50, 1));
        EXPECT_TRUE(window.GetActiveRows().empty());
        EXPECT_EQ(0, frame_.playRequests);
        window.DestroyWindow();
        PumpMessages();
    }
    EXPECT_EQ(0, CFavoriteListCtrl::LiveCount());
}

TEST_F(FavoriteListWndTest, RowsFromTheFrameListsPerViewAndSort) {
    CFavoriteListWnd& window = Open();
    EXPECT_EQ(kFavViewFreeToAir, window.GetActiveView());
    CFavoriteListCtrl* freeToAir = window.GetViewList(kFavViewFreeToAir);
    ASSERT_EQ(43, freeToAir->GetItemCount());
    const std::vector<std::string> numbers = ColumnTexts(freeToAir, 1);
    // Sorted as text these would read 10, 100 and so on, with 2 far down the list.
    const std::vector<std::string> first = {"2", "10", "12"};
    EXPECT_EQ(first, std::vector<std::string>(numbers.begin(), numbers.begin() + 3)) << "numbers sort as numbers";
    EXPECT_EQ("Zeta TV", ColumnTexts(freeToAir, 2)[2]) << "leading blanks removed";
    // The window also hands its sorted channel numbers to the frame, one for each of the 43 rows.
    EXPECT_EQ(43u, frame_.sorted.size());

    // Satellite has 12 and 10; cable has channel 2 and the 40 fillers, as source types 2 and 5
    // both count as cable. The scrambled view has channel 7 and the radio view channel 2.
    struct ViewCase {
        UINT command;
        int view;
        int rows;
    } const views[] = {
        {ID_FAV_LIST_SCRAMBLE, kFavViewScrambled, 1}, {ID_FAV_LIST_RADIO, kFavViewRadio, 1},
        {ID_FAV_LIST_SATELLITE, kFavViewSatellite, 2}, {ID_FAV_LIST_CABLE, kFavViewCable, 41},
        {ID_FAV_LIST_FM, kFavViewFm, 1},
    };
    for (const ViewCase& c : views) {
        window.SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(c.view, window.GetActiveView());
        EXPECT_EQ(c.rows, window.GetViewList(c.view)->GetItemCount()) << c.view;
        EXPECT_TRUE(window.GetViewList(c.view)->IsWindowVisible()) << c.view;
    }
    const std::string fmName = window.GetViewList(kFavViewFm)->GetItemText(0, 2).GetString();
    EXPECT_NE(std::string::npos, fmName.find("89.05")) << fmName;
    // Looks at the skin button of a view's command: the window shows a button when its view has
    // rows and hides it when it has none.
    auto shown = [&](UINT command) { return group_->FindObjectById(command)->GetButtonWnd()->IsWindowVisible(); };
    EXPECT_TRUE(shown(ID_FAV_LIST_SCRAMBLE));
    EXPECT_FALSE(shown(ID_FAV_LIST_SCT)) << "no analog source, no rows";
    EXPECT_TRUE(shown(ID_FAV_LIST_FM));

    // Ascend while ascending moves on to the name column; case is ignored.
    window.SendMessage(WM_COMMAND, ID_FAV_LIST_FREE_TO_AIR, 0);
    // The window opened ascending by column 1, so this press moves to column 2 instead of turning
    // the direction.
    window.SendMessage(WM_COMMAND, ID_FAV_ASCEND, 0);
    EXPECT_EQ(2, frame_.sortColumn);
    const std::vector<std::string> names = ColumnTexts(window.GetViewList(kFavViewFreeToAir), 2);
    // A case-sensitive sort would put the Filler rows and Zeta before the small letters, so alpha
    // at the front and Zeta at the end show that case is ignored.
    EXPECT_EQ("alpha radio", names.front());
    EXPECT_EQ("beta TV", names[1]);
    EXPECT_EQ("Zeta TV", names.back());
    // Turns the direction and keeps the name column, so the last name comes first. The frame's
    // descending flag is updated with it.
    window.SendMessage(WM_COMMAND, ID_FAV_DESCEND, 0);
    EXPECT_EQ("Zeta TV", ColumnTexts(window.GetViewList(kFavViewFreeToAir), 2).front());
    EXPECT_EQ(1, frame_.descending);
}

TEST_F(FavoriteListWndTest, WheelAndSliderScrollTheActiveList) {
    CFavoriteListWnd& window = Open();
    CFavoriteListCtrl* list = window.GetViewList(kFavViewFreeToAir);
    // At least one row must be out of sight, or no scrolling could be seen.
    ASSERT_GT(43, window.GetPageRows());
    // The message goes to the list, which has to hand it on to the window. -240 is two notches
    // towards the user, so two rows down.
    list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
    // The wheel posts its scroll commands, so the new position is reached after some messages have
    // run, not when SendMessage returns.
    ASSERT_TRUE(lumarq::test::WaitFor([&] { return window.GetFirstVisibleRow() == 2; }));
    // Half a notch counts as a started one and scrolls one row up, from 2 to 1.
    list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
    ASSERT_TRUE(lumarq::test::WaitFor([&] { return window.GetFirstVisibleRow() == 1; }));
    // The window keeps its own first visible row beside the list's top index. Both are checked
    // here and below because they must stay the same.
    EXPECT_EQ(1, list->GetTopIndex());

    CWnd* slider = group_->FindObjectById(ID_FAV_LIST_MOVE)->GetSliderWnd();
    ASSERT_NE(nullptr, slider);
    // The slider passes itself in the first parameter and its position in the second. The list
    // follows before SendMessage returns, so no waiting is needed.
    window.SendMessage(WM_SKIN_SLIDER, reinterpret_cast<WPARAM>(slider), 5);
    EXPECT_EQ(5, window.GetFirstVisibleRow());
    EXPECT_EQ(5, list->GetTopIndex());
    // The address of a plain int in place of a slider: the window has to compare it with its own
    // slider before using it as one. Position 9 must not be taken over.
    int forged = 0;
    window.SendMessage(WM_SKIN_SLIDER, reinterpret_cast<WPARAM>(&forged), 9);
    EXPECT_EQ(5, window.GetFirstVisibleRow()) << "a slider not of this window is ignored";
}

// The frame's keys move the current row with wrap-around and keep it in
// sight; a channel chosen elsewhere is selected and scrolled to.
TEST_F(FavoriteListWndTest, CurrentRowAndChannelSelectionScrollTheList) {
    CFavoriteListWnd& window = Open();
    CFavoriteListCtrl* list = window.GetViewList(kFavViewFreeToAir);
    const int page = window.GetPageRows();
    ASSERT_GT(page, 0);
    // The list has 43 rows, so the last is 42. To bring it into sight it becomes the bottom row of
    // the page, which puts 42 - page + 1 at the top.
    window.MoveCurrentItem(2);  // up from the first row: the last one
    EXPECT_EQ(42, list->GetSelectionMark());
    EXPECT_EQ(42 - page + 1, window.GetFirstVisibleRow());
    EXPECT_EQ(42 - page + 1, list->GetTopIndex());
    window.MoveCurrentItem(3);  // down from the last: the first again
    EXPECT_EQ(0, list->GetSelectionMark());
    EXPECT_EQ(0, window.GetFirstVisibleRow());

    const int row = 30;
    // Read from the list rather than written here: after 2, 10 and 12 the fillers follow, so row
    // 30 is channel 127.
    const int number = std::atoi(list->GetItemText(row, 1).GetString());
    window.ScrollToChannel(number);
    EXPECT_EQ(row, list->GetSelectionMark());
    // Scrolling down from the top stops as soon as the row is in sight, which makes it the bottom
    // row of the page.
    EXPECT_EQ(row - page + 1, window.GetFirstVisibleRow());
    EXPECT_EQ(row - page + 1, list->GetTopIndex());
    // An unknown channel changes nothing; the window's first visible row
    // once went to 0 while the list stayed scrolled.
    window.ScrollToChannel(99999);
    EXPECT_EQ(row - page + 1, window.GetFirstVisibleRow());
    EXPECT_EQ(list->GetTopIndex(), window.GetFirstVisibleRow());
    EXPECT_EQ(row, list->GetSelectionMark());
    // Row 2 is channel 12, the third lowest number. The selection moves there from row 30.
    window.SelectChannel(12);
    EXPECT_EQ(2, list->GetSelectionMark());
}

// Hovering Ascend or Descend names the sort its next click would apply.
TEST_F(FavoriteListWndTest, SortButtonsNameTheirNextSortOnHover) {
    lumarq::test::TempFolder folder("lumarq_fav_");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the window reads it.
    std::ofstream(folder.File("English.txt"), std::ios::binary)
        << "String155=Sort by name, ascending\r\nString157=Sort by number, descending\r\n";
    g_strLanguageFile = folder.File("English.txt").c_str();
    CFavoriteListWnd& window = Open();
    // The window starts ascending by number. Ascend would go on to the name column, String155;
    // Descend would just turn the direction, String157.
    struct Case {
        UINT command;
        const char* text;
    } const cases[] = {{ID_FAV_ASCEND, "Sort by name, ascending"}, {ID_FAV_DESCEND, "Sort by number, descending"}};
    for (const Case& c : cases) {
        CWnd* button = group_->FindObjectById(static_cast<int>(c.command))->GetButtonWnd();
        // The tooltip text is set when the pointer enters the button, so it has to be asked for
        // after this message.
        window.SendMessage(WM_SKIN_BUTTON_ENTER, c.command, 0);
        char text[80] = {};
        TTTOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = window.m_hWnd;
        // With TTF_IDISHWND the tool is known by its window handle, so uId must be the button's
        // handle, and hwnd and uId together find the tool.
        tool.uFlags = TTF_IDISHWND;
        tool.uId = reinterpret_cast<UINT_PTR>(button->m_hWnd);
        tool.lpszText = text;
        window.GetToolTips()->SendMessage(TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
        EXPECT_STREQ(c.text, text) << c.command;
    }
    g_strLanguageFile = "";
}

TEST_F(FavoriteListWndTest, CellTooltipsNameTheRow) {
    CFavoriteListWnd& window = Open();
    CFavoriteListCtrl* list = window.GetViewList(kFavViewFreeToAir);
    RECT cell{};
    // Row 2, column 2 is the name cell of channel 12. The test point lies 3 pixels right of and 2
    // below its corner, clearly inside it.
    ASSERT_TRUE(list->GetSubItemRect(2, 2, LVIR_BOUNDS, &cell));
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    const INT_PTR hit = list->OnToolHitTest(CPoint(cell.left + 3, cell.top + 2), &info);
    // The hit result is the cell's tool id, 2 * 1024 + 2 + 1 = 2051, from which the text request
    // below gets its row and column back.
    EXPECT_EQ(static_cast<INT_PTR>(FavCellToolId(2, 2)), hit);
    EXPECT_EQ(list->m_hWnd, info.hwnd);
    EXPECT_EQ(cell.top, info.rect.top);

    NMTTDISPINFOA ansi{};
    // The tooltip control may ask in ANSI or in Unicode. Both requests carry the tool id in idFrom
    // and must be answered with the same text.
    ansi.hdr = NMHDR{nullptr, static_cast<UINT_PTR>(hit), TTN_NEEDTEXTA};
    list->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&ansi));
    EXPECT_STREQ("Zeta TV", ansi.lpszText);
    NMTTDISPINFOW wide{};
    wide.hdr = NMHDR{nullptr, static_cast<UINT_PTR>(hit), TTN_NEEDTEXTW};
    list->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide));
    EXPECT_STREQ(L"Zeta TV", wide.lpszText);

    // A mouse move over the cell, as the message loop hands it on.
    POINT screen{cell.left + 3, cell.top + 2};
    list->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    MSG move{list->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(cell.left + 3, cell.top + 2), ::GetTickCount(), screen};
    // Runs the step before dispatching, in which the tooltips get to see the mouse message.
    // Sending WM_MOUSEMOVE straight to the list would skip it.
    fw::WalkPreTranslateTree(nullptr, &move);
    HWND tip = nullptr;
    // The window has tooltips for its buttons too, so class and owner are not enough: the tip
    // wanted is the one whose first tool belongs to the list.
    for (HWND w = ::FindWindowExA(nullptr, nullptr, TOOLTIPS_CLASSA, nullptr); w != nullptr;
         w = ::FindWindowExA(nullptr, w, TOOLTIPS_CLASSA, nullptr)) {
        TTTOOLINFOA current{};
        current.cbSize = sizeof current;
        if (::GetWindow(w, GW_OWNER) == window.m_hWnd &&
            ::SendMessageA(w, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&current)) && current.hwnd == list->m_hWnd)
            tip = w;
    }
    ASSERT_NE(nullptr, tip) << "the list's tooltips are on";
    TTTOOLINFOA current{};
    current.cbSize = sizeof current;
    ::SendMessageA(tip, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&current));
    // The tool registered is the cell under the pointer, with the same id the hit test gave.
    EXPECT_EQ(static_cast<UINT_PTR>(hit), current.uId);

    TTTOOLINFOA none{};
    none.cbSize = sizeof none;
    RECT client;
    list->GetClientRect(&client);
    // A point below the client area is in no row, and -1 tells the tooltips that there is no tool.
    EXPECT_EQ(-1, list->OnToolHitTest(CPoint(client.right - 1, client.bottom + 5), &none));
}

TEST_F(FavoriteListWndTest, ADoubleClickedRowPlaysThroughTheFrame) {
    CFavoriteListWnd& window = Open();
    CFavoriteListCtrl* list = window.GetViewList(kFavViewFreeToAir);
    // Row 1 is channel 10. The row is selected before the message is sent, as it would be after a
    // real double click.
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    NMITEMACTIVATE click{};
    click.hdr = NMHDR{list->m_hWnd, CFavoriteListWnd::kListId, NM_DBLCLK};
    click.iItem = 1;
    // As the list control sends it: to its parent, which gives it back.
    ::SendMessageA(::GetParent(list->m_hWnd), WM_NOTIFY, CFavoriteListWnd::kListId,
                   reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(1, frame_.playRequests);
    // The order matters: the row and the view are reported to the frame before playing starts.
    // Mode 2 is the free-to-air view. Nothing is stopped first, because the state is live and not
    // recording.
    const std::vector<std::string> expected = {"Position 1", "Mode 2", "StartPlay 10"};
    EXPECT_EQ(expected, frame_.calls);
    EXPECT_EQ(1, window.GetCurrentRow());

    frame_.calls.clear();
    // Closing is left to the frame: the window passes on a single command, which is in the frame's
    // list once the queue has been worked off.
    window.SendMessage(WM_COMMAND, ID_FAV_CLOSE, 0);
    PumpMessages();
    EXPECT_EQ(std::vector<UINT>{ID_CMD_FAVORITE_LIST}, frame_.commands);
}


// Stands in for the person asked: keeps each question's text and buttons and
// gives the chosen answer.
struct QuestionAnswers {
    static int Answer(HWND, const char* text, const char*, UINT type) {
        asked.push_back({text != nullptr ? text : "", type});
        return answer;
    }
    static inline std::vector<std::pair<std::string, UINT>> asked;
    static inline int answer = IDNO;
};

// While the active device records, a row on another transponder is played
// only after "String93"; No keeps the recording and shows its channel again.
TEST_F(FavoriteListWndTest, PlayingWhileRecordingAsksFirst) {
    lumarq::test::TempFolder folder("lumarq_fav_");
    std::ofstream(folder.File("English.txt"), std::ios::binary) << "String93=Stop the recording?\r\n";
    g_strLanguageFile = folder.File("English.txt").c_str();
    // The handler is global, so the previous one is kept and put back at the end.
    const fw::MessageBoxHandler previous = fw::SetMessageBoxHandler(QuestionAnswers::Answer);
    struct Case {
        int answer;
        std::vector<std::string> calls;
    } const cases[] = {
        {IDNO, {"Select 12"}},
        {IDYES, {"StopRecord", "Position 1", "Mode 2", "StartPlay 10"}},
    };
    CFavoriteListWnd& window = Open();
    CFavoriteListCtrl* list = window.GetViewList(kFavViewFreeToAir);
    for (const Case& c : cases) {
        // Everything is set up again for each case, since playing replaces the current program.
        // The frequency 11000 differs from the row's, which was left at 0; this makes it another
        // transponder.
        frame_.state = kFavStateRecording;
        frame_.current = ChannelRecord{};
        frame_.current.channelNumber = 12;
        frame_.current.sourceType = 1;
        frame_.current.tuning.frequency = 11000;
        lstrcpynA(frame_.current.service1.programName, "Zeta TV", 16);
        frame_.calls.clear();
        QuestionAnswers::asked.clear();
        QuestionAnswers::answer = c.answer;
        // Index -1 addresses all items and clears any selection, so row 1 is the single selected
        // row.
        list->SetItemState(-1, 0, LVIS_SELECTED);
        list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        list->SetSelectionMark(1);
        // The result is the same for Yes and No: in both cases the window has dealt with the row
        // and nothing is left to do for the caller.
        EXPECT_EQ(kFavPlayDealtWith, window.SendMessage(WM_FAVLIST_ROW_ACTIVATE, 0, 0));
        ASSERT_EQ(1u, QuestionAnswers::asked.size()) << c.answer;
        EXPECT_EQ("Stop the recording?", QuestionAnswers::asked[0].first);
        // The second button, No, is the default, so pressing Enter without reading keeps the
        // recording.
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), QuestionAnswers::asked[0].second);
        // No leads to nothing but selecting channel 12 again. With Yes the recording is stopped
        // before the position, the view and the new channel are set.
        EXPECT_EQ(c.calls, frame_.calls) << c.answer;
    }
    fw::SetMessageBoxHandler(previous);
    g_strLanguageFile = "";
}

}  // namespace
