// Threads of the device layer: COM on a thread in the apartment it already
// has, and the stop rule for worker threads.
#pragma once

#include <windows.h>

#include <atomic>

// COM for one thread. A thread that already runs a single-threaded
// apartment (a window thread) keeps it and gains no reference; a thread
// without COM joins the multithreaded apartment. Leave() undoes only what
// Enter() did, and only on the thread that entered.
class ComThreadInit {
public:
    ComThreadInit() = default;
    ~ComThreadInit() { Leave(); }
    ComThreadInit(const ComThreadInit&) = delete;
    ComThreadInit& operator=(const ComThreadInit&) = delete;

    // S_OK or S_FALSE when COM was initialised here, RPC_E_CHANGED_MODE when
    // the thread keeps the apartment it had; other failures as COM gives them.
    HRESULT Enter();
    void Leave();
    bool Entered() const { return m_threadId != 0; }

private:
    DWORD m_threadId = 0;
};

// Waits up to timeoutMs for the thread to end while handling the messages
// sent to this thread (workers send to the window this thread owns, and
// would otherwise wait for it forever). Posted messages stay queued.
// TRUE when the thread ended.
BOOL WaitForThreadPumping(HANDLE thread, DWORD timeoutMs);

// The stop rule: clear the run flag, wait (pumping), and end a thread that
// is still running by force, which is logged to the debugger output. The
// handle is closed when closeHandle is set, and the member cleared.
void StopWorkerThread(HANDLE& thread, std::atomic<int>& runFlag, DWORD timeoutMs, const char* name,
                      bool closeHandle);
