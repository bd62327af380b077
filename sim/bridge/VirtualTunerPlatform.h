// The tuner core's platform for tests: waits advance a virtual clock instead
// of sleeping, locks are standard mutexes, the helper thread is a real one
// and trace lines are kept. A wait of the tuning thread first lets the helper thread finish, as
// the real waits (tens of milliseconds and more) would.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "drivers/tuner/TunerSeams.h"

namespace sim {

class StdLock : public tuner::Lock {
public:
    void Acquire() override { m_mutex.lock(); }
    void Release() override { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

class VirtualTunerPlatform : public tuner::TunerPlatform {
public:
    ~VirtualTunerPlatform() { JoinThread(); }

    void SleepMs(uint32_t ms) override;
    // 64 ticks a virtual second.
    uint32_t TickCount() override { return static_cast<uint32_t>(m_elapsedMs.load() * 64 / 1000); }
    bool StartThread(void (*entry)(void*), void* context) override;
    void JoinThread() override;
    void Trace(const char* line) override;

    uint64_t ElapsedMs() const { return m_elapsedMs.load(); }
    std::vector<std::string> TraceLines() const;
    uint32_t ThreadsStarted() const { return m_threadsStarted.load(); }

private:
    std::atomic<uint64_t> m_elapsedMs{0};
    std::atomic<uint32_t> m_threadsStarted{0};
    std::mutex m_threadMutex;
    std::thread m_thread;
    mutable std::mutex m_traceMutex;
    std::vector<std::string> m_traceLines;
};

}  // namespace sim
