// The viewer's first-run probe on the receivers registered in the test
// prefix: started as a fresh installation, the built viewer discovers the
// receivers through a device manager of the probe's own, then the frame
// discovers them with its own manager, and both say so in the debugger
// output. The output is read the way a debug monitor
// reads it, through the system-wide debug buffer.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/DebugOutputMonitor.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Nerova\\Solvane";
constexpr const char* kDecoderKey = "Software\\Cyberlink";
constexpr const char* kFrameClass = "SolvaneClass";

constexpr const char* kBuildTrace = "11-8 start build BDA Graph ****";
constexpr const char* kSuccessTrace = "### 11-8 Initshow()  end, and return ture *****";
constexpr const char* kNoGraphTrace = "----------- error BBBB -------------";
constexpr const char* kMismatchTrace = "------- HW_ERROR : return error ---------";

std::string ViewerPath() {
    std::string path = "Z:";
    for (const char* c = LUMARQ_VIEWER_EXE; *c != '\0'; ++c)
        path += *c == '/' ? '\\' : *c;
    return path;
}

using lumarq::test::DebugOutputMonitor;
using lumarq::test::kHangLimitMs;
using lumarq::test::TempFolder;
using lumarq::test::WaitFor;

void RemoveSettings() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        RegDeleteTreeA(root, kSettingsKey);
    RegDeleteTreeA(HKEY_CURRENT_USER, kDecoderKey);
}

struct FrameSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindVisibleFrame(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<FrameSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    if (owner == search.processId && lstrcmpiA(name, kFrameClass) == 0 && IsWindowVisible(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

HWND VisibleFrameOf(DWORD processId) {
    FrameSearch search{processId, nullptr};
    EnumWindows(FindVisibleFrame, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class ViewerProbeTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveSettings(); }
    void TearDown() override { RemoveSettings(); }
};

TEST_F(ViewerProbeTest, AFreshInstallationProbesTheReceiversThenTheFrameDiscoversThem) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    const DWORD freshInstallation = 2;
    RegSetValueExA(key, "FirstRun", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&freshInstallation),
                   sizeof(freshInstallation));
    RegCloseKey(key);

    DebugOutputMonitor monitor;
    ASSERT_TRUE(monitor.Listening());
    TempFolder folder{"lumarq_probe_"};
    const std::string exe = ViewerPath();
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION viewer = {};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                               folder.Path().c_str(), &startup, &viewer));

    HWND frame = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        frame = VisibleFrameOf(viewer.dwProcessId);
        return frame != nullptr || WaitForSingleObject(viewer.hProcess, 0) == WAIT_OBJECT_0;
    }));
    ASSERT_NE(nullptr, frame);

    // Two discoveries: the start-up probe's, on a manager of its own, then
    // the frame's. The monitor may still be taking the last texts written
    // before the frame came up.
    std::vector<std::string> texts;
    const auto count = [&](const char* text) { return std::count(texts.begin(), texts.end(), text); };
    EXPECT_TRUE(WaitFor([&] {
        texts = monitor.TextsOf(viewer.dwProcessId);
        return count(kSuccessTrace) >= 2;
    }));
    EXPECT_EQ(0, count(kNoGraphTrace));
    EXPECT_EQ(0, count(kMismatchTrace));
    // Each discovery builds one BDA graph per simulated receiver and then ends.
    std::string order;
    for (const std::string& text : texts) {
        if (text == kBuildTrace)
            order += 'B';
        else if (text == kSuccessTrace)
            order += 'S';
    }
    EXPECT_EQ("BBBBSBBBBS", order);

    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return WaitForSingleObject(viewer.hProcess, 0) == WAIT_OBJECT_0; }));
    if (WaitForSingleObject(viewer.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(viewer.hProcess, 1);
        WaitForSingleObject(viewer.hProcess, kHangLimitMs);
    }
    CloseHandle(viewer.hThread);
    CloseHandle(viewer.hProcess);
}

}  // namespace
