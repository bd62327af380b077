// A worker thread that takes one command at a time from its owner and
// answers each with a reply.
#pragma once

#include <windows.h>

#include <atomic>

#include "dshow/Sync.h"

class CAMThread {
public:
    CAMThread();
    virtual ~CAMThread();
    CAMThread(const CAMThread&) = delete;
    CAMThread& operator=(const CAMThread&) = delete;

    // Starts the thread; FALSE when it already runs or cannot be created.
    BOOL Create();
    BOOL ThreadExists() const { return m_thread != nullptr; }
    // Waits for the thread to end and forgets it.
    void Close();

    // Owner side: hands a command to the worker and waits for its reply.
    DWORD CallWorker(DWORD command);

    // Worker side.
    DWORD GetRequest();                 // waits for a command and takes it
    BOOL CheckRequest(DWORD* command);  // TRUE when a command waits; leaves it pending
    void Reply(DWORD result);

protected:
    virtual DWORD ThreadProc() = 0;

private:
    static DWORD WINAPI Start(void* self);

    HANDLE m_thread = nullptr;
    CAMEvent m_request{TRUE};
    // Mirrors m_request so that the worker's check between samples needs no
    // kernel call.
    std::atomic<bool> m_pending{false};
    CAMEvent m_reply;
    CCritSec m_callLock;
    DWORD m_command = 0;
    DWORD m_result = 0;
};
