// The frame's speaker commands, source commands and device services, in
// this process on scripted devices; the starts and stops the commands ask
// for are kept by the frame under test.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/ViewerWindows.h"
#include "app/resource.h"
#include "app/tests/FrameTestFixture.h"
#include "app/tests/ScriptedFrameDevices.h"
#include "lumarq/CommandIds.h"
#include "lumarq/SubtitleInfoBlocks.h"
#include "lumarq/WindowMessages.h"
#include "skin/controls/SkinSliders.h"
#include "skin/windows/MainPanel.h"

namespace {

using lumarq::test::MessageBoxAnswers;

class ServicesTestApp : public CWinApp {
public:
    ServicesTestApp() : CWinApp("Frame Services Tests") {}
};
// Constructed during static initialisation, so the application object exists before the first test
// body builds a frame.
ServicesTestApp g_app;

// Keeps what the commands ask the play code for.
class RecordingFrame : public CMainFrame {
public:
    // Copies the whole record, so a test can read its name and number after the command has
    // returned, whatever becomes of the list it came from. The pointer is dereferenced unchecked
    // and must not be null.
    void StartPlay(ChannelRecord* program) override { started.push_back(*program); }
    // Notes the stop first and then runs the callback, so the callback sees the frame while its
    // caller is still in the middle of stopping. With no callback set, the empty std::function
    // tests false and is skipped.
    void StopPlay() override {
        stops.push_back("play");
        if (duringStop)
            duringStop();
    }
    // The three stop overrides append to one vector, so a test can compare the order of different
    // kinds of stop. They leave the scripted device states alone: a device "stopped" here still
    // reports its old state until the test or the frame changes it.
    void StopDevicePlay(int device) override { stops.push_back("device " + std::to_string(device)); }
    // The number is written as passed, so a call with -1 shows up as "record -1", which the
    // A/V-DVB test expects.
    void StopRecord(int device) override { stops.push_back("record " + std::to_string(device)); }

    std::vector<ChannelRecord> started;
    std::vector<std::string> stops;
    std::function<void()> duringStop;
};

// Builds a linked list in the order of the rows and returns its head, or null for no rows. The
// records come from new and go to the caller; the tests here hand the head on to one of the
// frame's lists.
ChannelRecord* Chain(std::initializer_list<std::pair<int, const char*>> rows, uint32_t sourceType) {
    ChannelRecord* head = nullptr;
    // Points at the pointer to be filled next: the head at first, then the next field of the
    // newest record. The first row therefore needs no special case, and the value-initialised last
    // record ends the list with a null next.
    ChannelRecord** link = &head;
    for (const auto& [number, name] : rows) {
        auto* record = new ChannelRecord{};
        record->channelNumber = static_cast<uint32_t>(number);
        record->sourceType = sourceType;
        record->service1.identity1 = 88000000;
        // Cuts a name that is too long for the field and still terminates it, which a plain string
        // copy would not do.
        lstrcpynA(record->service1.programName, name, sizeof record->service1.programName);
        *link = record;
        link = &record->next;
    }
    return head;
}

// Returns a std::string so that EXPECT_EQ against a char pointer compares the text and not two
// addresses.
std::string NameOf(const ChannelRecord& record) { return record.service1.programName; }

// A top-level window titled as the teletext viewer's, counting the resets
// it gets.
class TeletextViewerWindow {
public:
    TeletextViewerWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "TeletextViewerStandIn";
        RegisterClassA(&windowClass);
        // Created without WS_VISIBLE, so it stays hidden, but a search for top-level windows by
        // title can still find it.
        window_ = CreateWindowExA(0, windowClass.lpszClassName, "Teletext Viewer", WS_OVERLAPPED, 0, 0, 50, 50,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        // Zeroed after the window exists, so messages handled during creation and counts left by
        // an earlier viewer do not add to this one's.
        resets_ = 0;
    }
    ~TeletextViewerWindow() { DestroyWindow(window_); }
    int Resets() const { return resets_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_APP_TTX_RESET)
            ++resets_;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // Static because the window procedure has no object to work on. The count is therefore shared
    // by every instance, and a test should keep just one viewer alive at a time.
    static inline int resets_ = 0;
    HWND window_ = nullptr;
};

class MainFrameServicesTest : public lumarq::test::ScriptedFrameTest<RecordingFrame> {
protected:
    // The text is the language file the frame loads. The tests compare displays and message boxes
    // with these exact strings, so changing an entry means changing the expectations too: String16
    // is the "Left off" and 32881 the "Left Speaker" of the speaker test.
    MainFrameServicesTest()
        : ScriptedFrameTest("lumarq_services_",
                            "String10=Sound on\r\nString16=Left off\r\nString17=Right off\r\n32892=Sound off\r\n"
                            "32881=Left Speaker\r\n32880=Right Speaker\r\nString70=Leave time shift?\r\n"
                            "String93=Stop recording?\r\nString198=Recording\r\nString199=Time Shifting\r\n") {}

    // Call this after scripting whatever the frame should find while it loads; several tests set
    // device states, kinds or skins first. The frame's kTimerSecond timer is removed so that its
    // ticks cannot do work between a test's steps.
    void CreateFrame() {
        NewFrame();
        ASSERT_TRUE(LoadFrame());
        KillTimer(frameWindow_, kTimerSecond);
    }
    // SendMessage returns after the handler has run, so a test can check the results on the next
    // line without pumping messages.
    void Command(UINT id) { SendMessageA(frameWindow_, WM_COMMAND, id, 0); }
    std::string MainOsdText() { return static_cast<const char*>(frame_->GetOsd(CMainFrame::kOsdMainText).Text()); }
};

// ---------------------------------------------------------------- speakers

TEST_F(MainFrameServicesTest, SpeakerCommandsStepThroughOffAndTheOtherChannelAndMuteWhenBothAreOff) {
    CreateFrame();
    // The rows build on each other: each starts from the modes the row before left. A side steps 0
    // (on), 1 (off), 2 (the other channel), 0. Row five turns the left off while the right is off,
    // giving 1/1 and mute; the right key then moves right to 2, puts left back to 0 and lifts the
    // mute. Reordering rows changes every expectation after them.
    const struct {
        UINT command;
        int left, right;
        bool muted;
        const char* osd;
        int channelMode;
    } steps[] = {
        {ID_CMD_LEFT_SPEAKER, 1, 0, false, "Left off", 3},
        {ID_CMD_REMOTE_LEFT_SPEAKER, 2, 0, false, "RR", 5},
        {ID_CMD_LEFT_SPEAKER, 0, 0, false, "Left Speaker", 0},
        {ID_CMD_RIGHT_SPEAKER, 0, 1, false, "Right off", 2},
        {ID_CMD_LEFT_SPEAKER, 1, 1, true, "Left off", 1},
        {ID_CMD_RIGHT_SPEAKER, 0, 2, false, "LL", 4},
        {ID_CMD_REMOTE_RIGHT_SPEAKER, 0, 0, false, "Right Speaker", 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.osd);
        // Cleared for each step, so the comparison below also proves that one key press sends
        // exactly one channel mode to the device.
        script_.channelModes.clear();
        script_.audioOperations.clear();
        Command(s.command);
        EXPECT_EQ(s.left, frame_->GetLeftSpeakerMode());
        EXPECT_EQ(s.right, frame_->GetRightSpeakerMode());
        EXPECT_EQ(s.muted, frame_->IsMuted() != FALSE);
        EXPECT_EQ(s.muted, frame_->GetMuteOsd() != nullptr) << "the mute display follows";
        EXPECT_EQ(s.osd, MainOsdText());
        EXPECT_EQ(std::vector<int>{s.channelMode}, script_.channelModes);
        // Must stop the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(script_.audioOperations.empty());
        // Just the last operation is compared; earlier ones during the same command are allowed.
        // Its second number is the mute flag.
        EXPECT_EQ((std::vector<int>{2, s.muted ? 1 : 0, 0, -1}), script_.audioOperations.back());
    }
}

TEST_F(MainFrameServicesTest, RemoteSpeakerKeyGivesLeftThenRightThenNormal) {
    CreateFrame();
    // The fourth press repeats the first, which shows that the key wraps round after "Normal".
    // Here too the rows depend on their order, and no press may mute.
    const struct {
        int left, right;
        const char* osd;
    } presses[] = {{0, 2, "LL"}, {2, 0, "RR"}, {0, 0, "Normal"}, {0, 2, "LL"}};
    for (const auto& p : presses) {
        Command(ID_CMD_LEFT_RIGHT_SPEAKER_CTRL);
        EXPECT_EQ(p.left, frame_->GetLeftSpeakerMode()) << p.osd;
        EXPECT_EQ(p.right, frame_->GetRightSpeakerMode()) << p.osd;
        EXPECT_EQ(p.osd, MainOsdText());
        EXPECT_FALSE(frame_->IsMuted());
    }
}

TEST_F(MainFrameServicesTest, SpeakerModesAreReadBackFromTheActiveDevice) {
    CreateFrame();
    // The reverse of the channel modes sent by the speaker commands: 3 reads back as left off, 5
    // as left on the other channel. Mode 9 is not one of them and gives normal sound. Mode 2
    // follows the muted mode 1, so it also checks that reading a mode lifts the mute.
    const struct {
        int mode, left, right;
        bool muted;
    } cases[] = {{0, 0, 0, false}, {1, 1, 1, true}, {2, 0, 1, false}, {3, 1, 0, false},
                 {4, 0, 2, false}, {5, 2, 0, false}, {9, 0, 0, false}};
    for (const auto& c : cases) {
        script_.deviceChannelModes[0] = c.mode;
        frame_->LoadSpeakerMode();
        EXPECT_EQ(c.left, frame_->GetLeftSpeakerMode()) << c.mode;
        EXPECT_EQ(c.right, frame_->GetRightSpeakerMode()) << c.mode;
        EXPECT_EQ(c.muted, frame_->IsMuted() != FALSE) << c.mode;
    }
}

// ---------------------------------------------------------------- switching the active device

TEST_F(MainFrameServicesTest, SwitchReadsSpeakersInPipAndTheSubtitleKindAlways) {
    script_.states[0] = kStateLive;
    script_.states[1] = kStateLive;
    // Mode 5 reads back as left 2, right 0, a value the frame does not start with, so the check
    // after the switch cannot pass by chance.
    script_.deviceChannelModes[1] = 5;
    script_.dvbSubtitles[kDvbSubtitleCountOffset] = 1;
    CreateFrame();
    Command(ID_CMD_PIP);
    ASSERT_EQ(CMainFrame::kLayoutPip, frame_->GetVideoLayout());
    SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, 1, 0);
    ASSERT_EQ(1, frame_->GetActiveVideoIndex());
    EXPECT_EQ(2, frame_->GetLeftSpeakerMode()) << "PIP: the new device's mode";
    EXPECT_EQ(kSubtitleInfoDvb, frame_->GetSubtitleKind(1));

    script_.states[0] = kStateStopped;
    Command(ID_CMD_SINGLE);
    ASSERT_EQ(CMainFrame::kLayoutSingle, frame_->GetVideoLayout());
    // Read back, mode 4 would give left 0 and right 2. Left still being 2 after the switch shows
    // that this mode was not taken in the single layout.
    script_.deviceChannelModes[0] = 4;
    // The count drops to zero, so the new device's kind must come out as 0; unlike the speaker
    // mode, it is detected in the single layout as well.
    script_.dvbSubtitles[kDvbSubtitleCountOffset] = 0;
    SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, 0, 0);
    ASSERT_EQ(0, frame_->GetActiveVideoIndex());
    EXPECT_EQ(2, frame_->GetLeftSpeakerMode()) << "Single: the frame's speakers stay";
    EXPECT_EQ(0, frame_->GetSubtitleKind(0));
}

TEST_F(MainFrameServicesTest, SubtitleKindIsDvbBeforeTeletextAndNoneWithCaptions) {
    CreateFrame();
    // Captions win over both subtitle sorts, and DVB over teletext. In the second row the expected
    // 2 is the kind and not the DVB count: the third row, with one teletext entry, gives kind 1.
    const struct {
        int captions;
        int dvbCount;
        int teletextCount;
        int kind;
    } cases[] = {{0, 0, 0, 0}, {0, 2, 1, 2}, {0, 0, 1, 1}, {1, 2, 1, 0}};
    for (const auto& c : cases) {
        script_.captionData = c.captions;
        script_.dvbSubtitles[kDvbSubtitleCountOffset] = static_cast<uint8_t>(c.dvbCount);
        script_.teletextSubtitles[0] = static_cast<uint8_t>(c.teletextCount);
        frame_->DetectSubtitleKind();
        EXPECT_EQ(c.kind, frame_->GetSubtitleKind(0)) << c.captions << c.dvbCount << c.teletextCount;
    }
}

TEST_F(MainFrameServicesTest, SwitchToADigitalProgramSendsTheTeletextViewerToItsPages) {
    ChannelRecord digital{};
    digital.sourceType = 1;
    digital.channelNumber = 7;
    ChannelRecord analog{};
    analog.sourceType = 4;
    script_.states[0] = kStateLive;
    script_.states[1] = kStateLive;
    script_.playing[1] = &digital;
    script_.playing[0] = &analog;
    CreateFrame();
    SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, 1, 0);
    EXPECT_TRUE(script_.dataFolders.empty()) << "no viewer open";

    // Created after the first switch, so that switch runs with no viewer to be found. From here to
    // the end of the test the viewer is open.
    TeletextViewerWindow viewer;
    SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, 0, 0);
    EXPECT_TRUE(script_.dataFolders.empty()) << "an analog program has no teletext pages";
    SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, 1, 0);
    // On the switch back to device 1, the device being left gets an empty folder first and the new
    // one then gets the pages folder. The earlier switch to the analog program touched neither
    // device.
    const std::vector<std::pair<int, std::string>> expected{{0, ""}, {1, folder_.File("TeleText\\TeleText\\")}};
    EXPECT_EQ(expected, script_.dataFolders);
    EXPECT_EQ(1, viewer.Resets());
}

// The sound card follows the program of the new active picture: an A/V
// input its own line (none while muted or without a card or line), analog
// TV the analog card's line, a digital program the A/V card's selection
// with the analog line recording; a line of 100 gets no command.
TEST_F(MainFrameServicesTest, SwitchRoutesTheSoundCardLinesAndTakesTheNewProgramsNameAndList) {
    using Commands = std::vector<std::vector<int>>;
    constexpr int kCurrent = -1;
    ChannelRecord digital{};
    digital.sourceType = 1;
    digital.channelNumber = 7;
    std::strcpy(digital.service1.programName, "Terra One");
    ChannelRecord analog{};
    analog.sourceType = 4;
    analog.channelNumber = 21;
    // Has the same source type as analog TV; the channel number 999 is what makes it an A/V input.
    ChannelRecord composite{};
    composite.sourceType = 4;
    composite.channelNumber = 999;
    // Each command is four numbers as the scripted mixer receives them. 999 means no card and 100
    // no line. Row one has no analog card, so a digital program opens mixer 0 in its place; row
    // two does the same for the A/V card. With lines of 100 the {4, ...} commands drop out while
    // the {24, ...} ones are still sent. No record at all is routed like a digital program.
    const struct {
        const ChannelRecord* record;
        DWORD avCard, avSelect, analogCard, analogType;
        BOOL muted;
        std::vector<int> opened;
        Commands commands;
    } cases[] = {
        {&digital, 2, 3, 999, 5, FALSE, {2, 0}, {{24, 3, 0, kCurrent}, {4, 1, 3, kCurrent}, {24, 5, 0, kCurrent}, {4, 1, 5, kCurrent}}},
        {&digital, 999, 100, 1, 100, FALSE, {0, 1}, {{24, 100, 0, kCurrent}, {24, 100, 0, kCurrent}}},
        {nullptr, 2, 3, 1, 5, FALSE, {2, 1}, {{24, 3, 0, kCurrent}, {4, 1, 3, kCurrent}, {24, 5, 0, kCurrent}, {4, 1, 5, kCurrent}}},
        {&analog, 2, 3, 1, 5, FALSE, {1}, {{24, 5, 0, kCurrent}, {4, 0, 5, kCurrent}}},
        {&composite, 2, 3, 1, 5, FALSE, {2}, {{4, 0, 3, kCurrent}}},
        {&composite, 2, 3, 1, 5, TRUE, {}, {}},
        {&composite, 999, 3, 1, 5, FALSE, {}, {}},
        {&composite, 2, 100, 1, 5, FALSE, {}, {}},
    };
    script_.states[0] = kStateLive;
    script_.states[1] = kStateLive;
    CreateFrame();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // Goes back to device 0 first, so that the switch under test is a real change of the
        // active device and the new record is set while device 1 is in the background.
        SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, 0, 0);
        script_.playing[1] = c.record;
        RegistrySettings& settings = frame_->GetSettings();
        settings.avAudioInput = c.avCard;
        settings.avAudioSelect = c.avSelect;
        settings.analogAudioCardId = c.analogCard;
        settings.anaAudioInputType = c.analogType;
        // The mute command toggles and the state carries over between cases, so it is sent only
        // when the frame differs from what the case wants. The row after the muted one switches
        // the sound on again this way.
        if (frame_->IsMuted() != c.muted) {
            Command(ID_CMD_MUTE);
        }
        // Emptied after the preparation, since the switch to device 0 and the mute command may use
        // the mixers too.
        script_.mixersOpened.clear();
        script_.mixerCommands.clear();
        SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, 1, 0);
        ASSERT_EQ(1, frame_->GetActiveVideoIndex());
        EXPECT_EQ(c.opened, script_.mixersOpened);
        EXPECT_EQ(c.commands, script_.mixerCommands);
    }
    // The program's name and the device's list go with the switch.
    script_.playing[1] = &digital;
    script_.listKinds[1] = 8;
    SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, 0, 0);
    SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, 1, 0);
    EXPECT_STREQ("Terra One", frame_->GetCurrentChannelName()) << "kept as the last channel when it stops";
    EXPECT_EQ(8u, frame_->GetSettings().broadcastMode);
}

// The playback slider of the panel, found among its children.
BOOL CALLBACK FindPlaybackSlider(HWND child, LPARAM found) {
    auto* slider = dynamic_cast<CSLDWND*>(CWnd::FromHandlePermanent(child));
    if (slider == nullptr || slider->GetId() != ID_SLIDER_TIME)
        return TRUE;
    *reinterpret_cast<CSLDWND**>(found) = slider;
    // FALSE ends the enumeration at the first match. If nothing matches, the caller's pointer
    // keeps its initial null, which the caller asserts on.
    return FALSE;
}

// The panel's slider takes up the progress of the new active picture: a
// played file at the position it had, a time shift with its ring's fill
// (at most 100) as the mark; a live picture empties it. A device that
// plays no record is named after its file, on the panel and as the
// channel, and a picture moved out of the frame after its file while it
// plays one.
TEST_F(MainFrameServicesTest, SwitchShowsTheNewPicturesProgressAndNamesAFileByItsTitle) {
    // The skin is copied before the frame is created, so that it is in place when the frame loads
    // and builds the panel this test needs.
    CreateDirectoryA(folder_.File("Skins").c_str(), nullptr);
    lumarq::test::CopyFolder(lumarq::test::BuildTreePath(LUMARQ_SKINS_DIR) + "\\default",
                             folder_.File("Skins\\default"));
    ChannelRecord live{};
    live.sourceType = 3;
    std::strcpy(live.service1.programName, "Terra One");
    script_.playing[0] = &live;
    // Device 1 has a file title but no playing record, which is the case where the title supplies
    // the name. Names carry the device number counted from one, hence "Holiday #2".
    script_.playFileTitles[1] = "Holiday";
    script_.states[0] = kStateLive;
    script_.states[1] = kStateFilePlay;
    script_.states[2] = 7;
    CreateFrame();
    CMainPanel* panel = frame_->GetMainPanel();
    ASSERT_NE(nullptr, panel);
    CSLDWND* slider = nullptr;
    EnumChildWindows(panel->m_hWnd, FindPlaybackSlider, reinterpret_cast<LPARAM>(&slider));
    ASSERT_NE(nullptr, slider);
    Command(ID_CMD_PIP);
    ASSERT_EQ(CMainFrame::kLayoutPip, frame_->GetVideoLayout());

    frame_->GetSlotState(1).sliderPos = 40;
    frame_->GetSlotState(2).sliderPos = 25;
    // A mark of -1 means that the mark is not checked. Device 2 is time shifting: a fill of 130 is
    // cut to a mark of 100, a fill of 60 stays 60, and the position is 25 both times because it
    // comes from the slot and not from the fill.
    const struct {
        int device;
        int bufferPercent;
        int max, mark, pos;
    } cases[] = {{1, 0, 100, 100, 40}, {2, 130, 100, 100, 25}, {2, 60, 100, 60, 25}, {0, 0, 0, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << " fill " << c.bufferPercent);
        // Leaves the device first, so the fill is changed in the background and the next switch
        // has to carry it to the slider.
        SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, c.device == 0 ? 1 : 0, 0);
        frame_->GetSlotState(c.device).bufferPercent = c.bufferPercent;
        SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, static_cast<WPARAM>(c.device), 0);
        ASSERT_EQ(c.device, frame_->GetActiveVideoIndex());
        // Starts from values the slider should never report, so a GetRange that wrote nothing
        // would fail the checks.
        int min = -1, max = -1;
        slider->GetRange(min, max);
        EXPECT_EQ(0, min);
        EXPECT_EQ(c.max, max);
        EXPECT_EQ(c.pos, slider->GetPos());
        if (c.mark >= 0) {
            EXPECT_EQ(c.mark, slider->GetMark());
        }
    }

    SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, 1, 0);
    EXPECT_STREQ("Holiday #2", frame_->GetCurrentChannelName());
    // With device 1 active, device 0's window is the one outside the frame, and it is named after
    // its record. After the switch the roles change and device 1's window takes the file title.
    char caption[64] = {};
    GetWindowTextA(frame_->GetVideoWnd(0)->m_hWnd, caption, sizeof caption);
    EXPECT_STREQ("Terra One #1", caption);
    SendMessageA(frameWindow_, WM_APP_SWITCH_VIDEO_WINDOW, 0, 0);
    GetWindowTextA(frame_->GetVideoWnd(1)->m_hWnd, caption, sizeof caption);
    EXPECT_STREQ("Holiday #2", caption) << "a file is named after its title while it plays";
    EXPECT_STREQ("Terra One", frame_->GetCurrentChannelName());
}

// The active device's A/V input line changed: the mixer takes its last
// source line again (the one before the A/V line when that is the last) and
// records from the A/V line unless there is no card, no line or the sound
// is muted. Another device's event changes nothing.
TEST_F(MainFrameServicesTest, AvLineEventSelectsTheMixersLastSourceAgain) {
    using Commands = std::vector<std::vector<int>>;
    constexpr int kCurrent = -1;
    constexpr int kVideoWindowLineChanged = 2;
    const struct {
        int device;
        int sources;
        DWORD avCard, avSelect;
        BOOL muted;
        Commands commands;
    } cases[] = {
        {0, 4, 2, 1, FALSE, {{24, 3, 0, kCurrent}, {4, 1, 1, kCurrent}}},
        {0, 4, 2, 3, FALSE, {{24, 2, 0, kCurrent}, {4, 1, 3, kCurrent}}},
        {0, 0, 2, 1, FALSE, {{4, 1, 1, kCurrent}}},
        {0, 4, 2, 100, FALSE, {{24, 3, 0, kCurrent}}},
        {0, 4, 999, 1, FALSE, {{24, 3, 0, kCurrent}}},
        {0, 4, 2, 1, TRUE, {{24, 3, 0, kCurrent}}},
        {1, 4, 2, 1, FALSE, {}},
    };
    script_.states[0] = kStateLive;
    CreateFrame();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        RegistrySettings& settings = frame_->GetSettings();
        settings.avAudioInput = c.avCard;
        settings.avAudioSelect = c.avSelect;
        script_.mixerSourceCount = c.sources;
        if (frame_->IsMuted() != c.muted) {
            Command(ID_CMD_MUTE);
        }
        script_.mixersOpened.clear();
        script_.mixerCommands.clear();
        SendMessageA(frameWindow_, WM_APP_VIDEO_WINDOW_EVENT, static_cast<WPARAM>(c.device), kVideoWindowLineChanged);
        EXPECT_EQ(c.commands, script_.mixerCommands);
        // The mixer is opened with the card number as set, even when it is 999 or the sound is
        // muted; an event of device 1 opens none, because device 0 is active throughout.
        EXPECT_EQ(c.device == 0 ? std::vector<int>{static_cast<int>(c.avCard)} : std::vector<int>{},
                  script_.mixersOpened);
    }
}

// ---------------------------------------------------------------- recording

TEST_F(MainFrameServicesTest, RecordLimitStopsOnlyRecordingsThatReachedTheirLength) {
    CreateFrame();
    // Needs a row for every slot, as the loop below runs to kSlotCount. A length of one minute is
    // reached at 60 elapsed seconds, while two minutes are not reached at 119.
    const struct {
        int state;
        int32_t minutes;
        uint32_t elapsed;
    } slots[] = {
        {kStateRecording, 1, 60},    // reached
        {kStateRecording, 0, 5000},  // no length: no limit
        {kStateRecording, 2, 119},   // not yet
        {kStateLive, 1, 60},         // not recording
        {kStateRecording, 1, 61},    // reached
    };
    for (int slot = 0; slot < kSlotCount; ++slot) {
        script_.states[slot] = slots[slot].state;
        frame_->GetSlotState(slot).lengthMinutes = slots[slot].minutes;
        frame_->GetSlotState(slot).elapsedSeconds = slots[slot].elapsed;
    }
    // Started by the test so that KillTimer can tell afterwards whether the check ended it: it
    // succeeds only if the timer still exists. That probe removes the timer as well, so it has to
    // be set again before the second one.
    SetTimer(frameWindow_, kTimerRecordLimits, 2000, nullptr);
    frame_->CheckRecordLimits();
    EXPECT_EQ((std::vector<std::string>{"record 0", "record 4"}), frame_->stops);
    EXPECT_TRUE(KillTimer(frameWindow_, kTimerRecordLimits)) << "devices still record";

    frame_->stops.clear();
    frame_->SetStopPlaybackWhenDone(TRUE);
    frame_->CheckRecordLimits();
    // The scripted devices still report recording, so the same two slots are stopped again. Now
    // playback ends too: the active device 0 through the frame's own stop, device 4 through its
    // device stop.
    EXPECT_EQ((std::vector<std::string>{"record 0", "play", "record 4", "device 4"}), frame_->stops);

    for (int& state : script_.states)
        state = kStateStopped;
    SetTimer(frameWindow_, kTimerRecordLimits, 2000, nullptr);
    frame_->CheckRecordLimits();
    EXPECT_FALSE(KillTimer(frameWindow_, kTimerRecordLimits)) << "nothing records: the timer ends";
}

TEST_F(MainFrameServicesTest, RecordIsAllowedByGraphModeStateAndOtherTimeShifts) {
    CreateFrame();
    // Each refusing row changes one thing in the first, allowed row: the graph mode, the
    // permission to record while viewing, or another device in state 7. A stopped device needs no
    // such permission, and the last row is allowed although the other device is busy in state 9.
    const struct {
        int graphMode;
        int state;
        int otherState;
        BOOL whileViewing;
        BOOL allowed;
    } cases[] = {
        {0, kStateLive, kStateStopped, TRUE, TRUE},
        {6, kStateLive, kStateStopped, TRUE, FALSE},
        {0, kStateLive, kStateStopped, FALSE, FALSE},
        {0, kStateStopped, kStateStopped, FALSE, TRUE},
        {0, kStateLive, 7, TRUE, FALSE},
        {0, 6, 9, TRUE, TRUE},
    };
    for (const auto& c : cases) {
        script_.graphModes[0] = c.graphMode;
        script_.states[0] = c.state;
        script_.states[2] = c.otherState;
        frame_->SetRecordWhileViewing(c.whileViewing);
        EXPECT_EQ(c.allowed, frame_->IsRecordAllowed(0))
            << c.graphMode << "/" << c.state << "/" << c.otherState << "/" << c.whileViewing;
    }
}

TEST_F(MainFrameServicesTest, HiddenVideoShowsWhatTheDeviceStillDoes) {
    CreateFrame();
    CSkOSD& line = frame_->GetOsd(CMainFrame::kOsdLeftCorner);
    const struct {
        int state;
        BOOL hidden;
        const char* text;
    } cases[] = {{kStateRecording, TRUE, "Recording"}, {kStateRecording, FALSE, ""}, {7, TRUE, "Time Shifting"},
                 {kStateLive, TRUE, ""}};
    for (const auto& c : cases) {
        script_.states[0] = c.state;
        // TRUE hides the video and brings up the no-signal picture. The second row follows a shown
        // "Recording" text, so it also checks that the text is cleared when the video returns.
        frame_->SetVideoShown(c.hidden);
        EXPECT_EQ(c.hidden, frame_->IsNoSignalPictureVisible());
        EXPECT_STREQ(c.text, line.Text()) << c.state << "/" << c.hidden;
    }
}

// ---------------------------------------------------------------- small services

TEST_F(MainFrameServicesTest, ScanOptionsAndPidsReachTheDevices) {
    CreateFrame();
    frame_->EnableLcn(TRUE);
    EXPECT_EQ(1u, frame_->GetSettings().lcnSelect);
    frame_->EnableLcn(FALSE);
    EXPECT_EQ(0u, frame_->GetSettings().lcnSelect);
    EXPECT_EQ((std::vector<int>{1, 0}), script_.lcnFlags);
    frame_->EnableOffsetScan(TRUE);
    EXPECT_EQ(std::vector<int>{1}, script_.offsetScanFlags);
    // The PID travels in wParam and must reach the device unchanged.
    SendMessageA(frameWindow_, WM_APP_SMS_NOTIFY, 0x1FF, 0);
    EXPECT_EQ(std::vector<int>{0x1FF}, script_.smsPids);
}

TEST_F(MainFrameServicesTest, OsdWindowsOutsideTheVideoFollowTheFrame) {
    CreateFrame();
    // Settles place and size before the rectangles are read, so the differences below come from
    // the second move alone: 100 to 130 is +30 across, 100 to 80 is -20 down.
    frame_->SetWindowPos(nullptr, 100, 100, 640, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT fixedBefore{};
    RECT bannerBefore{};
    GetWindowRect(frame_->GetOsd(CMainFrame::kOsdFixedPlace).GetSafeHwnd(), &fixedBefore);
    GetWindowRect(frame_->GetOsd(CMainFrame::kOsdBanner).GetSafeHwnd(), &bannerBefore);
    frame_->SetWindowPos(nullptr, 130, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT fixed{};
    RECT banner{};
    GetWindowRect(frame_->GetOsd(CMainFrame::kOsdFixedPlace).GetSafeHwnd(), &fixed);
    GetWindowRect(frame_->GetOsd(CMainFrame::kOsdBanner).GetSafeHwnd(), &banner);
    EXPECT_EQ(fixedBefore.left + 30, fixed.left);
    EXPECT_EQ(fixedBefore.top - 20, fixed.top);
    EXPECT_EQ(bannerBefore.left + 30, banner.left);
    EXPECT_EQ(bannerBefore.top - 20, banner.top);
}

// ---------------------------------------------------------------- sources

TEST_F(MainFrameServicesTest, AvDvbPlaysTheNextSourcesRecord) {
    script_.kinds = 0x804;
    CreateFrame();
    // "One" and "FM One" share channel number 1, so it is the name that proves which list a record
    // came from. The S-VIDEO and Composite records expected below are in none of these lists.
    frame_->SetFavoriteList(Chain({{1, "One"}, {2, "Two"}}, 1));
    frame_->SetAnalogList(Chain({{5, "Ana"}}, 4));
    frame_->SetFmList(Chain({{1, "FM One"}}, 10));
    // The source is the one played before the command, and the command starts the one after it.
    // Coming to the digital side, a last channel of 2 finds "Two", -1 falls back to the first
    // favourite, and 9, which no favourite has, starts nothing.
    const struct {
        int source;
        int lastDigital;
        const char* played;
        uint32_t number;
    } cases[] = {
        {0, 2, "Two", 2},           // none: the last digital channel
        {1, 2, "Ana", 5},           // digital: analog TV
        {2, 2, "S-VIDEO", 998},     // analog TV: S-Video
        {3, 2, "Composite", 999},   // S-Video: Composite
        {4, 2, "FM One", 1},        // Composite: FM radio
        {5, -1, "One", 1},          // FM radio: the first favourite
        {5, 9, nullptr, 0},         // a digital channel no favourite has
    };
    for (const auto& c : cases) {
        frame_->started.clear();
        frame_->NotePlayedSource(c.source, 1);
        frame_->NoteChannelNumbers(-1, FALSE, c.lastDigital, -1);
        Command(ID_CMD_AV_DVB);
        if (c.played == nullptr) {
            EXPECT_TRUE(frame_->started.empty()) << c.source;
            continue;
        }
        ASSERT_EQ(1u, frame_->started.size()) << c.source;
        EXPECT_EQ(c.played, NameOf(frame_->started[0]));
        EXPECT_EQ(c.number, frame_->started[0].channelNumber);
    }
}

TEST_F(MainFrameServicesTest, AvDvbAsksBeforeItEndsARecordingAndNeedsAnAnalogReceiver) {
    script_.kinds = 0x804;
    script_.states[0] = kStateRecording;
    CreateFrame();
    frame_->SetFavoriteList(Chain({{1, "One"}}, 1));
    {
        // The answers are given in a scope of their own, so the No and the Yes each serve one run
        // of the command. After No, nothing may be stopped or started.
        MessageBoxAnswers answers({IDNO});
        Command(ID_CMD_AV_DVB);
        EXPECT_EQ(std::vector<std::string>{"Stop recording?"}, answers.texts);
    }
    EXPECT_TRUE(frame_->started.empty());
    EXPECT_TRUE(frame_->stops.empty());
    {
        MessageBoxAnswers answers({IDYES});
        Command(ID_CMD_AV_DVB);
    }
    EXPECT_EQ(std::vector<std::string>{"record -1"}, frame_->stops);
    // The recorded StopRecord changes no state, so the device being live here comes from the
    // command itself, before it starts the next program.
    EXPECT_EQ(kStateLive, script_.states[0]);
    ASSERT_EQ(1u, frame_->started.size());
    EXPECT_EQ("One", NameOf(frame_->started[0]));
}

TEST_F(MainFrameServicesTest, AvDvbDoesNothingWithoutAnAnalogReceiver) {
    CreateFrame();
    // A favourite is present, so the missing start cannot be put down to an empty list. Unlike the
    // other A/V-DVB tests, this one leaves the device kinds as they are.
    frame_->SetFavoriteList(Chain({{1, "One"}}, 1));
    Command(ID_CMD_AV_DVB);
    EXPECT_TRUE(frame_->started.empty());
}

TEST_F(MainFrameServicesTest, AvDvbEndsAFilesFastModeBeforeTheDigitalSide) {
    script_.kinds = 0x804;
    script_.states[0] = 10;
    CreateFrame();
    frame_->SetFavoriteList(Chain({{1, "One"}}, 1));
    frame_->NotePlayedSource(5, 14);   // FM radio
    Command(ID_CMD_AV_DVB);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, -1}}), script_.fastForwardEnds);
    // The device must be back in normal file play, and the command must still go on to the first
    // favourite afterwards.
    EXPECT_EQ(kStateFilePlay, script_.states[0]);
    ASSERT_EQ(1u, frame_->started.size());
    EXPECT_EQ("One", NameOf(frame_->started[0]));
}

TEST_F(MainFrameServicesTest, LastChannelReturnsToThePreviousProgramOfItsList) {
    script_.deviceCount = 1;
    CreateFrame();
    frame_->SetFavoriteList(Chain({{1, "One"}, {2, "Two"}}, 1));
    frame_->SetAnalogList(Chain({{2, "Ana Two"}}, 4));
    // Both lists hold a channel 2, so the analog flag decides between "Two" and "Ana Two". Nothing
    // starts when the list lacks the number, while the device records, or when there is more than
    // one device.
    const struct {
        int previous;
        BOOL analog;
        int state;
        int devices;
        const char* played;
    } cases[] = {
        {2, FALSE, kStateLive, 1, "Two"},      {2, TRUE, kStateStopped, 1, "Ana Two"},
        {3, FALSE, kStateLive, 1, nullptr},    {2, FALSE, kStateRecording, 1, nullptr},
        {2, FALSE, kStateLive, 2, nullptr},
    };
    for (const auto& c : cases) {
        frame_->started.clear();
        script_.states[0] = c.state;
        script_.deviceCount = c.devices;
        frame_->NoteChannelNumbers(c.previous, c.analog, -1, -1);
        Command(ID_CMD_LAST_CHANNEL);
        if (c.played == nullptr) {
            EXPECT_TRUE(frame_->started.empty()) << c.previous << "/" << c.state << "/" << c.devices;
        } else {
            ASSERT_EQ(1u, frame_->started.size());
            EXPECT_EQ(c.played, NameOf(frame_->started[0]));
        }
    }
}

TEST_F(MainFrameServicesTest, SkipStopsAPlayingFileOnly) {
    CreateFrame();
    // States 3 and 11 count as playing a file as well. The stopped row keeps the started kind 5,
    // which shows that the kind alone does not make the command stop anything.
    const struct {
        int state;
        int startedKind;
        bool stops;
    } cases[] = {{kStateFilePlay, 5, true}, {3, 5, true}, {11, 5, true}, {kStateStopped, 5, false}, {kStateLive, 1, false}};
    for (const auto& c : cases) {
        frame_->stops.clear();
        script_.states[0] = c.state;
        frame_->NotePlayedSource(0, c.startedKind);
        Command(ID_CMD_SKIP);
        EXPECT_EQ(c.stops ? std::vector<std::string>{"play"} : std::vector<std::string>{}, frame_->stops) << c.state;
    }
}

class EnableProbe : public CCmdUI {
public:
    // Keeps the answer instead of passing it to a menu item, so the probe needs no menu or button
    // behind it.
    void Enable(BOOL on) override { enabled = on; }
    // -1 is neither TRUE nor FALSE, so an update handler that never calls Enable cannot pass for
    // one that did.
    BOOL enabled = -1;
};

TEST_F(MainFrameServicesTest, AvDvbIsOfferedWithAnAnalogReceiverOutsideFilesAndScans) {
    script_.kinds = 0x804;
    CreateFrame();
    const struct {
        int state;
        int graphMode;
        BOOL enabled;
    } cases[] = {{kStateLive, 1, TRUE}, {kStateStopped, 0, TRUE}, {kStateScanning, 1, FALSE},
                 {kStateNotSetUp, 1, FALSE}, {kStateFilePlay, 3, FALSE}, {kStateFilePlay, 4, FALSE}};
    for (const auto& c : cases) {
        script_.states[0] = c.state;
        script_.graphModes[0] = c.graphMode;
        EnableProbe probe;
        probe.m_nID = ID_CMD_AV_DVB;
        // DoUpdate returns TRUE when a handler took the command. Passing FALSE keeps it from
        // disabling the command by itself when there is none, so the value checked next comes from
        // the handler.
        EXPECT_TRUE(probe.DoUpdate(frame_, FALSE));
        EXPECT_EQ(c.enabled, probe.enabled) << c.state << "/" << c.graphMode;
    }
}

// Stop is offered except while the stop before a setup action runs, so
// that the menu or the panel cannot start a second one inside it.
TEST_F(MainFrameServicesTest, StopIsNotOfferedWhileTheStopBeforeASetupActionRuns) {
    script_.states[0] = kStateLive;
    CreateFrame();
    // Asks the frame afresh on every call, with a new probe. EXPECT_TRUE is needed here because
    // the ASSERT forms return without a value and cannot be used in a lambda that returns one.
    const auto stopOffered = [this] {
        EnableProbe probe;
        probe.m_nID = ID_CMD_STOP;
        EXPECT_TRUE(probe.DoUpdate(frame_, FALSE));
        return probe.enabled;
    };
    std::vector<BOOL> offeredDuringStop;
    // Runs from inside the recorded StopPlay, the one moment at which the lock can be seen.
    frame_->duringStop = [&] { offeredDuringStop.push_back(stopOffered()); };
    EXPECT_TRUE(stopOffered());
    frame_->StopPlayAndRecord();
    EXPECT_EQ(std::vector<BOOL>{FALSE}, offeredDuringStop);
    EXPECT_TRUE(stopOffered());
    // Called directly, outside StopPlayAndRecord, so the callback adds TRUE after the earlier
    // FALSE.
    frame_->StopPlay();
    EXPECT_EQ((std::vector<BOOL>{FALSE, TRUE}), offeredDuringStop) << "a Stop command's own stop locks nothing";
}

// A device's number among its like counts the devices right before it
// whose kind equals its own and whose id holds its id; the first that does
// not ends the count.
TEST_F(MainFrameServicesTest, DeviceInstanceNumberCountsLikeDevicesRightBeforeIt) {
    const struct {
        const wchar_t* ids[3];
        int kinds[3];
        int device;
        int number;
    } cases[] = {
        {{L"{tuner}", L"{tuner}", L"{tuner}"}, {8, 8, 8}, 2, 2},
        {{L"{tuner}", L"{tuner}", L"{tuner}"}, {8, 8, 8}, 1, 1},
        {{L"{tuner}", L"{tuner}", L"{tuner}"}, {8, 8, 8}, 0, 0},
        {{L"{tuner}#2", L"{tuner}", L"{tuner}"}, {8, 8, 8}, 2, 2},     // a longer id holds it
        {{L"{tuner}", L"{tuner}#2", L"{tuner}#2"}, {8, 8, 8}, 2, 1},   // the first lacks the suffix
        {{L"{tuner}", L"{other}", L"{tuner}"}, {8, 8, 8}, 2, 0},
        {{L"{tuner}", L"{tuner}", L"{tuner}"}, {8, 4, 8}, 2, 0},       // another kind ends it
        {{L"{tuner}", L"", L"{tuner}"}, {8, 8, 8}, 2, 0},              // no descriptor ends it
        {{L"{tuner}", L"{tuner}", L""}, {8, 8, 8}, 2, 0},              // the device has none
    };
    // One frame serves every case, so the descriptors have to be read when the number is asked for
    // and not once at load.
    CreateFrame();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // Overwrites all three devices, so no id or kind from the previous case is left to be
        // counted.
        for (int i = 0; i < 3; ++i) {
            script_.descriptorIds[i] = c.ids[i];
            script_.descriptorKinds[i] = c.kinds[i];
        }
        EXPECT_EQ(c.number, frame_->GetDeviceInstanceNumber(c.device));
    }
}

}  // namespace
