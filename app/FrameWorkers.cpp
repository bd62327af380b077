/*
 * Starts worker threads, keeps their handles, and ends them together through one shared stop
 * event. Workers are expected to sleep in WaitForStop and return when it gives TRUE. StopAll
 * signals the event, waits for each thread in turn and empties the list, so the destructor's own
 * call then finds nothing to wait for.
 */
#include "app/FrameWorkers.h"

#include "device/WorkerThread.h"
#include "framework/ForcedThreadEnd.h"

namespace {

// A frame destroyed without its window's teardown still waits for its
// workers, which use it.
constexpr DWORD kStopWaitMs = 5000;

}  // namespace

// Manual reset: one SetEvent releases every waiting worker, and the event stays set, so a worker
// started after StopAll sees the stop at once.
FrameWorkers::FrameWorkers() : m_stop(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

FrameWorkers::~FrameWorkers() {
    StopAll(kStopWaitMs);
    if (m_stop != nullptr)
        ::CloseHandle(m_stop);
}

BOOL FrameWorkers::Start(LPTHREAD_START_ROUTINE routine, LPVOID param) {
    if (m_stop == nullptr)
        return FALSE;
    CloseEnded();
    const HANDLE thread = ::CreateThread(nullptr, 0, routine, param, 0, nullptr);
    if (thread == nullptr)
        return FALSE;
    m_threads.push_back(thread);
    return TRUE;
}

BOOL FrameWorkers::WaitForStop(DWORD timeoutMs) const {
    // Without an event the answer is TRUE, so a worker's loop ends rather than spins.
    return m_stop == nullptr || ::WaitForSingleObject(m_stop, timeoutMs) == WAIT_OBJECT_0;
}

void FrameWorkers::StopAll(DWORD timeoutMs) {
    if (m_stop != nullptr)
        ::SetEvent(m_stop);
    for (HANDLE thread : m_threads) {
        // The timeout applies to each thread separately, so several stuck workers add up their
        // waits.
        if (!WaitForThreadPumping(thread, timeoutMs)) {
            lumarq::ForceEndThread(thread, 0, "frame worker (not ended when the frame closed)");
            ::WaitForSingleObject(thread, 1000);
        }
        ::CloseHandle(thread);
    }
    m_threads.clear();
}

int FrameWorkers::RunningCount() const {
    int running = 0;
    for (HANDLE thread : m_threads)
        running += ::WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
    return running;
}

// Run before each new start, so handles of finished threads do not accumulate.
void FrameWorkers::CloseEnded() {
    std::vector<HANDLE> running;
    for (HANDLE thread : m_threads) {
        if (::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0)
            ::CloseHandle(thread);
        else
            running.push_back(thread);
    }
    m_threads.swap(running);
}
