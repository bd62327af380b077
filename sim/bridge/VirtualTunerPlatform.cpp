/*
 * Keeps a virtual clock, one helper thread and the trace lines.
 */
#include "sim/bridge/VirtualTunerPlatform.h"

namespace sim {

void VirtualTunerPlatform::SleepMs(uint32_t ms) {
    JoinThread();
    m_elapsedMs += ms;
}

bool VirtualTunerPlatform::StartThread(void (*entry)(void*), void* context) {
    // Assigning to a std::thread that is still joinable would terminate the program.
    JoinThread();
    std::lock_guard<std::mutex> lock(m_threadMutex);
    m_thread = std::thread(entry, context);
    ++m_threadsStarted;
    return true;
}

void VirtualTunerPlatform::JoinThread() {
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(m_threadMutex);
        // The helper's own waits get here too, and a thread cannot join itself.
        if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
            return;
        finished.swap(m_thread);
    }
    // Joined without the mutex, which the helper may need in order to finish.
    finished.join();
}

void VirtualTunerPlatform::Trace(const char* line) {
    std::lock_guard<std::mutex> lock(m_traceMutex);
    m_traceLines.emplace_back(line);
}

std::vector<std::string> VirtualTunerPlatform::TraceLines() const {
    std::lock_guard<std::mutex> lock(m_traceMutex);
    return m_traceLines;
}

}  // namespace sim
