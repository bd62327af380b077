/*
 * Keeps COM initialisation paired on one thread, and stops worker threads without blocking the
 * messages they send to the stopping thread. StopWorkerThread clears the run flag first, gives the
 * worker its time through WaitForThreadPumping, and uses force only on a thread that is still
 * active afterwards.
 */
#include "device/WorkerThread.h"

#include "framework/ForcedThreadEnd.h"

#include <objbase.h>

#include <cstdio>

HRESULT ComThreadInit::Enter() {
    if (m_threadId != 0)
        return S_FALSE;
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_FALSE is a success too and needs its own CoUninitialize. RPC_E_CHANGED_MODE is a failure,
    // so the id stays 0 and Leave does nothing.
    if (SUCCEEDED(hr))
        m_threadId = GetCurrentThreadId();
    return hr;
}

void ComThreadInit::Leave() {
    if (m_threadId == 0)
        return;
    if (m_threadId != GetCurrentThreadId()) {
        OutputDebugStringA("ComThreadInit: COM left on another thread than it was entered on; kept\n");
        return;
    }
    m_threadId = 0;
    CoUninitialize();
}

BOOL WaitForThreadPumping(HANDLE thread, DWORD timeoutMs) {
    if (!thread)
        return TRUE;
    const DWORD start = GetTickCount();
    for (;;) {
        // Recomputed on each round, so a stream of sent messages cannot extend the wait; the
        // unsigned difference survives a wrap of the tick count.
        const DWORD elapsed = GetTickCount() - start;
        const DWORD remaining = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
        const DWORD result =
            MsgWaitForMultipleObjectsEx(1, &thread, remaining, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (result == WAIT_OBJECT_0)
            return TRUE;
        // On a timeout or a failed wait, the thread's own state decides the answer.
        if (result != WAIT_OBJECT_0 + 1)
            return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
        // Peeking delivers the messages sent to this thread.
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void StopWorkerThread(HANDLE& thread, std::atomic<int>& runFlag, DWORD timeoutMs, const char* name,
                      bool closeHandle) {
    runFlag = 0;
    if (!thread)
        return;
    WaitForThreadPumping(thread, timeoutMs);
    DWORD exitCode = 0;
    if (GetExitCodeThread(thread, &exitCode) && exitCode == STILL_ACTIVE) {
        char text[160];
        std::snprintf(text, sizeof(text), "%s (not ended within %lu ms)", name,
                      static_cast<unsigned long>(timeoutMs));
        lumarq::ForceEndThread(thread, 0, text);
        WaitForSingleObject(thread, 1000);
    }
    if (closeHandle)
        CloseHandle(thread);
    thread = nullptr;
}
