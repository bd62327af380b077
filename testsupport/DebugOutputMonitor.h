// Reading what the processes of the session write with OutputDebugString,
// the way a debug monitor does: through the system-wide debug buffer. While
// one listens, every process of the prefix hands its debugger output through
// that buffer one at a time; a test that listens runs alone.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumarq::test {

// The texts every process of the session writes with OutputDebugString,
// while no debugger is attached, with the id of the writing process.
class DebugOutputMonitor {
public:
    struct Line {
        DWORD processId;
        std::string text;
    };

    DebugOutputMonitor();
    ~DebugOutputMonitor();
    DebugOutputMonitor(const DebugOutputMonitor&) = delete;
    DebugOutputMonitor& operator=(const DebugOutputMonitor&) = delete;

    bool Listening() const { return m_stop && m_bufferReady && m_dataReady && m_view; }

    // What the process wrote so far, in order.
    std::vector<std::string> TextsOf(DWORD processId);

private:
    static constexpr DWORD kBufferSize = 4096;

    void Run();

    HANDLE m_stop = nullptr;
    HANDLE m_bufferReady = nullptr;
    HANDLE m_dataReady = nullptr;
    HANDLE m_mapping = nullptr;
    const char* m_view = nullptr;
    std::mutex m_mutex;
    std::vector<Line> m_lines;
    std::thread m_thread;
};

}  // namespace lumarq::test
