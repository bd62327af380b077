// Starts the built viewer in processes of its own: single instance, the other
// program's guard, the refusal beside the data program, the About dialog, a
// close that saves what the start loaded, what its windows show on the
// simulated receivers, also once the receiver is unplugged, and a recording
// of its schedule made by its own clock.
#include <windows.h>
#include <commctrl.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/RegistryKey.h"
#include "app/RegistrySettings.h"
#include "app/resource.h"
#include "device/tests/TestFiles.h"
#include "lumarq/CommandIds.h"
#include "sim/receivers/ReceiverConfig.h"
#include "testsupport/BroadcastChannels.h"
#include "testsupport/DebugOutputMonitor.h"
#include "testsupport/PeerWindowProcess.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"
#include "testsupport/WindowShot.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Nerova\\Solvane";
constexpr const char* kDecoderKey = "Software\\Cyberlink";
constexpr const char* kFrameClass = "SolvaneClass";
constexpr const char* kDialogClass = "#32770";
constexpr const char* kOtherProgramMutex = "{7D8852F5-4684-4a73-96BC-9058DCD7EBD7}";
constexpr UINT kAboutCommand = 57664;
constexpr int kPlayCommand = 32771;
constexpr int kExtendPanelCommand = 32882;
constexpr WPARAM kMuteCommand = 32892;
constexpr WPARAM kVolumeIncreaseCommand = 32824;
constexpr WPARAM kPopCommand = 33199;
constexpr WPARAM kPipCommand = 33200;
constexpr WPARAM kSingleCommand = 33201;
constexpr const char* kOsdTitle = "CSkOSD";
constexpr WPARAM kChannelUpCommand = ID_CMD_CHANNEL_UP;
constexpr WPARAM kStopCommand = ID_CMD_STOP;
constexpr WPARAM kTimeShiftingCommand = ID_CMD_TIME_SHIFTING;
// The frame's pause between two Channel Up steps while the list is hidden.
constexpr WPARAM kChannelStepTimer = 109;

using lumarq::test::kHangLimitMs;
using lumarq::test::WaitFor;

// The build gives a path of the host; Wine's drive Z: is its root.
std::string ViewerPath() {
    std::string path = "Z:";
    for (const char* c = LUMARQ_VIEWER_EXE; *c != '\0'; ++c) {
        path += *c == '/' ? '\\' : *c;
    }
    return path;
}

struct WindowSearch {
    DWORD processId;   // 0: any process
    const char* className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if ((search.processId == 0 || owner == search.processId) && lstrcmpiA(name, search.className) == 0) {
        search.found.push_back(window);
    }
    return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD processId, const char* className) {
    WindowSearch search{processId, className, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ControlText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

// The build tree as the program sees it (drive Z: is the root of the host).
std::string HostPath(const char* path) {
    std::string windows = "Z:";
    for (const char* c = path; *c != '\0'; ++c) {
        windows += *c == '/' ? '\\' : *c;
    }
    return windows;
}

// The panel: the frame's shown dialog with the Play button.
HWND FindControlPanel(DWORD processId, HWND frame) {
    for (HWND dialog : TopLevelWindows(processId, kDialogClass)) {
        if (GetWindow(dialog, GW_OWNER) == frame && IsWindowVisible(dialog) &&
            GetDlgItem(dialog, kPlayCommand) != nullptr) {
            return dialog;
        }
    }
    return nullptr;
}

// The point (window coordinates) lies in the window's shape.
bool InShape(HWND window, int x, int y) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const bool inside = GetWindowRgn(window, region) != ERROR && PtInRegion(region, x, y);
    DeleteObject(region);
    return inside;
}

// What the screen shows of a window, written as a 24-bit BMP into the build
// tree.
void WriteScreenshot(HWND window, const char* name) {
    EXPECT_TRUE(lumarq::test::SaveWindowShot(window, HostPath(LUMARQ_SCREENSHOT_DIR) + "\\" + name + ".bmp"))
        << name;
}

using lumarq::test::CaptureScreenOf;
using lumarq::test::ScreenPixels;

// One run of the viewer. A run still alive at the end is ended by its handle.
class ViewerProcess {
public:
    ViewerProcess(const std::string& programFolder, const std::string& arguments = "") {
        const std::string exe = ViewerPath();
        std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  programFolder.c_str(), &startup, &info_) != FALSE;
    }
    ~ViewerProcess() {
        if (!started_) {
            return;
        }
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info_.hProcess, 1);
            WaitForSingleObject(info_.hProcess, kHangLimitMs);
        }
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    ViewerProcess(const ViewerProcess&) = delete;
    ViewerProcess& operator=(const ViewerProcess&) = delete;

    bool Started() const { return started_; }
    DWORD Id() const { return info_.dwProcessId; }

    // The frame once it is shown; null when the process ended without one.
    HWND WaitForFrame() const {
        HWND frame = nullptr;
        WaitFor(
            [&] {
                for (HWND window : TopLevelWindows(Id(), kFrameClass)) {
                    if (IsWindowVisible(window)) {
                        frame = window;
                        return true;
                    }
                }
                return HasExited();
            });
        return frame;
    }
    HWND WaitForDialog() const {
        HWND dialog = nullptr;
        WaitFor(
            [&] {
                for (HWND window : TopLevelWindows(Id(), kDialogClass)) {
                    if (IsWindowVisible(window)) {
                        dialog = window;
                        return true;
                    }
                }
                return HasExited();
            });
        return dialog;
    }
    bool WaitForExit() const { return WaitFor([&] { return HasExited(); }); }
    bool HasExited() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }

private:
    bool started_ = false;
    PROCESS_INFORMATION info_{};
};

bool KeyExists(HKEY root, const char* subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

void WriteMachineWide(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void WriteMachineWide(const char* name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

DWORD ReadSetting(const char* name, DWORD fallback) {
    CRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ);
    DWORD value = fallback;
    key.ReadDword(name, &value);
    return value;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A window of its own class, as another program would show it.
class ForeignWindow {
public:
    explicit ForeignWindow(const char* className, DWORD style = WS_OVERLAPPEDWINDOW) : className_(className) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = className;
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, className, "Test window", style, 0, 0, 200, 100, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    }
    ~ForeignWindow() {
        Destroy();
        UnregisterClassA(className_, GetModuleHandleA(nullptr));
    }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    HWND Handle() const { return window_; }
    void Destroy() {
        if (window_ != nullptr) {
            DestroyWindow(window_);
            window_ = nullptr;
        }
    }

private:
    const char* className_;
    HWND window_ = nullptr;
};

// Every test starts and ends without the viewer's settings.
class ViewerStartTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveSettings(); }
    void TearDown() override { RemoveSettings(); }

    static void RemoveSettings() {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            RegDeleteTreeA(root, kSettingsKey);
        }
        RegDeleteTreeA(HKEY_CURRENT_USER, kDecoderKey);
    }

    // The file the language names, wherever that leads from the Language folder.
    void WriteLanguageFile(const char* language, const std::string& lines) const {
        const std::string folder = program_.File("Language");
        CreateDirectoryA(folder.c_str(), nullptr);
        std::ofstream(folder + "\\" + language + ".txt", std::ios::binary) << lines;
    }

    // The shipped skin in the program folder, where the viewer looks for it.
    void InstallSkin(const char* skin) const {
        const std::string from = HostPath(LUMARQ_SKINS_DIR) + "\\" + skin;
        const std::string skins = program_.File("Skins");
        const std::string to = skins + "\\" + skin;
        CreateDirectoryA(skins.c_str(), nullptr);
        CreateDirectoryA(to.c_str(), nullptr);
        WIN32_FIND_DATAA found{};
        const HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
        ASSERT_NE(INVALID_HANDLE_VALUE, search);
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                ASSERT_TRUE(CopyFileA((from + "\\" + found.cFileName).c_str(), (to + "\\" + found.cFileName).c_str(),
                                      FALSE));
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }

    bool AnySettingsFile() const {
        return FileExists(program_.File("NewPageSetting.ini")) || FileExists(program_.File("WizardSetup.ini")) ||
               FileExists(program_.File("Class_.ini"));
    }

    lumarq::test::TempFolder program_;
};

TEST_F(ViewerStartTest, SecondStartEndsAtOnceAndRaisesTheRunningWindow) {
    ViewerProcess first(program_.Path());
    ASSERT_TRUE(first.Started());
    const HWND frame = first.WaitForFrame();
    ASSERT_NE(nullptr, frame);

    ForeignWindow other("ViewerStartTestWindow", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(WaitFor([&] {
        SetForegroundWindow(other.Handle());
        return GetForegroundWindow() == other.Handle();
    }));

    ViewerProcess second(program_.Path());
    ASSERT_TRUE(second.Started());
    EXPECT_TRUE(second.WaitForExit());
    EXPECT_TRUE(TopLevelWindows(second.Id(), kFrameClass).empty());
    EXPECT_EQ(1u, TopLevelWindows(0, kFrameClass).size());
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));

    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(first.WaitForExit());

    // The first run's mutex went with it: a new start comes up.
    ViewerProcess third(program_.Path());
    const HWND again = third.WaitForFrame();
    ASSERT_NE(nullptr, again);
    PostMessageA(again, WM_CLOSE, 0, 0);
    EXPECT_TRUE(third.WaitForExit());
}

TEST_F(ViewerStartTest, OtherProgramsMutexEndsTheStartSilently) {
    const HANDLE guard = CreateMutexA(nullptr, FALSE, kOtherProgramMutex);
    ASSERT_NE(nullptr, guard);
    {
        ViewerProcess viewer(program_.Path());
        ASSERT_TRUE(viewer.Started());
        EXPECT_TRUE(viewer.WaitForExit());
        EXPECT_TRUE(TopLevelWindows(viewer.Id(), kDialogClass).empty());
    }
    CloseHandle(guard);
    EXPECT_TRUE(TopLevelWindows(0, kFrameClass).empty());
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kSettingsKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_FALSE(AnySettingsFile());
}

// A fresh installation whose frame refuses to come up beside the data
// program keeps its first-run mark and writes nothing.
TEST_F(ViewerStartTest, RefusedStartBesideTheDataProgramSavesNothing) {
    WriteMachineWide("FirstRun", 2);
    ForeignWindow fernlink("FernlinkClass");
    ASSERT_NE(nullptr, fernlink.Handle());

    ViewerProcess viewer(program_.Path());
    const HWND box = viewer.WaitForDialog();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("Fernlink is running in your system, please close it first!", ControlText(box, 0xFFFF));
    PostMessageA(box, WM_COMMAND, IDOK, 0);

    EXPECT_TRUE(viewer.WaitForExit());
    EXPECT_TRUE(TopLevelWindows(viewer.Id(), kFrameClass).empty());
    EXPECT_EQ(2u, ReadSetting("FirstRun", 0));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_FALSE(AnySettingsFile());
}

// After the setup wizard a first run owes the user a sheet. While the frame
// cannot show one, the mark stays for a later start instead of being used up.
TEST_F(ViewerStartTest, FirstRunMarkStaysWhileNoFirstSheetCanOpen) {
    WriteMachineWide("FirstRun", 1);
    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    for (HWND dialog : TopLevelWindows(viewer.Id(), kDialogClass)) {
        EXPECT_FALSE(IsWindowVisible(dialog)) << "no sheet without pages";
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.WaitForExit());
    EXPECT_EQ(1u, ReadSetting("FirstRun", 99));
    EXPECT_TRUE(FileExists(program_.File("NewPageSetting.ini"))) << "the close saved the rest";
}

TEST_F(ViewerStartTest, DataProgramClosedWhileAskingLetsTheStartGoOn) {
    ForeignWindow fernlink("FernlinkClass");
    ViewerProcess viewer(program_.Path());
    const HWND box = viewer.WaitForDialog();
    ASSERT_NE(nullptr, box);
    fernlink.Destroy();
    PostMessageA(box, WM_COMMAND, IDOK, 0);

    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ("Lumarq", WindowText(frame));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit());
    EXPECT_EQ(0u, ReadSetting("FirstRun", 99));
}

// A language that names a file outside the Language folder is not read: the
// texts stay those of the resources.
TEST_F(ViewerStartTest, AboutShowsTheLanguageTextAndTheVersion) {
    struct Case {
        const char* language;
        const char* languageLines;
        const char* caption;
        const char* versionLine;
    };
    const Case cases[] = {
        {"ViewerTest", "Dialog0=About the viewer\r\n1469=Lumarq TV\r\n", "About the viewer", "Lumarq TV 9.8.7"},
        {"ViewerTest", "1470=Nothing else\r\n", "About Solvane", "Lumarq Version 9.8.7"},
        {"..\\ViewerTest", "Dialog0=Outside\r\n1469=Outside\r\n", "About Solvane", "Lumarq Version 9.8.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.languageLines);
        WriteLanguageFile(c.language, c.languageLines);
        WriteMachineWide("Language", c.language);
        WriteMachineWide("Version Information", "9.8.7");

        ViewerProcess viewer(program_.Path());
        const HWND frame = viewer.WaitForFrame();
        ASSERT_NE(nullptr, frame);
        PostMessageA(frame, WM_COMMAND, kAboutCommand, 0);
        const HWND about = viewer.WaitForDialog();
        ASSERT_NE(nullptr, about);
        EXPECT_EQ(c.caption, WindowText(about));
        EXPECT_EQ(c.versionLine, ControlText(about, 1977));
        PostMessageA(about, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }));

        PostMessageA(frame, WM_CLOSE, 0, 0);
        EXPECT_TRUE(viewer.WaitForExit());
        RemoveSettings();
    }
}

// Every value gets a value unlike its default before the start; after the
// close the key holds what the start read, but for the positions of the
// windows as they were at the close.
TEST_F(ViewerStartTest, CloseSavesWhatTheStartLoaded) {
    RegistrySettings seed;
    const auto& entries = RegistrySettings::Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const RegistryEntry& entry = entries[i];
        const int n = static_cast<int>(i);
        switch (entry.kind) {
        case RegistryKind::Dword:
            seed.*entry.dword =
                (entry.flags & RegistryFlag::OnlyOneCounts) ? (entry.dwordDefault == 1 ? 0 : 1) : 1000 + n;
            break;
        case RegistryKind::Text:
            seed.*entry.text = CString("C:\\Value ") + std::to_string(n).c_str();
            break;
        case RegistryKind::IntText:
        case RegistryKind::IntList:
            for (int j = 0; j < entry.count; ++j) {
                entry.ints(seed)[j] = -(n * 100 + j);
            }
            break;
        case RegistryKind::Position:
            break;
        case RegistryKind::Password:
            ASSERT_TRUE(seed.password.Set("2468"));
            break;
        }
    }
    seed.appPath = program_.Path().c_str();
    seed.language = "ViewerTest";
    WindowPositions windows;
    windows.frameRect = RECT{40, 30, 640, 480};
    windows.guideRect = RECT{31, 32, 33, 34};
    windows.guideMaximised = true;
    seed.Save(windows);
    // Values the viewer reads and never writes, as the installation leaves them.
    WriteMachineWide("Enable FM Play", 1);
    WriteMachineWide("H264DecoderType", 5);
    WriteMachineWide("SetBurnWay", 3);
    WriteMachineWide("Version Information", "9.8.7");

    RegistrySettings before;
    before.Load();

    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    RECT frameRect{};
    GetWindowRect(frame, &frameRect);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.WaitForExit());

    RegistrySettings after;
    after.Load();
    for (const RegistryEntry& entry : entries) {
        SCOPED_TRACE(entry.name);
        switch (entry.kind) {
        case RegistryKind::Dword:
            // A start after a guarded run gives the power settings back.
            if (std::string(entry.name) == "PowerMgr") {
                EXPECT_EQ(0u, after.*entry.dword);
            } else {
                EXPECT_EQ(before.*entry.dword, after.*entry.dword);
            }
            break;
        case RegistryKind::Text:
            EXPECT_STREQ(before.*entry.text, after.*entry.text);
            break;
        case RegistryKind::Position:
            break;   // below
        case RegistryKind::IntText:
        case RegistryKind::IntList:
            for (int j = 0; j < entry.count; ++j) {
                EXPECT_EQ(entry.ints(before)[j], entry.ints(after)[j]) << j;
            }
            break;
        case RegistryKind::Password:
            EXPECT_EQ(before.password.StoredForm(), after.password.StoredForm());
            EXPECT_STREQ(before.password.StoredText(), after.password.StoredText());
            break;
        }
    }
    EXPECT_EQ(5u, after.h264DecoderType);
    EXPECT_STREQ("9.8.7", after.versionInformation);
    EXPECT_STREQ("32,34,31,33,1", after.epgWindowPos);
    EXPECT_STREQ(FormatWindowPos(frameRect, 0), after.playWindowPos);
    EXPECT_STREQ("0,0,0,0,0", after.panelPos) << "no control panel yet";

    EXPECT_TRUE(FileExists(program_.File("NewPageSetting.ini")));
    EXPECT_TRUE(FileExists(program_.File("WizardSetup.ini")));
    EXPECT_TRUE(FileExists(program_.File("Class_ViewerTest.ini")));
}

// The frame of the built viewer on the simulated receivers: no menu, a
// video window per slot (the active one shown) and a hidden sub-play
// dialog per slot.
TEST_F(ViewerStartTest, FrameHasNoMenuAndAVideoWindowAndSubPlayDialogPerSlot) {
    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ("Lumarq", WindowText(frame));
    EXPECT_EQ(nullptr, GetMenu(frame));

    int videoWindows = 0;
    for (HWND child = FindWindowExA(frame, nullptr, kFrameClass, nullptr); child != nullptr;
         child = FindWindowExA(frame, child, kFrameClass, nullptr)) {
        ++videoWindows;
    }
    EXPECT_EQ(5, videoWindows);
    int subPlayDialogs = 0;
    for (HWND dialog : TopLevelWindows(viewer.Id(), kDialogClass)) {
        if (GetWindow(dialog, GW_OWNER) == frame) {
            ++subPlayDialogs;
            EXPECT_FALSE(IsWindowVisible(dialog));
        }
    }
    EXPECT_EQ(5, subPlayDialogs);

    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit());
}

// Favorite List shows the channel list window: owned by the frame, at the
// right screen edge and centred vertically, its shown list filled with the
// favourites the start read; the second press hides it.
TEST_F(ViewerStartTest, FavoriteListShowsTheFilledListAtTheRightScreenEdgeAndHidesIt) {
    InstallSkin("default");
    CreateDirectoryA(program_.File("Favorite List").c_str(), nullptr);
    Bytes favourites = HeaderBytes("QVPGLIST VERSION3.0  ALL");
    Append(favourites, CountBytes(2));
    for (const FixtureValues& values : {FixtureValues{7, "Alpha", 11778, 27500, 0},
                                        FixtureValues{8, "Beta", 12110, 22000, 1}}) {
        // Free satellite TV: every view of the digital programs takes it.
        Bytes record = FixtureRecord(values);
        record[offsetof(ChannelRecord, service1) + offsetof(ServicePart1, scrambled)] = 0;
        PutU32(record, offsetof(ChannelRecord, service1) + offsetof(ServicePart1, videoPid), 0x100 + values.number);
        PutU32(record, offsetof(ChannelRecord, sourceType), 1);
        Append(favourites, record);
    }
    WriteFileBytes(program_.File("Favorite List") + "\\MyFavorite.lst", favourites);

    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    SendMessageA(frame, WM_COMMAND, ID_CMD_FAVORITE_LIST, 0);
    // The list window is the frame's visible dialog that holds list views
    // (the control panel is another such dialog).
    const auto listViews = [](HWND dialog) {
        std::vector<HWND> views;
        for (HWND child = FindWindowExA(dialog, nullptr, nullptr, nullptr); child != nullptr;
             child = FindWindowExA(dialog, child, nullptr, nullptr)) {
            for (HWND inner = FindWindowExA(child, nullptr, WC_LISTVIEWA, nullptr); inner != nullptr;
                 inner = FindWindowExA(child, inner, WC_LISTVIEWA, nullptr)) {
                views.push_back(inner);
            }
        }
        return views;
    };
    HWND list = nullptr;
    std::vector<HWND> views;
    for (HWND dialog : TopLevelWindows(viewer.Id(), kDialogClass)) {
        if (GetWindow(dialog, GW_OWNER) == frame && IsWindowVisible(dialog) && !listViews(dialog).empty()) {
            list = dialog;
            views = listViews(dialog);
        }
    }
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(9u, views.size());
    int shownViews = 0;
    for (HWND view : views) {
        if (IsWindowVisible(view)) {
            ++shownViews;
            EXPECT_EQ(2, SendMessageA(view, LVM_GETITEMCOUNT, 0, 0));
        }
    }
    EXPECT_EQ(1, shownViews);
    RECT placed{};
    GetWindowRect(list, &placed);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), placed.right);
    EXPECT_LE(std::abs((placed.top + placed.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2), 1);
    std::string shots = LUMARQ_SCREENSHOT_DIR;
    for (char& c : shots) {
        c = c == '/' ? '\\' : c;
    }
    ::UpdateWindow(list);
    EXPECT_TRUE(lumarq::test::SaveWindowShot(list, "Z:" + shots + "\\viewer_channel_list.bmp"));

    SendMessageA(frame, WM_COMMAND, ID_CMD_FAVORITE_LIST, 0);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_TRUE(IsWindow(list)) << "hidden, kept for the next press";

    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit());
}

// With the shipped skin the frame shows its control panel at the bottom
// centre in its first shape; Extend_Pannel shows the drawer; the close saves
// the panel's place, and the next start puts it back there. The panel in
// both shapes is written to the build tree.
TEST_F(ViewerStartTest, ControlPanelIsShownExtendsAndKeepsItsPlace) {
    InstallSkin("default");
    const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    const int desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT saved{};
    {
        ViewerProcess viewer(program_.Path());
        const HWND frame = viewer.WaitForFrame();
        ASSERT_NE(nullptr, frame);
        HWND panel = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            panel = FindControlPanel(viewer.Id(), frame);
            return panel != nullptr || viewer.HasExited();
        }));
        ASSERT_NE(nullptr, panel);
        RECT rect{};
        GetWindowRect(panel, &rect);
        EXPECT_EQ(540, rect.right - rect.left);
        EXPECT_LE(std::abs((rect.left + rect.right) / 2 - desktopWidth / 2), 1);
        EXPECT_EQ(desktopHeight - 30, rect.bottom);
        EXPECT_TRUE(InShape(panel, 270, 90));
        EXPECT_FALSE(InShape(panel, 270, 200)) << "the drawer is cut off";
        RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        WriteScreenshot(panel, "viewer_panel");

        SendMessageA(GetDlgItem(panel, kExtendPanelCommand), BM_CLICK, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return InShape(panel, 270, 200); }));
        RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        WriteScreenshot(panel, "viewer_panel_extended");

        // Moved as a person drags it, then closed.
        SetWindowPos(panel, nullptr, 60, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(panel, &saved);
        PostMessageA(frame, WM_CLOSE, 0, 0);
        ASSERT_TRUE(viewer.WaitForExit());
    }
    RegistrySettings after;
    after.Load();
    EXPECT_STREQ(FormatWindowPos(saved, 0), after.panelPos);

    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    HWND panel = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        panel = FindControlPanel(viewer.Id(), frame);
        return panel != nullptr || viewer.HasExited();
    }));
    ASSERT_NE(nullptr, panel);
    RECT rect{};
    GetWindowRect(panel, &rect);
    EXPECT_EQ(60, rect.left);
    EXPECT_EQ(100, rect.top);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit());
}

// "PlayWindowPos" is top, bottom, left, right and the maximised flag.
TEST_F(ViewerStartTest, PlayWindowPosPlacesTheFrame) {
    enum class Expect { Rect, Centred, Maximised };
    struct Case {
        const char* stored;
        Expect expect;
        const char* savedAfter;   // null: not checked
    };
    const Case cases[] = {
        {"10,500,10,700,0", Expect::Rect, "10,500,10,700,0"},
        {"-20,500,10,700,0", Expect::Centred, nullptr},
        {"10,500,5000,5700,0", Expect::Centred, nullptr},
        {"10,500,10", Expect::Centred, nullptr},
        {"10,500,10,700,1", Expect::Maximised, "10,500,10,700,1"},
    };
    const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    const int desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteMachineWide("PlayWindowPos", c.stored);
        ViewerProcess viewer(program_.Path());
        const HWND frame = viewer.WaitForFrame();
        ASSERT_NE(nullptr, frame);
        RECT rect{};
        GetWindowRect(frame, &rect);
        switch (c.expect) {
        case Expect::Rect:
            EXPECT_EQ(10, rect.left);
            EXPECT_EQ(10, rect.top);
            EXPECT_EQ(700, rect.right);
            EXPECT_EQ(500, rect.bottom);
            break;
        case Expect::Centred:
            EXPECT_LE(std::abs((rect.left + rect.right) / 2 - desktopWidth / 2), 1);
            EXPECT_LE(std::abs((rect.top + rect.bottom) / 2 - desktopHeight / 2), 1);
            break;
        case Expect::Maximised:
            EXPECT_TRUE(IsZoomed(frame));
            break;
        }
        PostMessageA(frame, WM_CLOSE, 0, 0);
        ASSERT_TRUE(viewer.WaitForExit());
        if (c.savedAfter != nullptr) {
            RegistrySettings after;
            after.Load();
            EXPECT_STREQ(c.savedAfter, after.playWindowPos);
        }
        RemoveSettings();
    }
}

// Full screen covers the desktop without caption and sizing frame; the
// restore gives back the stored rectangle, which "FullScreen Ratio" 2 keeps
// at 16:9 (the width follows the height).
TEST_F(ViewerStartTest, FullScreenAndRestoreOfTheRunningViewer) {
    WriteMachineWide("PlayWindowPos", std::string("100,580,120,760,0"));
    WriteMachineWide("FullScreen Ratio", 2);
    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    const RECT normal{120, 100, 120 + 480 * 16 / 9, 580};
    RECT rect{};
    GetWindowRect(frame, &rect);
    EXPECT_TRUE(EqualRect(&normal, &rect)) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;

    // The rectangle of another program's window, which that program may
    // still be placing after the command returns: waited for, not read once.
    SendMessageA(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(frame));
    EXPECT_EQ(0, GetWindowLongA(frame, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    EXPECT_TRUE(WaitFor([&] { return GetWindowRect(frame, &rect) && EqualRect(&desktop, &rect); }))
        << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;

    SendMessageA(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(frame));
    EXPECT_EQ(WS_CAPTION | WS_THICKFRAME, GetWindowLongA(frame, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
    EXPECT_TRUE(WaitFor([&] { return GetWindowRect(frame, &rect) && EqualRect(&normal, &rect); }))
        << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;

    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.WaitForExit());
    RegistrySettings after;
    after.Load();
    EXPECT_STREQ("100,580,120,973,0", after.playWindowPos);
}

// Three Volume Increase steps from 15 in the running viewer: the close
// saves "Volume" 18.
TEST_F(ViewerStartTest, VolumeStepsOfTheRunningViewerAreSaved) {
    WriteMachineWide("Volume", 15);
    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    for (int i = 0; i < 3; ++i) {
        SendMessageA(frame, WM_COMMAND, kVolumeIncreaseCommand, 0);
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.WaitForExit());
    RegistrySettings after;
    after.Load();
    EXPECT_EQ(18u, after.volume);
}

// The other programs' windows hear the viewer: the one that makes way at
// the start, and the teletext viewer and the tool asked to exit at the close.
TEST_F(ViewerStartTest, OtherProgramsHearTheStartAndTheClose) {
    constexpr UINT kMakeWay = 5025;
    constexpr UINT kExit = 57665;
    lumarq::test::PeerWindowProcess kestrun(SIM_PEERWINDOW_EXE, "KestrunClass");
    lumarq::test::PeerWindowProcess teletext(SIM_PEERWINDOW_EXE, "Teletext Viewer");
    lumarq::test::PeerWindowProcess brimtool(SIM_PEERWINDOW_EXE, "Brimtool");
    for (const auto* peer : {&kestrun, &teletext, &brimtool}) {
        ASSERT_NE(nullptr, peer->WaitForWindow());
    }
    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(kestrun.WaitForMessage(kMakeWay, 0));
    EXPECT_TRUE(teletext.Messages().empty());

    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.WaitForExit());
    EXPECT_TRUE(teletext.WaitForMessage(WM_COMMAND, kExit));
    EXPECT_TRUE(brimtool.WaitForMessage(WM_COMMAND, kExit));
}

// The simulated tuners refuse to come up while the viewer's "Present" is 0.
class AbsentReceivers {
public:
    AbsentReceivers() { Set(0); }
    ~AbsentReceivers() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, Key().c_str()); }
    AbsentReceivers(const AbsentReceivers&) = delete;
    AbsentReceivers& operator=(const AbsentReceivers&) = delete;

    void Set(DWORD present) {
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, Key().c_str(), sim::kPresentValue, REG_DWORD, &present, sizeof present);
    }

private:
    static std::wstring Key() { return sim::ProgramConfigKey(sim::kReceiverConfigKey, L"Lumarq.exe"); }
};

bool IsCardDialog(HWND dialog) { return GetDlgItem(dialog, 2158) != nullptr && IsWindowVisible(dialog); }

HWND WaitForCardDialog(const ViewerProcess& viewer) {
    HWND found = nullptr;
    WaitFor([&] {
        for (HWND dialog : TopLevelWindows(viewer.Id(), kDialogClass)) {
            if (IsCardDialog(dialog)) {
                found = dialog;
                return true;
            }
        }
        return viewer.HasExited();
    });
    return found;
}

// Without a receiver the unsupported-card dialog waits; once the receiver
// is there, the dialog closes by itself and the frame comes up.
TEST_F(ViewerStartTest, UnsupportedCardDialogClosesWhenTheReceiverAppears) {
    AbsentReceivers receivers;
    ViewerProcess viewer(program_.Path());
    const HWND dialog = WaitForCardDialog(viewer);
    ASSERT_NE(nullptr, dialog);
    for (HWND frame : TopLevelWindows(viewer.Id(), kFrameClass)) {
        EXPECT_FALSE(IsWindowVisible(frame));
    }

    receivers.Set(1);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit());
}

// OK in the dialog gives up: the start is refused and a fresh installation
// keeps its mark.
TEST_F(ViewerStartTest, UnsupportedCardDialogOkRefusesTheStart) {
    AbsentReceivers receivers;
    WriteMachineWide("FirstRun", 2);
    ViewerProcess viewer(program_.Path());
    const HWND dialog = WaitForCardDialog(viewer);
    ASSERT_NE(nullptr, dialog);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(viewer.WaitForExit());
    EXPECT_TRUE(TopLevelWindows(viewer.Id(), kFrameClass).empty());
    EXPECT_EQ(2u, ReadSetting("FirstRun", 0));
    EXPECT_FALSE(AnySettingsFile());
}

// The frame's on-screen displays: its pop-ups titled for them.
BOOL CALLBACK CollectOsd(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId && WindowText(window) == kOsdTitle) {
        search.found.push_back(window);
    }
    return TRUE;
}

std::vector<HWND> OsdWindows(DWORD processId, HWND frame) {
    WindowSearch search{processId, nullptr, {}};
    EnumWindows(CollectOsd, reinterpret_cast<LPARAM>(&search));
    std::vector<HWND> owned;
    for (HWND window : search.found) {
        if (GetWindow(window, GW_OWNER) == frame) {
            owned.push_back(window);
        }
    }
    return owned;
}

std::vector<HWND> VideoWindows(HWND parent) {
    std::vector<HWND> windows;
    for (HWND child = FindWindowExA(parent, nullptr, kFrameClass, nullptr); child != nullptr;
         child = FindWindowExA(parent, child, kFrameClass, nullptr)) {
        windows.push_back(child);
    }
    return windows;
}

// Under Xvfb no window manager draws frames: Wine draws the viewer's own,
// so that what a window paints over its frame shows on the screen.
class WineDrawnFrames {
public:
    WineDrawnFrames() {
        const char no[] = "N";
        RegSetKeyValueA(HKEY_CURRENT_USER, kKey, "Decorated", REG_SZ, no, sizeof no);
    }
    ~WineDrawnFrames() { RegDeleteTreeA(HKEY_CURRENT_USER, kKey); }
    WineDrawnFrames(const WineDrawnFrames&) = delete;
    WineDrawnFrames& operator=(const WineDrawnFrames&) = delete;

private:
    static constexpr const char* kKey = "Software\\Wine\\AppDefaults\\Lumarq.exe\\X11 Driver";
};

RECT ClientOnScreen(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// What the running viewer draws besides its panel and list, each written to
// the build tree: the mute text, the second picture that PIP shows inside
// the first, framed in its slot's colour and asking for something to play,
// and the window of the POP layout with its slot's coloured border.
TEST_F(ViewerStartTest, OsdTextAndIdleSecondPicturesOfTheRunningViewer) {
    constexpr COLORREF kPromptColour = RGB(250, 250, 250);
    constexpr COLORREF kOsdTextColour = RGB(0, 255, 0);
    constexpr COLORREF kSlotOneColour = RGB(0, 255, 0);
    InstallSkin("default");
    WineDrawnFrames frames;
    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(7u, OsdWindows(viewer.Id(), frame).size());
    const std::vector<HWND> videos = VideoWindows(frame);
    ASSERT_EQ(5u, videos.size());
    const HWND active = videos[0];
    const auto coversTheClientArea = [&] {
        const RECT client = ClientOnScreen(frame);
        RECT picture{};
        GetWindowRect(active, &picture);
        return IsWindowVisible(active) && EqualRect(&client, &picture);
    };
    EXPECT_TRUE(coversTheClientArea());

    // Mute shows a held text of its own until the sound is back.
    const std::vector<HWND> before = OsdWindows(viewer.Id(), frame);
    SendMessageA(frame, WM_COMMAND, kMuteCommand, 0);
    HWND muteText = nullptr;
    for (HWND osd : OsdWindows(viewer.Id(), frame)) {
        if (std::find(before.begin(), before.end(), osd) == before.end()) {
            muteText = osd;
        }
    }
    ASSERT_NE(nullptr, muteText);
    EXPECT_TRUE(IsWindowVisible(muteText));
    RedrawWindow(muteText, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    EXPECT_TRUE(WaitFor([&] { return CaptureScreenOf(muteText).Count(kOsdTextColour) > 20; }));
    WriteScreenshot(muteText, "viewer_osd_text");
    SendMessageA(frame, WM_COMMAND, kMuteCommand, 0);
    EXPECT_FALSE(IsWindow(muteText));

    // PIP with one picture playing shows the next slot's window inside it.
    SendMessageA(frame, WM_COMMAND, kPipCommand, 0);
    const std::vector<HWND> insets = VideoWindows(active);
    HWND inset = nullptr;
    for (HWND window : insets) {
        if (IsWindowVisible(window)) {
            inset = window;
        }
    }
    ASSERT_NE(nullptr, inset);
    EXPECT_EQ(videos[1], inset);
    EXPECT_TRUE(WaitFor([&] {
        const ScreenPixels pixels = CaptureScreenOf(inset);
        return pixels.Count(kPromptColour) > 50 && pixels.At(0, pixels.height / 2) == kSlotOneColour;
    }));
    WriteScreenshot(inset, "viewer_video_prompt");
    SendMessageA(frame, WM_COMMAND, kSingleCommand, 0);
    EXPECT_FALSE(IsWindowVisible(inset));
    EXPECT_TRUE(coversTheClientArea());

    // POP shows the second picture in a window of its own instead.
    SendMessageA(frame, WM_COMMAND, kPopCommand, 0);
    HWND subPlay = nullptr;
    for (HWND dialog : TopLevelWindows(viewer.Id(), kDialogClass)) {
        if (GetWindow(dialog, GW_OWNER) == frame && IsWindowVisible(dialog) && !VideoWindows(dialog).empty()) {
            subPlay = dialog;
        }
    }
    ASSERT_NE(nullptr, subPlay);
    EXPECT_TRUE(WaitFor([&] {
        const ScreenPixels pixels = CaptureScreenOf(subPlay);
        return pixels.Count(kPromptColour) > 50 && pixels.At(0, pixels.height / 2) == kSlotOneColour &&
               pixels.At(pixels.width - 1, pixels.height / 2) == kSlotOneColour;
    }));
    WriteScreenshot(subPlay, "viewer_subplay_border");
    SendMessageA(frame, WM_COMMAND, kSingleCommand, 0);
    EXPECT_FALSE(IsWindowVisible(subPlay));
    EXPECT_TRUE(coversTheClientArea());

    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit());
}

// The simulated receivers out of the system's device list, as if the card
// were unplugged, and back at the end. Every program that looks for a
// receiver meanwhile finds none: these tests run alone.
class UnpluggedReceivers {
public:
    UnpluggedReceivers() : library_(LoadLibraryA(HostPath(SIM_RECEIVERS_DLL).c_str())) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        unplugged_ = Call("DllUnregisterServer");
    }
    ~UnpluggedReceivers() {
        if (unplugged_) {
            EXPECT_TRUE(Call("DllRegisterServer"));
        }
        CoUninitialize();
        if (library_ != nullptr) {
            FreeLibrary(library_);
        }
    }
    UnpluggedReceivers(const UnpluggedReceivers&) = delete;
    UnpluggedReceivers& operator=(const UnpluggedReceivers&) = delete;

    bool Unplugged() const { return unplugged_; }

private:
    bool Call(const char* entry) const {
        using Server = HRESULT(WINAPI*)();
        const auto server =
            library_ != nullptr ? reinterpret_cast<Server>(GetProcAddress(library_, entry)) : nullptr;
        return server != nullptr && SUCCEEDED(server());
    }

    HMODULE library_;
    bool unplugged_ = false;
};

using ViewerRemovalTest = ViewerStartTest;

// A receiver unplugged while the viewer runs: the picture asks for the
// device, written to the build tree.
TEST_F(ViewerRemovalTest, UnpluggedReceiverAsksForTheDevice) {
    constexpr COLORREF kCheckDeviceColour = RGB(0, 250, 0);
    InstallSkin("default");
    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    const std::vector<HWND> videos = VideoWindows(frame);
    ASSERT_EQ(5u, videos.size());
    const HWND active = videos[0];
    {
        UnpluggedReceivers unplugged;
        ASSERT_TRUE(unplugged.Unplugged());
        SendMessageA(frame, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        EXPECT_TRUE(WaitFor([&] { return CaptureScreenOf(active).Count(kCheckDeviceColour) > 50; }));
        WriteScreenshot(active, "viewer_check_device");
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit());
}

// Two programs on one multiplex, a third on another, and a fourth favourite
// on a frequency nobody broadcasts.
const char kPlayDescription[] =
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=506000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=3101 name=\"Terra One\" pmt=0x100 video=0x201 audio=0x202\n"
    "service id=3102 name=\"Terra Two\" pmt=0x110 video=0x211 audio=0x212\n"
    "mux family=terrestrial frequency=177500 bandwidth=7 modulation=qam16 network=3 tsid=32\n"
    "service id=3201 name=\"Terra South\" pmt=0x100 video=0x201 audio=0x202\n";

Bytes RecordBytes(const ChannelRecord& record) {
    Bytes bytes(kChannelRecordSize);
    std::memcpy(bytes.data(), &record, kChannelRecordSize);
    return bytes;
}

// The frame's shown video window: the active picture of the single layout.
HWND ShownVideoWindow(HWND frame) {
    for (HWND window : VideoWindows(frame)) {
        if (IsWindowVisible(window)) {
            return window;
        }
    }
    return nullptr;
}

// A renderer's window is shown over the whole active picture. (What it
// draws does not reach the screen under Xvfb here: the program's colours
// are read from the renderer in the frame's own tests.)
bool PictureShown(HWND frame) {
    const HWND video = ShownVideoWindow(frame);
    if (video == nullptr) {
        return false;
    }
    RECT area{};
    GetWindowRect(video, &area);
    for (HWND child = GetWindow(video, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect{};
        GetWindowRect(child, &rect);
        if (IsWindowVisible(child) && EqualRect(&rect, &area)) {
            return true;
        }
    }
    return false;
}

std::string LastChannel() {
    RegistrySettings stored;
    stored.Load();
    return static_cast<const char*>(stored.lastChannel);
}

// Favourites and the program the last run played, in the program folder.
void WritePlayFiles(const TempFolder& program, std::vector<ChannelRecord>& records) {
    Bytes favourites = HeaderBytes("QVPGLIST VERSION3.0  ALL");
    Append(favourites, CountBytes(static_cast<uint32_t>(records.size())));
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].channelNumber = static_cast<uint32_t>(i + 1);
        Append(favourites, RecordBytes(records[i]));
    }
    CreateDirectoryA(program.File("Favorite List").c_str(), nullptr);
    WriteFileBytes(program.File("Favorite List") + "\\MyFavorite.lst", favourites);
    WriteFileBytes(program.File("CurPlayProFile.txt"), RecordBytes(records[0]));
}

// The texts of the dialogs a process shows: what a viewer that stopped
// answering waits on (a message box is modal on its window thread).
std::string ShownDialogTexts(DWORD processId) {
    std::string texts;
    for (HWND dialog : TopLevelWindows(processId, kDialogClass)) {
        if (!IsWindowVisible(dialog)) {
            continue;
        }
        texts += " [" + WindowText(dialog);
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            texts += " | " + WindowText(child);
        }
        texts += "]";
    }
    return texts.empty() ? " no dialog shown" : texts;
}

// Sends a message to the running viewer; fails when it does not answer
// within the hang limit (a hung viewer fails the test, it does not hang it).
testing::AssertionResult Answered(const ViewerProcess& viewer, HWND window, UINT message, WPARAM wParam) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(window, message, wParam, 0, SMTO_NORMAL, kHangLimitMs, &result) != 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the viewer does not answer message " << message << " (" << wParam
                                       << "):" << ShownDialogTexts(viewer.Id());
}

using ViewerPlayTest = ViewerStartTest;

// The running viewer on the simulated terrestrial receiver: Play plays the
// program the last run left in "CurPlayProFile.txt"; Channel Up steps to the
// next favourites, within the multiplex and across to the other. Each Stop
// writes the program played back (links zero) and names it in
// "LastChannel". A favourite on a frequency without signal shows no
// picture, and the next Channel Up plays.
TEST_F(ViewerPlayTest, PlayChannelUpAndStopOfTheRunningViewer) {
    lumarq::test::SimReceiverSetup receivers(kPlayDescription, 0, L"Lumarq.exe");
    std::vector<ChannelRecord> records = lumarq::test::ChannelRecordsOfDescription(kPlayDescription);
    ASSERT_EQ(3u, records.size());
    ChannelRecord nowhere = records[2];
    nowhere.tuning.frequency = 698000;
    std::strcpy(nowhere.service1.programName, "Terra Nowhere");
    records.push_back(nowhere);
    WritePlayFiles(program_, records);
    InstallSkin("default");

    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    const auto stopShows = [&](size_t played) {
        ASSERT_TRUE(Answered(viewer, frame, WM_COMMAND, kStopCommand));
        EXPECT_TRUE(WaitFor([&] { return !PictureShown(frame); })) << "still playing";
        EXPECT_EQ(RecordBytes(records[played]), ReadFileBytes(program_.File("CurPlayProFile.txt")));
        EXPECT_EQ(records[played].service1.programName, LastChannel());
    };
    const auto play = [&] {
        ASSERT_TRUE(Answered(viewer, frame, WM_COMMAND, kPlayCommand));
        EXPECT_TRUE(WaitFor([&] { return PictureShown(frame); })) << "no picture";
    };
    // Steps wait for the pause between two steps, ended here as its timer
    // would end it.
    const auto channelUp = [&] {
        ASSERT_TRUE(Answered(viewer, frame, WM_TIMER, kChannelStepTimer));
        ASSERT_TRUE(Answered(viewer, frame, WM_COMMAND, kChannelUpCommand));
    };

    play();
    WriteScreenshot(frame, "viewer_play_terra_one");
    stopShows(0);
    // From the stopped device each step plays at once: no earlier request
    // is still with the device.
    for (size_t next : {1u, 2u}) {
        channelUp();
        EXPECT_TRUE(WaitFor([&] { return PictureShown(frame); })) << records[next].service1.programName;
        stopShows(next);
    }

    // The step to the frequency without signal fails to lock (its text is
    // shown for three seconds only: the in-process frame tests read it).
    channelUp();

    channelUp();
    EXPECT_TRUE(WaitFor([&] { return PictureShown(frame); })) << "the next step plays";
    stopShows(0);

    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit());
}

// The size of a file, -1 when it is not there.
LONGLONG FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        return -1;
    }
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Time Shifting pressed twice in the running viewer starts the ring in the
// record folder and lets it run: its first part grows. Stop goes back to
// the live picture and removes the ring; a second Stop ends the picture.
TEST_F(ViewerPlayTest, TimeShiftingOfTheRunningViewerRunsTheRingAndStopsInTwoSteps) {
    const std::string whole = kPlayDescription;
    const std::string description = whole.substr(0, whole.find("service id=3102"));
    lumarq::test::SimReceiverSetup receivers(description, 0, L"Lumarq.exe");
    std::vector<ChannelRecord> records = lumarq::test::ChannelRecordsOfDescription(description);
    ASSERT_EQ(1u, records.size());
    WritePlayFiles(program_, records);
    WriteMachineWide("Record Directory", program_.File("Shift"));
    const std::string firstPart = program_.File("Shift") + "\\timeshift0";
    InstallSkin("default");

    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(Answered(viewer, frame, WM_COMMAND, kPlayCommand));
    ASSERT_TRUE(WaitFor([&] { return PictureShown(frame); })) << "Terra One";

    ASSERT_TRUE(Answered(viewer, frame, WM_COMMAND, kTimeShiftingCommand));
    ASSERT_TRUE(Answered(viewer, frame, WM_COMMAND, kTimeShiftingCommand));
    ASSERT_TRUE(WaitFor([&] { return FileSize(firstPart) > 0; })) << firstPart;
    const LONGLONG first = FileSize(firstPart);
    EXPECT_TRUE(WaitFor([&] { return FileSize(firstPart) > first; })) << "the ring does not grow past " << first;

    ASSERT_TRUE(Answered(viewer, frame, WM_COMMAND, kStopCommand));
    EXPECT_TRUE(WaitFor([&] { return FileSize(firstPart) == -1; })) << "the ring's part is left behind";
    EXPECT_TRUE(PictureShown(frame)) << "live again";

    ASSERT_TRUE(Answered(viewer, frame, WM_COMMAND, kStopCommand));
    EXPECT_TRUE(WaitFor([&] { return !PictureShown(frame); })) << "still playing";
    EXPECT_EQ("Terra One", LastChannel());

    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit());
}

// The one file of the folder that matches the pattern; empty when there is
// none or more than one.
std::string OnlyFileIn(const std::string& folder, const char* pattern) {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return "";
    }
    std::string name = found.cFileName;
    if (FindNextFileA(search, &found)) {
        name.clear();
    }
    FindClose(search);
    return name;
}

std::string ProfileText(const std::string& path, const char* section, const char* key) {
    char text[512] = {};
    GetPrivateProfileStringA(section, key, "", text, sizeof text, path.c_str());
    return text;
}

int ProfileInt(const std::string& path, const char* section, const char* key) {
    return static_cast<int>(GetPrivateProfileIntA(section, key, -1, path.c_str()));
}

std::string LocalStamp(time_t when, const char* format) {
    char text[64] = {};
    std::strftime(text, sizeof text, format, std::localtime(&when));
    return text;
}

// A schedule of one Once task for the channel, as the recording setup
// dialog stores it.
void WriteOnceTask(const std::string& path, const ChannelRecord& channel, time_t start, time_t end) {
    std::ofstream(path, std::ios::binary)
        << "[RECORD_NUM]\r\nNumber=1\r\n[Record_0]\r\n"
        << "ChannelName=" << channel.service1.programName << "\r\nProgarmName=Evening News\r\n"
        << "StartTime=" << static_cast<unsigned long>(start) << "\r\nEndTime=" << static_cast<unsigned long>(end)
        << "\r\nRecordMode=0\r\nWeekly=0\r\nLoopRange=0\r\nLoopTimes=0\r\nStartWeekDay=0\r\n"
        << "Frequency=" << channel.tuning.frequency << "\r\nSymbolRate=" << channel.tuning.rate
        << "\r\nAPID=0\r\nPolarization=" << channel.tuning.modulation << "\r\n";
}

// A limit that only a hang reaches, counted from the moment given.
DWORD HangLimitFrom(time_t when) {
    const time_t ahead = when - std::time(nullptr);
    return kHangLimitMs + static_cast<DWORD>(ahead > 0 ? ahead * 1000 : 0);
}

// A message to the running viewer that must not hang the test; its result.
LRESULT AnswerOf(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    EXPECT_NE(0, SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kHangLimitMs, &result))
        << "no answer to message " << message;
    return static_cast<LRESULT>(result);
}

// The Record List sheet of the frame and its record list page.
struct RecordListSheet {
    HWND sheet = nullptr;
    HWND page = nullptr;
};

RecordListSheet FindRecordListSheet(DWORD processId, HWND frame) {
    for (HWND dialog : TopLevelWindows(processId, kDialogClass)) {
        if (GetWindow(dialog, GW_OWNER) != frame || !IsWindowVisible(dialog)) {
            continue;
        }
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if (GetDlgItem(child, IDC_RECLIST_LIST) != nullptr && GetDlgItem(child, IDC_RECLIST_PLAY) != nullptr) {
                return {dialog, child};
            }
        }
    }
    return {};
}

// The recordings go to LUMARQ_RECORD_FOLDER when the check script keeps
// them there for another maker's tool (with a copy of "Record.rcd").
class ViewerRecordTest : public ViewerStartTest {
protected:
    void SetUp() override {
        ViewerStartTest::SetUp();
        if (const char* kept = std::getenv("LUMARQ_RECORD_FOLDER")) {
            keptFolder_ = kept;
            recordFolder_ = kept;
        } else {
            recordFolder_ = program_.File("Rec");
        }
    }

    std::string keptFolder_;
    std::string recordFolder_;
};

// A Once task of the schedule for Terra One, 45 s after the launch and 20 s
// long: on the viewer's own clock its start plays and records the program,
// its end stops the recording, which is finished under its start's name,
// the sim writes it without a lost packet, and "Record.rcd" catalogues it.
// The record list plays it; the close saves the schedule without the task.
TEST_F(ViewerRecordTest, AScheduledOnceTaskRecordsByTheClockAndTheRecordListPlaysIt) {
    const std::string whole = kPlayDescription;
    const std::string description = whole.substr(0, whole.find("service id=3102"));
    lumarq::test::SimReceiverSetup receivers(description, 0, L"Lumarq.exe");
    std::vector<ChannelRecord> records = lumarq::test::ChannelRecordsOfDescription(description);
    ASSERT_EQ(1u, records.size());
    WritePlayFiles(program_, records);
    WriteMachineWide("Record Directory", recordFolder_);
    InstallSkin("default");
    lumarq::test::DebugOutputMonitor monitor;
    ASSERT_TRUE(monitor.Listening());

    const std::string schedule = program_.File("Schedule.sch");
    const time_t start = std::time(nullptr) + 45;
    const time_t end = start + 20;
    WriteOnceTask(schedule, records[0], start, end);
    ViewerProcess viewer(program_.Path());
    const HWND frame = viewer.WaitForFrame();
    ASSERT_NE(nullptr, frame);

    // The start plays Terra One and records it into a ".tmp" file named by
    // the second the recording began, which lies within the task.
    std::string temporary;
    ASSERT_TRUE(WaitFor(
        [&] {
            temporary = OnlyFileIn(recordFolder_, "*.tmp");
            return (!temporary.empty() && FileSize(recordFolder_ + "\\" + temporary) > 0) || viewer.HasExited();
        },
        HangLimitFrom(start)))
        << "no recording";
    ASSERT_FALSE(viewer.HasExited());
    EXPECT_TRUE(PictureShown(frame));
    time_t began = start;
    while (began < end && temporary != LocalStamp(began, "(%d%m%y%H%M%S).tmp")) {
        ++began;
    }
    ASSERT_LT(began, end) << temporary << " does not name a second of the task";
    const std::string recording = recordFolder_ + "\\" + temporary;

    // The end stops it: the program plays on, the file has its final name.
    const std::string finalName = "Terra One" + LocalStamp(began, "(%d-%m-%y %H-%M-%S)") + ".mpg";
    const std::string final = recordFolder_ + "\\" + finalName;
    ASSERT_TRUE(WaitFor([&] { return (FileSize(final) > 0 && FileSize(recording) == -1) || viewer.HasExited(); },
                        HangLimitFrom(end)))
        << final;
    EXPECT_EQ(finalName, OnlyFileIn(recordFolder_, "*.mpg"));
    EXPECT_EQ("", OnlyFileIn(recordFolder_, "*.tmp"));
    EXPECT_TRUE(PictureShown(frame)) << "the program plays on";
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<std::string> texts = monitor.TextsOf(viewer.Id());
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
            return text.rfind("sim record end: " + recording + " ", 0) == 0 &&
                   text.find(" cc_errors=0 overruns=0 write_failed=0") != std::string::npos;
        });
    })) << "no clean end of " << recording;

    // The entry's last key ends the catalogue's rewrite after the rename.
    const std::string catalogue = program_.File("Record.rcd");
    EXPECT_TRUE(WaitFor([&] { return ProfileInt(catalogue, "File_0", "CreateTime") > 0; })) << "not catalogued";
    EXPECT_EQ(1, ProfileInt(catalogue, "FILE_NUM", "Number"));
    EXPECT_EQ(final, ProfileText(catalogue, "File_0", "FilePath"));
    EXPECT_EQ(finalName.substr(0, finalName.size() - 4), ProfileText(catalogue, "File_0", "FileName"));
    EXPECT_EQ("TV", ProfileText(catalogue, "File_0", "FileType"));
    EXPECT_GT(ProfileInt(catalogue, "File_0", "FileLength"), 0);
    EXPECT_EQ(1, ProfileInt(schedule, "RECORD_NUM", "Number")) << "the passed task leaves the file at the close";

    // From the stopped viewer the record list plays the recording.
    ASSERT_TRUE(Answered(viewer, frame, WM_COMMAND, kStopCommand));
    ASSERT_TRUE(WaitFor([&] { return !PictureShown(frame); })) << "still playing";
    PostMessageA(frame, WM_COMMAND, ID_CMD_RECORD_LIST, 0);
    RecordListSheet list;
    ASSERT_TRUE(WaitFor([&] {
        list = FindRecordListSheet(viewer.Id(), frame);
        return list.page != nullptr || viewer.HasExited();
    }));
    ASSERT_NE(nullptr, list.page) << ShownDialogTexts(viewer.Id());
    const HWND files = GetDlgItem(list.page, IDC_RECLIST_LIST);
    EXPECT_EQ(1, AnswerOf(files, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(0, AnswerOf(files, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    EXPECT_NE(std::string::npos, ControlText(list.page, IDC_RECLIST_DETAILS).find(final));
    PostMessageA(list.page, WM_COMMAND, MAKEWPARAM(IDC_RECLIST_PLAY, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(list.page, IDC_RECLIST_PLAY)));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(list.sheet); })) << "the sheet stays open";
    EXPECT_TRUE(WaitFor([&] { return PictureShown(frame); })) << "the recording does not play";

    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.WaitForExit());
    EXPECT_EQ(0, ProfileInt(schedule, "RECORD_NUM", "Number"));
    EXPECT_EQ("", ProfileText(schedule, "Record_0", "ChannelName"));
    if (!keptFolder_.empty()) {
        EXPECT_TRUE(CopyFileA(catalogue.c_str(), (keptFolder_ + "\\Record.rcd").c_str(), FALSE));
    }
}

}  // namespace
