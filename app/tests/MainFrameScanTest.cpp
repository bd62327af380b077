// The frame's part of a channel scan, in this process on scripted devices:
// a thread of the test plays the device layer's scan thread, sending the
// notices to the frame once the progress dialog releases it, and answers the
// summary.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/MainFrame.h"
#include "app/resource.h"
#include "app/FrameScanHost.h"
#include "app/tests/FrameTestFixture.h"
#include "app/tests/ScanDialogAnswers.h"
#include "app/tests/ScriptedFrameDevices.h"
#include "lumarq/WindowMessages.h"
#include "scan/CableScanTask.h"
#include "scan/TerrScanTask.h"
#include "scan/stores/SatelliteFile.h"

namespace {

using lumarq::test::AnswerScanSummary;

// A list file's size on disk, -1 when it is not there.
long long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    // The size arrives as two 32-bit halves. The high one is widened before the shift, since
    // shifting a 32-bit value by 32 is undefined.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
using lumarq::test::FindDialogWith;
using lumarq::test::ItemText;
using lumarq::test::TransponderList;
using lumarq::test::kHangLimitMs;

// MFC expects one application object in the program. Constructing the global below registers it
// before the first test creates a frame.
class ScanTestApp : public CWinApp {
public:
    ScanTestApp() : CWinApp("Frame Scan Tests") {}
};
ScanTestApp g_app;

struct Program {
    const char* name;
    int videoPid;  // 0: radio
    int32_t frequency;
};

// A found chain as the device layer hands it over: heap records, shown.
ChannelRecord* FoundChain(std::initializer_list<Program> programs) {
    // The link variable points at the place where the next record's address belongs: first the
    // head, then the next field of the record just added. Programs keep their order without a
    // special case for the first, and an empty list returns null.
    ChannelRecord* head = nullptr;
    ChannelRecord** link = &head;
    for (const Program& p : programs) {
        // The braces zero the record, so its channel number is 0 and its next pointer ends the
        // chain until another record is linked on. The tests pass these records to the frame and
        // do not delete them.
        auto* record = new ChannelRecord{};
        record->shown = 1;
        record->sourceType = 2;
        record->tuning.frequency = p.frequency;
        record->service1.videoPid = p.videoPid;
        record->service2.streamKind = p.videoPid != 0 ? 1 : 0;
        // lstrcpynA stops one character short of the given size and adds the terminator, so a long
        // name is cut and not run into the next field.
        lstrcpynA(record->service1.programName, p.name, sizeof record->service1.programName);
        lstrcpynA(record->service2.nameCopy, p.name, sizeof record->service2.nameCopy);
        *link = record;
        link = &record->next;
    }
    return head;
}

// Joins name and channel number, as in "Sport#1", so that one vector comparison checks order,
// naming and numbering together. A null list gives an empty vector.
std::vector<std::string> Names(const ChannelRecord* list) {
    std::vector<std::string> names;
    for (; list != nullptr; list = list->next)
        names.push_back(list->service1.programName + std::string("#") + std::to_string(list->channelNumber));
    return names;
}

// The page that owns a job: keeps the notices it gets.
class OwnerWindow {
public:
    using Notice = std::tuple<UINT, WPARAM, LPARAM>;
    OwnerWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "ScanOwnerStandIn";
        // The result is not checked: a second owner in the same process finds the class already
        // registered, and CreateWindowExA uses that one.
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        // The notices are shared by all instances, so each new owner drops those of the test
        // before. Two owners at the same time would mix theirs.
        notices_.clear();
    }
    ~OwnerWindow() { DestroyWindow(window_); }
    void* Handle() const { return window_; }
    const std::vector<Notice>& Notices() const { return notices_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Depends on the owner's scan messages having consecutive numbers from
        // WM_APP_SCAN_JOB_DONE to WM_APP_SCAN_END. A message numbered outside this range would
        // reach DefWindowProcA and be missing from the comparison.
        if (message >= WM_APP_SCAN_JOB_DONE && message <= WM_APP_SCAN_END) {
            notices_.emplace_back(message, wParam, lParam);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // Static because the window procedure is a plain callback that gets no object pointer.
    static inline std::vector<Notice> notices_;
    HWND window_ = nullptr;
};

// Plays the device layer's scan thread: waits for the progress dialog's
// release, runs the steps (each gets the frame and the progress dialog),
// then keeps the summary's text and presses its OK.
class ScanThread {
public:
    using Step = std::function<void(HWND frame, HWND progress)>;
    // The thread starts while the object is still being constructed. It writes released and
    // summary, so thread_ has to stay the last member; declared earlier, it could run before they
    // are initialised and have its results overwritten.
    ScanThread(HWND frame, HANDLE release, std::vector<Step> steps)
        : thread_([this, frame, release, steps = std::move(steps)] {
              // The wait is bounded. If the release does not come, released stays false and the
              // test reports it.
              released = WaitForSingleObject(release, kHangLimitMs) == WAIT_OBJECT_0;
              const DWORD ui = GetWindowThreadProcessId(frame, nullptr);
              // The dialog is recognised by its Stop button among the windows of the frame's
              // thread, as the test has no handle to it.
              const HWND progress = FindDialogWith(ui, IDC_SCAN_STOP);
              for (const Step& step : steps)
                  step(frame, progress);
              summary = AnswerScanSummary(ui);
          }) {}
    // The steps refer to local variables of the test, so the thread has to end before those go out
    // of scope. The tests therefore put this object in an inner block.
    ~ScanThread() { thread_.join(); }

    bool released = false;
    std::string summary;

private:
    std::thread thread_;
};

// Ends a scan dialog that opens although no scan started, so that such a
// fault fails the test instead of hanging it.
class DialogWatch {
public:
    explicit DialogWatch(HWND frame)
        : thread_([this, frame] {
              const DWORD ui = GetWindowThreadProcessId(frame, nullptr);
              // Two things end the wait: the test is done, or a dialog with a Stop button has
              // appeared.
              lumarq::test::WaitFor([&] { return done_.load() || FindDialogWith(ui, IDC_SCAN_STOP) != nullptr; });
              if (done_)
                  return;
              opened = true;
              // Plays the end of a scan so that the progress dialog closes; the summary that
              // follows is answered next, and the blocked call on the window thread can return.
              SendMessageA(frame, WM_APP_SCAN_FINISHED, 0, 0);
              AnswerScanSummary(ui);
          }) {}
    ~DialogWatch() {
        // The flag has to be set before the join, otherwise the join would wait for a thread that
        // is still looking for a dialog.
        done_ = true;
        thread_.join();
    }
    std::atomic<bool> opened{false};

private:
    // Declared before thread_, because the thread reads the flag as soon as it starts.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// "satellite.dlt" with the one satellite Astra_0192 and its one transponder.
void WriteOneSatelliteDatabase(const std::string& path) {
    static_assert(sizeof(TransponderRecord) == 60, "the file holds the records raw");
    std::string bytes;
    auto word = [&](int32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    // Text fields are 20 bytes wide whatever the text's length; the rest is zeros. The longest one
    // used here, "Astra_0192.lst", has 14 characters.
    auto text = [&](const char* value) {
        char field[20] = {};
        std::strncpy(field, value, sizeof field);
        bytes.append(field, sizeof field);
    };
    // The order of the fields is the file's format. The result is 4 + 20 + 4 + 20 + 20 + 4 + 60 =
    // 132 bytes.
    word(1);
    text("Group");
    word(1);
    text("Astra_0192.lst");
    text("");
    word(1);
    TransponderRecord record{};
    record.frequency = 11836;
    record.rate = 27500;
    record.modulation = 1;
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// SendMessageA returns when the receiving window has handled the message, also from another
// thread. A step can therefore read the dialog's texts straight after a notice, and the result is
// the frame's answer: 0 for a notice it took, -1 for one it dropped.
LRESULT Send(HWND frame, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageA(frame, message, wParam, lParam);
}

class MainFrameScanTest : public lumarq::test::ScriptedFrameTest<> {
protected:
    MainFrameScanTest()
        : ScriptedFrameTest("lumarq_scan_",
                            "String160=Radio\r\nString161=Channel:\r\nString162=Scan Result\r\n"
                            "String176=Scan Progress\r\n") {}
    void SetUp() override {
        ScriptedFrameTest::SetUp();
        // A manual-reset event that starts unsignalled. Once set it stays set, so a test that runs
        // a second scan has to reset it in between.
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        script_.scanEvent = release_;
        // The list folders are made before the tests create their frame, so the lists merged after
        // a scan have a place to be saved.
        CreateDirectoryA(folder_.File("List").c_str(), nullptr);
        CreateDirectoryA(folder_.File("Favorite List").c_str(), nullptr);
    }
    void TearDown() override {
        // The base goes first because script_ still refers to the event, which is closed after
        // that.
        ScriptedFrameTest::TearDown();
        CloseHandle(release_);
    }
    // Not part of SetUp, so that a test can first script the device kinds or write the files the
    // frame is to find.
    void CreateFrame() {
        NewFrame();
        ASSERT_TRUE(LoadFrame());
        // Stops the frame's one-second timer, so that its ticks do not run in the middle of a
        // scripted scan.
        KillTimer(frameWindow_, kTimerSecond);
    }

    HANDLE release_ = nullptr;
};

TEST_F(MainFrameScanTest, CableListScanTellsTheOwnerDropsOneNoticeAfterCancelAndMergesWhatWasFound) {
    script_.kinds = 4;
    CreateFrame();
    // Sets both marks as a page would before its scan, so that the checks after the scan can show
    // them cleared.
    frame_->SetCablePageScan(TRUE);
    frame_->SetClearQamScan(TRUE);
    OwnerWindow owner;
    auto* job = new CCableScanTask(frame_->GetScanHost());
    frame_->SetCableScanJob(job);
    // Built before the scan so that their addresses can be compared with the notices later. After
    // the merge the addresses are compared but no longer followed.
    ChannelRecord* first = FoundChain({{"Sport", 101, 306000}, {"Jazz", 0, 306000}});
    ChannelRecord* second = FoundChain({{"No Name", 201, 314000}});
    std::string progressTexts;
    bool found = false;
    {
        ScanThread scan(frameWindow_, release_,
                        {[&](HWND frame, HWND progress) {
                             EXPECT_EQ(0, Send(frame, WM_APP_SCAN_PROGRESS, 1, 0));
                             EXPECT_EQ(0, Send(frame, WM_APP_SCAN_PROGRAMS, reinterpret_cast<WPARAM>(first), 2));
                             progressTexts = ItemText(progress, IDC_SCAN_TRANSPONDER) + " " +
                                             ItemText(progress, IDC_SCAN_DETAIL_COUNTS);
                             // The user cancels: the next notice is dropped, the dialog stays.
                             Send(progress, WM_COMMAND, MAKEWPARAM(IDC_SCAN_STOP, BN_CLICKED),
                                  reinterpret_cast<LPARAM>(GetDlgItem(progress, IDC_SCAN_STOP)));
                             // The progress notice after the cancel is answered with -1 and not
                             // passed to the owner. The drop covers this one notice: the programs
                             // sent next are accepted and still counted.
                             EXPECT_EQ(-1, Send(frame, WM_APP_SCAN_PROGRESS, 2, 0));
                             EXPECT_TRUE(IsWindowVisible(progress));
                             EXPECT_EQ(0, Send(frame, WM_APP_SCAN_PROGRAMS, reinterpret_cast<WPARAM>(second), 1));
                             EXPECT_EQ(0, Send(frame, WM_APP_SCAN_FINISHED));
                         }});
        // Blocks until the summary is answered, which is why the notices come from another thread.
        // With false the device is asked for type 3; the same call with true asks for type 10.
        found = job->ScanList(TransponderList({306000, 314000}), owner.Handle(), false);
        EXPECT_TRUE(scan.released);
        EXPECT_EQ("2 TV, 1 Radio", scan.summary);
    }
    EXPECT_TRUE(found);
    // Read after the block has joined the scan thread. "1/2" is the first of the two listed
    // frequencies, and the counts are those of the first chain: Sport has a video pid, Jazz has
    // none.
    EXPECT_EQ("1/2 1 TV, 1 Radio", progressTexts);
    EXPECT_EQ(3, script_.scanType);
    ASSERT_EQ(1u, script_.scanLists.size());
    EXPECT_EQ((std::vector<int32_t>{306000, 314000}), script_.scanLists[0]);
    // TP_START 2 was the dropped notice.
    const std::vector<OwnerWindow::Notice> notices = {
        {WM_APP_SCAN_TP_START, 1, 0},
        {WM_APP_SCAN_TP_RESULT, reinterpret_cast<WPARAM>(first), 2},
        {WM_APP_SCAN_TP_RESULT, reinterpret_cast<WPARAM>(second), 1},
        {WM_APP_SCAN_END, 0, 0},
    };
    // Comparing the whole vector checks the order too, and that the result notices carry the very
    // chains the device layer sent.
    EXPECT_EQ(notices, owner.Notices());
    EXPECT_EQ((std::vector<int>{0, 1, 0}), script_.scanStopRequests) << "cancel asks, the end closes";
    EXPECT_EQ(1, script_.sourceScanAborts);
    EXPECT_EQ(0, script_.scanTotal);

    EXPECT_EQ(nullptr, frame_->GetCableScanJob()) << "released with the merge";
    EXPECT_EQ(nullptr, frame_->GetScanProgressDialog());
    EXPECT_FALSE(frame_->IsCablePageScan());
    EXPECT_FALSE(frame_->IsClearQamScanSet());
    EXPECT_TRUE(frame_->IsScanFinishedMarked());
    // Both counts are back at 0 although two TV programs and a radio program were just found, so
    // they do not carry over into the next scan.
    EXPECT_EQ(0, frame_->GetTvCount());
    EXPECT_EQ(0, frame_->GetOtherProgramCount());
    // Numbering runs on across the two chains. The program called "No Name" comes third and is
    // named after its number, "TV 3".
    EXPECT_EQ((std::vector<std::string>{"Sport#1", "Jazz#2", "TV 3#3"}), Names(frame_->GetCableList()));
    EXPECT_EQ(Names(frame_->GetCableList()), Names(frame_->GetFavoriteList()));
    EXPECT_EQ(0u, frame_->GetSettings().powerMgr) << "keep-awake ended";
    // The merged list is on disk: header, count and the three records.
    EXPECT_EQ(24 + 4 + 3 * 992, FileSize(folder_.File("List\\Cable.lst")));
}

// A cable or ClearQAM page marks its range scans as it does its list
// scans; their end clears the marks, and scheduled recordings go on.
TEST_F(MainFrameScanTest, CableRangeScansClearTheirPagesMarksAtTheEnd) {
    script_.kinds = 4;
    CreateFrame();
    // The two rounds share one frame, so the second also shows that the first left nothing behind
    // that prevents a new scan.
    for (const bool clearQam : {false, true}) {
        SCOPED_TRACE(clearQam ? "ClearQAM range" : "cable range");
        frame_->SetCablePageScan(TRUE);
        frame_->SetClearQamScan(clearQam);
        auto* job = new CCableScanTask(frame_->GetScanHost());
        frame_->SetCableScanJob(job);
        job->SetRange({306000, 314000, 6900, 8, 64});
        {
            // The finish is the sole notice, so no program is found and ScanRange returns false.
            // The summary still opens and is answered by the scan thread.
            ScanThread scan(frameWindow_, release_, {[&](HWND frame, HWND) { Send(frame, WM_APP_SCAN_FINISHED); }});
            EXPECT_FALSE(job->ScanRange(clearQam)) << "nothing found";
            EXPECT_TRUE(scan.released);
        }
        // The event is still set from this round. Without the reset the next scan thread would
        // pass its wait at once and look for a progress dialog that may not be open yet.
        ResetEvent(release_);
        EXPECT_EQ(clearQam ? 9 : 2, script_.scanType);
        EXPECT_EQ(nullptr, frame_->GetCableScanJob());
        EXPECT_FALSE(frame_->IsScanBusy());
    }
}

TEST_F(MainFrameScanTest, TerrestrialRangeScanShowsTheDeviceStepsAndReplacesTheRescannedFrequency) {
    script_.kinds = 8;
    // The device's total appears as the 3 in "1/3". It fits the range: 474000, 482000 and 490000
    // are three steps of 8000.
    script_.scanTotal = 3;
    CreateFrame();
    // One stored program lies on a frequency the scan visits again and one at 522000, past the end
    // of the range, so the merge has something to replace and something to keep.
    frame_->SetTerrestrialList(FoundChain({{"Old", 301, 474000}, {"Keep", 302, 522000}}));
    auto* job = new CTerrScanTask(frame_->GetScanHost());
    frame_->SetTerrScanJob(job);
    job->SetRange({474000, 490000, 0, 0, 0, 0});
    // The blocks travel as pointers in the notices. They are declared outside the scan's block and
    // therefore outlive the thread that sends them.
    ScanParamBlock first{};
    first.frequency = 474000;
    first.rate = 8;
    ScanParamBlock second = first;
    second.frequency = 482000;
    std::string shownFirst;
    {
        ScanThread scan(frameWindow_, release_,
                        {[&](HWND frame, HWND progress) {
                             Send(frame, WM_APP_SCAN_PROGRESS, 1, reinterpret_cast<LPARAM>(&first));
                             // Read before the second notice is sent, because that one puts 482000
                             // in place of these values.
                             shownFirst = ItemText(progress, IDC_SCAN_FREQUENCY) + " " +
                                          ItemText(progress, IDC_SCAN_RATE) + " " +
                                          ItemText(progress, IDC_SCAN_TRANSPONDER);
                             Send(frame, WM_APP_SCAN_PROGRAMS,
                                  reinterpret_cast<WPARAM>(FoundChain({{"News", 401, 474000}})), 1);
                             Send(frame, WM_APP_SCAN_PROGRESS, 2, reinterpret_cast<LPARAM>(&second));
                             // A frequency without programs is reported as a null chain with the
                             // count 0; the total stays at one TV program.
                             Send(frame, WM_APP_SCAN_PROGRAMS, 0, 0);
                             Send(frame, WM_APP_SCAN_FINISHED);
                         }});
        EXPECT_TRUE(job->ScanRange());
        EXPECT_EQ("1 TV, 0 Radio", scan.summary);
    }
    EXPECT_EQ("474000 8 1/3", shownFirst);
    EXPECT_EQ(0, script_.scanType);
    ASSERT_EQ(1u, script_.scanBlocks.size());
    // A range reaches the device in two parts: its start in the parameter block and its end as the
    // one entry of the frequency list.
    EXPECT_EQ(474000, script_.scanBlocks[0].frequency);
    EXPECT_EQ((std::vector<int32_t>{490000}), script_.scanLists[0]) << "the range's end";
    // The frame keeps the values of the latest progress notice, so this is the second block and
    // not the start of the range.
    EXPECT_EQ(482000, frame_->GetScanBlock().frequency);
    EXPECT_EQ(2, frame_->GetScanTransponderNumber());
    EXPECT_EQ(nullptr, frame_->GetTerrScanJob());
    // The stored program of the rescanned frequency goes; the new one gets
    // the next number after the highest the frame held at its start (0).
    EXPECT_EQ((std::vector<std::string>{"Keep#0", "News#1"}), Names(frame_->GetTerrestrialList()));
}

TEST_F(MainFrameScanTest, SatelliteListScanShowsEachTransponderAndAppendsTheSatelliteToTheLists) {
    script_.kinds = 1;
    CreateFrame();
    OwnerWindow owner;
    auto* job = new CSatelliteFile(folder_.Path(), {}, frame_->GetScanHost());
    job->SetScanSettings({"0192", "Astra", 0, 0, 0, 0, 1, 9750, 10600, 1});
    // Agrees with the two frequencies passed to ScanList below and with the 2 in "1/2".
    job->SetTransponderCount(2);
    frame_->SetSatelliteScanJob(job);
    TransponderRecord first{};
    first.frequency = 11778;
    first.rate = 27500;
    first.modulation = 1;
    TransponderRecord second = first;
    second.frequency = 12188;
    second.modulation = 0;
    std::string shown;
    {
        ScanThread scan(frameWindow_, release_,
                        {[&](HWND frame, HWND progress) {
                             // Here the pointer leads to a TransponderRecord, while the
                             // terrestrial scan sends a ScanParamBlock with the same message. The
                             // frame must tell them apart by the kind of scan, as the number of
                             // the message does not.
                             Send(frame, WM_APP_SCAN_PROGRESS, 1, reinterpret_cast<LPARAM>(&first));
                             shown = ItemText(progress, IDC_SCAN_TRANSPONDER_LABEL) + " " +
                                     ItemText(progress, IDC_SCAN_TRANSPONDER);
                             Send(frame, WM_APP_SCAN_PROGRAMS,
                                  reinterpret_cast<WPARAM>(FoundChain({{"Sat One", 101, 11778}})), 1);
                             Send(frame, WM_APP_SCAN_PROGRESS, 2, reinterpret_cast<LPARAM>(&second));
                             Send(frame, WM_APP_SCAN_PROGRAMS,
                                  reinterpret_cast<WPARAM>(FoundChain({{"Sat Radio", 0, 12188}})), 1);
                             Send(frame, WM_APP_SCAN_FINISHED);
                         }});
        EXPECT_TRUE(job->ScanList(TransponderList({11778, 12188}), owner.Handle()));
        EXPECT_EQ("1 TV, 1 Radio", scan.summary);
    }
    // A list scan opens the compact layout.
    EXPECT_EQ("Transponder: 1/2", shown);
    EXPECT_EQ(5, script_.scanType);
    EXPECT_EQ(12188, frame_->GetScanTransponder().frequency) << "the transponder of the last notice";
    // Two transponders give a start and a result each, and the end makes five.
    ASSERT_EQ(5u, owner.Notices().size());
    EXPECT_EQ(WM_APP_SCAN_TP_START, std::get<0>(owner.Notices()[0]));
    // In the cable list scan this parameter is 0; a satellite start notice also carries a pointer
    // for its page.
    EXPECT_NE(0, std::get<2>(owner.Notices()[0])) << "with the frame's tuning values";
    EXPECT_EQ(WM_APP_SCAN_END, std::get<0>(owner.Notices()[4]));
    EXPECT_EQ(nullptr, frame_->GetSatelliteScanJob());
    const SatelliteListNode* lists = frame_->GetSatelliteLists();
    ASSERT_NE(nullptr, lists);
    EXPECT_STREQ("0192", lists->listName);
    ASSERT_NE(nullptr, lists->groups);
    // Each transponder becomes a group of its own under the satellite, yet the numbers run on: 1
    // in the first group, 2 in the second.
    EXPECT_EQ((std::vector<std::string>{"Sat One#1"}), Names(lists->groups->records));
    ASSERT_NE(nullptr, lists->groups->next);
    EXPECT_EQ((std::vector<std::string>{"Sat Radio#2"}), Names(lists->groups->next->records));
    // The favourites hold the programs of both groups in one flat chain with the same numbers.
    EXPECT_EQ((std::vector<std::string>{"Sat One#1", "Sat Radio#2"}), Names(frame_->GetFavoriteList()));
}

TEST_F(MainFrameScanTest, ScanThatDoesNotStartOpensNoDialogAndLeavesTheJobToItsPage) {
    script_.scanStarts = FALSE;
    CreateFrame();
    // A job on the stack suits a start that is refused. After a completed scan the frame releases
    // the job itself, which is why the tests with a running scan allocate it with new.
    CCableScanTask job(frame_->GetScanHost());
    frame_->SetCableScanJob(&job);
    OwnerWindow owner;
    EXPECT_FALSE(job.ScanList(TransponderList({306000}), owner.Handle(), true));
    // The script records the requested type even when it refuses the start, so this shows that the
    // request reached the device.
    EXPECT_EQ(10, script_.scanType);
    // The frame has to forget the job here, or it would be left with a pointer to an object that
    // ends with this test.
    EXPECT_EQ(nullptr, frame_->GetCableScanJob());
    EXPECT_TRUE(owner.Notices().empty());
    // After a refused start the frequency list still belongs to the test, which created it with
    // TransponderList.
    job.FreeTransponderList();
}

// Every job kind against a device manager that refuses the start: no
// dialog opens, the frame keeps neither the job nor a page's scan mark, and
// the job still holds the list its creator frees.
TEST_F(MainFrameScanTest, EveryJobKindThatDoesNotStartIsLeftToItsCreator) {
    script_.scanStarts = FALSE;
    // Written before the frame exists. The whole-satellite case is given no list and has to read
    // its transponder from this database.
    WriteOneSatelliteDatabase(folder_.File("satellite.dlt"));
    CreateFrame();
    FrameScanHost* host = frame_->GetScanHost();
    OwnerWindow owner;
    // Read while the job still lives and then returned by value, since the job ends with the
    // helper that made it.
    struct Outcome {
        bool started;
        bool keptByFrame;
        bool holdsList;
    };
    auto cable = [&](auto scan) {
        CCableScanTask job(host);
        frame_->SetCableScanJob(&job);
        const bool started = scan(job);
        // The list has to be looked at before the next line frees it.
        const Outcome outcome{started, frame_->GetCableScanJob() != nullptr, job.GetTransponderList() != nullptr};
        job.FreeTransponderList();
        return outcome;
    };
    auto terrestrial = [&](auto scan) {
        CTerrScanTask job(host);
        frame_->SetTerrScanJob(&job);
        const bool started = scan(job);
        const Outcome outcome{started, frame_->GetTerrScanJob() != nullptr, job.GetTransponderList() != nullptr};
        job.FreeTransponderList();
        return outcome;
    };
    auto satellite = [&](auto scan) {
        CSatelliteFile job(folder_.Path(), {}, host);
        // The number 0192 and the name Astra are the two parts of "Astra_0192.lst", the satellite
        // entry in the database written above.
        job.SetScanSettings({"0192", "Astra", 0, 0, 0, 0, 1, 9750, 10600, 1});
        frame_->SetSatelliteScanJob(&job);
        const bool started = scan(job);
        const Outcome outcome{started, frame_->GetSatelliteScanJob() != nullptr, job.GetTransponderList() != nullptr};
        job.FreeTransponderList();
        return outcome;
    };
    // The mode is the scan type the script is expected to record. Range scans hold no list, as
    // they are described by their limits alone.
    const struct {
        const char* name;
        int mode;
        bool holdsList;  // a list scan's list, or the records a whole satellite read
        std::function<Outcome()> run;
    } cases[] = {
        {"cable list", 3, true,
         [&] { return cable([&](CCableScanTask& j) { return j.ScanList(TransponderList({306000}), owner.Handle(), false); }); }},
        {"cable range", 2, false, [&] { return cable([&](CCableScanTask& j) { return j.ScanRange(false); }); }},
        {"ClearQAM list", 10, true,
         [&] { return cable([&](CCableScanTask& j) { return j.ScanList(TransponderList({57000}), owner.Handle(), true); }); }},
        {"ClearQAM range", 9, false, [&] { return cable([&](CCableScanTask& j) { return j.ScanRange(true); }); }},
        {"terrestrial list", 1, true,
         [&] { return terrestrial([&](CTerrScanTask& j) { return j.ScanList(TransponderList({506000}), owner.Handle()); }); }},
        {"terrestrial range", 0, false, [&] { return terrestrial([&](CTerrScanTask& j) { return j.ScanRange(); }); }},
        {"satellite list", 5, true,
         [&] { return satellite([&](CSatelliteFile& j) { return j.ScanList(TransponderList({11836}), owner.Handle()); }); }},
        {"whole satellite", 4, true,
         [&] { return satellite([&](CSatelliteFile& j) { return j.ScanWholeSatellite(); }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cable mark is set for every case, also for terrestrial and satellite jobs, to see
        // which jobs clear it. The ClearQAM mark is set just for types 9 and 10.
        frame_->SetCablePageScan(TRUE);
        frame_->SetClearQamScan(c.mode == 9 || c.mode == 10);
        Outcome outcome{};
        bool opened = false;
        {
            // The watch has to run before the scan is tried: a dialog opened by mistake would
            // block this thread inside c.run(), and another thread must be there to close it.
            DialogWatch watch(frameWindow_);
            outcome = c.run();
            // Copied out because the watch ends with this block.
            opened = watch.opened;
        }
        EXPECT_FALSE(outcome.started);
        EXPECT_FALSE(opened) << "no scan dialog";
        EXPECT_EQ(c.mode, script_.scanType);
        EXPECT_FALSE(outcome.keptByFrame);
        EXPECT_EQ(c.holdsList, outcome.holdsList);
        EXPECT_EQ(nullptr, frame_->GetScanProgressDialog());
        const bool cableJob = c.mode == 2 || c.mode == 3 || c.mode == 9 || c.mode == 10;
        // For type 3 the mark must be gone, for type 1 it must still be set. Comparing with FALSE
        // turns the BOOL into a bool, so that both sides have the same type.
        EXPECT_EQ(!cableJob, frame_->IsCablePageScan() != FALSE) << "only a cable job's own marks go";
        EXPECT_FALSE(frame_->IsClearQamScanSet());
    }
    EXPECT_TRUE(owner.Notices().empty());
    EXPECT_TRUE(script_.scanBlocks.empty()) << "the device layer kept nothing";
}

TEST_F(MainFrameScanTest, NoticesWithoutTheProgressDialogAreIgnored) {
    CreateFrame();
    const struct {
        UINT message;
        bool chain;
    } notices[] = {{WM_APP_SCAN_PROGRESS, false}, {WM_APP_SCAN_PROGRAMS, true}, {WM_APP_SCAN_FINISHED, false}};
    for (const auto& n : notices) {
        SCOPED_TRACE(n.message);
        // A dropped chain is the frame's to free.
        const WPARAM chain = n.chain ? reinterpret_cast<WPARAM>(FoundChain({{"Lost", 1, 306000}})) : 0;
        EXPECT_EQ(-1, Send(frameWindow_, n.message, chain, n.chain ? 1 : 0));
    }
    EXPECT_EQ(0, frame_->GetTvCount());
    EXPECT_TRUE(frame_->IsScanFinishedMarked()) << "the end is marked all the same";
}

TEST_F(MainFrameScanTest, AnalogChannelFoundIsAppendedOrOnlyMarkedForTheTvPageAndTheEndSavesTheList) {
    CreateFrame();
    // Channels count from 1, so channel 3 takes the third entry, 175250.
    frame_->SetAnalogChannelTable({55250, 62250, 175250});
    // The same record on the stack is sent three times. The frame has to make its own copies,
    // since the list ends up with two separate entries that outlast no pointer to this one.
    ChannelRecord found{};
    found.deviceSlot = 2;
    found.tunerInput = 1;
    frame_->SetAnalogPageScan(TRUE);
    // Channel 2 is answered with 0 like an accepted notice, although no entry is added to the
    // list.
    EXPECT_EQ(0, Send(frameWindow_, WM_APP_SCAN_PROGRAM_FOUND, reinterpret_cast<WPARAM>(&found), 2));
    EXPECT_EQ(nullptr, frame_->GetAnalogList()) << "the TV page's scan only marks its row";
    frame_->SetAnalogPageScan(FALSE);
    for (LPARAM channel : {3, 9}) {
        EXPECT_EQ(0, Send(frameWindow_, WM_APP_SCAN_PROGRAM_FOUND, reinterpret_cast<WPARAM>(&found), channel));
    }
    // The channel that was only marked counts as well: one from the page's scan and two that were
    // appended.
    EXPECT_EQ(3, frame_->GetTvCount());
    const ChannelRecord* record = frame_->GetAnalogList();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(4u, record->sourceType);
    EXPECT_EQ(3u, record->channelNumber);
    // The channel number is stored twice, as the program's number and as its input code, and it
    // also forms the names "TV 3" and "Provider3".
    EXPECT_EQ(3u, record->service1.inputCode);
    EXPECT_STREQ("TV 3", record->service1.programName);
    EXPECT_STREQ("TV 3", record->service2.nameCopy);
    EXPECT_STREQ("Provider3", record->service1.provider);
    EXPECT_EQ(1, record->service1.videoPid);
    EXPECT_EQ(1, record->service2.streamKind);
    // Slot and input come from the found record; the frame fills in the name, the number and the
    // frequency itself.
    EXPECT_EQ(2u, record->deviceSlot);
    EXPECT_EQ(1u, record->tunerInput);
    EXPECT_EQ(175250, record->tuning.lof1);
    ASSERT_NE(nullptr, record->next);
    EXPECT_EQ(0, record->next->tuning.lof1) << "channel 9 is past the table";
    EXPECT_EQ(nullptr, record->next->next);

    EXPECT_EQ(0, Send(frameWindow_, WM_APP_ANALOG_SCAN_DONE, 0, 0));
    EXPECT_EQ(2, frame_->GetAnalogChannelCount());
    // That is 2012 bytes: the header, the count and the two appended channels. Channel 2, marked
    // for the page, is not in the file.
    EXPECT_EQ(24 + 4 + 2 * 992, FileSize(folder_.File("List\\Analog.lst")));
}

TEST_F(MainFrameScanTest, ProgramAfterScanIsTheFirstFavouriteOnlyWhenTheCurrentOneIsNotListed) {
    CreateFrame();
    const struct {
        bool selectAfterScan;
        const char* current;
        const char* expected;
    } cases[] = {
        {true, "Gone", "Sport"},
        {true, "jazz", "jazz"},
        {false, "Gone", "Gone"},
    };
    frame_->SetFavoriteList(FoundChain({{"Sport", 101, 306000}, {"Jazz", 0, 306000}}));
    for (const auto& c : cases) {
        // The second case differs from the list's "Jazz" in its first letter alone. It still
        // counts as listed, and the current program keeps its own spelling.
        SCOPED_TRACE(c.current);
        frame_->SetSelectAfterScan(c.selectAfterScan ? TRUE : FALSE);
        lstrcpynA(frame_->GetCurrentProgram()->service1.programName, c.current, 256);
        frame_->SelectProgramAfterScan();
        EXPECT_STREQ(c.expected, frame_->GetCurrentProgram()->service1.programName);
        // In the favourites Sport is followed by Jazz. The current program must not take over that
        // link, because it stands alone and is not part of the chain.
        EXPECT_EQ(nullptr, frame_->GetCurrentProgram()->next);
    }
}

}  // namespace
