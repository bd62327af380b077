// A run of sim_peerwindow, the stand-in for another program's main window,
// for tests that check what the viewer sends to that program.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "testsupport/TempFolder.h"

namespace lumarq::test {

struct PeerMessage {
    UINT message;
    unsigned long long wParam;
    long long lParam;
    bool operator==(const PeerMessage& other) const {
        return message == other.message && wParam == other.wParam && lParam == other.lParam;
    }
};

// The lines of the tool's log; a line that is not three numbers (a line
// still being written) ends the list.
std::vector<PeerMessage> ParsePeerLog(const std::string& text);

// Starts the tool (toolPath as the build gives it, a host path is reached
// through Wine's drive Z:) with a window of that class and title, logging to
// a file of its own. A run still alive at the end is asked to close, and
// ended by its handle only when it hangs.
class PeerWindowProcess {
public:
    PeerWindowProcess(const std::string& toolPath, const std::string& name);
    ~PeerWindowProcess();
    PeerWindowProcess(const PeerWindowProcess&) = delete;
    PeerWindowProcess& operator=(const PeerWindowProcess&) = delete;

    bool Started() const { return m_started; }
    // The peer's window once it exists; null when the run ended without one.
    HWND WaitForWindow() const;
    // What the window received so far, in order.
    std::vector<PeerMessage> Messages() const;
    // True once the window received that message (any lParam).
    bool WaitForMessage(UINT message, unsigned long long wParam) const;
    bool HasExited() const;
    // The exit code once the run ended; false when only a hang kept it alive.
    bool WaitForExit(DWORD* exitCode = nullptr) const;

private:
    TempFolder m_folder{"lumarq_peer_"};
    std::string m_name;
    PROCESS_INFORMATION m_info{};
    bool m_started = false;
};

}  // namespace lumarq::test
