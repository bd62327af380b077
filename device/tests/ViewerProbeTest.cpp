// The viewer's first-run probe on the receivers registered in the test
// prefix: started as a fresh installation, the built viewer discovers the
// receivers through the device manager before its frame comes up, and says
// so in the debugger output. The output is read the way a debug monitor
// reads it, through the system-wide debug buffer.
#include <windows.h>

#include <gtest/gtest.h>

#include "testsupport/WaitFor.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

using lumarq::test::kHangLimitMs;
using lumarq::test::WaitFor;

// The texts every process of the session writes with OutputDebugString,
// while no debugger is attached, with the id of the writing process.
class DebugOutputMonitor {
public:
    struct Line {
        DWORD processId;
        std::string text;
    };

    DebugOutputMonitor() {
        m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_bufferReady = CreateEventA(nullptr, FALSE, TRUE, "DBWIN_BUFFER_READY");
        m_dataReady = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY");
        m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize, "DBWIN_BUFFER");
        if (m_mapping)
            m_view = static_cast<const char*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, kBufferSize));
        if (Listening())
            m_thread = std::thread([this] { Run(); });
    }
    ~DebugOutputMonitor() {
        if (m_stop)
            SetEvent(m_stop);
        if (m_thread.joinable())
            m_thread.join();
        if (m_view)
            UnmapViewOfFile(m_view);
        for (HANDLE handle : {m_mapping, m_dataReady, m_bufferReady, m_stop}) {
            if (handle)
                CloseHandle(handle);
        }
    }
    DebugOutputMonitor(const DebugOutputMonitor&) = delete;
    DebugOutputMonitor& operator=(const DebugOutputMonitor&) = delete;

    bool Listening() const { return m_stop && m_bufferReady && m_dataReady && m_view; }

    std::vector<std::string> TextsOf(DWORD processId) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> texts;
        for (const Line& line : m_lines) {
            if (line.processId == processId)
                texts.push_back(line.text);
        }
        return texts;
    }

private:
    static constexpr DWORD kBufferSize = 4096;

    void Run() {
        const HANDLE wakers[] = {m_stop, m_dataReady};
        while (WaitForMultipleObjects(2, wakers, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            DWORD processId = 0;
            std::memcpy(&processId, m_view, sizeof(processId));
            const char* text = m_view + sizeof(processId);
            std::string line(text, strnlen(text, kBufferSize - sizeof(processId)));
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lines.push_back({processId, line});
            }
            SetEvent(m_bufferReady);
        }
    }

    HANDLE m_stop = nullptr;
    HANDLE m_bufferReady = nullptr;
    HANDLE m_dataReady = nullptr;
    HANDLE m_mapping = nullptr;
    const char* m_view = nullptr;
    std::mutex m_mutex;
    std::vector<Line> m_lines;
    std::thread m_thread;
};

class ProgramFolder {
public:
    ProgramFolder() {
        char base[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, base);
        m_path = std::string(base) + "lumarq_probe_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_path.c_str(), nullptr);
    }
    ~ProgramFolder() {
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA((m_path + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileA((m_path + "\\" + found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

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

TEST_F(ViewerProbeTest, AFreshInstallationDiscoversTheReceiversBeforeTheFrameComesUp) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    const DWORD freshInstallation = 2;
    RegSetValueExA(key, "FirstRun", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&freshInstallation),
                   sizeof(freshInstallation));
    RegCloseKey(key);

    DebugOutputMonitor monitor;
    ASSERT_TRUE(monitor.Listening());
    ProgramFolder folder;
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

    // The monitor may still be taking the last texts written before the
    // frame came up.
    std::vector<std::string> texts;
    const auto count = [&](const char* text) { return std::count(texts.begin(), texts.end(), text); };
    EXPECT_TRUE(WaitFor([&] {
        texts = monitor.TextsOf(viewer.dwProcessId);
        return count(kSuccessTrace) > 0;
    }));
    // One BDA build per simulated receiver, then the end of discovery.
    EXPECT_EQ(4, count(kBuildTrace));
    EXPECT_EQ(1, count(kSuccessTrace));
    EXPECT_EQ(0, count(kNoGraphTrace));
    EXPECT_EQ(0, count(kMismatchTrace));
    const auto success = std::find(texts.begin(), texts.end(), kSuccessTrace);
    const auto lastBuild = std::find(texts.rbegin(), texts.rend(), kBuildTrace);
    EXPECT_TRUE(lastBuild != texts.rend() && success != texts.end() && lastBuild.base() <= success);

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
