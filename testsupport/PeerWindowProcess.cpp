/*
 * Starts the peer tool with a log in a temporary folder, then follows it by polling: the top-level
 * windows for one of its process and class, the process handle for its end, and the log file for
 * the messages received. The polling goes through WaitFor, which also dispatches this thread's own
 * messages. A failed start counts as an ended run, so WaitForWindow gives up at once instead of
 * waiting for the hang limit.
 */
#include "testsupport/PeerWindowProcess.h"

#include <fstream>
#include <sstream>

#include "testsupport/WaitFor.h"

namespace lumarq::test {

namespace {

// "/opt/peer.exe" becomes "Z:\opt\peer.exe"; a path without the leading slash gets no drive, only
// backslashes.
std::string WindowsPath(const std::string& path) {
    std::string result = path.rfind('/', 0) == 0 ? "Z:" : "";
    for (char c : path)
        result += c == '/' ? '\\' : c;
    return result;
}

struct WindowSearch {
    DWORD processId;
    const char* className;
    HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (owner == search.processId && lstrcmpA(name, search.className) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::vector<PeerMessage> ParsePeerLog(const std::string& text) {
    std::vector<PeerMessage> messages;
    std::istringstream lines(text);
    std::string line;
    // A last line without its newline sets eof and is left out, since its last number may still be
    // growing: "16 0 0\n1024 1 1" gives one message.
    while (std::getline(lines, line) && !lines.eof()) {
        std::istringstream fields(line);
        PeerMessage message{};
        std::string rest;
        if (!(fields >> message.message >> message.wParam >> message.lParam) || (fields >> rest))
            break;
        messages.push_back(message);
    }
    return messages;
}

PeerWindowProcess::PeerWindowProcess(const std::string& toolPath, const std::string& name) : m_name(name) {
    const std::string exe = WindowsPath(toolPath);
    std::string commandLine = "\"" + exe + "\" \"" + name + "\" \"" + m_folder.File("peer.log") + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    m_started = CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &m_info) != FALSE;
}

// Runs before the members are destroyed, so the process is brought to its end before m_folder
// removes the log it writes.
PeerWindowProcess::~PeerWindowProcess() {
    if (!m_started)
        return;
    if (!HasExited()) {
        if (HWND window = WaitForWindow())
            PostMessageA(window, WM_CLOSE, 0, 0);
        if (!WaitForExit())
            TerminateProcess(m_info.hProcess, 1);
        // TerminateProcess only begins the end, so the handle is waited on; after a normal exit
        // this returns at once.
        WaitForSingleObject(m_info.hProcess, kHangLimitMs);
    }
    CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
}

HWND PeerWindowProcess::WaitForWindow() const {
    WindowSearch search{m_info.dwProcessId, m_name.c_str(), nullptr};
    WaitFor([&] {
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr || HasExited();
    });
    return search.found;
}

std::vector<PeerMessage> PeerWindowProcess::Messages() const {
    std::ifstream log(m_folder.File("peer.log"), std::ios::binary);
    std::ostringstream text;
    text << log.rdbuf();
    return ParsePeerLog(text.str());
}

// Each poll reads the whole log again, so a message logged before the call counts too, and a
// repeated one cannot be told from the first.
bool PeerWindowProcess::WaitForMessage(UINT message, unsigned long long wParam) const {
    return WaitFor([&] {
        for (const PeerMessage& logged : Messages()) {
            if (logged.message == message && logged.wParam == wParam)
                return true;
        }
        return false;
    });
}

bool PeerWindowProcess::HasExited() const {
    return !m_started || WaitForSingleObject(m_info.hProcess, 0) == WAIT_OBJECT_0;
}

bool PeerWindowProcess::WaitForExit(DWORD* exitCode) const {
    // A run that never started gives false here, although HasExited is true for it; exitCode stays
    // unwritten whenever the result is false.
    if (!m_started || !WaitFor([&] { return HasExited(); }))
        return false;
    if (exitCode)
        GetExitCodeProcess(m_info.hProcess, exitCode);
    return true;
}

}  // namespace lumarq::test
