// The control panel on the default skin and a fake frame: placed at the
// bottom centre and shaped, its buttons' commands reaching the frame, the
// sliders' and FM buttons' notifications, the shape switch, the displays,
// and skins without the panel's objects.
#include "SkinTestDialog.h"

#include <fstream>
#include <memory>
#include <vector>

#include "LanguageFile.h"
#include "lumarq/CommandIds.h"
#include "lumarq/SkinMessages.h"
#include "skin/SkinFolder.h"
#include "skin/controls/SkinSliders.h"
#include "skin/windows/MainPanel.h"
#include "skin/windows/PanelRules.h"

namespace {

// Turns a Unix path into one for Windows calls: "/src/skins" becomes "Z:\src\skins". This relies
// on drive Z: standing for the file system root, as Wine sets it up by default.
std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

// Stands in for the main window on two ways: the panel calls it directly through IPanelFrame, and
// commands reach it through MFC routing. Tests set the input members and read back what was
// recorded.
class FakePanelFrame : public FakeFrame, public IPanelFrame {
public:
    BOOL GatherPanelInputs(PanelInputs& in) override {
        in = inputs;
        // The inputs are filled in even when this is FALSE. The panel has to go by the result, not
        // by what it finds in the structure.
        return hasDevices;
    }
    BOOL IsDiscBurning() const override { return FALSE; }
    // The same text comes back for every id. Its two halves, split at the line feed, are the tips
    // for the normal and the maximised window.
    CString LoadLangText(int) const override { return "Maximise\nRestore"; }
    int GetVolumeLevel() const override { return 15; }
    // Kept apart from volumeLevels so that a test can check that both calls are made with equal
    // values.
    void SetVolume(int level, BOOL) override { volumes.push_back(level); }
    void SetVolumeLevel(int level) override { volumeLevels.push_back(level); }
    void SeekByPercent(int percent) override { seeks.push_back(percent); }
    int GetPanelViewState() const override { return viewState; }
    void SetPanelViewState(int state) override { viewState = state; }
    void StartFmScanTimer(int operation) override { fmStarts.push_back(operation); }
    void StopFmScanTimer() override { ++fmStops; }
    // Commands the panel did not handle come here; the frame's Extend-panel
    // command switches the panel's shape.
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) override {
        // Other notification codes, such as the queries that update the state of controls, and
        // probes that only look for a handler are not commands being carried out. They go to the
        // base class and are not recorded.
        if (code != CN_COMMAND || probe != nullptr)
            return FakeFrame::OnCmdMsg(id, code, extra, probe);
        commands.push_back(id);
        // The panel is known only after CreatePanel has set the pointer. Where a test leaves it
        // null, the command is just recorded.
        if (id == ID_CMD_EXTEND_PANNEL && panel)
            panel->SwitchShape();
        // TRUE tells MFC that the command is handled and ends the routing.
        return TRUE;
    }

    PanelInputs inputs;
    BOOL hasDevices = TRUE;
    int viewState = 0;
    // Not owned: the fixture's unique_ptr holds the panel.
    CMainPanel* panel = nullptr;
    std::vector<int> volumes, volumeLevels, seeks, fmStarts;
    int fmStops = 0;
};

// Stopped with the stopped device's buttons and an FM receiver in FM mode.
PanelInputs StoppedWithFm() {
    PanelInputs in;
    in.playState = 2;
    in.graphMode = 6;
    in.sourceType = 10;
    // 2097 is 0x831, which sets bits 0, 4, 5 and 11. The button tests depend on this mask together
    // with the play state and graph mode above.
    in.allowedMask = 2097;
    in.enableFmPlay = 1;
    in.deviceKinds = 0x400;
    return in;
}

// The tooltip text of a child window.
std::string TipText(CToolTipCtrl* tips, HWND tool) {
    char text[256] = {};
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    // A tooltip tool is found by its parent window and id together. With TTF_IDISHWND the id is
    // the child's own window handle, so both must match what the panel registered.
    info.hwnd = ::GetParent(tool);
    info.uFlags = TTF_IDISHWND;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text;
    // For this message the first parameter is the size of the buffer in characters. If no tool
    // matches, the zeroed buffer stays as it is and the result is an empty string.
    tips->SendMessage(TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
    return text;
}

HBITMAP ImageOf(HWND picture) {
    // The static control hands out the handle it shows and no copy, so it may be compared but must
    // not be deleted. The result is null when no picture is set.
    return reinterpret_cast<HBITMAP>(::SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
}

class MainPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        SkinFolderPath = CString((WindowsPath(LUMARQ_SKINS_DIR) + "\\default\\").c_str());
        // The skin must be loaded before the panel is made, because the panel is given one of its
        // groups.
        ASSERT_EQ(1, skin_.Load(FirstSkinDescription(SkinFolderPath)));
        frame_.inputs = StoppedWithFm();
        panel_ = std::make_unique<CMainPanel>(&frame_, skin_.FindGroup("Player"));
    }
    void TearDown() override {
        // The window has to go before its C++ object. The check on panel_ covers a SetUp that
        // stopped before creating it.
        if (panel_ && panel_->m_hWnd)
            panel_->DestroyWindow();
        panel_.reset();
        SkinFolderPath = "";
    }
    // As the frame creates it.
    void CreatePanel() {
        panel_->SetZoomType(0);
        panel_->SetPaintBackground(TRUE);
        // ASSERT_ macros return from the enclosing function without a value, so helpers that use
        // them must return void.
        ASSERT_TRUE(panel_->Create(IDD_SKIN_DIALOG, &frame_));
        panel_->ShowWindow(SW_SHOW);
        // Set after creation, from when the frame can pass the shape command back to the panel.
        frame_.panel = panel_.get();
        PumpMessages();
    }
    CSkinObject* Object(int id) const { return skin_.FindGroup("Player")->FindObjectById(id); }
    // Gives null both for an unknown id and for an object that has no window.
    HWND Window(int id) const {
        CSkinObject* object = Object(id);
        return object && object->GetWindow() ? object->GetWindow()->m_hWnd : nullptr;
    }
    // Returns the skin's own bitmap handle. The tests compare it with ImageOf, so they check that
    // this very bitmap is shown, not one that looks alike.
    HBITMAP Image(const char* name) const {
        CSkinObject* object = skin_.FindGroup("Player")->FindObjectByName(name);
        return object ? static_cast<HBITMAP>(object->GetBitmap()->m_hObject) : nullptr;
    }
    bool InShape(int x, int y) const {
        // GetWindowRgn copies into a region that must already exist, hence the empty one. Its
        // coordinates count from the window's top left corner, not from the screen's.
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        // ERROR means that the window has no region, so an unshaped window counts as having no
        // point inside.
        const bool inside = ::GetWindowRgn(panel_->m_hWnd, region) != ERROR && ::PtInRegion(region, x, y);
        ::DeleteObject(region);
        return inside;
    }
    // Presses at the first point, drags through the others and releases.
    void Drag(int id, const std::vector<int>& xs) {
        const HWND slider = Window(id);
        ASSERT_NE(nullptr, slider);
        RECT r;
        ::GetClientRect(slider, &r);
        // Mouse messages carry client coordinates; half the height keeps the pointer on the
        // slider's middle line.
        const int y = r.bottom / 2;
        ::SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(xs.front(), y));
        for (size_t i = 1; i < xs.size(); ++i)
            ::SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(xs[i], y));
        ::SendMessageA(slider, WM_LBUTTONUP, 0, MAKELPARAM(xs.back(), y));
        // Lets posted messages arrive before the caller looks at the frame.
        PumpMessages();
    }

    // Members are destroyed in reverse order, so the panel goes before the skin and the frame it
    // was built with. Keep panel_ last.
    FakePanelFrame frame_;
    CSkinFile skin_;
    std::unique_ptr<CMainPanel> panel_;
};

TEST_F(MainPanelTest, ShapedAtTheBottomCentre) {
    CreatePanel();
    RECT window;
    panel_->GetWindowRect(&window);
    const int desktopWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int desktopHeight = ::GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(540, window.right - window.left);
    // Both halves are integer divisions that drop a remainder, so the centres may differ by one
    // pixel.
    EXPECT_LE(std::abs((window.left + window.right) / 2 - desktopWidth / 2), 1);
    EXPECT_EQ(desktopHeight - 30, window.bottom);
    // The first shape is the panel without its drawer, cut at the corners.
    EXPECT_TRUE(InShape(270, 90));
    // With a width of 540, x = 270 is the middle. The point at y = 90 lies in the main part and
    // the one at y = 200 in the drawer; the tests tell the two shapes apart by them.
    EXPECT_FALSE(InShape(270, 200));
    EXPECT_FALSE(InShape(0, 0));
}

TEST_F(MainPanelTest, ExtendPannelSwapsTheShapes) {
    CreatePanel();
    const HWND extend = Window(ID_CMD_EXTEND_PANNEL);
    ASSERT_NE(nullptr, extend);
    // The view state starts at 0, so the clicks give 1, 0 and 1. The drawer is left open at the
    // end, which the last check of this test needs.
    for (int view : {1, 0, 1}) {
        ::SendMessageA(extend, BM_CLICK, 0, 0);
        PumpMessages();
        // This proves the round trip: the click becomes a command, the panel leaves it to the
        // frame, the frame calls SwitchShape, and the panel stores the new view state in the
        // frame.
        EXPECT_EQ(view, frame_.viewState);
        EXPECT_EQ(view == 1, InShape(270, 200)) << "drawer at view state " << view;
        EXPECT_TRUE(InShape(270, 90));
    }
    // A view state the panel does not know changes nothing.
    frame_.viewState = 7;
    panel_->SwitchShape();
    EXPECT_EQ(7, frame_.viewState);
    EXPECT_TRUE(InShape(270, 200));
}

TEST_F(MainPanelTest, ButtonStatesAndPlayReachTheFrame) {
    CreatePanel();
    // The panel fetches the frame's inputs during this call, so changes to frame_.inputs show on
    // the buttons only after it.
    panel_->UpdateControlStates();
    EXPECT_TRUE(::IsWindowEnabled(Window(ID_CMD_PLAY)));
    EXPECT_FALSE(::IsWindowEnabled(Window(ID_CMD_STOP)));
    EXPECT_FALSE(::IsWindowEnabled(Window(ID_CMD_RECORD)));
    EXPECT_FALSE(::IsWindowEnabled(Window(ID_CMD_CAPTURE)));
    EXPECT_TRUE(::IsWindowEnabled(Window(ID_CMD_FM_STEP_SCAN_FORWARD)));
    // Going from 6 to 5 is the only change to the inputs, so the Stop button becoming enabled
    // comes from the graph mode.
    frame_.inputs.graphMode = 5;
    panel_->UpdateControlStates();
    EXPECT_TRUE(::IsWindowEnabled(Window(ID_CMD_STOP)));

    ::SendMessageA(Window(ID_CMD_PLAY), BM_CLICK, 0, 0);
    PumpMessages();
    // Comparing the whole list shows that one click gives exactly one command. The FM timer checks
    // below make sure that an ordinary button does not touch the scan.
    EXPECT_EQ(std::vector<UINT>{ID_CMD_PLAY}, frame_.commands);
    EXPECT_TRUE(frame_.fmStarts.empty());
    EXPECT_EQ(0, frame_.fmStops);

    // Without the frame's devices nothing changes.
    frame_.hasDevices = FALSE;
    // This value would be copied into the inputs, but hasDevices is now FALSE, so Stop has to stay
    // enabled from the update before.
    frame_.inputs.graphMode = 1;
    panel_->UpdateControlStates();
    EXPECT_TRUE(::IsWindowEnabled(Window(ID_CMD_STOP)));
}

TEST_F(MainPanelTest, SpeakerButtonsFollowTheFrameMode) {
    CreatePanel();
    // Two windows share the task of the right speaker button, and only one of them is visible at a
    // time. Mode 2 shows 33120, and the call with FALSE below brings the first one back.
    frame_.inputs.rightSpeakerMode = 2;
    panel_->UpdateControlStates();
    EXPECT_FALSE(::IsWindowVisible(Window(ID_CMD_RIGHT_SPEAKER)));
    EXPECT_TRUE(::IsWindowVisible(Window(33120)));
    panel_->UpdateRightVolumeButtons(FALSE);
    EXPECT_TRUE(::IsWindowVisible(Window(ID_CMD_RIGHT_SPEAKER)));
    EXPECT_FALSE(::IsWindowVisible(Window(33120)));
    panel_->ShowVolumeButtons(FALSE);
    // Hiding works on both sides at once, so the left button is checked too.
    EXPECT_FALSE(::IsWindowVisible(Window(ID_CMD_RIGHT_SPEAKER)));
    EXPECT_FALSE(::IsWindowVisible(Window(ID_CMD_LEFT_SPEAKER)));
}

TEST_F(MainPanelTest, VolumeDragSetsTheVolumePerMove) {
    CreatePanel();
    // Five points make one press, four moves and one release, six notifications in all. They run
    // from left to right, so the volumes may not fall.
    const std::vector<int> xs = {2, 30, 60, 90, 110};
    Drag(ID_SLIDER_VOLUME, xs);
    // The press, every move and the release.
    ASSERT_EQ(xs.size() + 1, frame_.volumes.size());
    // Every notification must reach the frame by both calls, in the same order.
    EXPECT_EQ(frame_.volumes, frame_.volumeLevels);
    for (size_t i = 1; i < frame_.volumes.size(); ++i)
        EXPECT_LE(frame_.volumes[i - 1], frame_.volumes[i]);
    EXPECT_EQ(panel_->GetSliderPos(ID_SLIDER_VOLUME), frame_.volumes.back());
    EXPECT_TRUE(frame_.seeks.empty());
}

TEST_F(MainPanelTest, PlaybackDragSeeksOnceOnRelease) {
    CreatePanel();
    // Gives the slider the range 0 to 100 that is read back below, so that a position can serve as
    // a percentage.
    panel_->InitPlaybackSlider(100, 100, 0);
    int min = -1, max = -1;
    panel_->GetPlaybackRange(min, max);
    EXPECT_EQ(0, min);
    EXPECT_EQ(100, max);
    Drag(ID_SLIDER_TIME, {40, 120, 200, 300});
    // One press, three moves and the release end in a single seek. The volume slider differs: it
    // reports on each of these steps.
    ASSERT_EQ(1u, frame_.seeks.size());
    EXPECT_EQ(panel_->GetSliderPos(ID_SLIDER_TIME), frame_.seeks.front());
    EXPECT_GT(frame_.seeks.front(), 0);
    EXPECT_TRUE(frame_.volumes.empty());
}

TEST_F(MainPanelTest, SliderNotificationsCountOnlyForThePanelsOwnSliders) {
    CreatePanel();
    // A slider that is no child of the panel and a pointer to no window.
    CSLDWND stranger(0);
    int notAWindow = 0;
    // The message carries the slider's address as a number. The second value points at a plain
    // int, so the panel has to compare the address with its own sliders before using it as an
    // object.
    for (WPARAM pointer : {reinterpret_cast<WPARAM>(&stranger), reinterpret_cast<WPARAM>(&notAWindow), WPARAM{0}}) {
        panel_->SendMessage(WM_SKIN_SLIDER, pointer, MAKELPARAM(5, 1));
    }
    EXPECT_TRUE(frame_.volumes.empty());
    EXPECT_TRUE(frame_.seeks.empty());
    CSkinObject* volume = Object(ID_SLIDER_VOLUME);
    // The low word is the position: 7 arrives at the frame as the volume. This shows that the
    // messages above were dropped because of their sender.
    panel_->SendMessage(WM_SKIN_SLIDER, reinterpret_cast<WPARAM>(volume->GetSliderWnd()), MAKELPARAM(7, 0));
    EXPECT_EQ(std::vector<int>{7}, frame_.volumes);
}

TEST_F(MainPanelTest, HoldingFmStepStartsTheScanTimerUntilRelease) {
    CreatePanel();
    // Sets the buttons from the FM inputs first, as the frame would, so that the step buttons are
    // enabled when they are pressed.
    panel_->UpdateControlStates();
    struct Case {
        int id;
        int operation;
    } const cases[] = {{ID_CMD_FM_STEP_SCAN_FORWARD, 4}, {ID_CMD_FM_STEP_SCAN_BACKWARD, 5}};
    for (const Case& c : cases) {
        // Both records are reset, so the counts below belong to one button.
        frame_.fmStarts.clear();
        frame_.fmStops = 0;
        const HWND button = Window(c.id);
        ASSERT_NE(nullptr, button);
        ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PumpMessages();
        // Holding the button starts the timer once, with the operation for its direction: 4
        // forward and 5 backward.
        EXPECT_EQ(std::vector<int>{c.operation}, frame_.fmStarts) << c.id;
        EXPECT_EQ(0, frame_.fmStops) << c.id;
        ::SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        PumpMessages();
        EXPECT_EQ(1, frame_.fmStops) << c.id;
        // The release stops the timer and must not start another scan.
        EXPECT_EQ(1u, frame_.fmStarts.size()) << c.id;
    }
}

TEST_F(MainPanelTest, DisplaysShowTheSkinImages) {
    CreatePanel();
    const int channelDigits[] = {ID_DSP_CHANNEL_0, ID_DSP_CHANNEL_1, ID_DSP_CHANNEL_2, ID_DSP_CHANNEL_3};
    // The display has four digits. 7 is filled up to 0007, and 12345 shows its first four digits,
    // 1234. The order of the cases counts: -3 expects the digits that 12345 left behind.
    struct ChannelCase {
        int number;
        const char* images[4];
    } const channels[] = {
        {7, {"LCD_NO_0", "LCD_NO_0", "LCD_NO_0", "LCD_NO_7"}},
        {12345, {"LCD_NO_1", "LCD_NO_2", "LCD_NO_3", "LCD_NO_4"}},
        // A negative number keeps what was shown.
        {-3, {"LCD_NO_1", "LCD_NO_2", "LCD_NO_3", "LCD_NO_4"}},
    };
    for (const ChannelCase& c : channels) {
        panel_->ShowChannelNumber(c.number);
        for (int i = 0; i < 4; ++i) {
            // Without this check a missing skin image and an empty control would both be null and
            // compare equal.
            ASSERT_NE(nullptr, Image(c.images[i]));
            EXPECT_EQ(Image(c.images[i]), ImageOf(Window(channelDigits[i]))) << c.number << " digit " << i;
        }
    }

    const int shiftDigits[] = {ID_DSP_HOUR_TS_1,   ID_DSP_HOUR_TS_2,   ID_DSP_MINUTE_TS_1,
                               ID_DSP_MINUTE_TS_2, ID_DSP_SECOND_TS_1, ID_DSP_SECOND_TS_2};
    // One second is enough to show all the digits, leading zeros included. A time of exactly zero
    // shows the blank image in all six places instead.
    panel_->ShowTimeShiftTime(0, 0, 1);
    EXPECT_EQ(Image("LCD_NO_1"), ImageOf(Window(ID_DSP_SECOND_TS_2)));
    EXPECT_EQ(Image("LCD_NO_0"), ImageOf(Window(ID_DSP_HOUR_TS_1)));
    panel_->ShowTimeShiftTime(0, 0, 0);
    for (int id : shiftDigits)
        EXPECT_EQ(Image("LCD_NO_NULL"), ImageOf(Window(id))) << id;
    // The units digits are checked: hour 1 gives LCD_NO_1 and second 45 gives LCD_NO_5.
    panel_->ShowPlayTime(1, 23, 45);
    EXPECT_EQ(Image("LCD_NO_1"), ImageOf(Window(ID_DSP_HOUR_2)));
    EXPECT_EQ(Image("LCD_NO_5"), ImageOf(Window(ID_DSP_SECOND_2)));

    // Strength 0 has an image of its own, while 1 and 4 share the next one. Quality 5 gives image
    // 2, and both 95 and 100 give the last, 20. Values outside 0 to 100 show the image of the
    // nearer end: -40 looks like 0 and 250 like 100.
    struct LevelCase {
        int strength, quality;
        const char* reception;
        const char* qualityImage;
    } const levels[] = {
        {0, 100, "Reception_Bitmap_0", "Quality_Bitmap_20"},
        {1, 95, "Reception_Bitmap_1", "Quality_Bitmap_20"},
        {4, 5, "Reception_Bitmap_1", "Quality_Bitmap_2"},
        {-40, 250, "Reception_Bitmap_0", "Quality_Bitmap_20"},
    };
    for (const LevelCase& c : levels) {
        panel_->ShowSignalLevels(c.strength, c.quality);
        EXPECT_EQ(Image(c.reception), ImageOf(Window(ID_DSP_STRENGTH))) << c.strength;
        EXPECT_EQ(Image(c.qualityImage), ImageOf(Window(ID_DSP_QUALITY))) << c.quality;
    }

    panel_->ShowOperateState(2);
    EXPECT_EQ(Image("Display_Operate_State_Stop"), ImageOf(Window(ID_DSP_STATES)));
    // State 12 has no picture, so the control must be emptied and not keep the Stop image from the
    // call before.
    panel_->ShowOperateState(12);
    EXPECT_EQ(nullptr, ImageOf(Window(ID_DSP_STATES)));
    panel_->ShowCamState(TRUE);
    EXPECT_EQ(Image("Display_CAM_Enable"), ImageOf(Window(ID_DSP_CAM)));

    panel_->SetChannelName("Channel One");
    CSkinObject* name = Object(ID_DSP_PROGRAM_NAME);
    ASSERT_NE(nullptr, name);
    // The name is read from the skin object's caption, where the panel stores it.
    EXPECT_STREQ("Channel One", name->GetCaption().GetString());
}

TEST_F(MainPanelTest, SignalAndRestoreTooltips) {
    lumarq::test::TempFolder folder;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is read. Binary mode keeps the line ends as written.
    std::ofstream(folder.File("English.txt"), std::ios::binary) << "String184=Signal\r\nString185=Quality\r\n";
    // The language file is a global setting, so it is cleared at the end of the test. Otherwise
    // later tests would look for a file in this temporary folder.
    g_strLanguageFile = folder.File("English.txt").c_str();
    CreatePanel();
    CToolTipCtrl* tips = panel_->GetToolTips();
    ASSERT_NE(nullptr, tips);
    panel_->ShowSignalLevels(0, 100);
    EXPECT_EQ("Signal: 0%", TipText(tips, Window(ID_DSP_DSP_STRENGTH)));
    EXPECT_EQ("Quality: 100%", TipText(tips, Window(ID_DSP_DSP_QUALITY)));
    // The pictures hold these values to the range of the scale, but the tips do not.
    panel_->ShowSignalLevels(-5, 250);
    EXPECT_EQ("Signal: -5%", TipText(tips, Window(ID_DSP_DSP_STRENGTH))) << "the raw values";
    EXPECT_EQ("Quality: 250%", TipText(tips, Window(ID_DSP_DSP_QUALITY)));
    // The frame's command text is "Maximise\nRestore".
    panel_->UpdateControlStates();
    // The window is not maximised yet, so the tip is the part before the line feed. Setting
    // frameMaximised and updating again picks the part after it.
    EXPECT_EQ("Maximise", TipText(tips, Window(ID_CMD_FULL_SCREEN_RESTORE)));
    frame_.inputs.frameMaximised = true;
    panel_->UpdateControlStates();
    EXPECT_EQ("Restore", TipText(tips, Window(ID_CMD_FULL_SCREEN_RESTORE)));
    g_strLanguageFile = "";
}

// A skin without the panel's displays, and a panel without any skin group:
// every operation skips what is missing.
TEST(MainPanelWithoutObjects, OperationsSkipWhatIsMissing) {
    FakePanelFrame frame;
    frame.inputs.allowedMask = 2097;
    SkinFolderFixture folder;
    WriteFixtureSkin(folder);
    CSkinFile skin;
    ASSERT_EQ(1, skin.Load(folder.Path("Player.SKN").c_str()));
    CMainPanel fixture(&frame, skin.FindGroup("Player"));
    CMainPanel empty(&frame, nullptr);
    // Both panels share one frame and take turns, the one with a skin group first. The check of
    // the view state after the loop depends on this order.
    for (CMainPanel* panel : {&fixture, &empty}) {
        ASSERT_TRUE(panel->Create(IDD_SKIN_DIALOG, &frame));
        panel->ShowCamState(TRUE);
        panel->ShowOperateState(4);
        panel->ShowChannelNumber(12345);
        panel->ShowPlayTime(1, 2, 3);
        panel->ShowTimeShiftTime(0, 0, 0);
        panel->ShowSignalLevels(50, 50);
        panel->SetChannelName("Name");
        panel->UpdateControlStates();
        panel->ResetSliders();
        panel->InitPlaybackSlider(100, 50, 10);
        // Without a playback slider the range call must leave both variables alone, so -1, which
        // is not a value of the range set above, shows that nothing was written.
        int min = -1, max = -1;
        panel->GetPlaybackRange(min, max);
        EXPECT_EQ(-1, min);
        EXPECT_EQ(-1, max);
        panel->UpdateLeftVolumeButtons(TRUE);
        panel->ShowVolumeButtons(TRUE);
        panel->SwitchShape();
    }
    CSkinGroup* group = skin.FindGroup("Player");
    // Missing displays must not keep the update from reaching the buttons that do exist: with this
    // mask Play is enabled and Stop is not.
    EXPECT_TRUE(group->FindObjectById(ID_CMD_PLAY)->GetWindow()->IsWindowEnabled());
    EXPECT_FALSE(group->FindObjectById(ID_CMD_STOP)->GetWindow()->IsWindowEnabled());
    // The first panel moved the state from 0 to 1. If the panel without a group had switched as
    // well, it would be back at 0.
    EXPECT_EQ(1, frame.viewState) << "the fixture has both shapes";
    // The windows are destroyed here, while the skin and the frame still exist.
    fixture.DestroyWindow();
    empty.DestroyWindow();
}

}  // namespace
