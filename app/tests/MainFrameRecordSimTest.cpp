// The frame records a playing program of the simulated receivers: the
// source filter writes a program stream, the stop gives it its final name
// and enters it in "Record.rcd"; a disk that fills stops the recording and
// keeps what was written. The recordings stay in LUMARQ_RECORD_FOLDER when
// it is set, for other makers' tools to read.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/RecordFileSystem.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "app/tests/ModalDialogAnswers.h"
#include "app/tests/ScriptedFrameDevices.h"
#include "app/tests/SimFrameTestFixture.h"
#include "device/DeviceManager.h"
#include "lumarq/CommandIds.h"
#include "testsupport/BroadcastChannels.h"
#include "testsupport/Com.h"
#include "testsupport/DebugOutputMonitor.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::Jan5;
using lumarq::test::MessageBoxAnswers;
using lumarq::test::ModalDialogAnswers;
using lumarq::test::WaitFor;

constexpr const char* kSimKey = "Software\\LumarqSim";

const char kDescription[] =
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=506000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=3101 name=\"Terra One\" pmt=0x100 video=0x201 audio=0x202\n";

class RecordSimTestApp : public CWinApp {
public:
    RecordSimTestApp() : CWinApp("Frame Record Simulated Tests") {}
};
RecordSimTestApp g_app;

long long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes)
               ? (static_cast<long long>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow
               : -1;
}

std::string FileHead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    return std::string(head, static_cast<size_t>(in.gcount()));
}

// The record folder's volume fills once the recording reached the bytes
// the source filter is let to write.
class FillingVolume : public SystemRecordFileSystem {
public:
    explicit FillingVolume(uint64_t fullAt) : fullAt_(fullAt) {}
    std::string recording;
    bool GetDiskSpace(const CString& folder, uint64_t& total, uint64_t& free) override {
        if (!SystemRecordFileSystem::GetDiskSpace(folder, total, free))
            return false;
        uint64_t size = 0;
        if (!recording.empty() && GetFileSize(recording.c_str(), size) && size >= fullAt_)
            free = 0;
        return true;
    }

private:
    uint64_t fullAt_;
};

class MainFrameRecordSimTest : public lumarq::test::SimFrameTest {
protected:
    MainFrameRecordSimTest()
        : SimFrameTest("lumarq_recordsim_", "String28=Disk full recording\r\nString93=Stop it?\r\n", kDescription) {}

    void SetUp() override {
        SimFrameTest::SetUp();
        // A run ended by its time limit never reached TearDown: its write
        // limit must not cut the recordings of the next.
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kSimKey, "RecordFailAfterBytes");
        if (const char* kept = std::getenv("LUMARQ_RECORD_FOLDER"))
            recordFolder_ = kept;
        if (recordFolder_.back() != '\\')
            recordFolder_ += '\\';
    }
    void CreateFrame(std::unique_ptr<IRecordFileSystem> files, std::unique_ptr<IFrameClock> clock = nullptr) {
        NewFrame();
        if (files)
            frame_->SetRecordFileSystem(std::move(files));
        if (clock)
            frame_->SetClock(std::move(clock));
        ASSERT_NO_FATAL_FAILURE(ShowFrame());
        frame_->GetSettings().recordToHd = 1;
        frame_->GetSettings().recordDirectory = recordFolder_.c_str();
        ASSERT_EQ(1u, records_.size());
    }
    // Plays Terra One and records it through the Record command (its
    // length until stopped, its status hidden); the path being written.
    std::string PlayAndRecord() {
        frame_->StartPlay(&records_[0]);
        EXPECT_TRUE(WaitFor([&] {
            return frame_->IsPlayReady() && frame_->IsPlaySettled() && !devices_->IsPlayThreadRunning();
        }));
        EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, -1));
        ModalDialogAnswers answers({{IDC_RECLEN_UNTIL_STOPPED, IDOK}, {IDC_RECSTAT_DETAILS, IDC_RECSTAT_HIDE}});
        SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_RECORD, 0);
        EXPECT_EQ(2u, answers.Given());
        EXPECT_EQ(kStateRecording, frame_->GetPlayState(FALSE, -1));
        return frame_->GetSlotState(0).filePath;
    }
    static constexpr int kOnce = 0;
    static constexpr int kDaily = 1;
    static constexpr int kWeekly = 2;
    static SYSTEMTIME Jan6(int hour, int minute, int second) { return Day(Jan5(hour, minute, second), 6, 2); }
    static SYSTEMTIME Jan7(int hour, int minute, int second) { return Day(Jan5(hour, minute, second), 7, 3); }
    static SYSTEMTIME Day(SYSTEMTIME time, int day, int weekDay) {
        time.wDay = static_cast<WORD>(day);
        time.wDayOfWeek = static_cast<WORD>(weekDay);
        return time;
    }

    // The frame on the clock of the test at 19:59:50 on Monday, 5 January,
    // with only the ticks the test sends, and Terra One its favourite.
    void CreateScheduledFrame() {
        auto clock = std::make_unique<FakeFrameClock>(Jan5(19, 59, 50));
        clock_ = clock.get();
        ASSERT_NO_FATAL_FAILURE(CreateFrame(nullptr, std::move(clock)));
        KillTimer(frameWindow_, kTimerSecond);
        frame_->SetFavoriteList(&records_[0]);
    }
    void TearDown() override {
        if (frame_ != nullptr)
            frame_->SetFavoriteList(nullptr);
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kSimKey, "RecordFailAfterBytes");
        SimFrameTest::TearDown();
    }
    // A task of the schedule for Terra One from 20:mm:00 to 20:mm:20 (mm the
    // minute; the recordings of one run need names of their own).
    CRecordTask* AddTerraOneTask(int mode, int minute) {
        auto* task = new CRecordTask;
        const CString name("Terra One");
        task->ChannelName(&name);
        const int frequency = records_[0].tuning.frequency;
        const int rate = records_[0].tuning.rate;
        const int polarization = records_[0].tuning.modulation;
        task->Frequency(&frequency);
        task->SymbolRate(&rate);
        task->Polarization(&polarization);
        task->RecordMode(&mode);
        task->SetStartTime(CTime(Jan5(20, minute, 0)));
        task->SetEndTime(CTime(Jan5(20, minute, 20)));
        frame_->GetRecordTaskList()->Add(task);
        return task;
    }
    void SecondAt(int hour, int minute, int second) {
        clock_->Set(Jan5(hour, minute, second));
        SendMessageA(frameWindow_, WM_TIMER, kTimerSecond, 0);
    }
    // The task of the minute is not due a second before it; the tick at
    // 20:mm and the given second plays and records Terra One; the recording
    // runs at 20:mm:19 and ends at 20:mm:20, finished under its start's name
    // and catalogued.
    void RecordsFromStartToEnd(int minute, int startSecond) {
        if (minute == 0)
            SecondAt(19, 59, 59);
        else
            SecondAt(20, minute - 1, 59);
        EXPECT_NE(kStateRecording, frame_->GetPlayState(FALSE, -1));
        SecondAt(20, minute, startSecond);
        ASSERT_TRUE(WaitFor([&] { return frame_->GetPlayState(FALSE, -1) == kStateRecording; }));
        const std::string recording = frame_->GetSlotState(0).filePath;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "(05012620%02d%02d).tmp", minute, startSecond);
        EXPECT_EQ(recordFolder_ + stamp, recording);
        ASSERT_TRUE(WaitFor([&] { return FileSize(recording) >= 1024 * 1024; })) << FileSize(recording);

        SecondAt(20, minute, 19);
        EXPECT_EQ(kStateRecording, frame_->GetPlayState(FALSE, -1));
        SecondAt(20, minute, 20);
        EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, -1));
        std::snprintf(stamp, sizeof stamp, "(05-01-26 20-%02d-%02d).mpg", minute, startSecond);
        const std::string final = recordFolder_ + "Terra One" + stamp;
        EXPECT_GE(FileSize(final), 1024 * 1024);
        EXPECT_EQ(-1, FileSize(recording));
        ASSERT_EQ(1, frame_->GetRecordFileCatalog()->GetCount());
        CRecordFileInfo* entry = frame_->GetRecordFileCatalog()->GetAt(0);
        EXPECT_STREQ(final.c_str(), entry->GetPath());
        EXPECT_GE(entry->GetLength(), 1);
        EXPECT_NE(std::string::npos, RecordRcd().find(final));
    }
    std::string FinalPath() {
        const CTime start = frame_->GetSlotState(0).startTime;
        return recordFolder_ + "Terra One" + static_cast<const char*>(start.Format("(%d-%m-%y %H-%M-%S)")) + ".mpg";
    }
    std::string RecordRcd() {
        std::ifstream in(folder_.File("Record.rcd"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool EndLogged(lumarq::test::DebugOutputMonitor& monitor, const std::string& begin, const std::string& end) {
        return WaitFor([&] {
            const std::vector<std::string> texts = monitor.TextsOf(GetCurrentProcessId());
            return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
                return text.rfind(begin, 0) == 0 && text.find(end) != std::string::npos;
            });
        });
    }

    std::string recordFolder_ = folder_.Path() + "\\Rec\\";
    FakeFrameClock* clock_ = nullptr;
};

}  // namespace

// Record writes Terra One as a program stream into a ".tmp" file; Stop
// finishes it as "Terra One(dd-mm-yy HH-MM-SS).mpg" in the catalogue, and
// the record list plays it.
TEST_F(MainFrameRecordSimTest, RecordingAPlayingProgramEndsAsACataloguedProgramStream) {
    lumarq::test::DebugOutputMonitor monitor;
    ASSERT_TRUE(monitor.Listening());
    ASSERT_NO_FATAL_FAILURE(CreateFrame(nullptr));
    const std::string recording = PlayAndRecord();
    ASSERT_NE(std::string::npos, recording.find(".tmp")) << recording;
    ASSERT_TRUE(WaitFor([&] { return FileSize(recording) >= 1024 * 1024; })) << FileSize(recording);
    const std::string final = FinalPath();

    MessageBoxAnswers boxes({IDYES});
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_STOP, 0);
    EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, -1));
    EXPECT_EQ(-1, FileSize(recording));
    EXPECT_GE(FileSize(final), 1024 * 1024);
    EXPECT_EQ(std::string("\0\0\1\xBA", 4), FileHead(final));
    EXPECT_TRUE(EndLogged(monitor, "sim record end: " + recording, " cc_errors=0 overruns=0 write_failed=0"));
    ASSERT_EQ(1, frame_->GetRecordFileCatalog()->GetCount());
    EXPECT_STREQ(final.c_str(), frame_->GetRecordFileCatalog()->GetAt(0)->GetPath());
    EXPECT_NE(std::string::npos, RecordRcd().find(final));

    // The record list plays the recording on the file device and closes.
    ModalDialogAnswers answers({{IDC_RECLIST_LIST, 0, [](HWND sheet) {
                                     const auto page =
                                         reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                                     LVITEMA item{};
                                     item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                                     item.state = LVIS_SELECTED | LVIS_FOCUSED;
                                     SendDlgItemMessageA(page, IDC_RECLIST_LIST, LVM_SETITEMSTATE, 0,
                                                         reinterpret_cast<LPARAM>(&item));
                                     PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_RECLIST_PLAY, BN_CLICKED),
                                                  reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_RECLIST_PLAY)));
                                 }}});
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_RECORD_LIST, 0);
    EXPECT_EQ(1u, answers.Given());
    EXPECT_FALSE(frame_->IsRecordListOpen());
    EXPECT_EQ(final, static_cast<const char*>(frame_->GetPlayingFilePath()));
    EXPECT_EQ(kStateFilePlay, frame_->GetPlayState(FALSE, devices_->GetFilePlayDevice()));
    EXPECT_TRUE(frame_->IsPlayedFileTv());
}

// Writes that fail once the disk is full: the monitor stops the recording
// with "String28", and what was written is kept, named and catalogued.
TEST_F(MainFrameRecordSimTest, AFullDiskStopsTheRecordingAndKeepsIt) {
    constexpr DWORD kFailAfter = 600000;
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, kSimKey, "RecordFailAfterBytes", REG_DWORD, &kFailAfter, sizeof kFailAfter);
    auto volume = std::make_unique<FillingVolume>(kFailAfter);
    FillingVolume* filling = volume.get();
    ASSERT_NO_FATAL_FAILURE(CreateFrame(std::move(volume)));
    const std::string recording = PlayAndRecord();
    filling->recording = recording;
    const std::string final = FinalPath();

    MessageBoxAnswers boxes({});
    EXPECT_TRUE(WaitFor([&] { return frame_->GetPlayState(FALSE, -1) == kStateLive; }));
    EXPECT_EQ(std::vector<std::string>{"Disk full recording"}, boxes.texts);
    EXPECT_EQ(static_cast<long long>(kFailAfter), FileSize(final));
    EXPECT_EQ(std::string("\0\0\1\xBA", 4), FileHead(final));
    ASSERT_EQ(1, frame_->GetRecordFileCatalog()->GetCount());
    EXPECT_STREQ(final.c_str(), frame_->GetRecordFileCatalog()->GetAt(0)->GetPath());
    EXPECT_NE(std::string::npos, RecordRcd().find(final));
}

// A Once task of the schedule plays Terra One when its start is due on the
// frame's clock, records it, and its end on that clock finishes the
// recording; the task is gone after its start.
TEST_F(MainFrameRecordSimTest, AScheduledTaskRecordsFromItsStartToItsEnd) {
    ASSERT_NO_FATAL_FAILURE(CreateScheduledFrame());
    AddTerraOneTask(kOnce, 0);
    ASSERT_NO_FATAL_FAILURE(RecordsFromStartToEnd(0, 0));
    EXPECT_EQ(0, frame_->GetRecordTaskList()->GetCount());
}

// A Daily task records the same way and moves on to the next day with one
// repetition less.
TEST_F(MainFrameRecordSimTest, ADailyTaskRecordsAndMovesToTheNextDay) {
    ASSERT_NO_FATAL_FAILURE(CreateScheduledFrame());
    CRecordTask* task = AddTerraOneTask(kDaily, 1);
    const int repeat = 1;
    const int times = 3;
    task->LoopRange(&repeat);
    task->LoopTimes(&times);
    ASSERT_NO_FATAL_FAILURE(RecordsFromStartToEnd(1, 0));
    ASSERT_EQ(1, frame_->GetRecordTaskList()->GetCount());
    EXPECT_EQ(CTime(Jan6(20, 1, 0)), task->GetStartTime());
    EXPECT_EQ(2, task->LoopTimes());
}

// A Weekly task on Monday and Wednesday whose start tick comes three
// seconds late still records from that tick to its end, and moves on to
// the Wednesday.
TEST_F(MainFrameRecordSimTest, AWeeklyTaskRecordsFromALateTickAndMovesToItsNextDay) {
    ASSERT_NO_FATAL_FAILURE(CreateScheduledFrame());
    CRecordTask* task = AddTerraOneTask(kWeekly, 2);
    const int mondayAndWednesday = (1 << 1) | (1 << 3);
    const int monday = 2;
    task->WeekMask(&mondayAndWednesday);
    task->StartWeekDay(&monday);
    ASSERT_NO_FATAL_FAILURE(RecordsFromStartToEnd(2, 3));
    ASSERT_EQ(1, frame_->GetRecordTaskList()->GetCount());
    EXPECT_EQ(CTime(Jan7(20, 2, 0)), task->GetStartTime());
}
