// Starting and finishing recordings in this process on scripted devices:
// the free-space limit, the record folder, the length dialog, the monitor's
// splits and full disks, and the names and catalogue of the finish. The
// frame's settling pauses are skipped and its clock stands still.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/RecordFileSystem.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "app/tests/FrameTestFixture.h"
#include "app/tests/ModalDialogAnswers.h"
#include "app/tests/ScanDialogAnswers.h"
#include "app/tests/ScriptedFrameDevices.h"
#include "lumarq/CommandIds.h"

namespace {

using lumarq::test::FakeDevices;
using lumarq::test::MessageBoxAnswers;
using lumarq::test::ModalDialogAnswers;
using Texts = std::vector<std::string>;

constexpr uint64_t kLimit = 838860800ULL;

class RecordTestApp : public CWinApp {
public:
    RecordTestApp() : CWinApp("Record Tests") {}
};
RecordTestApp g_app;

// The system's files with the volume's answers and refusals of the test.
class ScriptedFiles : public SystemRecordFileSystem {
public:
    bool diskKnown = true;
    uint64_t freeBytes = 100ULL * 1024 * 1024 * 1024;
    std::string fileSystem = "NTFS";
    uint64_t reportedSize = 0;   // 0: the file's own size
    int renamesRefused = 0;      // the next this many renames fail
    std::vector<std::string> renames;

    bool GetDiskSpace(const CString&, uint64_t& total, uint64_t& free) override {
        total = freeBytes * 2;
        free = freeBytes;
        return diskKnown;
    }
    CString GetFileSystemName(const CString&) override { return fileSystem.c_str(); }
    bool GetFileSize(const CString& path, uint64_t& size) override {
        if (!SystemRecordFileSystem::GetFileSize(path, size))
            return false;
        if (reportedSize != 0)
            size = reportedSize;
        return true;
    }
    bool Rename(const CString& from, const CString& to) override {
        renames.emplace_back(static_cast<const char*>(to));
        if (renamesRefused > 0) {
            --renamesRefused;
            return false;
        }
        return SystemRecordFileSystem::Rename(from, to);
    }
};

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class MainFrameRecordTest : public lumarq::test::ScriptedFrameTest<> {
protected:
    MainFrameRecordTest()
        : ScriptedFrameTest("lumarq_record_",
                            "String21=No folder\r\nString27=Low space\r\nString28=Disk full recording\r\n"
                            "String29=Disk full shifting\r\nString31=No rename\r\nString93=Stop it?\r\n"
                            "Dialog18=Records\r\n") {}

    void SetUp() override {
        ScriptedFrameTest::SetUp();
        NewFrame()->SetSettlePause([](DWORD) {});
        SYSTEMTIME start{2009, 3, 4, 5, 14, 7, 9, 0};
        auto clock = std::make_unique<FakeFrameClock>(start);
        clock_ = clock.get();
        frame_->SetClock(std::move(clock));
        auto files = std::make_unique<ScriptedFiles>();
        files_ = files.get();
        frame_->SetRecordFileSystem(std::move(files));
        ASSERT_TRUE(LoadFrame());
        KillTimer(frameWindow_, kTimerSecond);
        frame_->GetSettings().recordToHd = 1;
        frame_->GetSettings().recordDirectory = recordFolder_.c_str();
        script_.states[0] = kStateLive;
        SetProgram("+News/24");
    }

    void SetProgram(const char* name) {
        ChannelRecord* program = frame_->GetCurrentProgram();
        std::memset(program->service2.nameCopy, 0, sizeof program->service2.nameCopy);
        std::memcpy(program->service2.nameCopy, name,
                    std::min(std::strlen(name), sizeof program->service2.nameCopy));
        program->sourceType = 3;
        program->service1.audioPids[0] = 0x101;
        program->service2.streamKind = 1;
    }
    DeviceSlotState& Slot() { return frame_->GetSlotState(0); }
    std::string Recorded() const { return recordFolder_ + "(050309140709).tmp"; }
    std::string Final(const std::string& name) const { return recordFolder_ + name + ".mpg"; }
    bool TimerRuns(UINT_PTR id) { return KillTimer(frameWindow_, id) != FALSE; }
    // The catalogue's names and paths, in order.
    std::vector<std::string> Catalogue() {
        std::vector<std::string> entries;
        CRecordFileCatalog* catalog = frame_->GetRecordFileCatalog();
        for (int i = 0; i < catalog->GetCount(); ++i) {
            entries.push_back(std::string(catalog->GetAt(i)->FileName()) + " | " +
                              std::string(catalog->GetAt(i)->GetPath()));
        }
        return entries;
    }
    std::string Entry(const std::string& name, const std::string& path) { return name + " | " + path; }
    std::string RecordRcd() {
        std::ifstream in(folder_.File("Record.rcd"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The Record command, its length dialog answered with the button and
    // the status that follows hidden; the dialogs that showed.
    size_t RunRecordCommand(UINT button) {
        ModalDialogAnswers answers({{IDC_RECLEN_UNTIL_STOPPED, button}, {IDC_RECSTAT_DETAILS, IDC_RECSTAT_HIDE}});
        SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_RECORD, 0);
        return answers.Given();
    }

    std::string recordFolder_ = folder_.Path() + "\\Rec\\";
    ScriptedFiles* files_ = nullptr;
    FakeFrameClock* clock_ = nullptr;
};

// 800 MiB free refuses the start, one byte more allows it; a volume that
// cannot be asked does not stop it.
TEST_F(MainFrameRecordTest, FreeSpaceAtTheLimitRefusesTheStart) {
    const struct {
        bool known;
        uint64_t free;
        bool records;
    } cases[] = {{true, kLimit, false}, {true, kLimit + 1, true}, {true, 0, false}, {false, 0, true}};
    for (const auto& c : cases) {
        files_->diskKnown = c.known;
        files_->freeBytes = c.free;
        script_.states[0] = kStateLive;
        script_.recordStarts.clear();
        DeleteFileA(Recorded().c_str());
        MessageBoxAnswers boxes({});
        EXPECT_EQ(c.records ? TRUE : FALSE, frame_->BeginRecord()) << c.free;
        EXPECT_EQ(c.records ? kStateRecording : kStateLive, script_.states[0]) << c.free;
        EXPECT_EQ(c.records ? Texts{} : Texts{"Low space"}, boxes.texts) << c.free;
        ASSERT_EQ(c.records ? 1u : 0u, script_.recordStarts.size()) << c.free;
        if (c.records) {
            EXPECT_EQ(Recorded(), script_.recordStarts[0].path);
            EXPECT_EQ(1, script_.recordStarts[0].streamKind);
            EXPECT_EQ(0x101, script_.recordStarts[0].audioPid);
            EXPECT_STREQ(Recorded().c_str(), Slot().filePath);
            EXPECT_STREQ("+News/24", Slot().programName);
            EXPECT_TRUE(TimerRuns(kTimerRecordMonitor));
        }
        if (c.known) {
            EXPECT_EQ(c.free, frame_->GetFreeBytes());
        }
    }
}

// A folder that cannot be made refuses with "String21"; a start the source
// refuses with any code leaves the device live and nothing monitored.
TEST_F(MainFrameRecordTest, RefusedStartsLeaveTheDeviceLive) {
    frame_->GetSettings().recordDirectory = (folder_.Path() + "\\a\\ \\").c_str();
    {
        MessageBoxAnswers boxes({});
        EXPECT_FALSE(frame_->BeginRecord());
        EXPECT_EQ(Texts{"No folder"}, boxes.texts);
        EXPECT_TRUE(script_.recordStarts.empty());
    }
    frame_->GetSettings().recordDirectory = recordFolder_.c_str();
    for (int code : {static_cast<int>(E_FAIL), 1, -1, static_cast<int>(E_OUTOFMEMORY)}) {
        script_.recordStartResult = code;
        script_.recordWritesFile = false;
        MessageBoxAnswers boxes({});
        EXPECT_FALSE(frame_->BeginRecord()) << code;
        EXPECT_EQ(kStateLive, script_.states[0]) << code;
        EXPECT_STREQ("", Slot().filePath) << code;
        EXPECT_FALSE(TimerRuns(kTimerRecordMonitor)) << code;
        EXPECT_TRUE(boxes.texts.empty()) << code;
    }
}

// A temporary name another slot took in the same second gets the slot.
TEST_F(MainFrameRecordTest, ATakenTemporaryNameGetsTheSlot) {
    CreateDirectoryA(recordFolder_.c_str(), nullptr);
    std::ofstream(Recorded(), std::ios::binary) << "other slot";
    ASSERT_TRUE(frame_->BeginRecord());
    EXPECT_EQ(recordFolder_ + "(050309140709)_0.tmp", script_.recordStarts.at(0).path);
}

// The Record command records before it asks the length; Cancel deletes the
// recording, OK keeps it running until stopped.
TEST_F(MainFrameRecordTest, RecordCommandAsksTheLengthOfARunningRecording) {
    EXPECT_EQ(1u, RunRecordCommand(IDC_RECLEN_CANCEL));
    EXPECT_EQ(kStateLive, script_.states[0]);
    EXPECT_EQ(1u, script_.recordStarts.size());
    EXPECT_FALSE(Exists(Recorded())) << "the cancelled recording is deleted";
    EXPECT_TRUE(Catalogue().empty());
    EXPECT_FALSE(frame_->IsRecordCancelled());

    script_.recordingsStopped.clear();
    EXPECT_EQ(2u, RunRecordCommand(IDOK)) << "the status of the recording follows the length";
    EXPECT_EQ(kStateRecording, script_.states[0]);
    EXPECT_EQ(1000, Slot().lengthMinutes);
    EXPECT_TRUE(Exists(Recorded()));

    // Stop asks first, then finishes the recording under its final name.
    MessageBoxAnswers boxes({IDYES});
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_STOP, 0);
    EXPECT_EQ(Texts{"Stop it?"}, boxes.texts);
    EXPECT_EQ(kStateLive, script_.states[0]);
    EXPECT_EQ(std::vector<int>{-1}, script_.recordingsStopped);
    EXPECT_TRUE(Exists(Final("News24(05-03-09 14-07-09)")));
}

// Record on a recording device shows its status until it is hidden; the
// recording runs on.
TEST_F(MainFrameRecordTest, RecordWhileRecordingShowsTheStatus) {
    ASSERT_TRUE(frame_->BeginRecord());
    std::string program;
    std::string from;
    ModalDialogAnswers answers({{IDC_RECSTAT_DETAILS, IDC_RECSTAT_HIDE, [&](HWND dialog) {
                                     EXPECT_TRUE(frame_->IsRecordingStatusOpen());
                                     program = lumarq::test::ItemText(dialog, IDC_RECSTAT_PROGRAM);
                                     from = lumarq::test::ItemText(dialog, IDC_RECSTAT_FROM);
                                 }}});
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_RECORD, 0);
    EXPECT_EQ(1u, answers.Given());
    EXPECT_EQ("+News/24", program);
    EXPECT_EQ("14:07:09", from);
    EXPECT_FALSE(frame_->IsRecordingStatusOpen());
    EXPECT_EQ(kStateRecording, script_.states[0]);
    EXPECT_TRUE(script_.recordingsStopped.empty());
}

// A recording that ends while its status shows (here a full disk) closes
// the status with 0 and finishes the recording.
TEST_F(MainFrameRecordTest, ARecordingThatEndsClosesItsStatus) {
    ASSERT_TRUE(frame_->BeginRecord());
    MessageBoxAnswers boxes({});
    ModalDialogAnswers answers({{IDC_RECSTAT_DETAILS, 0, [&](HWND) {
                                     files_->freeBytes = kLimit;
                                     SendMessageA(frameWindow_, WM_TIMER, kTimerRecordMonitor, 0);
                                 }}});
    EXPECT_EQ(0, frame_->RunRecordingStatus());
    EXPECT_EQ(1u, answers.Given());
    EXPECT_FALSE(frame_->IsRecordingStatusOpen());
    EXPECT_EQ(Texts{"Disk full recording"}, boxes.texts);
    EXPECT_EQ(kStateLive, script_.states[0]);
    EXPECT_TRUE(Exists(Final("News24(05-03-09 14-07-09)")));
}

// The finish names the file after the program and its start, without the
// characters Windows forbids, and enters it in "Record.rcd".
TEST_F(MainFrameRecordTest, FinishNamesTheFileAndCataloguesIt) {
    const struct {
        const char* program;
        const char* name;
    } cases[] = {
        {"+News/24", "News24(05-03-09 14-07-09)"},
        {"a:b*c?d\"e<f>g|h\\i", "abcdefghi(05-03-09 14-07-09)"},
        {"Dots... ", "Dots(05-03-09 14-07-09)"},
    };
    for (const auto& c : cases) {
        SetProgram(c.program);
        script_.states[0] = kStateLive;
        ASSERT_TRUE(frame_->BeginRecord()) << c.program;
        frame_->StopRecord(0);
        EXPECT_EQ(kStateLive, script_.states[0]);
        EXPECT_FALSE(Exists(Recorded())) << c.program;
        EXPECT_TRUE(Exists(Final(c.name))) << c.program;
        EXPECT_STREQ("", Slot().filePath);
        EXPECT_EQ(0u, Slot().elapsedSeconds);
    }
    EXPECT_EQ((std::vector<std::string>{Entry(cases[0].name, Final(cases[0].name)),
                                        Entry(cases[1].name, Final(cases[1].name)),
                                        Entry(cases[2].name, Final(cases[2].name))}),
              Catalogue());
    const std::string stored = RecordRcd();
    EXPECT_NE(std::string::npos, stored.find(Final(cases[2].name))) << stored;
    EXPECT_NE(std::string::npos, stored.find("FILE_NUM")) << stored;
}

// A final name that is taken gets "_1" (or the next free number).
TEST_F(MainFrameRecordTest, ATakenFinalNameCountsOn) {
    CreateDirectoryA(recordFolder_.c_str(), nullptr);
    std::ofstream(Final("News24(05-03-09 14-07-09)"), std::ios::binary) << "earlier";
    std::ofstream(Final("News24(05-03-09 14-07-09)_1"), std::ios::binary) << "earlier";
    ASSERT_TRUE(frame_->BeginRecord());
    frame_->StopRecord(0);
    EXPECT_TRUE(Exists(Final("News24(05-03-09 14-07-09)_2")));
    EXPECT_EQ(std::vector<std::string>{Entry("News24(05-03-09 14-07-09)_2", Final("News24(05-03-09 14-07-09)_2"))},
              Catalogue());
}

// A refused name falls back to the current time; refused three times the
// file keeps its temporary name, gets no entry and "String31" is shown.
TEST_F(MainFrameRecordTest, RefusedRenamesFallBackThenKeepTheTemporaryFile) {
    files_->renamesRefused = 1;
    ASSERT_TRUE(frame_->BeginRecord());
    frame_->StopRecord(0);
    EXPECT_TRUE(Exists(Final("(05-03-09 14-07-09)")));
    EXPECT_EQ(std::vector<std::string>{Entry("(05-03-09 14-07-09).mpg", Final("(05-03-09 14-07-09)"))},
              Catalogue());

    DeleteFileA(Final("(05-03-09 14-07-09)").c_str());
    frame_->GetRecordFileCatalog()->RemoveAll();
    script_.states[0] = kStateLive;
    files_->renamesRefused = 3;
    files_->renames.clear();
    ASSERT_TRUE(frame_->BeginRecord());
    MessageBoxAnswers boxes({});
    frame_->StopRecord(0);
    EXPECT_EQ(Texts{"No rename"}, boxes.texts);
    EXPECT_EQ(3u, files_->renames.size());
    EXPECT_TRUE(Exists(Recorded()));
    EXPECT_TRUE(Catalogue().empty());
    EXPECT_EQ(kStateLive, script_.states[0]);
}

// On FAT32 a file of 4,000 MiB is split into a new part; on NTFS it is not.
// The parts are named after the first file; parts already recorded finish
// though the last file is missing.
TEST_F(MainFrameRecordTest, MonitorSplitsOnlyWhereTheVolumeIsNotNtfs) {
    ASSERT_TRUE(frame_->BeginRecord());
    files_->reportedSize = 4194304000ULL;
    files_->fileSystem = "NTFS";
    SendMessageA(frameWindow_, WM_TIMER, kTimerRecordMonitor, 0);
    EXPECT_TRUE(Slot().partFiles.empty());
    EXPECT_EQ(4194304000ULL, Slot().fileSize);
    EXPECT_STREQ("4000", Slot().sizeText);

    files_->fileSystem = "FAT32";
    files_->reportedSize = 4193999999ULL;
    SendMessageA(frameWindow_, WM_TIMER, kTimerRecordMonitor, 0);
    EXPECT_TRUE(Slot().partFiles.empty());
    files_->reportedSize = 4194304000ULL;
    SendMessageA(frameWindow_, WM_TIMER, kTimerRecordMonitor, 0);
    ASSERT_EQ(1u, Slot().partFiles.size());
    EXPECT_EQ(std::vector<int>{0}, script_.recordingsStopped);
    ASSERT_EQ(2u, script_.recordStarts.size());
    // The clock stands still: the second part's name is taken by the first.
    EXPECT_EQ(recordFolder_ + "(050309140709)_0.tmp", script_.recordStarts[1].path);
    EXPECT_EQ(0x101, script_.recordStarts[1].audioPid);
    clock_->Set(SYSTEMTIME{2009, 3, 4, 5, 14, 9, 9, 0});
    SendMessageA(frameWindow_, WM_TIMER, kTimerRecordMonitor, 0);
    ASSERT_EQ(2u, Slot().partFiles.size());
    EXPECT_EQ(recordFolder_ + "(050309140909).tmp", script_.recordStarts.at(2).path);
    files_->reportedSize = 0;

    // The last part's file went missing.
    DeleteFileA(Slot().filePath);
    frame_->StopRecord(0);
    const std::string base = "News24(05-03-09 14-07-09)";
    EXPECT_TRUE(Exists(Final(base)));
    EXPECT_TRUE(Exists(Final(base + ".-volume-02")));
    EXPECT_FALSE(Exists(Final(base + ".-volume-03")));
    EXPECT_EQ((std::vector<std::string>{Entry(base, Final(base)),
                                        Entry(base + ".-volume-02", Final(base + ".-volume-02"))}),
              Catalogue());
    EXPECT_TRUE(Slot().partFiles.empty());
}

// A full disk stops and finishes a recording ("String28") and takes a time
// shift back to live ("String29").
TEST_F(MainFrameRecordTest, AFullDiskEndsRecordingAndTimeShift) {
    ASSERT_TRUE(frame_->BeginRecord());
    files_->freeBytes = kLimit;
    {
        MessageBoxAnswers boxes({});
        SendMessageA(frameWindow_, WM_TIMER, kTimerRecordMonitor, 0);
        EXPECT_EQ(Texts{"Disk full recording"}, boxes.texts);
    }
    EXPECT_EQ(kStateLive, script_.states[0]);
    EXPECT_TRUE(Exists(Final("News24(05-03-09 14-07-09)")));
    EXPECT_EQ(1u, Catalogue().size());
    EXPECT_FALSE(TimerRuns(kTimerRecordMonitor));

    script_.states[1] = 6;
    {
        MessageBoxAnswers boxes({});
        frame_->MonitorRecording();
        EXPECT_EQ(Texts{"Disk full shifting"}, boxes.texts);
    }
    EXPECT_EQ(std::vector<int>{2}, script_.timeShiftOps);
    EXPECT_EQ(kStateLive, script_.states[1]);

    // An analog time shift that a full disk ends gives the A/V line back.
    script_.states[1] = kStateLive;
    frame_->GetCurrentProgram()->sourceType = 4;
    frame_->GetSettings().avAudioInput = 2;
    frame_->GetSettings().avAudioSelect = 1;
    files_->freeBytes = kLimit + 1;
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_TIME_SHIFTING, 0);
    ASSERT_EQ(6, script_.states[0]);
    ASSERT_TRUE(frame_->IsAvAudioLineTaken());
    script_.mixerCommands.clear();
    files_->freeBytes = kLimit;
    {
        MessageBoxAnswers boxes({});
        frame_->MonitorRecording();
        EXPECT_EQ(Texts{"Disk full shifting"}, boxes.texts);
    }
    EXPECT_EQ(kStateLive, script_.states[0]);
    EXPECT_FALSE(frame_->IsAvAudioLineTaken());
    EXPECT_EQ((std::vector<std::vector<int>>{{4, 0, 1, 0}}), script_.mixerCommands);

    files_->freeBytes = kLimit + 1;
    script_.states[1] = 6;
    MessageBoxAnswers boxes({});
    frame_->MonitorRecording();
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(6, script_.states[1]);
}

// Only a recording device returns to live when a finish runs.
TEST_F(MainFrameRecordTest, FinishLeavesADeviceThatDoesNotRecordInItsState) {
    for (int state : {2, 6, 7, 5}) {
        script_.states[0] = state;
        frame_->FinishRecord(0);
        EXPECT_EQ(state, script_.states[0]);
        EXPECT_TRUE(script_.recordingsStopped.empty());
    }
}

// The finish of an FM recording records from the mixer's last source again,
// or from the one before it when the last is the FM line, and turns the FM
// line off.
TEST_F(MainFrameRecordTest, AnFmFinishSelectsTheMixerSourceAgain) {
    ChannelRecord fm{};
    fm.sourceType = 10;
    const struct {
        int sources;
        DWORD fmLine;
        std::vector<std::vector<int>> commands;
    } cases[] = {
        {5, 4, {{24, 3, 0, -1}, {4, 0, 4, -1}}},
        {5, 2, {{24, 4, 0, -1}, {4, 0, 2, -1}}},
        {0, 3, {{4, 0, 3, -1}}},
    };
    for (const auto& c : cases) {
        script_.states[0] = kStateRecording;
        script_.playing[0] = &fm;
        script_.mixerSourceCount = c.sources;
        script_.mixerCommands.clear();
        frame_->GetSettings().fmAudioSelect = c.fmLine;
        frame_->FinishRecord(0);
        EXPECT_EQ(c.commands, script_.mixerCommands) << c.sources << " " << c.fmLine;
        EXPECT_EQ(kStateLive, script_.states[0]);
    }
    script_.playing[0] = nullptr;
}

// Record List and its recorded-files form open the sheet on the record
// list page, titled by the language file; the page drops catalogue entries
// whose files are gone.
TEST_F(MainFrameRecordTest, RecordListShowsTheCataloguedRecordings) {
    CreateDirectoryA(recordFolder_.c_str(), nullptr);
    for (UINT command : {ID_CMD_RECORD_LIST, ID_CMD_RECORD_LIST_REMOVE_CTR}) {
        CRecordFileCatalog* catalog = frame_->GetRecordFileCatalog();
        catalog->RemoveAll();
        for (const char* name : {"Kept", "Gone"}) {
            auto* entry = new CRecordFileInfo;
            const CString title(name);
            const CString path(Final(name).c_str());
            entry->FileName(&title);
            entry->FilePath(&path);
            ASSERT_TRUE(catalog->Add(entry));
        }
        std::ofstream(Final("Kept"), std::ios::binary) << "recorded";
        DeleteFileA(Final("Gone").c_str());
        std::string caption;
        std::string tab;
        int items = -1;
        ModalDialogAnswers answers({{IDC_RECLIST_LIST, IDCANCEL, [&](HWND sheet) {
                                         EXPECT_TRUE(frame_->IsRecordListOpen());
                                         char text[256] = {};
                                         GetWindowTextA(sheet, text, sizeof text);
                                         caption = text;
                                         TCITEMA item{};
                                         item.mask = TCIF_TEXT;
                                         item.pszText = text;
                                         item.cchTextMax = sizeof text;
                                         const auto tabs = reinterpret_cast<HWND>(
                                             SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
                                         SendMessageA(tabs, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
                                         tab = text;
                                         const auto page = reinterpret_cast<HWND>(
                                             SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                                         items = static_cast<int>(
                                             SendDlgItemMessageA(page, IDC_RECLIST_LIST, LVM_GETITEMCOUNT, 0, 0));
                                     }}});
        SendMessageA(frameWindow_, WM_COMMAND, command, 0);
        EXPECT_EQ(1u, answers.Given()) << command;
        EXPECT_EQ("Recording", caption) << command;
        EXPECT_EQ("Records", tab) << command;
        EXPECT_EQ(1, items) << command;
        EXPECT_EQ(std::vector<std::string>{Entry("Kept", Final("Kept"))}, Catalogue()) << command;
        EXPECT_FALSE(frame_->IsRecordListOpen()) << command;
    }
}

}  // namespace
