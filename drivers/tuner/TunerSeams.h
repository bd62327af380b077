// What the tuner's plain core needs from around it: the bridge's I2C entries
// and GPIO operations, locks, waits, one helper thread and the trace. The
// kernel shell gives the bridge's query-interface answers and the system's
// mutexes, sleeps, threads and debug print; tests give the bridge model, a
// virtual clock and a record of the trace lines.
#pragma once

#include <cstdint>

namespace tuner {

// One byte access of the bridge's I2C interface, as its entries take it.
struct I2cControl {
    uint32_t command = 0;  // kI2cRead or kI2cWrite
    uint32_t cookie = 0;   // given by the open entry, 0 = none
    uint8_t data = 0;
    uint32_t flags = 0;
    uint32_t status = 0;
    uint32_t clockRate = 0;
};

constexpr uint32_t kI2cRead = 1;
constexpr uint32_t kI2cWrite = 2;
constexpr uint32_t kI2cClockRate = 100000;

// The I2C interface's entries; each returns 0 on success.
class I2cPort {
public:
    virtual uint32_t Open(I2cControl* control) = 0;   // locks the bus, gives the cookie
    virtual uint32_t Close(I2cControl* control) = 0;  // unlocks it
    virtual uint32_t Access(I2cControl* control) = 0; // one byte

protected:
    ~I2cPort() = default;
};

// The GPIO interface, each operation a complete open, access and close;
// false when the bridge refuses it.
class GpioPort {
public:
    virtual bool Read(uint32_t* lines) = 0;
    virtual bool Write(uint32_t value, uint32_t mask) = 0;
    virtual bool EnableOutput(uint32_t value, uint32_t mask) = 0;

protected:
    ~GpioPort() = default;
};

class Lock {
public:
    virtual void Acquire() = 0;
    virtual void Release() = 0;

protected:
    ~Lock() = default;
};

class LockHolder {
public:
    explicit LockHolder(Lock& lock) : m_lock(lock) { m_lock.Acquire(); }
    ~LockHolder() { m_lock.Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    Lock& m_lock;
};

class TunerPlatform {
public:
    virtual void SleepMs(uint32_t ms) = 0;
    // The system tick count (about 64 ticks a second).
    virtual uint32_t TickCount() = 0;
    // Runs entry(context) in a new system thread; false when none could be
    // made. At most one such thread is out at a time.
    virtual bool StartThread(void (*entry)(void*), void* context) = 0;
    // Waits for the thread StartThread made, when one is out.
    virtual void JoinThread() = 0;
    // One line of the driver's trace, formatted (TunerTrace.h).
    virtual void Trace(const char* line) = 0;

protected:
    ~TunerPlatform() = default;
};

}  // namespace tuner
