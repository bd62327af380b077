// Starting and stopping playback in this process, on devices the test
// scripts: the frame's answers per device state, the play thread's two
// messages, and the edge cases of a start.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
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

class PlayTestApp : public CWinApp {
public:
    PlayTestApp() : CWinApp("Frame Play Tests") {}
};
PlayTestApp g_app;

using lumarq::test::MessageBoxAnswers;

ChannelRecord Program(uint32_t number, int frequency, int video, int audio) {
    ChannelRecord record{};
    record.sourceType = 3;
    record.channelNumber = number;
    record.tuning.frequency = frequency;
    record.tuning.rate = 8;
    record.service1.videoPid = video;
    record.service1.audioPids[0] = audio;
    record.service2.videoPid = video;
    record.service2.audioPid = audio;
    record.service2.streamKind = 1;
    std::snprintf(record.service1.programName, sizeof record.service1.programName, "Program %u", number);
    return record;
}

class MainFramePlayTest : public lumarq::test::ScriptedFrameTest<> {
protected:
    MainFramePlayTest()
        : ScriptedFrameTest("lumarq_play_",
                            "String70=Leave time shift?\r\nString72=No program\r\nString73=No signal! Check the aerial!\r\n"
                            "String74=No analog\r\nString75=No capture folder\r\nString93=Stop recording?\r\n"
                            "String153=Normal play\r\nString196=No sound\r\n") {}

    void CreateFrame() {
        NewFrame()->GetSettings().capturePath = folder_.File("Capture").c_str();
        ASSERT_TRUE(LoadFrame());
        KillTimer(frameWindow_, kTimerSecond);
        script_.stopsDevices = true;
    }

    // Plays the record from a stopped device and lets the play thread
    // report back.
    void PlayToLive(ChannelRecord& record) {
        script_.states[0] = kStateStopped;
        frame_->StartPlay(&record);
        SendMessageA(frameWindow_, WM_PLAYCALL_COMPLETE, 0, 0);
    }
    void SetState(int state, int graphMode = 1) {
        script_.states[0] = state;
        script_.graphModes[0] = graphMode;
    }
    std::string ErrorLine() { return static_cast<const char*>(frame_->GetOsd(CMainFrame::kOsdMainText).Text()); }
};

}  // namespace

// What one Stop does in each device state: the stream ends only while live,
// playing a file or winding a file; time shift, its trick play and a
// recording take one step back.
TEST_F(MainFramePlayTest, StopPlayByDeviceState) {
    CreateFrame();
    const struct {
        int state;
        int graphMode;
        int answer;
        int stateAfter;
        int stopDevices;
    } cases[] = {
        {1, 1, 0, 2, 1},        // live
        {5, 3, 0, 2, 1},        // file
        {3, 3, 0, 2, 1},        // file paused
        {4, 1, IDYES, 1, 0},    // recording: the program plays on
        {4, 1, IDNO, 4, 0},     // the user keeps the recording
        {6, 1, 0, 1, 0},        // time shift paused
        {7, 1, 0, 1, 0},        // time shift
        {8, 1, 0, 1, 0},        // time shift forward
        {9, 1, 0, 1, 0},        // time shift backward
        {10, 3, 0, 2, 1},       // file forward
        {11, 3, 0, 2, 1},       // file backward
        {1, 5, 0, 2, 1},        // picture lost
    };
    for (const auto& c : cases) {
        SetState(c.state, c.graphMode);
        script_.stopDeviceCalls = 0;
        MessageBoxAnswers boxes({c.answer});
        frame_->StopPlay();
        EXPECT_EQ(c.stateAfter, script_.states[0]) << c.state << " mode " << c.graphMode;
        EXPECT_EQ(c.stopDevices, script_.stopDeviceCalls) << c.state;
        if (c.stateAfter == kStateStopped) {
            EXPECT_EQ(7, script_.graphModes[0]) << c.state;
        }
        EXPECT_EQ(c.state == kStateRecording, boxes.texts == std::vector<std::string>{"Stop recording?"}) << c.state;
    }
}

// A device that does not stop ends the repeated stop of a lost picture
// after the pass that changed nothing.
TEST_F(MainFramePlayTest, RepeatedStopEndsWhenAPassChangesNothing) {
    CreateFrame();
    script_.stopsDevices = false;
    SetState(kStateLive, 5);
    frame_->StopPlay();
    EXPECT_EQ(kStateLive, script_.states[0]);
    EXPECT_EQ(7, script_.graphModes[0]);
    EXPECT_LE(script_.stopDeviceCalls, 2);
}

// A capture folder that can be neither found nor made is told, and the stop
// happens all the same.
TEST_F(MainFramePlayTest, MissingCaptureFolderIsToldAndTheStopGoesOn) {
    CreateFrame();
    frame_->GetSettings().capturePath = "Q:\\nowhere\\<bad>";
    SetState(kStateLive);
    MessageBoxAnswers boxes({IDOK});
    frame_->StopPlay();
    EXPECT_EQ(std::vector<std::string>{"No capture folder"}, boxes.texts);
    EXPECT_EQ(kStateStopped, script_.states[0]);
}

// The stop of one device stops FM radio on that device, not on the
// current one.
TEST_F(MainFramePlayTest, StopDevicePlayStopsFmOnTheDeviceAsked) {
    CreateFrame();
    script_.states[2] = kStateLive;
    script_.playSourceType = 4;
    frame_->StopDevicePlay(2);
    EXPECT_EQ(std::vector<int>{2}, script_.captureStops);
    EXPECT_EQ(kStateStopped, script_.states[2]);
}

// A start does what the current device's state allows, and a requested
// record plays only from live, stopped or recording.
TEST_F(MainFramePlayTest, StartPlayByDeviceState) {
    CreateFrame();
    frame_->GetSettings().osd = 1;
    ChannelRecord record = Program(7, 474000, 0x101, 0x102);
    const struct {
        int state;
        bool withRecord;
        int answer;
        int stateAfter;
        bool plays;
        const char* question;
    } cases[] = {
        {0, true, 0, 0, false, nullptr},
        {5, true, 0, 5, false, nullptr},
        {12, true, 0, 12, false, nullptr},
        {1, false, 0, 1, false, nullptr},
        {2, false, 0, 2, false, nullptr},
        {3, false, 0, 5, false, nullptr},                       // paused file resumes
        {7, true, IDYES, 1, false, "Leave time shift?"},        // live again, nothing else plays
        {6, true, IDNO, 6, false, "Leave time shift?"},
        {8, true, 0, 7, false, nullptr},                        // back to time shift
        {11, true, 0, 5, false, nullptr},                       // back to the file
        {2, true, 0, 1, true, nullptr},
    };
    for (const auto& c : cases) {
        SetState(c.state);
        script_.played.clear();
        const int pauses = script_.pauseToggles;
        MessageBoxAnswers boxes({c.answer});
        frame_->StartPlay(c.withRecord ? &record : nullptr);
        EXPECT_EQ(c.stateAfter, script_.states[0]) << c.state;
        EXPECT_EQ(c.plays, !script_.played.empty()) << c.state;
        EXPECT_EQ(c.plays, !frame_->IsPlayReady()) << c.state << ": a play waits for the play thread";
        EXPECT_EQ(c.state == 3 ? 1 : 0, script_.pauseToggles - pauses) << c.state;
        EXPECT_EQ(c.question != nullptr ? std::vector<std::string>{c.question} : std::vector<std::string>{},
                  boxes.texts)
            << c.state;
        SendMessageA(frameWindow_, WM_PLAYCALL_COMPLETE, 0, 0);
    }
}

// A digital start hands the record to the play thread; its answer makes
// the frame ready and settled, and the record is the current program.
TEST_F(MainFramePlayTest, PlayCallCompleteSettlesTheStart) {
    CreateFrame();
    ChannelRecord record = Program(7, 474000, 0x101, 0x102);
    SetState(kStateStopped);
    frame_->StartPlay(&record);
    EXPECT_FALSE(frame_->IsPlaySettled());
    EXPECT_FALSE(frame_->IsPlayReady());
    EXPECT_EQ(1, script_.graphModes[0]);
    EXPECT_EQ(1, SendMessageA(frameWindow_, WM_PLAYCALL_COMPLETE, 0, 0));
    EXPECT_TRUE(frame_->IsPlaySettled());
    EXPECT_TRUE(frame_->IsPlayReady());
    EXPECT_EQ(7u, frame_->GetCurrentProgram()->channelNumber);
}

// Choosing the program that plays changes nothing; another one stops the
// device first, and a device that will not stop keeps what it plays.
TEST_F(MainFramePlayTest, SameProgramRefreshesOnlyAndAStopThatFailsAbandonsTheStart) {
    CreateFrame();
    ChannelRecord first = Program(1, 474000, 0x101, 0x102);
    ChannelRecord second = Program(2, 474000, 0x201, 0x202);
    PlayToLive(first);
    script_.played.clear();
    script_.stopDeviceCalls = 0;
    frame_->StartPlay(&first);
    EXPECT_TRUE(script_.played.empty());
    EXPECT_EQ(0, script_.stopDeviceCalls);
    EXPECT_TRUE(frame_->IsPlayReady());

    script_.stopsDevices = false;
    frame_->StartPlay(&second);
    EXPECT_TRUE(script_.played.empty());
    EXPECT_TRUE(frame_->IsPlayReady());
    EXPECT_EQ(1u, frame_->GetCurrentProgram()->channelNumber);

    script_.stopsDevices = true;
    frame_->StartPlay(&second);
    EXPECT_EQ(std::vector<uint32_t>{2}, script_.played);
}

// The decoders are kept only when video and audio codes repeat, all set.
TEST_F(MainFramePlayTest, DecoderResetFollowsTheCodesOfTheLastProgram) {
    CreateFrame();
    const struct {
        int lastVideo, lastAudio, video, audio;
        int reset;
    } cases[] = {
        {2, 3, 2, 3, 0},
        {2, 3, 2, 4, 1},
        {2, 3, 5, 3, 1},
        {0, 3, 0, 3, 1},
        {2, 0, 2, 0, 1},
    };
    uint32_t number = 10;
    for (const auto& c : cases) {
        ChannelRecord last = Program(number++, 474000, 0x100, 0x101);
        last.service2.videoPid = c.lastVideo;
        last.service2.audioPid = c.lastAudio;
        PlayToLive(last);
        ChannelRecord next = Program(number++, 482000, 0x200, 0x201);
        next.service2.videoPid = c.video;
        next.service2.audioPid = c.audio;
        script_.decoderResets.clear();
        frame_->StartPlay(&next);
        SendMessageA(frameWindow_, WM_PLAYCALL_COMPLETE, 0, 0);
        EXPECT_EQ((std::vector<std::pair<int, int>>{{c.reset, -1}}), script_.decoderResets)
            << c.lastVideo << "," << c.lastAudio << " -> " << c.video << "," << c.audio;
    }
}

// A play request refused at once, a machine without sound and a play
// thread still busy with the last request.
TEST_F(MainFramePlayTest, FailedStartsAndTheBusyGuard) {
    CreateFrame();
    ChannelRecord record = Program(7, 474000, 0x101, 0x102);

    script_.playResult = 0;
    SetState(kStateStopped);
    frame_->StartPlay(&record);
    EXPECT_EQ(kStateStopped, script_.states[0]);
    EXPECT_EQ(7, script_.graphModes[0]);
    EXPECT_EQ("No program", ErrorLine());
    EXPECT_TRUE(frame_->IsPlaySettled());
    script_.playResult = 1;

    script_.audioOutput = FALSE;
    script_.played.clear();
    frame_->StartPlay(&record);
    EXPECT_TRUE(script_.played.empty());
    EXPECT_EQ("No sound", ErrorLine());
    EXPECT_TRUE(frame_->IsPlayReady());
    script_.audioOutput = TRUE;

    frame_->StartPlay(&record);
    ASSERT_FALSE(frame_->IsPlaySettled());
    script_.playThreadRunning = true;
    ChannelRecord other = Program(8, 482000, 0x201, 0x202);
    SetState(kStateStopped);
    script_.played.clear();
    frame_->StartPlay(&other);
    EXPECT_TRUE(script_.played.empty()) << "the play thread still has the last request";
    EXPECT_FALSE(frame_->IsPlayReady());
    script_.playThreadRunning = false;
}

// A locked program asks for the password; without the right one it stays
// dark, and a program without the lock plays.
TEST_F(MainFramePlayTest, LockedProgramStaysDarkWithoutThePassword) {
    CreateFrame();
    ASSERT_TRUE(frame_->GetSettings().password.Set("1234"));
    ChannelRecord locked = Program(7, 474000, 0x101, 0x102);
    locked.parentalLock = 1;
    ChannelRecord open = Program(8, 474000, 0x201, 0x202);
    SetState(kStateStopped);
    frame_->StartPlay(&locked);
    EXPECT_TRUE(script_.played.empty());
    EXPECT_TRUE(frame_->IsPlayReady());
    frame_->StartPlay(&open);
    EXPECT_EQ(std::vector<uint32_t>{8}, script_.played);
}

// While a recording runs: the program recorded refreshes only, another
// program of the transponder plays without a question and the device is
// recording again once it plays, another transponder asks.
TEST_F(MainFramePlayTest, StartsWhileRecording) {
    CreateFrame();
    ChannelRecord recorded = Program(1, 474000, 0x101, 0x102);
    ChannelRecord sameMux = Program(2, 474000, 0x201, 0x202);
    ChannelRecord otherMux = Program(3, 482000, 0x301, 0x302);
    PlayToLive(recorded);
    script_.played.clear();

    SetState(kStateRecording);
    {
        MessageBoxAnswers boxes({});
        frame_->StartPlay(&recorded);
        EXPECT_TRUE(script_.played.empty());
        frame_->StartPlay(&sameMux);
        EXPECT_EQ(std::vector<uint32_t>{2}, script_.played);
        EXPECT_TRUE(boxes.texts.empty());
    }
    SendMessageA(frameWindow_, WM_PLAYCALL_COMPLETE, 0, 0);
    EXPECT_EQ(kStateRecording, script_.states[0]);

    script_.played.clear();
    {
        MessageBoxAnswers boxes({IDNO});
        frame_->StartPlay(&otherMux);
        EXPECT_EQ(std::vector<std::string>{"Stop recording?"}, boxes.texts);
        EXPECT_TRUE(script_.played.empty());
        EXPECT_EQ(kStateRecording, script_.states[0]);
    }
}

// The dish turns only for a stored position 1 to 5 on a satellite receiver
// with the positioner on, once per position; the play thread is told to
// retune after every start that applies.
TEST_F(MainFramePlayTest, DishMovesOncePerStoredPosition) {
    CreateFrame();
    script_.kinds = 2;
    frame_->GetSettings().disEqcPosition = 1;
    const struct {
        int position;
        int drives;
        size_t retunes;
    } cases[] = {
        {0, 0, 0}, {6, 0, 0}, {2, 1, 1}, {2, 1, 2}, {5, 2, 3},
    };
    uint32_t number = 20;
    for (const auto& c : cases) {
        ChannelRecord record = Program(number, 11700 + static_cast<int>(number), 0x101, 0x102);
        ++number;
        record.sourceType = 1;
        record.tuning.step = c.position;
        SetState(kStateStopped);
        frame_->StartPlay(&record);
        SendMessageA(frameWindow_, WM_PLAYCALL_COMPLETE, 0, 0);
        EXPECT_EQ(c.drives, script_.motorDrives) << c.position;
        EXPECT_EQ(c.retunes, script_.retuneAfterMove.size()) << c.position;
    }
}

// The play thread's warnings: a failed lock stops the device and tells it
// in lines; the others by their texts.
TEST_F(MainFramePlayTest, PlayWarningsStopAndTell) {
    CreateFrame();
    const struct {
        int kind;
        const char* text;
    } cases[] = {
        {1, "No signal!\n Check the aerial!\n"},
        {2, "No analog"},
        {3, "No program"},
    };
    for (const auto& c : cases) {
        ChannelRecord record = Program(7, 474000, 0x101, 0x102);
        SetState(kStateStopped);
        frame_->StartPlay(&record);
        ASSERT_FALSE(frame_->IsPlaySettled());
        EXPECT_EQ(1, SendMessageA(frameWindow_, WM_APP_PLAY_WARNING, 0, c.kind));
        EXPECT_EQ(kStateStopped, script_.states[0]) << c.kind;
        EXPECT_TRUE(frame_->IsPlaySettled());
        EXPECT_TRUE(frame_->IsPlayReady());
        EXPECT_EQ(c.text, ErrorLine()) << c.kind;
    }
}

// Analog and FM starts are not there yet: they fail with their text and
// change nothing.
TEST_F(MainFramePlayTest, AnalogAndFmStartsFailWithTheirText) {
    CreateFrame();
    for (uint32_t source : {4u, 10u}) {
        ChannelRecord record = Program(7, 474000, 0x101, 0x102);
        record.sourceType = source;
        SetState(kStateStopped);
        frame_->StartPlay(&record);
        EXPECT_TRUE(script_.played.empty());
        EXPECT_EQ(kStateStopped, script_.states[0]);
        EXPECT_EQ("No analog", ErrorLine());
        EXPECT_TRUE(frame_->IsPlayReady());
    }
}

// "Auto TimeShift" waits for timers armed after the play thread's answer
// returned, and asks no more once the device stopped.
TEST_F(MainFramePlayTest, AutoTimeShiftRunsFromTimersAfterTheAnswer) {
    CreateFrame();
    frame_->GetSettings().autoTimeShift = 1;
    ChannelRecord record = Program(7, 474000, 0x101, 0x102);
    PlayToLive(record);
    EXPECT_NE(FALSE, KillTimer(frameWindow_, kTimerAutoTimeShiftStart)) << "armed, not run in the handler";
    SendMessageA(frameWindow_, WM_TIMER, kTimerAutoTimeShiftStart, 0);
    EXPECT_NE(FALSE, KillTimer(frameWindow_, kTimerAutoTimeShiftResume));

    PlayToLive(record);
    SetState(kStateStopped);
    SendMessageA(frameWindow_, WM_TIMER, kTimerAutoTimeShiftStart, 0);
    EXPECT_EQ(FALSE, KillTimer(frameWindow_, kTimerAutoTimeShiftResume));
}

// Play resumes a paused file and Stop stops a live program, writing what
// played into "LastChannel".
TEST_F(MainFramePlayTest, PlayAndStopCommands) {
    CreateFrame();
    ChannelRecord record = Program(7, 474000, 0x101, 0x102);
    PlayToLive(record);
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_STOP, 0);
    EXPECT_EQ(kStateStopped, script_.states[0]);
    EXPECT_STREQ("Program 7", frame_->GetSettings().lastChannel);

    script_.played.clear();
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_PLAY, 0);
    EXPECT_EQ(std::vector<uint32_t>{7}, script_.played) << "the current program again";

    SetState(3);
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_PLAY, 0);
    EXPECT_EQ(kStateFilePlay, script_.states[0]);
}

// The stream format line of the current device.
TEST_F(MainFramePlayTest, MediaInfoTextOfTheCurrentDevice) {
    CreateFrame();
    const struct {
        int width, height, progressive;
        const char* text;
    } cases[] = {
        {720, 576, 0, "Video: 720 X 576i  Audio: MPEG"},
        {1280, 720, 1, "Video: 1280 X 720p  Audio: MPEG"},
        {0, 0, 0, " Audio: MPEG"},
    };
    for (const auto& c : cases) {
        script_.videoWidth = c.width;
        script_.videoHeight = c.height;
        script_.progressive = c.progressive;
        CString text;
        frame_->GetMediaInfoText(text);
        EXPECT_STREQ(c.text, text) << c.width;
    }
}

// Preview is offered once a channel has started, and from then on; a play
// the device refuses starts nothing.
TEST_F(MainFramePlayTest, PreviewIsOfferedOnceAChannelStarted) {
    CreateFrame();
    struct Probe : CCmdUI {
        void Enable(BOOL on) override { enabled = on; }
        BOOL enabled = -1;
    };
    const auto previewOffered = [this] {
        Probe probe;
        probe.m_nID = ID_CMD_PREVIEW;
        EXPECT_TRUE(probe.DoUpdate(frame_, FALSE));
        return probe.enabled;
    };
    EXPECT_FALSE(previewOffered());
    ChannelRecord first = Program(1, 474000, 0x101, 0x102);
    script_.playResult = 0;
    PlayToLive(first);
    EXPECT_FALSE(previewOffered()) << "the device refused the play";
    script_.playResult = 1;
    PlayToLive(first);
    EXPECT_TRUE(previewOffered());
    frame_->StopPlay();
    ASSERT_EQ(kStateStopped, script_.states[0]);
    EXPECT_TRUE(previewOffered());
}
