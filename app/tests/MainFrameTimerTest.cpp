// The frame's timer in this process: ticks are sent as WM_TIMER while a
// clock of the test stands for "now", on devices the test scripts.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "app/tests/FrameTestFixture.h"
#include "app/tests/ScriptedFrameDevices.h"
#include "lumarq/WindowMessages.h"

namespace {

class TimerTestApp : public CWinApp {
public:
    TimerTestApp() : CWinApp("Frame Timer Tests") {}
};
TimerTestApp g_app;

using lumarq::test::FakeDevices;
using lumarq::test::FindCardDialog;
using lumarq::test::Jan5;
using lumarq::test::MessageBoxAnswers;

// Plugs the receiver in once the unsupported-card dialog shows, noting how
// often the frame had tried by then.
FakeDevices::Script* g_cardScript = nullptr;
std::atomic<int> g_triesWhenPlugged{-1};

void CALLBACK PlugInWhenCardDialogShows(HWND, UINT, UINT_PTR, DWORD) {
    if (g_triesWhenPlugged < 0 && FindCardDialog() != nullptr) {
        g_triesWhenPlugged = g_cardScript->initshowCalls.load();
        g_cardScript->initshowResult = 1;
    }
}

class MainFrameTimerTest : public lumarq::test::ScriptedFrameTest<> {
protected:
    MainFrameTimerTest()
        : ScriptedFrameTest("lumarq_timer_", "String201=Channel %s of the schedule is not in the lists\r\n") {}

    // The frame on the scripted devices at 19:59:50, with only the ticks
    // the test sends; false when the creation refused.
    bool CreateFrame() {
        auto clock = std::make_unique<FakeFrameClock>(Jan5(19, 59, 50));
        clock_ = clock.get();
        NewFrame()->SetClock(std::move(clock));
        if (!LoadFrame())
            return false;
        KillTimer(frameWindow_, kTimerSecond);
        return true;
    }

    void Tick(UINT_PTR id) { SendMessageA(frameWindow_, WM_TIMER, id, 0); }
    void SecondAt(int hour, int minute, int second) {
        clock_->Set(Jan5(hour, minute, second));
        Tick(kTimerSecond);
    }
    // Timers of the frame are armed by the frame itself; KillTimer tells
    // whether one still runs (and ends it).
    bool TimerRuns(UINT_PTR id) { return KillTimer(frameWindow_, id) != FALSE; }

    CRecordTask* AddOnceTask(const char* channel, int hour, int minute, int second) {
        auto* task = new CRecordTask;
        const CString name(channel);
        task->ChannelName(&name);
        task->SetStartTime(CTime(Jan5(hour, minute, second)));
        task->SetEndTime(CTime(Jan5(hour + 1, minute, second)));
        frame_->GetRecordTaskList()->Add(task);
        return task;
    }

    FakeFrameClock* clock_ = nullptr;
};

}  // namespace

// A start that falls between two ticks is due at the later one, and a
// start five seconds ahead closes the preview popup first.
TEST_F(MainFrameTimerTest, AStartBetweenTwoTicksIsDueAtTheLaterOne) {
    ASSERT_TRUE(CreateFrame());
    AddOnceTask("Nowhere", 20, 0, 0);
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, "STATIC", "Preview", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    const HWND popupWindow = popup.m_hWnd;
    frame_->SetOpenPopup(&popup);
    MessageBoxAnswers boxes({});

    SecondAt(19, 59, 54);
    EXPECT_TRUE(IsWindow(popupWindow)) << "six seconds ahead";
    SecondAt(19, 59, 55);
    EXPECT_FALSE(IsWindow(popupWindow)) << "five seconds ahead";
    frame_->SetOpenPopup(nullptr);

    SecondAt(19, 59, 58);
    EXPECT_TRUE(boxes.texts.empty());
    SecondAt(20, 0, 3);
    EXPECT_EQ(std::vector<std::string>{"Channel Nowhere of the schedule is not in the lists"}, boxes.texts);
    SecondAt(20, 0, 4);
    EXPECT_EQ(1u, boxes.texts.size()) << "a Once task is asked for once";
    EXPECT_EQ(0, frame_->GetRecordTaskList()->GetCount());
}

// "String201" is used as the format only when it reads the one name.
TEST_F(MainFrameTimerTest, AChannelNotInTheListsIsReportedWithASafeText) {
    ASSERT_TRUE(CreateFrame());
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"String201=Kanal %s fehlt\r\n", "Kanal Nowhere fehlt"},
        {"String201=Kanal %s fehlt auf %s\r\n", "The channel Nowhere of the scheduled recording cannot be found."},
        {"String201=Kanal %d fehlt\r\n", "The channel Nowhere of the scheduled recording cannot be found."},
        {"", "The channel Nowhere of the scheduled recording cannot be found."},
    };
    int second = 51;
    for (const auto& c : cases) {
        std::ofstream(folder_.File("English.txt"), std::ios::binary | std::ios::trunc) << c.text;
        AddOnceTask("Nowhere", 19, 59, second);
        MessageBoxAnswers boxes({});
        SecondAt(19, 59, second++);
        EXPECT_EQ(std::vector<std::string>{c.shown}, boxes.texts) << c.text;
    }
}

// A scheduled start falls through while a page's scan runs or a device
// scans; once that scan has ended, the next start goes ahead.
TEST_F(MainFrameTimerTest, NoScheduledRecordingStartsWhileAScanRuns) {
    ASSERT_TRUE(CreateFrame());
    struct Case {
        const char* name;
        std::function<void()> begin;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"analog page scan", [&] { frame_->SetAnalogPageScan(TRUE); },
         [&] { SendMessageA(frameWindow_, WM_APP_ANALOG_SCAN_DONE, 0, 0); }},
        {"cable page scan", [&] { frame_->SetCablePageScan(TRUE); }, [&] { frame_->SetCablePageScan(FALSE); }},
        {"ClearQAM scan", [&] { frame_->SetClearQamScan(TRUE); }, [&] { frame_->SetClearQamScan(FALSE); }},
        {"device scanning", [&] { script_.states[1] = kStateScanning; }, [&] { script_.states[1] = kStateStopped; }},
    };
    int second = 51;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.begin();
        AddOnceTask("Nowhere", 19, 59, second);
        MessageBoxAnswers blocked({});
        SecondAt(19, 59, second++);
        EXPECT_TRUE(blocked.texts.empty()) << "nothing was started";
        EXPECT_TRUE(frame_->IsScanBusy() || script_.states[1] == kStateScanning);

        c.end();
        EXPECT_FALSE(frame_->IsScanBusy());
        AddOnceTask("Nowhere", 19, 59, second);
        MessageBoxAnswers started({});
        SecondAt(19, 59, second++);
        EXPECT_EQ(1u, started.texts.size()) << "the start looked for its channel";
    }
}

// The card retry closes the unsupported-card dialog at the first or second
// tick after a receiver appears, and the frame comes up.
TEST_F(MainFrameTimerTest, UnsupportedCardDialogClosesWithinTwoTicksOnceAReceiverAppears) {
    script_.initshowResult = 0;
    g_cardScript = &script_;
    g_triesWhenPlugged = -1;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, PlugInWhenCardDialogShows);
    const bool created = CreateFrame();
    KillTimer(nullptr, timer);
    ASSERT_TRUE(created);
    ASSERT_GE(g_triesWhenPlugged.load(), 1);
    EXPECT_LE(script_.initshowCalls.load() - g_triesWhenPlugged.load(), 2);
    EXPECT_EQ(nullptr, FindCardDialog());
    EXPECT_TRUE(IsWindow(frameWindow_));
}

// The recording monitor's tick is no one-second tick: a scheduled end is
// only reached by the one-second tick.
TEST_F(MainFrameTimerTest, RecordMonitorTickSkipsTheSecondTick) {
    ASSERT_TRUE(CreateFrame());
    script_.states[0] = kStateRecording;
    frame_->GetSlotState(0).scheduleEnd = CTime(Jan5(19, 59, 50));

    Tick(kTimerRecordMonitor);
    EXPECT_EQ(0u, frame_->GetSlotState(0).elapsedSeconds);
    EXPECT_TRUE(script_.recordingsStopped.empty());

    Tick(kTimerSecond);
    EXPECT_EQ(1u, frame_->GetSlotState(0).elapsedSeconds);
    EXPECT_EQ(std::vector<int>{0}, script_.recordingsStopped);
    EXPECT_EQ(kStateLive, script_.states[0]);
}

// One-shot timers end in their own tick; the motor timer drives once; the
// FM scan timer acts at its sixth tick.
TEST_F(MainFrameTimerTest, OneShotTimersEndInTheirTick) {
    ASSERT_TRUE(CreateFrame());
    for (UINT_PTR id : {kTimerCreated, kTimerPlayReady, kTimerStartGuard, kTimerOsdClear, kTimerMoveMotor}) {
        SetTimer(frameWindow_, id, 60000, nullptr);
        Tick(id);
        EXPECT_FALSE(TimerRuns(id)) << id;
    }
    EXPECT_EQ(1, script_.motorDrives);

    SetTimer(frameWindow_, kTimerFmScan, 60000, nullptr);
    for (int tick = 1; tick <= 5; ++tick)
        Tick(kTimerFmScan);
    EXPECT_TRUE(TimerRuns(kTimerFmScan)) << "five ticks";
    SetTimer(frameWindow_, kTimerFmScan, 60000, nullptr);
    Tick(kTimerFmScan);
    EXPECT_FALSE(TimerRuns(kTimerFmScan)) << "the sixth";
}
