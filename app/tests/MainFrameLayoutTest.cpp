// The frame's geometry and video layouts on scripted devices: full screen and
// its restore, the aspect the frame keeps, PIP, POP and Single with the
// colour keys, the switch of the active picture, the insets the user moves,
// minimising, application commands and the right-click menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/ViewerWindows.h"
#include "app/resource.h"
#include "app/tests/FrameTestFixture.h"
#include "app/tests/ScriptedFrameDevices.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::kHangLimitMs;
using lumarq::test::WaitFor;

constexpr int kPlaying = 1;
constexpr int kStopped = 2;

class LayoutTestApp : public CWinApp {
public:
    LayoutTestApp() : CWinApp("Frame Layout Tests") {}
};
LayoutTestApp g_app;

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Pumps the thread's messages until the condition holds.
bool PumpUntil(const std::function<bool()>& condition) {
    return WaitFor(
        [&] {
            PumpMessages();
            return condition();
        },
        kHangLimitMs);
}

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// A child's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window) {
    RECT rect = WindowRect(window);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string Title(HWND window) {
    char text[128] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

class MainFrameLayoutTest : public lumarq::test::ScriptedFrameTest<> {
protected:
    MainFrameLayoutTest() : ScriptedFrameTest("lumarq_layout_", "String10=Muted\r\n") {}

    void WriteLanguage(const std::string& lines) { WriteLanguageFile("String10=Muted\r\n" + lines); }
    void TearDown() override {
        for (int& state : script_.states) {
            state = kStopped;
        }
        ScriptedFrameTest::TearDown();
    }

    // The frame on the scripted devices, shown; settings may be changed
    // before the window exists.
    void CreateFrame(const std::function<void(RegistrySettings&)>& settings = {}) {
        NewFrame();
        if (settings) {
            settings(frame_->GetSettings());
        }
        ASSERT_TRUE(LoadFrame());
        ShowWindow(frameWindow_, SW_SHOW);
        PumpMessages();
    }
    void Command(UINT id) { SendMessageA(frameWindow_, WM_COMMAND, id, 0); }
    void SysCommand(UINT code) { SendMessageA(frameWindow_, WM_SYSCOMMAND, code, 0); }
    HWND Video(int slot) const { return frame_->GetVideoWnd(slot)->m_hWnd; }
    HWND Sub(int slot) const { return frame_->GetSubPlayDlg(slot)->m_hWnd; }
    RECT Client() const {
        RECT client{};
        GetClientRect(frameWindow_, &client);
        return client;
    }
};

// Full screen takes the desktop without caption and sizing frame; a restore
// gives back exactly the rectangle kept as "PlayWindowPos".
TEST_F(MainFrameLayoutTest, FullScreenCoversTheDesktopAndRestoreGivesBackThePlayWindowPos) {
    CreateFrame([](RegistrySettings& s) { s.fullScreenRatio = 3; });
    frame_->ApplyFrameAspect(0);
    MoveWindow(frameWindow_, 100, 80, 640, 480, TRUE);

    SysCommand(SC_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(frameWindow_));
    EXPECT_EQ(0, GetWindowLongA(frameWindow_, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    const RECT full = WindowRect(frameWindow_);
    EXPECT_TRUE(EqualRect(&desktop, &full));
    EXPECT_STREQ("80,560,100,740,0", frame_->GetSettings().playWindowPos);
    ASSERT_FALSE(script_.aspectModes.empty());
    EXPECT_EQ(std::make_pair(3, -1), script_.aspectModes.back()) << "the renderer takes the full-screen ratio";

    SysCommand(SC_RESTORE);
    EXPECT_FALSE(IsZoomed(frameWindow_));
    EXPECT_EQ(WS_CAPTION | WS_THICKFRAME, GetWindowLongA(frameWindow_, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
    const RECT restored = WindowRect(frameWindow_);
    const RECT saved{100, 80, 740, 560};
    EXPECT_TRUE(EqualRect(&saved, &restored))
        << restored.left << "," << restored.top << "," << restored.right << "," << restored.bottom;
    EXPECT_EQ(std::make_pair(2, -1), script_.aspectModes.back());

    // The full-screen command toggles both ways.
    Command(ID_CMD_FULL_SCREEN);
    EXPECT_TRUE(IsZoomed(frameWindow_));
    Command(ID_CMD_FULL_SCREEN_RESTORE);
    const RECT again = WindowRect(frameWindow_);
    EXPECT_TRUE(EqualRect(&saved, &again));
}

// "FullScreen Ratio" 2 makes the frame keep 16:9 from its creation on: a new
// size keeps the height and gives the width; a drag by the bottom edge moves
// the right edge.
TEST_F(MainFrameLayoutTest, FullScreenRatioTwoKeepsTheFrameAtSixteenToNine) {
    CreateFrame([](RegistrySettings& s) { s.fullScreenRatio = 2; });
    EXPECT_EQ(2, frame_->GetFrameAspect());
    MoveWindow(frameWindow_, 50, 40, 800, 360, TRUE);
    const RECT sized = WindowRect(frameWindow_);
    EXPECT_EQ(360, sized.bottom - sized.top);
    EXPECT_EQ(360 * 16 / 9, sized.right - sized.left);

    RECT drag{50, 40, 690, 490};
    SendMessageA(frameWindow_, WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&drag));
    EXPECT_EQ(50 + 450 * 16 / 9, drag.right);
    EXPECT_EQ(490, drag.bottom);

    // A maximised frame is not moved by the aspect.
    SysCommand(SC_MAXIMIZE);
    const RECT full = WindowRect(frameWindow_);
    frame_->ApplyFrameAspect(1);
    const RECT after = WindowRect(frameWindow_);
    EXPECT_TRUE(EqualRect(&full, &after));
}

// The active picture covers the client area from the frame's creation on,
// also when no size change follows it; POP and back to Single keep it so.
TEST_F(MainFrameLayoutTest, ActivePictureCoversTheClientAreaFromTheCreationOn) {
    CreateFrame();
    script_.states[0] = kPlaying;
    const RECT client = Client();
    for (UINT layout : {0u, static_cast<UINT>(ID_CMD_POP), static_cast<UINT>(ID_CMD_SINGLE)}) {
        SCOPED_TRACE(layout);
        if (layout != 0) {
            Command(layout);
        }
        const RECT active = RectInParent(Video(0));
        EXPECT_TRUE(IsWindowVisible(Video(0)));
        EXPECT_TRUE(EqualRect(&client, &active))
            << active.left << "," << active.top << "," << active.right << "," << active.bottom;
    }
}

// Two receivers playing: PIP puts the second picture as an inset into the
// first, POP into a sub window of its own, Single hides it.
TEST_F(MainFrameLayoutTest, PipPopAndSingleWithTwoReceiversPlaying) {
    CreateFrame();
    frame_->ApplyFrameAspect(0);
    MoveWindow(frameWindow_, 20, 20, 660, 520, TRUE);
    script_.states[0] = kPlaying;
    script_.states[1] = kPlaying;

    Command(ID_CMD_PIP);
    EXPECT_EQ(CMainFrame::kLayoutPip, frame_->GetVideoLayout());
    const RECT client = Client();
    EXPECT_EQ(Video(0), GetParent(Video(1)));
    EXPECT_TRUE(IsWindowVisible(Video(1)));
    EXPECT_FALSE(IsWindowVisible(Video(2))) << "an idle device's inset stays hidden";
    const RECT inset = RectInParent(Video(1));
    const RECT expected{0, 0, client.right / 3, client.bottom / 3};
    EXPECT_TRUE(EqualRect(&expected, &inset)) << "the first record of the default table, source aspect unknown";
    for (int slot = 0; slot < kSlotCount; ++slot) {
        EXPECT_FALSE(IsWindowVisible(Sub(slot)));
    }

    Command(ID_CMD_POP);
    EXPECT_EQ(CMainFrame::kLayoutPop, frame_->GetVideoLayout());
    EXPECT_EQ(Sub(0), GetParent(Video(1)));
    EXPECT_TRUE(IsWindowVisible(Sub(0)));
    EXPECT_FALSE(IsWindowVisible(Sub(1)));

    // Single stops the other device first; one whose recording the user
    // keeps keeps the layout.
    script_.states[1] = kStateRecording;
    {
        lumarq::test::MessageBoxAnswers keep({IDNO, IDNO, IDNO});
        Command(ID_CMD_SINGLE);
    }
    EXPECT_EQ(CMainFrame::kLayoutPop, frame_->GetVideoLayout());
    script_.states[1] = kStopped;
    Command(ID_CMD_SINGLE);
    EXPECT_EQ(CMainFrame::kLayoutSingle, frame_->GetVideoLayout());
    EXPECT_FALSE(IsWindowVisible(Sub(0)));
    EXPECT_FALSE(IsWindowVisible(Video(1)));
    EXPECT_TRUE(IsWindowVisible(Video(0)));
}

// Whether each layout command is offered, in each layout.
TEST_F(MainFrameLayoutTest, LayoutCommandsAreOfferedPerLayout) {
    struct Probe : CCmdUI {
        void Enable(BOOL on) override { enabled = on; }
        BOOL enabled = -1;
    };
    const auto offered = [&](UINT id) {
        Probe probe;
        probe.m_nID = id;
        probe.DoUpdate(frame_, FALSE);
        return probe.enabled;
    };
    CreateFrame();
    script_.states[0] = kPlaying;
    script_.states[1] = kPlaying;
    struct Case {
        UINT layoutCommand;
        BOOL single, pip, pop, windowSwitch;
    };
    const Case cases[] = {
        {ID_CMD_SINGLE, FALSE, TRUE, TRUE, FALSE},
        {ID_CMD_PIP, TRUE, FALSE, TRUE, TRUE},   // two pictures in the frame
        {ID_CMD_POP, TRUE, TRUE, FALSE, TRUE},   // a sub window shows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layoutCommand);
        if (c.layoutCommand == ID_CMD_SINGLE) {
            script_.states[1] = kStopped;
        }
        Command(c.layoutCommand);
        script_.states[1] = kPlaying;
        EXPECT_EQ(c.single, offered(ID_CMD_SINGLE));
        EXPECT_EQ(c.pip, offered(ID_CMD_PIP));
        EXPECT_EQ(c.pop, offered(ID_CMD_POP));
        EXPECT_EQ(c.windowSwitch, offered(ID_CMD_VIDEO_WINDOW_SWITCH));
        EXPECT_EQ(TRUE, offered(ID_CMD_FULL_SCREEN));
    }
}

// The remote's PIP key cycles Single, PIP, POP; the analog-only mode has
// no second picture.
TEST_F(MainFrameLayoutTest, PipKeyCyclesTheLayoutsUnlessOnlyAnalogReceiversAreUsed) {
    CreateFrame();
    script_.states[0] = kPlaying;
    script_.states[1] = kPlaying;
    Command(ID_CMD_PIP_POP_RC);
    EXPECT_EQ(CMainFrame::kLayoutPip, frame_->GetVideoLayout());
    Command(ID_CMD_PIP_POP_RC);
    EXPECT_EQ(CMainFrame::kLayoutPop, frame_->GetVideoLayout());
    script_.states[1] = kStopped;
    Command(ID_CMD_PIP_POP_RC);
    EXPECT_EQ(CMainFrame::kLayoutSingle, frame_->GetVideoLayout());

    script_.analogOnly = TRUE;
    Command(ID_CMD_PIP_POP_RC);
    Command(ID_CMD_POP);
    EXPECT_EQ(CMainFrame::kLayoutSingle, frame_->GetVideoLayout());
}

// Closing the last sub window returns to Single without stopping a device.
TEST_F(MainFrameLayoutTest, ClosingTheLastSubWindowGivesSingleAndKeepsTheDevices) {
    CreateFrame();
    script_.states[0] = kPlaying;
    script_.states[1] = kPlaying;
    Command(ID_CMD_POP);
    ASSERT_TRUE(IsWindowVisible(Sub(0)));

    ShowWindow(Sub(0), SW_HIDE);
    PostMessageA(frameWindow_, WM_APP_LAYOUT_WINDOWS, 1, 0);
    EXPECT_TRUE(PumpUntil([&] { return frame_->GetVideoLayout() == CMainFrame::kLayoutSingle; }));
    EXPECT_EQ(kPlaying, script_.states[0]);
    EXPECT_EQ(kPlaying, script_.states[1]);
    EXPECT_FALSE(IsWindowVisible(Video(1)));
}

// With one picture playing, PIP and POP start a second one from the first
// graph, in index order, that holds something to show: an idle graph's
// channel, or a busy graph's channel of another number and source type than
// the current program; else the file a busy graph played, unless that file
// still plays, which ends the search. The channel goes to the device that
// suits it, the file to the file device.
TEST_F(MainFrameLayoutTest, SecondPictureComesFromTheFirstGraphWithSomethingToShow) {
    CreateFrame();
    const auto channel = [](uint32_t number, uint32_t sourceType) {
        ChannelRecord record{};
        record.channelNumber = number;
        record.sourceType = sourceType;
        record.tuning.frequency = 474000;
        return record;
    };
    ChannelRecord live = channel(1, 3);
    const ChannelRecord sameSource = channel(2, 3);
    const ChannelRecord otherSource = channel(2, 1);
    const std::string file = folder_.File("Earlier.ts");
    std::ofstream(file, std::ios::binary) << "x";
    constexpr int kFileDevice = 4;
    constexpr int kSecondDevice = 1;
    script_.filePlayDevice = kFileDevice;
    script_.sourceDevice = kSecondDevice;
    struct Case {
        const char* name;
        UINT layout;
        int activeState;                       // device 0, the active one
        const ChannelRecord* activeChannel;
        std::string activeFile;
        const ChannelRecord* idleChannel;      // device 1, stopped
        std::vector<uint32_t> played;
        std::vector<std::string> filesPlayed;
    };
    const Case cases[] = {
        {"an idle graph's channel", ID_CMD_PIP, kPlaying, &live, "", &sameSource, {2}, {}},
        {"the same in POP", ID_CMD_POP, kPlaying, &live, "", &sameSource, {2}, {}},
        {"only the current program", ID_CMD_PIP, kPlaying, &live, "", nullptr, {}, {}},
        {"another number, same source type", ID_CMD_PIP, kPlaying, &sameSource, "", nullptr, {}, {}},
        {"another number and source type", ID_CMD_PIP, kPlaying, &otherSource, "", nullptr, {2}, {}},
        {"a busy graph's file comes first", ID_CMD_PIP, kPlaying, &live, file, &sameSource, {}, {file}},
        {"a file still playing", ID_CMD_POP, kStateFilePlay, &live, file, &sameSource, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int& state : script_.states) {
            state = kStopped;
        }
        script_.states[0] = c.activeState;
        Command(ID_CMD_SINGLE);
        SendMessageA(frameWindow_, WM_APP_PROGRAM_CHANGED, reinterpret_cast<WPARAM>(&live), 0);
        script_.current[0] = c.activeChannel;
        script_.playFilePaths[0] = c.activeFile;
        script_.current[kSecondDevice] = c.idleChannel;
        script_.played.clear();
        script_.filePlays.clear();

        Command(c.layout);
        EXPECT_EQ(c.played, script_.played);
        EXPECT_EQ(c.played.empty() ? kStopped : kPlaying, script_.states[kSecondDevice]);
        std::vector<std::string> filesPlayed;
        for (const auto& play : script_.filePlays) {
            filesPlayed.push_back(play.first);
        }
        EXPECT_EQ(c.filesPlayed, filesPlayed);
        EXPECT_EQ(c.activeState, script_.states[0]) << "the active picture plays on";
    }
}

// Red, Green, Yellow and Blue pick devices 0 to 3: in PIP the picture
// becomes the active one, in POP too (the old one goes to the sub window),
// an idle device or the Single layout changes nothing.
TEST_F(MainFrameLayoutTest, ColourKeysPerLayout) {
    CreateFrame();
    script_.states[0] = kPlaying;
    script_.states[1] = kPlaying;

    Command(ID_CMD_GREEN);
    EXPECT_EQ(0, frame_->GetActiveVideoIndex()) << "Single";

    Command(ID_CMD_PIP);
    Command(ID_CMD_YELLOW);
    EXPECT_EQ(0, frame_->GetActiveVideoIndex()) << "device 2 is idle";
    Command(ID_CMD_GREEN);
    EXPECT_EQ(1, frame_->GetActiveVideoIndex());
    EXPECT_EQ(std::vector<int>{1}, script_.activated);
    EXPECT_EQ(frameWindow_, GetParent(Video(1)));
    EXPECT_EQ(Video(1), GetParent(Video(0)));
    EXPECT_EQ("Lumarq #2", Title(frameWindow_));

    Command(ID_CMD_POP);
    const HWND host = GetParent(Video(0));
    EXPECT_NE(frameWindow_, host);
    Command(ID_CMD_RED);
    EXPECT_EQ(0, frame_->GetActiveVideoIndex());
    EXPECT_EQ(frameWindow_, GetParent(Video(0)));
    EXPECT_EQ(host, GetParent(Video(1))) << "the pictures exchange their hosts";
    EXPECT_EQ("Lumarq #1", Title(frameWindow_));

    // Red again, on the active device: the next playing one becomes active
    // and device 0's sub window is minimised.
    Command(ID_CMD_RED);
    EXPECT_EQ(1, frame_->GetActiveVideoIndex());
    EXPECT_TRUE(IsIconic(GetParent(Video(0))));
}

// The index is checked before it is stored; a window that is not one of the
// frame's five switches nothing.
TEST_F(MainFrameLayoutTest, SwitchRefusesIndicesOutsideTheFiveWindows) {
    CreateFrame();
    script_.states[0] = kPlaying;
    script_.states[1] = kPlaying;
    Command(ID_CMD_PIP);
    for (int index : {5, 7, 100}) {
        SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, static_cast<WPARAM>(index), 0);
        EXPECT_EQ(0, frame_->GetActiveVideoIndex()) << index;
    }
    for (int device : {-1, 5, 0, 2}) {
        EXPECT_FALSE(frame_->ActivateVideoWindow(device)) << device << ": foreign, active or idle";
    }
    EXPECT_TRUE(script_.activated.empty());
    EXPECT_TRUE(frame_->ActivateVideoWindow(1));
    EXPECT_EQ(1, frame_->GetActiveVideoIndex());

    // The active index again only renumbers the title.
    SetWindowTextA(frameWindow_, "Lumarq");
    SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, 1, 0);
    EXPECT_EQ("Lumarq #2", Title(frameWindow_));
    EXPECT_EQ(std::vector<int>{1}, script_.activated);
}

// An inset the user moves keeps its place in "PIP Radio"; the program's own
// layout moves store nothing.
TEST_F(MainFrameLayoutTest, MovedInsetIsKeptAndTheProgramsOwnMovesAreNot) {
    CreateFrame();
    frame_->ApplyFrameAspect(0);
    MoveWindow(frameWindow_, 20, 20, 660, 520, TRUE);
    script_.states[0] = kPlaying;
    script_.states[1] = kPlaying;
    const PipTable defaults = frame_->GetPipTable();
    Command(ID_CMD_PIP);
    EXPECT_EQ(defaults, frame_->GetPipTable());

    const RECT client = Client();
    const int w = client.right / 4;
    const int h = client.bottom / 4;
    MoveWindow(Video(1), client.right / 2, client.bottom / 2, w, h, TRUE);
    const PipTable& table = frame_->GetPipTable();
    EXPECT_EQ((std::vector<int>{client.right / 2, client.right, client.bottom / 2, client.bottom, w, client.right, h,
                                client.bottom}),
              std::vector<int>(table.begin(), table.begin() + 8));

    // A new frame size places the inset at the same fractions.
    MoveWindow(frameWindow_, 20, 20, 500, 400, TRUE);
    const RECT smaller = Client();
    const RECT inset = RectInParent(Video(1));
    EXPECT_NEAR(smaller.right / 2, inset.left, 1);
    EXPECT_NEAR(smaller.bottom / 2, inset.top, 1);
}

// With "MuteMinimize" the sound goes with a minimise and comes back with
// the restore, in the frame's speaker mode.
TEST_F(MainFrameLayoutTest, MinimisingMutesAndTheRestoreGivesTheSoundBack) {
    CreateFrame([](RegistrySettings& s) { s.muteMinimize = 1; });
    script_.channelModes.clear();
    SysCommand(SC_MINIMIZE);
    ASSERT_TRUE(IsIconic(frameWindow_));
    EXPECT_EQ(std::vector<int>{1}, script_.channelModes);
    SysCommand(SC_RESTORE);
    EXPECT_FALSE(IsIconic(frameWindow_));
    EXPECT_EQ((std::vector<int>{1, 0}), script_.channelModes);
}

// Mapped application commands become the frame's own keys, posted to it;
// the others get the default processing.
TEST_F(MainFrameLayoutTest, ApplicationCommandsPostTheirKeysToTheFrame) {
    CreateFrame();
    struct Case {
        int command;
        UINT key;   // 0: none
    };
    const Case cases[] = {{8, 'M'}, {10, VK_UP}, {46, VK_RETURN}, {52, VK_NEXT}, {11, 0}, {14, 0}, {99, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        PumpMessages();
        const LRESULT result =
            SendMessageA(frameWindow_, WM_APPCOMMAND, reinterpret_cast<WPARAM>(frameWindow_), MAKELPARAM(0, c.command));
        MSG down{};
        const BOOL posted = PeekMessageA(&down, frameWindow_, WM_KEYDOWN, WM_KEYUP, PM_REMOVE);
        if (c.key == 0) {
            EXPECT_FALSE(posted);
            EXPECT_EQ(0, result);
            continue;
        }
        EXPECT_EQ(TRUE, result);
        ASSERT_TRUE(posted);
        EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), down.message);
        EXPECT_EQ(c.key, down.wParam);
        MSG up{};
        ASSERT_TRUE(PeekMessageA(&up, frameWindow_, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
        EXPECT_EQ(static_cast<UINT>(WM_KEYUP), up.message);
    }
}

// What the device layer says of a device's window.
TEST_F(MainFrameLayoutTest, VideoWindowEventsSetTheDeviceState) {
    CreateFrame();
    struct Case {
        int device;
        int event;
        int answer;        // of the time-shift question
        int stateBefore;
        int stateAfter;
        size_t questions;
    };
    const Case cases[] = {
        {1, 1, IDNO, kPlaying, 0, 0},         // ready
        {1, 3, IDNO, 6, 6, 1},                // time shift cannot go on: No keeps it
        {1, 3, IDYES, 6, kPlaying, 1},        // Yes returns to live
        {2, 4, IDYES, 7, kPlaying, 1},
        {7, 1, IDYES, kPlaying, kPlaying, 0}, // not one of the five devices
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.device) + "/" + std::to_string(c.event));
        lumarq::test::MessageBoxAnswers answers({c.answer});
        const int slot = c.device < kSlotCount ? c.device : 0;
        script_.states[slot] = c.stateBefore;
        SendMessageA(frameWindow_, WM_APP_VIDEO_WINDOW_EVENT, static_cast<WPARAM>(c.device), c.event);
        EXPECT_EQ(c.stateAfter, script_.states[slot]);
        EXPECT_EQ(c.questions, answers.texts.size());
    }
}

TEST_F(MainFrameLayoutTest, ProgramChangedCopiesTheRecordAndIgnoresNone) {
    CreateFrame();
    ChannelRecord record{};
    record.channelNumber = 42;
    std::memcpy(record.service1.programName, "Forty Two", 9);
    SendMessageA(frameWindow_, WM_APP_PROGRAM_CHANGED, reinterpret_cast<WPARAM>(&record), 0);
    EXPECT_EQ(42u, frame_->GetCurrentProgram()->channelNumber);
    EXPECT_STREQ("Forty Two", frame_->GetCurrentChannelName());
    SendMessageA(frameWindow_, WM_APP_PROGRAM_CHANGED, 0, 0);
    EXPECT_EQ(42u, frame_->GetCurrentProgram()->channelNumber);
}

struct MenuItem {
    UINT id;
    std::string text;
    bool checked;
};

std::vector<MenuItem> MenuItems(HMENU menu) {
    std::vector<MenuItem> items;
    for (int index = 0; index < GetMenuItemCount(menu); ++index) {
        char text[128] = {};
        GetMenuStringA(menu, static_cast<UINT>(index), text, sizeof text, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION);
        items.push_back({GetMenuItemID(menu, index), text, (state & MF_CHECKED) != 0});
    }
    return items;
}

const MenuItem* Find(const std::vector<MenuItem>& items, UINT id) {
    for (const MenuItem& item : items) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// The right-click menu follows the frame's state.
TEST_F(MainFrameLayoutTest, ContextMenuPerState) {
    WriteLanguage("32771=Start\r\n");
    CreateFrame([](RegistrySettings& s) { s.showPanelFullScreen = 1; });
    script_.states[0] = kPlaying;

    HMENU menu = frame_->BuildContextMenuHandle();
    std::vector<MenuItem> items = MenuItems(menu);
    DestroyMenu(menu);
    ASSERT_NE(nullptr, Find(items, ID_CMD_PLAY));
    EXPECT_TRUE(Find(items, ID_CMD_PLAY)->checked) << "playing";
    EXPECT_EQ("Start", Find(items, ID_CMD_PLAY)->text);
    EXPECT_FALSE(Find(items, ID_CMD_STOP)->checked);
    EXPECT_EQ("Full Screen", Find(items, ID_CMD_FULL_SCREEN)->text);
    EXPECT_NE(nullptr, Find(items, ID_CMD_CONTROL_PANEL));
    EXPECT_EQ(nullptr, Find(items, ID_CMD_SHOW_PANEL_FULLSCREEN));
    EXPECT_EQ(nullptr, Find(items, ID_CMD_LAST_CHANNEL)) << "five devices";

    SysCommand(SC_MAXIMIZE);
    script_.states[0] = kStopped;
    menu = frame_->BuildContextMenuHandle();
    items = MenuItems(menu);
    DestroyMenu(menu);
    EXPECT_EQ("Restore Screen", Find(items, ID_CMD_FULL_SCREEN)->text) << "String194 is empty";
    EXPECT_EQ(nullptr, Find(items, ID_CMD_CONTROL_PANEL));
    ASSERT_NE(nullptr, Find(items, ID_CMD_SHOW_PANEL_FULLSCREEN));
    EXPECT_TRUE(Find(items, ID_CMD_SHOW_PANEL_FULLSCREEN)->checked);
    EXPECT_TRUE(Find(items, ID_CMD_STOP)->checked);
    EXPECT_FALSE(Find(items, ID_CMD_PLAY)->checked);
}

TEST_F(MainFrameLayoutTest, ContextMenuOfAFullScreenFrameReadsString194) {
    WriteLanguage("String194=Window\r\n");
    CreateFrame();
    SysCommand(SC_MAXIMIZE);
    HMENU menu = frame_->BuildContextMenuHandle();
    const std::vector<MenuItem> items = MenuItems(menu);
    DestroyMenu(menu);
    EXPECT_EQ("Window", Find(items, ID_CMD_FULL_SCREEN)->text);
}

// Help opens the ".chm" beside the program's help path only when it is
// there: a missing file, or no help path at all, opens nothing and leaves
// HTML Help unloaded.
TEST_F(MainFrameLayoutTest, HelpWithoutItsFileOpensNothing) {
    CreateFrame();
    ASSERT_EQ(nullptr, GetModuleHandleA("hhctrl.ocx"));
    CWinApp* app = AfxGetApp();
    const char* const programHelp = app->m_pszHelpFilePath;
    const std::string missing = folder_.File("Lumarq.HLP");
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder_.File("Lumarq.chm").c_str()));
    for (const char* path : {missing.c_str(), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(path != nullptr ? path : "(no help path)");
        app->m_pszHelpFilePath = path;
        for (UINT command : {HELP_CONTEXT, HELP_QUIT, HELP_FINDER}) {
            frame_->WinHelp(0, command);
        }
        EXPECT_EQ(nullptr, GetModuleHandleA("hhctrl.ocx"));
        EXPECT_EQ(nullptr, FindWindowA("HH Parent", nullptr));
    }
    app->m_pszHelpFilePath = programHelp;
}

}  // namespace
