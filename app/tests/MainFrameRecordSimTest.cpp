// The frame records a playing program of the simulated receivers: the
// source filter writes a program stream, the stop gives it its final name
// and enters it in "Record.rcd"; a disk that fills stops the recording and
// keeps what was written. The recordings stay in LUMARQ_RECORD_FOLDER when
// it is set, for other makers' tools to read.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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
#include "app/tests/FrameTestFixture.h"
#include "app/tests/ScriptedFrameDevices.h"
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
using lumarq::test::WaitFor;

constexpr const char* kSettingsKey = "Software\\Nerova\\Solvane";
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

void RemoveSettings() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        RegDeleteTreeA(root, kSettingsKey);
}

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

// Presses OK in the record length dialog once it shows.
bool g_lengthAnswered = false;
BOOL CALLBACK FindLengthDialog(HWND window, LPARAM context) {
    if (GetDlgItem(window, IDC_RECLEN_UNTIL_STOPPED) != nullptr && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(context) = window;
        return FALSE;
    }
    return TRUE;
}
void CALLBACK AnswerLengthDialog(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindLengthDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr || g_lengthAnswered)
        return;
    g_lengthAnswered = true;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

class MainFrameRecordSimTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_HIDE);
        CMainFrame::RegisterFrameClass();
    }
    void SetUp() override {
        RemoveSettings();
        std::ofstream(folder_.File("English.txt"), std::ios::binary)
            << "String28=Disk full recording\r\nString93=Stop it?\r\n";
        g_strLanguageFile = folder_.File("English.txt").c_str();
        if (const char* kept = std::getenv("LUMARQ_RECORD_FOLDER"))
            recordFolder_ = kept;
        if (recordFolder_.back() != '\\')
            recordFolder_ += '\\';
    }
    void CreateFrame(std::unique_ptr<IRecordFileSystem> files, std::unique_ptr<IFrameClock> clock = nullptr) {
        frame_ = new CMainFrame;
        frame_->GetSettings().appPath = folder_.Path().c_str();
        if (files)
            frame_->SetRecordFileSystem(std::move(files));
        if (clock)
            frame_->SetClock(std::move(clock));
        g_app.m_pMainWnd = frame_;
        ASSERT_TRUE(frame_->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
        window_ = frame_->m_hWnd;
        frame_->ShowWindow(SW_SHOW);
        frame_->GetSettings().recordToHd = 1;
        frame_->GetSettings().recordDirectory = recordFolder_.c_str();
        devices_ = static_cast<CDeviceManager*>(frame_->GetDeviceManager());
        ASSERT_NE(nullptr, devices_);
        records_ = lumarq::test::ChannelRecordsOfDescription(kDescription);
        ASSERT_EQ(1u, records_.size());
        records_[0].channelNumber = 1;
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_))
            DestroyWindow(window_);
        g_app.m_pMainWnd = nullptr;
        g_strLanguageFile = "";
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kSimKey, "RecordFailAfterBytes");
        RemoveSettings();
    }

    // Plays Terra One and records it through the Record command; the path
    // being written.
    std::string PlayAndRecord() {
        frame_->StartPlay(&records_[0]);
        EXPECT_TRUE(WaitFor([&] {
            return frame_->IsPlayReady() && frame_->IsPlaySettled() && !devices_->IsPlayThreadRunning();
        }));
        EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, -1));
        g_lengthAnswered = false;
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, AnswerLengthDialog);
        SendMessageA(window_, WM_COMMAND, ID_CMD_RECORD, 0);
        KillTimer(nullptr, timer);
        EXPECT_TRUE(g_lengthAnswered);
        EXPECT_EQ(kStateRecording, frame_->GetPlayState(FALSE, -1));
        return frame_->GetSlotState(0).filePath;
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

    lumarq::test::ComInit com_{COINIT_APARTMENTTHREADED};
    lumarq::test::SimReceiverSetup sim_{kDescription, 0};
    lumarq::test::TempFolder folder_{"lumarq_recordsim_"};
    std::string recordFolder_ = folder_.Path() + "\\Rec\\";
    CMainFrame* frame_ = nullptr;
    HWND window_ = nullptr;
    CDeviceManager* devices_ = nullptr;
    std::vector<ChannelRecord> records_;
};

}  // namespace

// Record writes Terra One as a program stream into a ".tmp" file; Stop
// finishes it as "Terra One(dd-mm-yy HH-MM-SS).mpg" in the catalogue.
TEST_F(MainFrameRecordSimTest, RecordingAPlayingProgramEndsAsACataloguedProgramStream) {
    lumarq::test::DebugOutputMonitor monitor;
    ASSERT_TRUE(monitor.Listening());
    ASSERT_NO_FATAL_FAILURE(CreateFrame(nullptr));
    const std::string recording = PlayAndRecord();
    ASSERT_NE(std::string::npos, recording.find(".tmp")) << recording;
    ASSERT_TRUE(WaitFor([&] { return FileSize(recording) >= 1024 * 1024; })) << FileSize(recording);
    const std::string final = FinalPath();

    MessageBoxAnswers boxes({IDYES});
    SendMessageA(window_, WM_COMMAND, ID_CMD_STOP, 0);
    EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, -1));
    EXPECT_EQ(-1, FileSize(recording));
    EXPECT_GE(FileSize(final), 1024 * 1024);
    EXPECT_EQ(std::string("\0\0\1\xBA", 4), FileHead(final));
    EXPECT_TRUE(EndLogged(monitor, "sim record end: " + recording, " cc_errors=0 overruns=0 write_failed=0"));
    ASSERT_EQ(1, frame_->GetRecordFileCatalog()->GetCount());
    EXPECT_STREQ(final.c_str(), frame_->GetRecordFileCatalog()->GetAt(0)->GetPath());
    EXPECT_NE(std::string::npos, RecordRcd().find(final));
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
    auto clock = std::make_unique<FakeFrameClock>(Jan5(19, 59, 50));
    FakeFrameClock* frameClock = clock.get();
    ASSERT_NO_FATAL_FAILURE(CreateFrame(nullptr, std::move(clock)));
    KillTimer(window_, kTimerSecond);
    frame_->SetFavoriteList(&records_[0]);
    auto* task = new CRecordTask;
    const CString name("Terra One");
    task->ChannelName(&name);
    const int frequency = records_[0].tuning.frequency;
    const int rate = records_[0].tuning.rate;
    const int polarization = records_[0].tuning.modulation;
    task->Frequency(&frequency);
    task->SymbolRate(&rate);
    task->Polarization(&polarization);
    task->SetStartTime(CTime(Jan5(20, 0, 0)));
    task->SetEndTime(CTime(Jan5(20, 0, 20)));
    frame_->GetRecordTaskList()->Add(task);
    auto secondAt = [&](int hour, int minute, int second) {
        frameClock->Set(Jan5(hour, minute, second));
        SendMessageA(window_, WM_TIMER, kTimerSecond, 0);
    };

    secondAt(19, 59, 59);
    EXPECT_NE(kStateRecording, frame_->GetPlayState(FALSE, -1));
    secondAt(20, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return frame_->GetPlayState(FALSE, -1) == kStateRecording; }));
    const std::string recording = frame_->GetSlotState(0).filePath;
    EXPECT_EQ(recordFolder_ + "(050126200000).tmp", recording);
    ASSERT_TRUE(WaitFor([&] { return FileSize(recording) >= 1024 * 1024; })) << FileSize(recording);

    secondAt(20, 0, 19);
    EXPECT_EQ(kStateRecording, frame_->GetPlayState(FALSE, -1));
    secondAt(20, 0, 20);
    EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, -1));
    EXPECT_EQ(0, frame_->GetRecordTaskList()->GetCount());
    const std::string final = recordFolder_ + "Terra One(05-01-26 20-00-00).mpg";
    EXPECT_GE(FileSize(final), 1024 * 1024);
    EXPECT_EQ(-1, FileSize(recording));
    ASSERT_EQ(1, frame_->GetRecordFileCatalog()->GetCount());
    CRecordFileInfo* entry = frame_->GetRecordFileCatalog()->GetAt(0);
    EXPECT_STREQ(final.c_str(), entry->GetPath());
    EXPECT_GE(entry->GetLength(), 1);
    EXPECT_NE(std::string::npos, RecordRcd().find(final));
    frame_->SetFavoriteList(nullptr);
}
