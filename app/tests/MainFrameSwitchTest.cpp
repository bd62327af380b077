// Channel switching in this process on scripted devices: the numeric entry
// and its commit, Channel Up and Down through the lists and the channel list
// window, the arrows, the frame shapes and the volume. The starts the timers
// ask for are kept by the frame under test.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "app/tests/FrameTestFixture.h"
#include "app/tests/ScriptedFrameDevices.h"
#include "lumarq/CommandIds.h"
#include "skin/windows/FavoriteListCtrl.h"
#include "skin/windows/FavoriteListWnd.h"
#include "skin/windows/SkOSD.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::BuildTreePath;
using lumarq::test::CopyFolder;
using lumarq::test::WaitFor;

// MFC expects a CWinApp object in the process before frames are created. The global below is built
// during static initialisation, so it exists before the first test runs.
class SwitchTestApp : public CWinApp {
public:
    SwitchTestApp() : CWinApp("Frame Switch Tests") {}
};
SwitchTestApp g_app;

// Replaces the play start with a record of it, so a test can tell which program would have
// started, how often and in what order. The current program therefore does not change through a
// start, and repeated channel steps are seen to go on from the requested program instead.
class StartingFrame : public CMainFrame {
public:
    // Keeps the channel number and not the pointer, so the entries stay readable whatever becomes
    // of the record. The program must not be null.
    void StartPlay(ChannelRecord* program) override { started.push_back(program->channelNumber); }
    std::vector<uint32_t> started;
};

// One program of a scripted list, in the order in which Chain links it. The number also feeds the
// record's identity, so rows of one list need different numbers to stay distinct.
struct Row {
    uint32_t number;
    const char* name;
    uint32_t sourceType;
    bool scrambled;
};

// Builds a linked list of heap records in row order and returns its head, or null for no rows. The
// caller hands the head to one of the frame's list setters and must not delete the records or give
// the same chain to two lists.
ChannelRecord* Chain(std::initializer_list<Row> rows) {
    ChannelRecord* head = nullptr;
    // Points at the place where the next record has to be hooked in: first the head itself, later
    // the next field of the last record. That way the first row needs no case of its own.
    ChannelRecord** link = &head;
    for (const Row& row : rows) {
        // The braces zero the whole record, so next is null and the last row ends the chain
        // without further work.
        auto* record = new ChannelRecord{};
        record->channelNumber = row.number;
        record->sourceType = row.sourceType;
        record->service1.scrambled = row.scrambled ? 1 : 0;
        record->service1.videoPid = 0x101;
        record->service2.streamKind = 1;
        // Gives each number its own identity, for example 474027 for channel 27.
        record->service1.identity1 = 474000 + row.number;
        // Cuts a name that is too long and still ends it with a null character, so the record's
        // fixed buffer cannot overflow.
        lstrcpynA(record->service1.programName, row.name, sizeof record->service1.programName);
        *link = record;
        link = &record->next;
    }
    return head;
}

class MainFrameSwitchTest : public lumarq::test::ScriptedFrameTest<StartingFrame> {
protected:
    MainFrameSwitchTest() : ScriptedFrameTest("lumarq_switch_", "32771=Play\r\n") {}

    // The frame with the skin for its channel list window, on a live device.
    void CreateFrame(bool withSkin = false) {
        // The skin has to be in the test folder before LoadFrame runs below. The parent folder is
        // made first so that the copy has somewhere to go.
        if (withSkin) {
            CreateDirectoryA(folder_.File("Skins").c_str(), nullptr);
            CopyFolder(BuildTreePath(LUMARQ_SKINS_DIR) + "\\default", folder_.File("Skins\\default"));
        }
        // Set on every call, so a frame made later in the same test starts on a live device even
        // if an earlier case scripted another state.
        script_.states[0] = kStateLive;
        NewFrame();
        // A gtest ASSERT leaves the function with a plain return, which is why this helper has to
        // return void.
        ASSERT_TRUE(LoadFrame());
        // Stops the frame's periodic timer, so its ticks cannot mix with the steps of a test while
        // WaitFor waits for another timer.
        KillTimer(frameWindow_, kTimerSecond);
        frame_->GetSettings().osd = 1;
    }
    // The current program and the lists; the frame frees the lists.
    void Play(const ChannelRecord& current) { *frame_->GetCurrentProgram() = current; }
    // SendMessage calls the window procedure directly, so the key is fully handled when this
    // returns and the next line can check the result. It also passes by the message loop, where
    // accelerators are translated; a test that wants the accelerator's command sends it through
    // Command.
    void Key(UINT key) { SendMessageA(frameWindow_, WM_KEYDOWN, key, 0); }
    void Command(UINT id) { SendMessageA(frameWindow_, WM_COMMAND, id, 0); }
    // Runs a timer's handler at once instead of waiting for it. The real timer, if one is set, is
    // neither stopped nor restarted by this.
    void Tick(UINT id) { SendMessageA(frameWindow_, WM_TIMER, id, 0); }
    // A Channel Up/Down step after the one-step-a-second pause ended.
    void Step(UINT id) {
        Tick(kTimerChannelEntry);
        Command(id);
    }
    // Copies the text into a std::string, so that EXPECT_EQ compares characters and not pointers,
    // and a text saved by a test is not changed by later OSD output.
    std::string MainOsdText() { return static_cast<const char*>(frame_->GetOsd(CMainFrame::kOsdMainText).Text()); }
};

// ---------------------------------------------------------------- numeric entry

TEST_F(MainFrameSwitchTest, TypedDigitsLookUpNumbersWithinTheLimitsAndTheLastMatchPlays) {
    // The lookups column holds the number searched for after each key. With 50 as the highest
    // number, 1, 2, 3 look up 1, then 12; 123 is above 50, so the 3 starts a new number, while the
    // OSD goes on showing all of "123". With LCN numbering 123 still fits and the fourth digit
    // starts anew. For "14" the search for 14 finds nothing, and program 1, matched by the first
    // digit, stays pending.
    const struct {
        const char* what;
        int lcn;
        const char* digits;
        std::vector<uint32_t> lookups;
        const char* shown;
        uint32_t plays;   // 0: nothing pending
    } cases[] = {
        {"highest 50: 123 is too high, 3 begins anew", 0, "123", {1, 12, 3}, "123", 3},
        {"LCN numbering allows three digits", 1, "1234", {1, 12, 123, 4}, "1234", 4},
        {"a number without a program keeps the last match", 0, "14", {1, 14}, "14", 1},
        {"eleven digits above the highest never wrap round", 0, "99999999999", {}, "999999999", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CreateFrame();
        frame_->GetSettings().lcnSelect = static_cast<DWORD>(c.lcn);
        if (c.lcn == 1) {
            // LCN names: three digits, then the name.
            frame_->SetFavoriteList(Chain({{1, "001 One", 3, false}, {4, "004 Four", 3, false},
                                           {12, "012 Twelve", 3, false}, {123, "123 Many", 3, false}}));
        } else if (c.plays == 0) {
            // The highest number is 5, so not even a single 9 is within the limit and no lookup
            // can succeed.
            frame_->SetFavoriteList(Chain({{1, "One", 1, false}, {5, "Five", 1, false}}));
        } else {
            frame_->SetFavoriteList(Chain(
                {{1, "One", 1, false}, {3, "Three", 1, false}, {12, "Twelve", 1, false}, {50, "Fifty", 1, false}}));
        }
        std::vector<uint32_t> lookups;
        for (const char* d = c.digits; *d != '\0'; ++d) {
            // The virtual-key codes of the digit row are the character codes '0' to '9', so the
            // character can be sent as the key.
            Key(static_cast<UINT>(*d));
            lookups.push_back(frame_->GetChannelEntry().lookup);
        }
        if (c.plays != 0) {
            EXPECT_EQ(c.lookups, lookups);
            EXPECT_EQ(c.shown, MainOsdText());
        } else {
            // Every nine is above the highest number 5 and no digit bound:
            // the number grows until 32 bits would overflow, looking up 0.
            EXPECT_EQ(999999999u, frame_->GetChannelEntry().entered);
            EXPECT_EQ(0u, frame_->GetChannelEntry().lookup);
            EXPECT_EQ("999999999", MainOsdText());
        }
        const ChannelRecord* pending = frame_->GetPendingProgram();
        if (c.plays == 0) {
            EXPECT_EQ(nullptr, pending);
        } else {
            ASSERT_NE(nullptr, pending);
            EXPECT_EQ(c.plays, pending->channelNumber);
            // Commits by hand, without waiting for the delay. The comparison with a whole vector
            // also proves that the match was started exactly once.
            Tick(kTimerNumericCommit);
            EXPECT_EQ(std::vector<uint32_t>{c.plays}, frame_->started);
            EXPECT_EQ(0u, frame_->GetChannelEntry().entered) << "the commit ends the entry";
        }
        // Ends this case's frame, so the next case begins with an empty entry, no pending program
        // and an empty list of starts.
        DestroyWindow(frameWindow_);
    }
}

// Number pad keys have other key codes than the digit row, so this covers a second way into the
// entry. It also lets the real commit timer run instead of ticking it by hand. The keys are sent
// directly and no messages are fetched between them, so even with a delay of 0 the 7 still joins
// the 2 to make 27.
TEST_F(MainFrameSwitchTest, NumericPadDigitsCommitAfterTheRemoteControlDelay) {
    CreateFrame();
    frame_->GetSettings().remoteControlDelay = 0;
    frame_->SetFavoriteList(Chain({{7, "Seven", 1, false}, {27, "Twenty-seven", 1, false}}));
    Key(VK_NUMPAD2);
    Key(VK_NUMPAD7);
    EXPECT_EQ("27", MainOsdText());
    EXPECT_TRUE(WaitFor([&] { return !frame_->started.empty(); })) << "timer 222 plays the match";
    EXPECT_EQ(std::vector<uint32_t>{27}, frame_->started);
}

TEST_F(MainFrameSwitchTest, DigitsAreIgnoredWhileAFileOrDiscPlaysOrWithoutADevice) {
    const struct {
        const char* what;
        // The first two cases keep the device live, so the graph mode alone must block the digit;
        // the last one keeps graph mode 0, so the state alone must.
        int graphMode, state;
    } cases[] = {{"graph mode 3", 3, kStateLive}, {"graph mode 4", 4, kStateLive}, {"state 0", 0, kStateNotSetUp}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CreateFrame();
        frame_->SetFavoriteList(Chain({{1, "One", 1, false}}));
        // Changed after CreateFrame, which sets the live state itself and would overwrite the
        // case's value.
        script_.graphModes[0] = c.graphMode;
        script_.states[0] = c.state;
        Key('1');
        EXPECT_EQ(0u, frame_->GetChannelEntry().entered);
        EXPECT_EQ(nullptr, frame_->GetPendingProgram());
        DestroyWindow(frameWindow_);
        // The script outlives the frame, so the mode is put back before the next frame is made.
        // The state needs no such step because CreateFrame sets it.
        script_.graphModes[0] = 0;
    }
}

TEST_F(MainFrameSwitchTest, EscapeAndDeleteClearTheEntryButKeepTheMatch) {
    CreateFrame();
    frame_->SetFavoriteList(Chain({{2, "Two", 1, false}}));
    // Both ways of clearing must leave the same result: entry and lookup at 0 and a single blank
    // on the OSD, not an empty text. The pending match is left alone, so clearing the digits does
    // not call off the program already found.
    for (bool escape : {true, false}) {
        Key('2');
        ASSERT_EQ(2u, frame_->GetChannelEntry().entered);
        if (escape)
            Command(ID_KEY_ESC);
        else
            Key(VK_DELETE);
        EXPECT_EQ(0u, frame_->GetChannelEntry().entered) << escape;
        EXPECT_EQ(0u, frame_->GetChannelEntry().lookup) << escape;
        EXPECT_EQ(" ", MainOsdText());
        ASSERT_NE(nullptr, frame_->GetPendingProgram());
    }
    // The digits' own accelerator commands enter nothing a second time.
    Command(ID_KEY_5);
    EXPECT_EQ(0u, frame_->GetChannelEntry().entered);
}

// ---------------------------------------------------------------- channel up and down

TEST_F(MainFrameSwitchTest, ChannelStepsWithTheWindowHiddenWalkTheListsAndWrap) {
    // The source type of the current program picks the list to walk: 4 the analog list, 10 the FM
    // list, 1 and 3 the favourites. A step starts from the program requested last, so three times
    // Up from 1 gives 2, 3 and, past the end, 1 again. In the analog list the second Up stays on
    // 22, because 23 is a digital record.
    const struct {
        const char* what;
        uint32_t current;
        uint32_t sourceType;
        int ascendTimes;
        std::vector<UINT> steps;
        std::vector<uint32_t> requested;   // after each step; 0 none
    } cases[] = {
        {"favourites up and around", 1, 1, 1,
         {ID_CMD_CHANNEL_UP, ID_CMD_CHANNEL_UP, ID_CMD_CHANNEL_UP, ID_CMD_CHANNEL_DOWN}, {2, 3, 1, 3}},
        {"down from the first is the last", 1, 1, 1, {ID_CMD_CHANNEL_DOWN}, {3}},
        {"a number in no list", 9, 1, 1, {ID_CMD_CHANNEL_UP}, {0}},
        {"analog list, never onto a digital record", 21, 4, 1, {ID_CMD_CHANNEL_UP, ID_CMD_CHANNEL_UP}, {22, 22}},
        {"FM list", 102, 10, 1, {ID_CMD_CHANNEL_UP, ID_CMD_CHANNEL_DOWN}, {101, 102}},
        {"terrestrial in name order", 1, 3, 2, {ID_CMD_CHANNEL_DOWN, ID_CMD_CHANNEL_UP}, {3, 1}},
        {"S-Video input", 998, 4, 1, {ID_CMD_CHANNEL_UP}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CreateFrame();
        frame_->GetSettings().ascendTimes = static_cast<DWORD>(c.ascendTimes);
        // By name: Alpha (2), Bravo (1), Charlie (3).
        frame_->SetFavoriteList(
            Chain({{1, "Bravo", c.sourceType, false}, {2, "Alpha", c.sourceType, false}, {3, "Charlie", 3, false}}));
        frame_->SetAnalogList(Chain({{21, "Analog 21", 4, false}, {22, "Analog 22", 4, false}, {23, "Digital", 1, false}}));
        frame_->SetFmList(Chain({{101, "FM 101", 10, false}, {102, "FM 102", 10, false}}));
        // A local record is enough, since Play copies its contents into the frame's own current
        // program.
        ChannelRecord current{};
        current.channelNumber = c.current;
        current.sourceType = c.sourceType;
        Play(current);
        std::vector<uint32_t> requested;
        for (UINT step : c.steps) {
            Step(step);
            requested.push_back(frame_->GetRequestedProgram().channelNumber);
        }
        EXPECT_EQ(c.requested, requested);
        // The direction is shown even where the step finds no program, as with number 9 or the
        // S-Video input.
        EXPECT_EQ(c.steps.back() == ID_CMD_CHANNEL_UP ? "CH+" : "CH-", MainOsdText());
        // Where a request is expected, the real timer has to start it. The cases that end with 0
        // are not waited for, as nothing would come.
        if (c.requested.back() != 0) {
            EXPECT_TRUE(WaitFor([&] { return !frame_->started.empty(); })) << "timer 319 starts it";
            EXPECT_EQ(c.requested.back(), frame_->started.back());
        }
        DestroyWindow(frameWindow_);
    }
}

// Follows one hidden step through its side effects: it takes over the device's list kind, blocks
// further steps until timer 109 and swallows the next "Play" text. Command is used instead of
// Step, since Step would end the pause that is being tested.
TEST_F(MainFrameSwitchTest, OneHiddenStepASecondThePlayEchoSkippedOnceAndTheDevicesListKind) {
    CreateFrame();
    script_.listKinds[0] = 7;
    frame_->SetFavoriteList(Chain({{1, "One", 1, false}, {2, "Two", 1, false}, {3, "Three", 1, false}}));
    ChannelRecord current{};
    current.channelNumber = 1;
    current.sourceType = 1;
    Play(current);
    Command(ID_CMD_CHANNEL_UP);
    EXPECT_EQ(2u, frame_->GetRequestedProgram().channelNumber);
    EXPECT_EQ(7, frame_->GetBroadcastMode()) << "the device's list kind";
    // Puts a marker on the OSD. If the refused step wrote anything, "CH+" would replace it.
    frame_->ShowOsdText("-", 0);
    Command(ID_CMD_CHANNEL_UP);
    EXPECT_EQ(2u, frame_->GetRequestedProgram().channelNumber) << "within the second";
    EXPECT_EQ("-", MainOsdText()) << "not even the OSD text";

    // The step's start shows no "Play"; the next Play does.
    frame_->NotifyCommand(ID_CMD_PLAY);
    // The marker is still there, so the first notice was used up silently. The skip holds for one
    // notice, and the second one gets through.
    EXPECT_EQ("-", MainOsdText());
    frame_->NotifyCommand(ID_CMD_PLAY);
    EXPECT_EQ("Play", MainOsdText());

    // Timer 109 allows the next step.
    Tick(kTimerChannelEntry);
    Command(ID_CMD_CHANNEL_UP);
    // The step goes from the requested 2 to 3, although the current program is still 1.
    EXPECT_EQ(3u, frame_->GetRequestedProgram().channelNumber);
}

// Each step's text goes to a main OSD window made again as a child of the
// frame, not held and inside the frame's client area; a minimised frame
// shows it on the window there is.
TEST_F(MainFrameSwitchTest, StepTextsGoToAFreshChildOsdOfTheFrameUnlessMinimised) {
    CreateFrame();
    frame_->ShowWindow(SW_SHOW);
    frame_->MoveWindow(120, 90, 640, 480, TRUE);
    frame_->SetFavoriteList(Chain({{1, "One", 1, false}, {2, "Two", 1, false}}));
    ChannelRecord current{};
    current.channelNumber = 1;
    current.sourceType = 1;
    Play(current);
    // The reference stays good while the window behind the object is replaced, so the handles are
    // saved separately to tell the old window from the new one.
    CSkOSD& osd = frame_->GetOsd(CMainFrame::kOsdMainText);
    const HWND created = osd.GetSafeHwnd();
    // Holds the old window on purpose, so that the later check of the display timer shows that the
    // step did not carry the hold over.
    osd.SetHold(TRUE);

    Step(ID_CMD_CHANNEL_UP);
    const HWND shown = osd.GetSafeHwnd();
    ASSERT_NE(nullptr, shown);
    EXPECT_FALSE(IsWindow(created)) << "the window of the frame's creation is gone";
    // GetParent returns the owner for a popup window, so the child style is checked before the
    // parent means anything.
    EXPECT_NE(0, GetWindowLongA(shown, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(frameWindow_, GetParent(shown));
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_EQ("CH+", MainOsdText());
    RECT client{};
    GetClientRect(frameWindow_, &client);
    // GetClientRect counts from the client area's own corner, whereas GetWindowRect gives screen
    // coordinates. Both corners, hence 2 points, are mapped to the screen so that the two
    // rectangles can be compared.
    MapWindowPoints(frameWindow_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    RECT placed{};
    GetWindowRect(shown, &placed);
    EXPECT_TRUE(placed.left >= client.left && placed.top >= client.top && placed.right <= client.right &&
                placed.bottom <= client.bottom)
        << "within the frame's client area";
    SendMessageA(shown, WM_TIMER, CSkOSD::kDisplayTimer, 0);
    EXPECT_FALSE(IsWindowVisible(shown)) << "not held: its display time ends it";

    frame_->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(frame_->IsIconic());
    frame_->ShowOsdText("Minimised", 0);
    // The same handle as before shows that the minimised frame wrote into the existing window and
    // did not make another.
    EXPECT_EQ(shown, osd.GetSafeHwnd());
    EXPECT_EQ("Minimised", MainOsdText());
}

// ---------------------------------------------------------------- the list window

TEST_F(MainFrameSwitchTest, StepsThroughTheShownListWindowFollowItsRowsAndStartAfterASecond) {
    CreateFrame(true);
    frame_->ShowWindow(SW_SHOW);
    // Free-to-air view 2: the rows 1, 2, 4; 3 is scrambled.
    frame_->SetFavoriteList(Chain({{1, "One", 1, false},
                                   {2, "Two", 1, false},
                                   {3, "Three", 1, true},
                                   {4, "Four", 1, false}}));
    frame_->CountFavoritePrograms();
    frame_->CreateFavoriteWindow(2);
    CFavoriteListWnd* window = frame_->GetFavoriteWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(IsWindowVisible(window->m_hWnd));
    EXPECT_EQ(2, window->GetActiveView());
    EXPECT_EQ(0, GetWindowLongA(window->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ChannelRecord current{};
    current.channelNumber = 2;
    current.sourceType = 1;
    Play(current);

    // Starting from 2, Up skips the scrambled 3 and gives 4, the next Up wraps to 1, Down wraps
    // back to 4, and the last Down skips 3 again and ends at 2.
    const struct {
        UINT command;
        uint32_t requested;
    } steps[] = {{ID_CMD_CHANNEL_UP, 4}, {ID_CMD_CHANNEL_UP, 1}, {ID_CMD_CHANNEL_DOWN, 4}, {ID_CMD_CHANNEL_DOWN, 2}};
    for (const auto& s : steps) {
        // No pause between steps in the shown window.
        Command(s.command);
        EXPECT_EQ(s.requested, frame_->GetRequestedProgram().channelNumber);
    }
    // Four requests have been made by now and none started. A step in the window only sets the
    // request, and the start comes later from a timer, so quick steps do not each start a program.
    EXPECT_TRUE(frame_->started.empty());
    EXPECT_TRUE(WaitFor([&] { return !frame_->started.empty(); }));
    EXPECT_EQ(std::vector<uint32_t>{2}, frame_->started) << "only the last step starts";

    // A device playing from the scrambled view: Up makes the window again on
    // that view and walks it.
    script_.listKinds[0] = 1;
    Command(ID_CMD_CHANNEL_UP);
    // The pointer is fetched again because the step made the window anew; the earlier one must not
    // be used after this.
    window = frame_->GetFavoriteWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(1, window->GetActiveView());
    EXPECT_EQ(1, frame_->GetBroadcastMode());
    EXPECT_EQ(2u, frame_->GetRequestedProgram().channelNumber) << "2 is in no row of the scrambled view";
}

// The five scrambled programs set a second limit beside the highest number, 50. The first digit,
// 6, is looked up although it is above five. Then 67 is too high, and the 7 that would start a new
// number is above five too, so it is dropped and both the lookup and the pending program stay at
// 6.
TEST_F(MainFrameSwitchTest, ShownScrambledViewBoundsADigitByItsProgramCount) {
    CreateFrame(true);
    frame_->ShowWindow(SW_SHOW);
    frame_->SetFavoriteList(Chain({{1, "One", 1, false},
                                   {6, "Six", 1, true},
                                   {10, "Ten", 1, true},
                                   {20, "Twenty", 1, true},
                                   {30, "Thirty", 1, true},
                                   {50, "Fifty", 1, true}}));
    frame_->CountFavoritePrograms();
    frame_->CreateFavoriteWindow(1);
    ASSERT_NE(nullptr, frame_->GetFavoriteWindow());
    Key('6');
    EXPECT_EQ(6u, frame_->GetChannelEntry().lookup);
    Key('7');
    EXPECT_EQ(6u, frame_->GetChannelEntry().lookup) << "67 is above 50 and 7 above the five scrambled";
    ASSERT_NE(nullptr, frame_->GetPendingProgram());
    EXPECT_EQ(6u, frame_->GetPendingProgram()->channelNumber);
}

TEST_F(MainFrameSwitchTest, ArrowsMoveTheShownWindowsMarkAndShapesFollowTheAspectCommands) {
    CreateFrame(true);
    frame_->ShowWindow(SW_SHOW);
    frame_->SetFavoriteList(Chain({{1, "One", 1, false}, {2, "Two", 1, false}, {3, "Three", 1, false}}));
    frame_->CreateFavoriteWindow(2);
    CFavoriteListWnd* window = frame_->GetFavoriteWindow();
    ASSERT_NE(nullptr, window);
    CListCtrl* rows = window->GetViewList(2);
    ASSERT_NE(nullptr, rows);
    Command(ID_KEY_DOWN);
    // Takes the mark after the first Down as the base, so the test does not depend on where the
    // window puts its mark at the start.
    const int first = rows->GetSelectionMark();
    Command(ID_KEY_DOWN);
    // With three rows the mark wraps: from row 2, the last, the next one is row 0.
    EXPECT_EQ((first + 1) % 3, rows->GetSelectionMark());
    Command(ID_KEY_UP);
    EXPECT_EQ(first, rows->GetSelectionMark());
    Command(ID_KEY_LEFT);
    EXPECT_EQ(first, rows->GetSelectionMark()) << "left and right move nothing";

    for (UINT id : {ID_ASPECT_4_3, ID_ASPECT_16_9, ID_ASPECT_USER_DEFINITION}) {
        Command(id);
        // The expected shape is the command's distance from ID_ASPECT_USER_DEFINITION, so that
        // command itself gives 0. Renumbering these ids changes the values expected here.
        EXPECT_EQ(static_cast<int>(id - ID_ASPECT_USER_DEFINITION), frame_->GetFrameAspect());
    }
}

TEST_F(MainFrameSwitchTest, RefillAfterAScanChoosesTheListKindFromTheReceivers) {
    script_.kinds = 0x84 | 0x8;
    CreateFrame();
    frame_->GetSettings().broadcastMode = 2;
    // Runs once before the scan is marked finished, to show that a refill by itself leaves the
    // mode from the settings alone, whatever the receivers are.
    frame_->FillFavoriteWindow();
    EXPECT_EQ(2, frame_->GetBroadcastMode()) << "no scan finished";
    frame_->MarkScanFinished();
    frame_->FillFavoriteWindow();
    EXPECT_EQ(6, frame_->GetBroadcastMode()) << "cable bits win over terrestrial ones";
}

// ---------------------------------------------------------------- volume

TEST_F(MainFrameSwitchTest, VolumeLevelsReachTheCurrentDeviceWithTheSpeakersAndMute) {
    // The value packs two 16-bit volumes, each the level's share of 65535 in 25 steps. Level 5
    // gives 13107, or 0x3333, in both halves. Level 1 gives 2621.4, rounded up to 2622, and the
    // factor 0x10001 puts it into both halves. Switching off the left speaker clears the low half
    // and the right one the high half, unless the level is raw.
    const struct {
        const char* what;
        int level;
        BOOL raw;
        UINT before;   // a speaker or mute command first; 0 none
        int value;
        bool unmuted;
    } cases[] = {
        {"raw level 5", 5, TRUE, 0, 0x33333333, false},
        {"level 1 rounds up", 1, FALSE, 0, 2622 * 0x10001, false},
        {"level 25", 25, FALSE, 0, static_cast<int>(0xFFFFFFFFu), false},
        {"left speaker off", 5, FALSE, ID_CMD_LEFT_SPEAKER, 0x33330000, false},
        {"right speaker off", 5, FALSE, ID_CMD_RIGHT_SPEAKER, 0x00003333, false},
        {"raw ignores the speakers", 5, TRUE, ID_CMD_LEFT_SPEAKER, 0x33333333, false},
        {"muted: un-mutes first", 5, FALSE, ID_CMD_MUTE, 0x33333333, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CreateFrame();
        if (c.before != 0)
            Command(c.before);
        // Drops what creating the frame and the preparing command have logged, so the count below
        // covers SetVolume alone.
        script_.audioOperations.clear();
        frame_->SetVolume(c.level, c.raw);
        ASSERT_FALSE(script_.audioOperations.empty());
        EXPECT_EQ((std::vector<int>{1, c.value, c.level, -1}), script_.audioOperations.back());
        EXPECT_FALSE(frame_->IsMuted());
        // Setting the volume logs a single operation, so more than one means that the sound was
        // switched on again first.
        EXPECT_EQ(c.unmuted, script_.audioOperations.size() > 1) << "the mute command ran";
        DestroyWindow(frameWindow_);
    }
    // Raw while muted: the sound stays off.
    CreateFrame();
    Command(ID_CMD_MUTE);
    script_.audioOperations.clear();
    // A raw level neither reaches the device nor ends the mute, unlike the muted case in the
    // table.
    frame_->SetVolume(5, TRUE);
    EXPECT_TRUE(script_.audioOperations.empty());
    EXPECT_TRUE(frame_->IsMuted());
}

// A program's name selects its row in the list window (names compared
// without regard to case); a name no favourite has, no name or no window
// select nothing and say so.
TEST_F(MainFrameSwitchTest, SelectInFavoriteWindowFindsTheNamedFavouritesRow) {
    CreateFrame(true);
    frame_->SetFavoriteList(Chain({{1, "One", 1, false}, {2, "Two", 1, false}, {3, "Three", 1, false}}));
    frame_->CreateFavoriteWindow(2);
    CFavoriteListWnd* window = frame_->GetFavoriteWindow();
    ASSERT_NE(nullptr, window);
    CListCtrl* rows = window->GetViewList(2);
    ASSERT_NE(nullptr, rows);
    // The order of the cases matters: the failing names must leave the mark where "two" put it, on
    // row 1. Rows count from 0, so "Three" is row 2.
    const struct {
        const char* name;
        BOOL found;
        int row;
    } cases[] = {{"Three", TRUE, 2}, {"two", TRUE, 1}, {"Nine", FALSE, 1}, {nullptr, FALSE, 1}, {"", FALSE, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(no name)");
        EXPECT_EQ(c.found, frame_->SelectInFavoriteWindow(c.name));
        EXPECT_EQ(c.row, rows->GetSelectionMark());
    }

    // The play paths' form selects only in a shown window.
    window->ShowWindow(SW_HIDE);
    EXPECT_FALSE(frame_->SelectNameInFavoriteWindow("Three"));
    // The refused call also left the mark alone; the same name moves it to row 2 once the window
    // is shown again.
    EXPECT_EQ(1, rows->GetSelectionMark());
    window->ShowWindow(SW_SHOW);
    EXPECT_TRUE(frame_->SelectNameInFavoriteWindow("Three"));
    EXPECT_EQ(2, rows->GetSelectionMark());

    frame_->DestroyFavoriteWindow();
    // The window and its rows are gone here, so the pointers taken above must not be used any
    // more; the result of the call is all that can be checked.
    EXPECT_FALSE(frame_->SelectInFavoriteWindow("One")) << "no list window";
}

}  // namespace
