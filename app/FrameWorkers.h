// The frame's short-lived worker threads. Each gets the frame; the frame
// keeps their handles so that closing asks every one still running to stop
// and waits for it before the frame is gone.
#pragma once

#include <windows.h>

#include <vector>

class FrameWorkers {
public:
    FrameWorkers();
    ~FrameWorkers();
    FrameWorkers(const FrameWorkers&) = delete;
    FrameWorkers& operator=(const FrameWorkers&) = delete;

    // Starts routine(param); FALSE when no thread could be made.
    BOOL Start(LPTHREAD_START_ROUTINE routine, LPVOID param);

    // A worker's wait: TRUE when the stop was asked before timeoutMs passed.
    BOOL WaitForStop(DWORD timeoutMs) const;

    // Asks every worker to stop and waits for each, handling the messages
    // they send to this thread meanwhile; one still running after
    // timeoutMs is ended by force, which is logged.
    void StopAll(DWORD timeoutMs);

    int RunningCount() const;

private:
    void CloseEnded();

    HANDLE m_stop = nullptr;
    std::vector<HANDLE> m_threads;
};
