// The play-control commands in this process on scripted devices: pause,
// time shift, the fast modes and seeking, by the state of the current
// device. The frame's settling pauses are skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "app/tests/FrameTestFixture.h"
#include "app/tests/ScriptedFrameDevices.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"

namespace {

using lumarq::test::MessageBoxAnswers;
using Calls = std::vector<std::string>;

class PlayControlTestApp : public CWinApp {
public:
    PlayControlTestApp() : CWinApp("Play Control Tests") {}
};
PlayControlTestApp g_app;

class MainFramePlayControlTest : public lumarq::test::ScriptedFrameTest<> {
protected:
    MainFramePlayControlTest()
        : ScriptedFrameTest("lumarq_playctl_",
                            "String75=No capture folder\r\nString153=Normal Play\r\nString193=Play timeshift\r\n") {}

    void SetUp() override {
        ScriptedFrameTest::SetUp();
        NewFrame()->SetSettlePause([](DWORD) {});
        ASSERT_TRUE(LoadFrame());
        KillTimer(frameWindow_, kTimerSecond);
        frame_->GetSettings().osd = 1;
        frame_->GetSettings().recordDirectory = (folder_.Path() + "\\Shift\\").c_str();
    }

    void Command(UINT id) { SendMessageA(frameWindow_, WM_COMMAND, id, 0); }
    std::string OsdText() { return static_cast<const char*>(frame_->GetOsd(CMainFrame::kOsdMainText).Text()); }
    int State() const { return script_.states[0]; }
};

// Pause pauses a playing file; the command is offered only then, so a
// paused file resumes by Time-Shift Pause. Other states are left alone.
TEST_F(MainFramePlayControlTest, PauseTogglesOnlyAPlayedFile) {
    const struct {
        UINT command;
        int before;
        int after;
        bool toggles;
    } cases[] = {{ID_CMD_PAUSE, 5, 3, true},           {ID_CMD_PAUSE, 3, 3, false},
                 {ID_CMD_TIME_SHIFT_PAUSE, 3, 5, true}, {ID_CMD_TIME_SHIFT_PAUSE, 5, 3, true},
                 {ID_CMD_PAUSE, 1, 1, false},           {ID_CMD_PAUSE, 7, 7, false},
                 {ID_CMD_PAUSE, 10, 10, false},         {ID_CMD_PAUSE, 2, 2, false}};
    for (const auto& c : cases) {
        script_.states[0] = c.before;
        script_.playCalls.clear();
        Command(c.command);
        EXPECT_EQ(c.after, State()) << c.command << " in " << c.before;
        EXPECT_EQ(c.toggles ? Calls{"pause"} : Calls{}, script_.playCalls) << c.command << " in " << c.before;
    }
}

// From live TV a first press starts the ring (paused), a second lets it
// run, a third pauses it; the ring's parts go to the record folder.
TEST_F(MainFramePlayControlTest, TimeShiftingStartsRunsAndPausesTheRing) {
    script_.states[0] = kStateLive;
    Command(ID_CMD_TIME_SHIFTING);
    EXPECT_EQ(6, State());
    ASSERT_EQ(1u, script_.timeShiftPaths.size());
    EXPECT_EQ(folder_.Path() + "\\Shift\\timeshift", script_.timeShiftPaths[0]);
    EXPECT_NE(CTime(), frame_->GetSlotState(0).startTime);

    Command(ID_CMD_TIME_SHIFTING);
    EXPECT_EQ(7, State());
    EXPECT_EQ("Play timeshift", OsdText());
    Command(ID_CMD_TIME_SHIFTING);
    EXPECT_EQ(6, State());
    EXPECT_EQ((std::vector<int>{1, 6, 7}), script_.timeShiftOps);
    EXPECT_EQ(1u, script_.timeShiftPaths.size()) << "only a start names the folder";

    for (int state : {2, 5, 3, 8, 11}) {
        script_.states[0] = state;
        Command(ID_CMD_TIME_SHIFTING);
        EXPECT_EQ(state, State());
    }
    EXPECT_EQ(3u, script_.timeShiftOps.size());
}

// The record folder is made, with every missing level, before the ring is
// started in it; a folder that cannot be made stops the start with
// "String75".
TEST_F(MainFramePlayControlTest, TimeShiftingMakesAMissingRecordFolderFirst) {
    const std::string deep = folder_.Path() + "\\Shift\\Deeper\\";
    frame_->GetSettings().recordDirectory = deep.c_str();
    script_.states[0] = kStateLive;
    Command(ID_CMD_TIME_SHIFTING);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(deep.c_str()));
    EXPECT_EQ(6, State());

    std::ofstream(folder_.File("blocker"), std::ios::binary) << "a file, not a folder";
    frame_->GetSettings().recordDirectory = (folder_.Path() + "\\blocker\\Ring\\").c_str();
    script_.states[0] = kStateLive;
    script_.timeShiftOps.clear();
    MessageBoxAnswers boxes({IDOK});
    Command(ID_CMD_TIME_SHIFTING);
    EXPECT_EQ(std::vector<std::string>{"No capture folder"}, boxes.texts);
    EXPECT_EQ(kStateLive, State());
    EXPECT_TRUE(script_.timeShiftOps.empty());
}

// Another device's time shift refuses a second one; Time-Shift Pause is
// Pause for files, Time Shifting otherwise, and nothing while FM plays.
TEST_F(MainFramePlayControlTest, TimeShiftPauseFollowsTheSourceAndTheAdmission) {
    script_.states[0] = kStateLive;
    script_.states[1] = 7;
    Command(ID_CMD_TIME_SHIFTING);
    EXPECT_EQ(kStateLive, State());
    script_.states[1] = kStateStopped;

    Command(ID_CMD_TIME_SHIFT_PAUSE);
    EXPECT_EQ(6, State());
    script_.states[0] = kStateFilePlay;
    Command(ID_CMD_TIME_SHIFT_PAUSE);
    EXPECT_EQ(3, State());
    frame_->SetFmPlaying(TRUE);
    Command(ID_CMD_TIME_SHIFT_PAUSE);
    EXPECT_EQ(3, State());
    EXPECT_EQ((std::vector<int>{1}), script_.timeShiftOps);
}

// Successive presses run 2, 4, 8 and 16 X; the fifth says "String153" and
// plays normally again, and the next starts over at 2 X. Files and time
// shift alike, in both directions.
TEST_F(MainFramePlayControlTest, FastPressesStepTheSpeedAndReturnPastSixteen) {
    const struct {
        UINT command;
        int playing;
        int fast;
        const char* start;
        const char* end;
    } cases[] = {{ID_CMD_FAST_FORWARD, 5, 10, "forward", "end forward"},
                 {ID_CMD_FAST_BACKWARD, 5, 11, "backward", "end backward"},
                 {ID_CMD_FAST_FORWARD, 7, 8, "forward", "end forward"},
                 {ID_CMD_FAST_BACKWARD, 7, 9, "backward", "end backward"}};
    for (const auto& c : cases) {
        script_.states[0] = c.playing;
        script_.playCalls.clear();
        std::vector<std::string> shown;
        for (int press = 0; press < 6; ++press) {
            Command(c.command);
            shown.push_back(OsdText());
            EXPECT_EQ(press < 4 || press == 5 ? c.fast : c.playing, State()) << c.fast << " press " << press;
        }
        EXPECT_EQ((Calls{"2 X", "4 X", "8 X", "16 X", "Normal Play", "2 X"}), shown) << c.fast;
        EXPECT_EQ((Calls{"speed 2", c.start, "speed 4", "speed 8", "speed 16", c.end, "speed 2", c.start}),
                  script_.playCalls)
            << c.fast;
    }
}

// Switching direction mutes the sound around the switch and brings it
// back; a user's mute stays on throughout.
TEST_F(MainFramePlayControlTest, DirectionSwitchMutesAroundTheSwitch) {
    script_.states[0] = kStateFilePlay;
    Command(ID_CMD_FAST_FORWARD);
    Command(ID_CMD_FAST_FORWARD);
    script_.playCalls.clear();
    Command(ID_CMD_FAST_BACKWARD);
    EXPECT_EQ(11, State());
    EXPECT_EQ("2 X", OsdText());
    EXPECT_EQ((Calls{"mute", "end forward", "speed 2", "backward", "unmute"}), script_.playCalls);

    Command(ID_CMD_MUTE);
    script_.playCalls.clear();
    Command(ID_CMD_FAST_FORWARD);
    EXPECT_EQ(10, State());
    EXPECT_EQ((Calls{"end backward", "mute", "speed 2", "forward"}), script_.playCalls)
        << "the end of trick play keeps the user's mute";
}

// The end of a time shift's fast mode places the slider at the position's
// share of the length, measured against the filled part of the ring.
TEST_F(MainFramePlayControlTest, EndOfTrickPlayPlacesTheSlider) {
    const struct {
        int fast;
        int bufferPercent;
        LONGLONG position;
        int slider;
    } cases[] = {{8, 40, 500, 20}, {9, 150, 500, 50}, {10, 40, 250, 25}, {9, 40, -10, 0}};
    for (const auto& c : cases) {
        script_.states[0] = c.fast == 10 ? 5 : 7;
        Command(c.fast == 9 ? ID_CMD_FAST_BACKWARD : ID_CMD_FAST_FORWARD);
        ASSERT_EQ(c.fast, State());
        DeviceSlotState& slot = frame_->GetSlotState(0);
        slot.bufferPercent = c.bufferPercent;
        script_.playLength = 1000;
        script_.playPosition = c.position;
        frame_->EndTrickPlay();
        EXPECT_EQ(c.slider, slot.sliderPos) << c.fast << "/" << c.position;
        EXPECT_EQ(c.fast == 10 ? 5 : 7, State());
    }
}

// A start during a fast mode ends it as the fast keys' own end does: normal
// play or time shift again, the slider at the position reached, the user's
// mute kept; no channel plays.
TEST_F(MainFramePlayControlTest, StartDuringAFastModeEndsItLikeTheFastKeys) {
    const struct {
        int before;
        UINT fast;
        const char* end;
    } cases[] = {{5, ID_CMD_FAST_FORWARD, "end forward"}, {7, ID_CMD_FAST_BACKWARD, "end backward"}};
    Command(ID_CMD_MUTE);
    ChannelRecord record{};
    record.channelNumber = 7;
    record.sourceType = 3;
    for (const auto& c : cases) {
        script_.states[0] = c.before;
        Command(c.fast);
        frame_->GetSlotState(0).bufferPercent = 100;
        frame_->GetSlotState(0).sliderPos = 0;
        script_.playLength = 1000;
        script_.playPosition = 250;
        script_.playCalls.clear();
        frame_->StartPlay(&record);
        EXPECT_EQ(c.before, State());
        EXPECT_EQ((Calls{c.end, "mute"}), script_.playCalls) << c.before;
        EXPECT_EQ(25, frame_->GetSlotState(0).sliderPos) << c.before;
        EXPECT_EQ("Normal Play", OsdText());
        EXPECT_TRUE(script_.played.empty());
        EXPECT_TRUE(frame_->IsPlayReady());
    }
}

// The remote's combined keys run the fast modes only while the last trick
// boundary named a real device.
TEST_F(MainFramePlayControlTest, RemoteFastKeysNeedABoundaryOfARealDevice) {
    script_.states[0] = kStateFilePlay;
    Command(ID_CMD_FM_AND_FAST_FORWARD);
    EXPECT_EQ(10, State());
    Command(ID_CMD_FM_AND_FAST_BACKWARD);
    EXPECT_EQ(11, State());

    SendMessageA(frameWindow_, WM_APP_TRICK_BOUNDARY, 1, 100);
    script_.playCalls.clear();
    Command(ID_CMD_FM_AND_FAST_FORWARD);
    EXPECT_EQ(11, State());
    EXPECT_TRUE(script_.playCalls.empty());

    SendMessageA(frameWindow_, WM_APP_TRICK_BOUNDARY, 1, 0);
    Command(ID_CMD_FM_AND_FAST_FORWARD);
    EXPECT_EQ(10, State());
}

// A seek moves a file or the ring to the slider's percent; a paused file
// plays again first. Nothing seekable keeps only the slider.
TEST_F(MainFramePlayControlTest, SeekByPercentMovesFilesAndTheRing) {
    const struct {
        const char* name;
        int state;
        int span;
        int bufferPercent;
        int percent;
        LONGLONG seek;      // -1: none
        int playSeconds;
        int stateAfter;
    } cases[] = {
        {"paused file", 3, 10, 0, 25, 2500, 150, 5},
        {"running ring, half full", 7, 10, 50, 50, 10000, 300, 7},
        {"paused ring, past full", 6, 10, 150, 50, 5000, 600, 6},
        {"span 0 counts as 1", 7, 0, 50, 50, 10000, 30, 7},
        {"empty ring", 7, 10, 0, 40, -1, -1, 7},
        {"live", 1, 10, 50, 40, -1, -1, 1},
    };
    for (const auto& c : cases) {
        script_.states[0] = c.state;
        script_.seeks.clear();
        script_.playLength = 10000;
        frame_->SetPlayedFileLength(600);
        frame_->GetSettings().maxTimeShiftSpan = static_cast<DWORD>(c.span);
        DeviceSlotState& slot = frame_->GetSlotState(0);
        slot.bufferPercent = c.bufferPercent;
        slot.playSeconds = -1;
        frame_->SeekByPercent(c.percent);
        EXPECT_EQ(c.percent, slot.sliderPos) << c.name;
        EXPECT_EQ(c.seek < 0 ? std::vector<LONGLONG>{} : std::vector<LONGLONG>{c.seek}, script_.seeks) << c.name;
        EXPECT_EQ(c.playSeconds, slot.playSeconds) << c.name;
        EXPECT_EQ(c.stateAfter, State()) << c.name;
    }
}

// The playable length: the file's while a file plays, else the filled
// share of the span.
TEST_F(MainFramePlayControlTest, PlayableSecondsFollowTheSource) {
    frame_->SetPlayedFileLength(754);
    frame_->GetSettings().maxTimeShiftSpan = 30;
    frame_->GetSlotState(0).bufferPercent = 50;
    const struct {
        int state;
        unsigned seconds;
    } cases[] = {{5, 754}, {3, 754}, {10, 754}, {11, 754}, {7, 900}, {6, 900}, {8, 900}};
    for (const auto& c : cases) {
        script_.states[0] = c.state;
        EXPECT_EQ(c.seconds, frame_->GetPlayableSeconds()) << c.state;
    }
}

// An analog program's time shift takes the A/V audio line; going back to
// live gives it back once: the mixer of "AVAudioInput" stops recording from
// "AVAudioSelect". No card, no line or a muted frame give it back without
// the mixer; a digital program's time shift takes no line.
TEST_F(MainFramePlayControlTest, LeavingAnAnalogTimeShiftGivesTheAvLineBack) {
    using Commands = std::vector<std::vector<int>>;
    constexpr int kAnalog = 4;
    const struct {
        int sourceType;
        DWORD avCard, avSelect;
        BOOL muted;
        std::vector<int> opened;
        Commands commands;
    } cases[] = {
        {kAnalog, 2, 1, FALSE, {2}, {{4, 0, 1, -1}}},
        {kAnalog, 0, 3, FALSE, {0}, {{4, 0, 3, -1}}},
        {kAnalog, 999, 1, FALSE, {}, {}},
        {kAnalog, 2, 100, FALSE, {}, {}},
        {kAnalog, 2, 1, TRUE, {}, {}},
        {1, 2, 1, FALSE, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        RegistrySettings& settings = frame_->GetSettings();
        settings.avAudioInput = c.avCard;
        settings.avAudioSelect = c.avSelect;
        if (frame_->IsMuted() != c.muted) {
            Command(ID_CMD_MUTE);
        }
        frame_->GetCurrentProgram()->sourceType = static_cast<uint32_t>(c.sourceType);
        script_.states[0] = kStateLive;
        Command(ID_CMD_TIME_SHIFTING);
        ASSERT_EQ(6, State());
        EXPECT_EQ(c.sourceType == kAnalog, frame_->IsAvAudioLineTaken() != FALSE);

        script_.mixersOpened.clear();
        script_.mixerCommands.clear();
        Command(ID_CMD_STOP);
        EXPECT_EQ(kStateLive, State());
        EXPECT_FALSE(frame_->IsAvAudioLineTaken());
        EXPECT_EQ(c.opened, script_.mixersOpened);
        EXPECT_EQ(c.commands, script_.mixerCommands);
        EXPECT_EQ(0, frame_->ReleaseAvAudioLine(-1)) << "given back once";
        EXPECT_EQ(c.commands, script_.mixerCommands);
    }
}

}  // namespace
