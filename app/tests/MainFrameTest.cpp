// The main frame in this process, on a scripted device manager: creation,
// refusal, the close and its questions, the registered close request and
// the download wait dialog.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ChannelListFiles.h"
#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/ViewerWindows.h"
#include "app/WindowPlacement.h"
#include "app/resource.h"
#include "app/tests/FrameTestFixture.h"
#include "app/tests/ScriptedFrameDevices.h"
#include "skin/windows/FavoriteListWnd.h"
#include "device/ChannelList.h"
#include "device/tests/TestFiles.h"
#include "skin/windows/MainPanel.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "testsupport/WaitFor.h"
#include "testsupport/WindowShot.h"

namespace {

using lumarq::test::BuildTreePath;
using lumarq::test::CopyFolder;
using lumarq::test::FindCardDialog;
using lumarq::test::MessageBoxAnswers;
using lumarq::test::WaitFor;

class FrameTestApp : public CWinApp {
public:
    FrameTestApp() : CWinApp("Frame Tests") {}
};
FrameTestApp g_app;

// A window of another program as the frame looks for it by title, keeping
// the messages it gets.
class PeerWindow {
public:
    PeerWindow(const char* className, const char* title) : className_(className) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = className;
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, className, title, WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), this);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~PeerWindow() {
        DestroyWindow(window_);
        UnregisterClassA(className_, GetModuleHandleA(nullptr));
    }
    PeerWindow(const PeerWindow&) = delete;
    PeerWindow& operator=(const PeerWindow&) = delete;

    // "message:wParam" of every message from WM_USER up and of WM_COMMAND.
    std::vector<std::string> log;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<PeerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self != nullptr && (message >= WM_USER || message == WM_COMMAND)) {
            self->log.push_back(std::to_string(message) + ":" + std::to_string(wParam));
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    const char* className_;
    HWND window_ = nullptr;
};

class MainFrameTest : public lumarq::test::ScriptedFrameTest<> {
protected:
    MainFrameTest()
        : ScriptedFrameTest("lumarq_frame_",
                            "String15=Downloading...\r\nString69=No device\r\nString93=Stop recording and quit?\r\n") {}

    static void SetUpTestSuite() {
        ScriptedFrameTest::SetUpTestSuite();
        g_uCloseMessage = RegisterWindowMessageA(WM_REGISTERED_CLOSE_NAME);
    }
    void SetUp() override {
        ScriptedFrameTest::SetUp();
        g_bCreateFailed = 0;
    }

    // The frame on the scripted devices; false when the creation refused.
    bool CreateFrame() {
        NewFrame();
        return LoadFrame();
    }
    bool FrameAlive() const { return IsWindow(frameWindow_) != FALSE; }
    void CloseFrame() {
        SendMessageA(frameWindow_, WM_CLOSE, 0, 0);
        if (!FrameAlive()) {
            frame_ = nullptr;
        }
    }
};

std::vector<HWND> Children(HWND parent, const char* className) {
    std::vector<HWND> found;
    for (HWND child = FindWindowExA(parent, nullptr, className, nullptr); child != nullptr;
         child = FindWindowExA(parent, child, className, nullptr)) {
        found.push_back(child);
    }
    return found;
}

TEST_F(MainFrameTest, CreationMakesFiveVideoWindowsAndFiveHiddenSubPlayDialogs) {
    ASSERT_TRUE(CreateFrame());
    char title[64] = {};
    GetWindowTextA(frameWindow_, title, sizeof title);
    EXPECT_STREQ("Lumarq", title);
    EXPECT_EQ(nullptr, GetMenu(frameWindow_));

    const std::vector<HWND> videoWindows = Children(frameWindow_, CMainFrame::kClassName);
    ASSERT_EQ(5u, videoWindows.size());
    int shown = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        CVideoWnd* video = frame_->GetVideoWnd(slot);
        ASSERT_NE(nullptr, video);
        EXPECT_EQ(slot, video->GetSlot());
        const LONG_PTR exStyle = GetWindowLongPtrA(video->m_hWnd, GWL_EXSTYLE);
        EXPECT_TRUE((exStyle & WS_EX_CONTROLPARENT) && (exStyle & WS_EX_TOOLWINDOW));
        shown += (GetWindowLongPtrA(video->m_hWnd, GWL_STYLE) & WS_VISIBLE) ? 1 : 0;
        EXPECT_EQ(slot != 0, video->GetShowFrame() != FALSE) << "only the active slot's window starts unframed";

        CSubPlayDlg* dialog = frame_->GetSubPlayDlg(slot);
        ASSERT_NE(nullptr, dialog);
        EXPECT_FALSE(IsWindowVisible(dialog->m_hWnd));
        EXPECT_EQ(frameWindow_, GetParent(dialog->m_hWnd));
    }
    EXPECT_EQ(1, shown) << "the active slot's video window";
    CloseFrame();
    EXPECT_FALSE(FrameAlive());
}

// The sub play windows and the panel translate keys with the frame's table,
// which LoadFrame loads from the viewer's resources.
TEST_F(MainFrameTest, SubPlayDialogsTranslateTheFramesAccelerators) {
    ASSERT_TRUE(CreateFrame());
    ASSERT_NE(nullptr, frame_->GetAcceleratorTable());
    CSubPlayDlg* dialog = frame_->GetSubPlayDlg(1);
    ASSERT_NE(nullptr, dialog);
    MSG key = {};
    key.hwnd = dialog->m_hWnd;
    key.message = WM_KEYDOWN;
    key.wParam = VK_END;
    key.lParam = 1;
    EXPECT_TRUE(dialog->PreTranslateMessage(&key)) << "End is the Stop accelerator";
    CloseFrame();
}

TEST_F(MainFrameTest, CreationMakesSevenOnScreenDisplaysOwnedByTheFrame) {
    ASSERT_TRUE(CreateFrame());
    for (int index = 0; index < CMainFrame::kOsdCreated; ++index) {
        SCOPED_TRACE(index);
        const HWND osd = frame_->GetOsd(index).GetSafeHwnd();
        ASSERT_NE(nullptr, osd);
        char title[16] = {};
        GetWindowTextA(osd, title, sizeof title);
        EXPECT_STREQ("CSkOSD", title);
        EXPECT_EQ(frameWindow_, GetWindow(osd, GW_OWNER));
        EXPECT_TRUE(GetWindowLongPtrA(osd, GWL_STYLE) & WS_POPUP);
        EXPECT_TRUE(GetWindowLongPtrA(osd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    }
    EXPECT_EQ(nullptr, frame_->GetOsd(CMainFrame::kOsdCreated).GetSafeHwnd());
    // The fixed display stays where it was made.
    RECT fixed{};
    GetWindowRect(frame_->GetOsd(CMainFrame::kOsdFixedPlace).m_hWnd, &fixed);
    EXPECT_EQ(100, fixed.left);
    EXPECT_EQ(100, fixed.top);
    const HWND mainText = frame_->GetOsd(CMainFrame::kOsdMainText).m_hWnd;
    CloseFrame();
    EXPECT_FALSE(FrameAlive());
    EXPECT_FALSE(IsWindow(mainText));
}

// Each slot's splitter callback sets that slot's own event.
// With the shipped skin in the program folder the frame makes its control
// panel, whose buttons follow the devices' allowed buttons and play state.
TEST_F(MainFrameTest, PanelButtonsFollowTheDevices) {
    std::string from = "Z:" LUMARQ_SKINS_DIR "/default";
    std::replace(from.begin(), from.end(), '/', '\\');
    const std::string to = folder_.File("Skins") + "\\default";
    CreateDirectoryA(folder_.File("Skins").c_str(), nullptr);
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((from + "\\*.*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            CopyFileA((from + "\\" + found.cFileName).c_str(), (to + "\\" + found.cFileName).c_str(), FALSE);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);

    ASSERT_TRUE(CreateFrame());
    CMainPanel* panel = frame_->GetMainPanel();
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(IsWindowVisible(panel->m_hWnd));
    EXPECT_EQ(frameWindow_, GetWindow(panel->m_hWnd, GW_OWNER));
    const auto enabled = [panel](int id) { return IsWindowEnabled(GetDlgItem(panel->m_hWnd, id)) != FALSE; };
    // Stopped with the stopped device's buttons (2097).
    EXPECT_TRUE(enabled(32771));
    EXPECT_FALSE(enabled(32773));
    EXPECT_FALSE(enabled(32778));
    // A new play state refreshes the panel: recording enables Record, and
    // the devices allow Stop.
    script_.buttonMask = 2097 | 2;
    frame_->SetPlayState(kStateRecording, FALSE, -1);
    EXPECT_TRUE(enabled(32773));
    EXPECT_TRUE(enabled(32778));
    // Stopped again, so that the close asks nothing.
    frame_->SetPlayState(kStateStopped, FALSE, -1);
    const HWND panelWindow = panel->m_hWnd;
    CloseFrame();
    EXPECT_FALSE(FrameAlive());
    EXPECT_FALSE(IsWindow(panelWindow));
}

TEST_F(MainFrameTest, SubtitleCallbackOfASlotSetsThatSlotsEventOnly) {
    ASSERT_TRUE(CreateFrame());
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ASSERT_NE(nullptr, script_.callbacks[slot]);
        ASSERT_NE(nullptr, g_hSubtitleEvents[slot]);
    }
    script_.callbacks[2](0);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        EXPECT_EQ(slot == 2 ? WAIT_OBJECT_0 : static_cast<DWORD>(WAIT_TIMEOUT),
                  WaitForSingleObject(g_hSubtitleEvents[slot], 0))
            << "slot " << slot;
    }
    CloseFrame();
}

// The monitor thread uses the frame: a window destroyed without a close
// (the frame goes with it) has ended the monitor by then.
TEST_F(MainFrameTest, DestroyedWithoutCloseEndsTheMonitor) {
    ASSERT_TRUE(CreateFrame());
    HANDLE monitor = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), frame_->GetDeviceMonitorThread(), GetCurrentProcess(), &monitor,
                                SYNCHRONIZE, FALSE, 0));
    DestroyWindow(frameWindow_);
    frame_ = nullptr;
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(monitor, 0));
    CloseHandle(monitor);
}

// Without receiver kinds the frame says so and refuses; a fresh
// installation keeps its mark.
TEST_F(MainFrameTest, NoDeviceKindRefusesWithString69) {
    script_.kinds = 0;
    MessageBoxAnswers answers({IDOK});
    EXPECT_FALSE(CreateFrame());
    EXPECT_EQ(1, g_bCreateFailed);
    EXPECT_EQ(std::vector<std::string>{"No device"}, answers.texts);
}

std::atomic<int> g_cardDialogSeen{0};

void CALLBACK PressOkOnCardDialog(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND dialog = FindCardDialog()) {
        ++g_cardDialogSeen;
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
}

// Without a receiver the dialog waits; OK refuses the creation, and a
// fresh installation's settings stay unwritten.
TEST_F(MainFrameTest, UnsupportedCardDialogOkRefusesTheCreation) {
    script_.initshowResult = 0;
    g_cardDialogSeen = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, PressOkOnCardDialog);
    EXPECT_FALSE(CreateFrame());
    KillTimer(nullptr, timer);
    EXPECT_GE(g_cardDialogSeen.load(), 1);
    EXPECT_EQ(1, g_bCreateFailed);
    HKEY key = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key));
}

TEST_F(MainFrameTest, CloseWithTwoRecordingDevicesAsksTwice) {
    struct Case {
        std::vector<int> answers;
        size_t questions;
        bool closes;
    };
    const Case cases[] = {
        {{IDNO}, 1, false},
        {{IDYES, IDNO}, 2, false},
        {{IDYES, IDYES}, 2, false},   // the current device cannot be stopped yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size());
        // Recording once the frame is up: its creation stops the other
        // devices.
        ASSERT_TRUE(CreateFrame());
        script_.states[0] = kStateRecording;
        script_.states[3] = kStateRecording;
        {
            MessageBoxAnswers answers(c.answers);
            CloseFrame();
            EXPECT_EQ(std::vector<std::string>(c.questions, "Stop recording and quit?"), answers.texts);
        }
        EXPECT_EQ(c.closes, !FrameAlive());
        if (c.answers.front() == IDYES) {
            EXPECT_EQ(kStateLive, script_.states[0]) << "the first recording stopped by the close";
        }
        DestroyWindow(frameWindow_);
        frame_ = nullptr;
    }
}

// A device that does not stop keeps the program running with its peers.
TEST_F(MainFrameTest, RefusedStopKeepsWindowMonitorAndPeers) {
    PeerWindow teletext("FrameTestTeletext", "Teletext Viewer");
    PeerWindow brimtool("FrameTestBrimtool", "Brimtool");
    script_.states[0] = kStateLive;
    ASSERT_TRUE(CreateFrame());
    ASSERT_TRUE(frame_->IsDeviceMonitorRunning());
    CloseFrame();
    EXPECT_TRUE(FrameAlive());
    EXPECT_TRUE(frame_->IsDeviceMonitorRunning());
    EXPECT_TRUE(frame_->IsDeviceMonitorPolling()) << "polling paused for the stop is resumed";
    // The stop's attempt resets the teletext viewer's pages; nothing closes.
    const std::string exitCommand = "273:57665";
    EXPECT_EQ(0, std::count(teletext.log.begin(), teletext.log.end(), exitCommand));
    EXPECT_TRUE(brimtool.log.empty());

    script_.states[0] = kStateStopped;
    CloseFrame();
    EXPECT_FALSE(FrameAlive());
    EXPECT_EQ(1, std::count(teletext.log.begin(), teletext.log.end(), exitCommand));
    EXPECT_TRUE(WaitFor([&] { return !brimtool.log.empty(); }));
    EXPECT_EQ(std::vector<std::string>{"273:57665"}, brimtool.log);
}

// Fast motion that reached the end or the start of the buffer places the
// device's slot there.
TEST_F(MainFrameTest, TrickBoundaryPlacesTheSlotAtTheBufferEdge) {
    ASSERT_TRUE(CreateFrame());
    frame_->GetSettings().maxTimeShiftSpan = 30;
    DeviceSlotState& slot = frame_->GetSlotState(1);
    slot.bufferPercent = 150;
    SendMessageA(frameWindow_, WM_APP_TRICK_BOUNDARY, 8, 1);
    EXPECT_EQ(100, slot.sliderPos);
    EXPECT_EQ(2700, slot.playSeconds);
    SendMessageA(frameWindow_, WM_APP_TRICK_BOUNDARY, 9, 1);
    EXPECT_EQ(0, slot.sliderPos);
    EXPECT_EQ(900, slot.playSeconds);
}

// A suspend (or, on Vista and later, any of the three events) with the
// devices stopped closes the program; a device that will not stop refuses
// the suspend and keeps the window.
TEST_F(MainFrameTest, PowerEventsCloseWhenStoppedAndRefuseWhenAStopFails) {
    constexpr LRESULT kDeny = 0x424D5144;
    ASSERT_TRUE(CreateFrame());
    frame_->GetSettings().autoClose = 0;
    const bool vista = frame_->GetOsVersionCode() == 20;
    EXPECT_EQ(0, SendMessageA(frameWindow_, WM_POWERBROADCAST, 7, 0));

    script_.states[0] = kStateLive;
    EXPECT_EQ(kDeny, SendMessageA(frameWindow_, WM_POWERBROADCAST, 0, 0));
    // On Vista the close is asked for even so, and refused by the close.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(kStateLive, script_.states[0]);
    EXPECT_TRUE(FrameAlive());

    script_.states[0] = kStateStopped;
    EXPECT_EQ(vista ? kDeny : TRUE, SendMessageA(frameWindow_, WM_POWERBROADCAST, 18, 0));
    EXPECT_TRUE(WaitFor([&] { return !FrameAlive(); }));
    frame_ = nullptr;
}

// Record files the start could not read are not overwritten by the close,
// and a schedule that was missing is not made.
TEST_F(MainFrameTest, CloseLeavesUnreadRecordFilesAsTheyAre) {
    const std::string garbled = "not a catalogue";
    for (const char* name : {"Record.rcd", "RecordFile.rcd"}) {
        std::ofstream(folder_.File(name), std::ios::binary) << garbled;
    }
    ASSERT_TRUE(CreateFrame());
    CloseFrame();
    ASSERT_FALSE(FrameAlive());
    for (const char* name : {"Record.rcd", "RecordFile.rcd"}) {
        std::ifstream in(folder_.File(name), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(garbled, text) << name;
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder_.File("Schedule.sch").c_str()));
}

// The program folder's copy in the per-user store that Vista and later
// redirect writes of the folder to, made for one test and removed after it
// with the folders it needed.
class VirtualStoreCopy {
public:
    explicit VirtualStoreCopy(const std::string& programFolder) {
        char localData[MAX_PATH] = {};
        SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, localData);
        root_ = std::string(localData) + "\\VirtualStore";
        folder_ = root_ + programFolder.substr(2);
        std::filesystem::create_directories(folder_);
    }
    ~VirtualStoreCopy() {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        for (std::filesystem::path made = std::filesystem::path(folder_).parent_path();
             made.string().size() >= root_.size() && std::filesystem::remove(made, error);
             made = made.parent_path()) {
        }
    }
    VirtualStoreCopy(const VirtualStoreCopy&) = delete;
    VirtualStoreCopy& operator=(const VirtualStoreCopy&) = delete;

    std::string File(const char* name) const { return folder_ + "\\" + name; }

private:
    std::string root_;
    std::string folder_;
};

// On Windows that redirects the program folder, a schedule found only in
// the redirected copy is the one the frame loads, and the close writes it
// back there, leaving the program folder without one.
TEST_F(MainFrameTest, AScheduleOnlyInTheVirtualStoreIsLoadedAndSavedThere) {
    NewFrame();
    ASSERT_EQ(20, frame_->GetOsVersionCode()) << "the prefix must report a redirecting Windows";
    const VirtualStoreCopy store(folder_.Path());
    const std::string schedule = store.File("Schedule.sch");
    std::ofstream(schedule, std::ios::binary)
        << "[RECORD_NUM]\r\nNumber=1\r\n[Record_0]\r\nChannelName=Terra One\r\nProgarmName=News\r\n"
           "StartTime=2000000000\r\nEndTime=2000001200\r\nRecordMode=0\r\n";
    ASSERT_TRUE(LoadFrame());
    CRecordTaskList* tasks = frame_->GetRecordTaskList();
    ASSERT_EQ(1, tasks->GetCount());
    EXPECT_EQ(CString("Terra One"), tasks->GetAt(0)->ChannelName());
    EXPECT_EQ(2000000000, tasks->GetAt(0)->GetStartTime().GetTime());

    auto* added = new CRecordTask;
    const CString second("Terra Two");
    added->ChannelName(&second);
    added->SetStartTime(CTime(2000003600));
    ASSERT_EQ(1, tasks->Add(added));
    CloseFrame();
    ASSERT_FALSE(FrameAlive());

    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder_.File("Schedule.sch").c_str()));
    EXPECT_EQ(2u, GetPrivateProfileIntA("RECORD_NUM", "Number", -1, schedule.c_str()));
    for (const auto& [section, channel] : {std::pair{"Record_0", "Terra One"}, std::pair{"Record_1", "Terra Two"}}) {
        char text[64] = {};
        GetPrivateProfileStringA(section, "ChannelName", "", text, sizeof text, schedule.c_str());
        EXPECT_STREQ(channel, text) << section;
    }
}

// The lists and the last played program come from the program folder at
// creation and go back on close, the favourites byte for byte and the last
// played program with a null link.
TEST_F(MainFrameTest, ListsAndLastProgramRoundTripThroughCreationAndClose) {
    CreateDirectoryA(folder_.File("Favorite List").c_str(), nullptr);
    const Bytes first = FixtureRecord({7, "Alpha", 11778, 27500, 0});
    const Bytes second = FixtureRecord({8, "Beta", 12110, 22000, 1});
    Bytes favourites = HeaderBytes("QVPGLIST VERSION3.0  ALL");
    Append(favourites, CountBytes(2));
    Append(favourites, first);
    Append(favourites, second);
    const std::string favouriteFile = lumarq::test::JoinPath(folder_.File("Favorite List"), "MyFavorite.lst");
    WriteFileBytes(favouriteFile, favourites);
    Bytes lastPlayed = second;
    PutU32(lastPlayed, 988, 0x00ABCDEF);
    WriteFileBytes(folder_.File("CurPlayProFile.txt"), lastPlayed);

    ASSERT_TRUE(CreateFrame());
    const ChannelRecord* list = frame_->GetFavoriteList();
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, list->next);
    EXPECT_TRUE(RecordMatches(*list, first));
    EXPECT_TRUE(RecordMatches(*list->next, second));
    EXPECT_EQ(8u, frame_->GetCurrentProgram()->channelNumber);
    EXPECT_EQ(nullptr, frame_->GetCurrentProgram()->next);
    CloseFrame();
    ASSERT_FALSE(FrameAlive());

    EXPECT_EQ(favourites, ReadFileBytes(favouriteFile));
    EXPECT_EQ(second, ReadFileBytes(folder_.File("CurPlayProFile.txt")));
}

// A record of the file layout as a heap record of a scan result.
ChannelRecord* ScannedRecord(const Bytes& bytes) {
    ChannelRecord* record = new ChannelRecord{};
    std::memcpy(record, bytes.data(), sizeof *record);
    record->part1Link = nullptr;
    record->part2Link = nullptr;
    record->next = nullptr;
    return record;
}

TEST_F(MainFrameTest, ScanMergeSavesTheListAndRebuildsTheFavoritesFromAllLists) {
    CreateDirectoryA(folder_.File("List").c_str(), nullptr);
    CreateDirectoryA(folder_.File("Favorite List").c_str(), nullptr);
    const Bytes sport = FixtureRecord({4, "Sport", 330000, 6900, 256});
    const Bytes news = FixtureRecord({12, "News", 506000, 8, 0});
    Bytes cable = HeaderBytes("QVPGLIST VERSION3.0  DCT");
    Append(cable, CountBytes(1));
    Append(cable, sport);
    WriteFileBytes(lumarq::test::JoinPath(folder_.File("List"), "Cable.lst"), cable);
    Bytes terrestrial = HeaderBytes("QVPGLIST VERSION3.0  DTT");
    Append(terrestrial, CountBytes(1));
    Append(terrestrial, news);
    WriteFileBytes(lumarq::test::JoinPath(folder_.File("List"), "Terrestrial.lst"), terrestrial);
    script_.kinds = 4 | 8;  // a cable and a terrestrial receiver

    ASSERT_TRUE(CreateFrame());
    EXPECT_EQ(12u, frame_->GetProgramNumberCounter()) << "numbering goes on from the lists' highest";
    Bytes fresh = FixtureRecord({0, "No Name", 346000, 6900, 256});
    frame_->MergeScannedCableList(ScannedRecord(fresh));
    EXPECT_EQ(13u, frame_->GetProgramNumberCounter());

    PutU32(fresh, 64, 13);
    std::memset(fresh.data() + 253, 0, 256);
    PutText(fresh, 253, "TV 13");
    std::memset(fresh.data() + 780, 0, 60);
    PutText(fresh, 780, "TV 13");
    Bytes merged = HeaderBytes("QVPGLIST VERSION3.0  DCT");
    Append(merged, CountBytes(2));
    Append(merged, sport);
    Append(merged, fresh);
    EXPECT_EQ(merged, ReadFileBytes(lumarq::test::JoinPath(folder_.File("List"), "Cable.lst")));

    // Cable before terrestrial, as copies of their own.
    const ChannelRecord* favourites = frame_->GetFavoriteList();
    ASSERT_NE(nullptr, favourites);
    EXPECT_TRUE(RecordMatches(*favourites, sport));
    ASSERT_NE(nullptr, favourites->next);
    EXPECT_EQ(13u, favourites->next->channelNumber);
    ASSERT_NE(nullptr, favourites->next->next);
    EXPECT_TRUE(RecordMatches(*favourites->next->next, news));
    EXPECT_EQ(nullptr, favourites->next->next->next);
    EXPECT_NE(frame_->GetCableList(), favourites);

    CloseFrame();
    ASSERT_FALSE(FrameAlive());
    Bytes favouriteFile = HeaderBytes("QVPGLIST VERSION3.0  ALL");
    Append(favouriteFile, CountBytes(3));
    Append(favouriteFile, sport);
    Append(favouriteFile, fresh);
    Append(favouriteFile, news);
    EXPECT_EQ(favouriteFile,
              ReadFileBytes(lumarq::test::JoinPath(folder_.File("Favorite List"), "MyFavorite.lst")));
}

TEST_F(MainFrameTest, ConstructionAsksTheOtherProgramToMakeWay) {
    PeerWindow kestrun("KestrunClass", "Kestrun");
    CMainFrame frame;
    EXPECT_EQ(std::vector<std::string>{"5025:0"}, kestrun.log);
}

// The registered request closes the topmost popup, then the frame.
TEST_F(MainFrameTest, RegisteredCloseEndsTopPopupThenFrame) {
    ASSERT_TRUE(CreateFrame());
    frame_->ShowWindow(SW_SHOW);
    CDialog popup(IDD_PLEASE_WAIT, frame_);
    ASSERT_TRUE(popup.Create(IDD_PLEASE_WAIT, frame_));
    popup.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return GetLastActivePopup(frameWindow_) == popup.m_hWnd; }));

    SendMessageA(frameWindow_, g_uCloseMessage, 2, 0);
    SendMessageA(frameWindow_, g_uCloseMessage, 1, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(popup.m_hWnd); }));
    EXPECT_TRUE(FrameAlive());

    SendMessageA(frameWindow_, g_uCloseMessage, 1, 0);
    EXPECT_TRUE(WaitFor([&] { return !FrameAlive(); }));
    frame_ = nullptr;
}

// What a thread timer sees of the wait dialog while it runs modally.
struct WaitDialogProbe {
    HWND frame = nullptr;
    std::vector<HWND> dialogs;   // with the download text
    std::string text;
};
WaitDialogProbe g_probe;

BOOL CALLBACK ProbeWindow(HWND window, LPARAM) {
    if (GetWindow(window, GW_OWNER) != g_probe.frame) {
        return TRUE;
    }
    if (HWND text = GetDlgItem(window, 0xFFFF)) {
        char buffer[64] = {};
        GetWindowTextA(text, buffer, sizeof buffer);
        g_probe.text = buffer;
        if (std::find(g_probe.dialogs.begin(), g_probe.dialogs.end(), window) == g_probe.dialogs.end()) {
            g_probe.dialogs.push_back(window);
        }
    }
    return TRUE;
}

// Runs in the dialog's modal loop: once the text shows, the download ends.
void CALLBACK ProbeTick(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), ProbeWindow, 0);
    if (!g_probe.text.empty()) {
        PostMessageA(g_probe.frame, WM_APP_DOWNLOAD_PROGRESS, 3, 0);
    }
}

// 1 opens the wait dialog, 4 shows "String15" without its dots, 3 ends it;
// 3 without a dialog, a second 1 while it is open and other values do
// nothing.
TEST_F(MainFrameTest, DownloadProgressOpensTextsAndClosesTheWaitDialog) {
    ASSERT_TRUE(CreateFrame());
    frame_->ShowWindow(SW_SHOW);
    SendMessageA(frameWindow_, WM_APP_DOWNLOAD_PROGRESS, 3, 0);
    SendMessageA(frameWindow_, WM_APP_DOWNLOAD_PROGRESS, 7, 0);

    g_probe = WaitDialogProbe{frameWindow_, {}, {}};
    PostMessageA(frameWindow_, WM_APP_DOWNLOAD_PROGRESS, 1, 0);
    PostMessageA(frameWindow_, WM_APP_DOWNLOAD_PROGRESS, 1, 0);
    PostMessageA(frameWindow_, WM_APP_DOWNLOAD_PROGRESS, 4, 0);
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, ProbeTick);
    // The wait ends once the modal loop has ended.
    EXPECT_TRUE(WaitFor([&] { return !g_probe.text.empty(); }));
    KillTimer(nullptr, timer);
    EXPECT_EQ("Downloading", g_probe.text);
    ASSERT_EQ(1u, g_probe.dialogs.size());
    EXPECT_FALSE(IsWindow(g_probe.dialogs.front()));
    EXPECT_TRUE(FrameAlive());
    CloseFrame();
}

// A favourite list of the test, on the heap as the frame frees it.
ChannelRecord* FixtureFavorites() {
    struct Row {
        int number;
        const char* name;
        uint32_t sourceType;
        int videoPid;
        bool scrambled;
    } const rows[] = {
        {1, "Das Erste", 1, 101, false}, {2, "ZDF", 1, 110, false},     {3, "arte", 3, 120, false},
        {7, "Sky Cinema", 1, 130, true}, {12, "Radio Bremen", 2, 0, false}, {21, "Deutschlandfunk", 1, 0, false},
        {33, "3sat", 3, 140, false},     {40, "Pay Sport", 2, 150, true},   {55, "Euronews", 1, 160, false},
    };
    ChannelRecord* head = nullptr;
    ChannelRecord** link = &head;
    for (const Row& row : rows) {
        auto* record = new ChannelRecord{};
        record->channelNumber = static_cast<uint32_t>(row.number);
        record->sourceType = row.sourceType;
        record->service1.videoPid = row.videoPid;
        record->service1.scrambled = row.scrambled ? 1 : 0;
        record->service2.streamKind = row.videoPid != 0 ? 1 : 0;
        lstrcpynA(record->service1.programName, row.name, sizeof record->service1.programName);
        *link = record;
        link = &record->next;
    }
    return head;
}

// Favorite List (and its key) shows the channel list window at the right
// screen edge, filled from the favourites, and hides it again.
TEST_F(MainFrameTest, FavoriteListShowsTheFilledListAtTheRightEdgeAndHidesIt) {
    CreateDirectoryA(folder_.File("Skins").c_str(), nullptr);
    CopyFolder(BuildTreePath(LUMARQ_SKINS_DIR) + "\\default", folder_.File("Skins\\default"));
    ASSERT_TRUE(CreateFrame());
    frame_->ShowWindow(SW_SHOW);
    frame_->SetFavoriteList(FixtureFavorites());
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_FAVORITE_LIST, 0);
    CFavoriteListWnd* list = frame_->GetFavoriteWindow();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(IsWindowVisible(list->m_hWnd));
    EXPECT_EQ(frameWindow_, GetWindow(list->m_hWnd, GW_OWNER));
    RECT placed{};
    GetWindowRect(list->m_hWnd, &placed);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), placed.right);
    EXPECT_LE(std::abs((placed.top + placed.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2), 1);
    CListCtrl* rows = list->GetViewList(list->GetActiveView());
    ASSERT_NE(nullptr, rows);
    EXPECT_EQ(7, rows->GetItemCount()) << "the free-to-air favourites";

    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_FAVORITE_LIST_KEY, 0);
    EXPECT_FALSE(IsWindowVisible(list->m_hWnd)) << "the key hides it as the command does";
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_FAVORITE_LIST, 0);
    EXPECT_TRUE(IsWindowVisible(list->m_hWnd));
    EXPECT_EQ(list, frame_->GetFavoriteWindow()) << "the same window shows again";

    list->UpdateWindow();
    EXPECT_TRUE(lumarq::test::SaveWindowShot(list->m_hWnd, BuildTreePath(LUMARQ_SCREENSHOT_DIR) + "\\channel_list.bmp"));

    const HWND listWindow = list->m_hWnd;
    CloseFrame();
    EXPECT_FALSE(FrameAlive());
    EXPECT_FALSE(IsWindow(listWindow));
}

// A skin entry other than the skin in use makes the panel and the list
// window again from it, the panel where it was; the skin in use, or an
// entry after the choice emptied the names, changes nothing.
TEST_F(MainFrameTest, SkinChoiceMakesThePanelAndTheListAgain) {
    CreateDirectoryA(folder_.File("Skins").c_str(), nullptr);
    CopyFolder(BuildTreePath(LUMARQ_SKINS_DIR) + "\\default", folder_.File("Skins\\default"));
    CopyFolder(BuildTreePath(LUMARQ_SKINS_DIR) + "\\default", folder_.File("Skins\\Second"));
    ASSERT_TRUE(CreateFrame());
    frame_->ShowWindow(SW_SHOW);
    ASSERT_NE(nullptr, frame_->GetMainPanel());
    const HWND panel = frame_->GetMainPanel()->m_hWnd;
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_FAVORITE_LIST, 0);
    ASSERT_NE(nullptr, frame_->GetFavoriteWindow());
    const HWND list = frame_->GetFavoriteWindow()->m_hWnd;

    frame_->SetSkinNames({"DEFAULT", "Second"});
    SendMessageA(frameWindow_, WM_COMMAND, ID_SKIN_FIRST, 0);
    EXPECT_EQ(panel, frame_->GetMainPanel()->m_hWnd) << "the skin in use";
    EXPECT_EQ(list, frame_->GetFavoriteWindow()->m_hWnd);

    SetWindowPos(panel, nullptr, 60, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT placed{};
    GetWindowRect(panel, &placed);
    SendMessageA(frameWindow_, WM_COMMAND, ID_SKIN_FIRST + 1, 0);
    EXPECT_STREQ("Second", frame_->GetSettings().skin);
    EXPECT_STREQ(FormatWindowPos(placed, 0), frame_->GetSettings().panelPos);
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_FALSE(IsWindow(list));
    ASSERT_NE(nullptr, frame_->GetMainPanel());
    const HWND newPanel = frame_->GetMainPanel()->m_hWnd;
    RECT again{};
    GetWindowRect(newPanel, &again);
    EXPECT_EQ(60, again.left);
    EXPECT_EQ(100, again.top);
    ASSERT_NE(nullptr, frame_->GetFavoriteWindow());
    EXPECT_TRUE(IsWindowVisible(frame_->GetFavoriteWindow()->m_hWnd)) << "open again as it was";

    SendMessageA(frameWindow_, WM_COMMAND, ID_SKIN_FIRST, 0);
    EXPECT_STREQ("Second", frame_->GetSettings().skin) << "the names were used up";
    EXPECT_EQ(newPanel, frame_->GetMainPanel()->m_hWnd);
    CloseFrame();
}

// The favourites are made again from the marked records of the satellite,
// cable and terrestrial lists, in that order, and saved; the open list
// window shows the new list.
TEST_F(MainFrameTest, FavoritesAreRebuiltFromTheMarkedRecordsOfTheLists) {
    CreateDirectoryA(folder_.File("Skins").c_str(), nullptr);
    CopyFolder(BuildTreePath(LUMARQ_SKINS_DIR) + "\\default", folder_.File("Skins\\default"));
    ASSERT_TRUE(CreateFrame());
    frame_->ShowWindow(SW_SHOW);
    const auto chain = [](std::initializer_list<std::pair<const char*, bool>> rows) {
        ChannelRecord* head = nullptr;
        ChannelRecord** link = &head;
        uint32_t number = 1;
        for (const auto& [name, marked] : rows) {
            auto* record = new ChannelRecord{};
            record->channelNumber = number++;
            record->shown = marked ? 1 : 0;
            record->service1.videoPid = 100;
            lstrcpynA(record->service1.programName, name, sizeof record->service1.programName);
            *link = record;
            link = &record->next;
        }
        return head;
    };
    auto* satellite = new SatelliteListNode;
    satellite->groups = new TransponderGroup{2, 0, 0, 0, chain({{"Sat A", true}, {"Sat B", false}}), nullptr};
    frame_->SetSatelliteLists(satellite);
    frame_->SetCableList(chain({{"Cable A", false}, {"Cable B", true}}));
    frame_->SetTerrestrialList(chain({{"Ter A", true}}));
    frame_->SetFavoriteList(chain({{"Old", true}}));
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_FAVORITE_LIST, 0);
    ASSERT_NE(nullptr, frame_->GetFavoriteWindow());

    CreateDirectoryA(folder_.File("Favorite List").c_str(), nullptr);
    frame_->RebuildFavoriteList();
    std::vector<std::string> names;
    for (const ChannelRecord* r = frame_->GetFavoriteList(); r != nullptr; r = r->next)
        names.emplace_back(r->service1.programName);
    EXPECT_EQ((std::vector<std::string>{"Sat A", "Cable B", "Ter A"}), names);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder_.File("Favorite List\\MyFavorite.lst").c_str()));
    CFavoriteListWnd* list = frame_->GetFavoriteWindow();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(IsWindowVisible(list->m_hWnd));
    CListCtrl* rows = list->GetViewList(list->GetActiveView());
    ASSERT_NE(nullptr, rows);
    EXPECT_EQ(3, rows->GetItemCount());
    frame_->SetSatelliteLists(nullptr);
    FreeSatelliteNodes(satellite);
    CloseFrame();
}

}  // namespace
