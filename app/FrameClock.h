// Where the frame's ticks, the due check of the schedule and the scheduled
// ends take "now" from: the system's local time, or a clock a test sets.
#pragma once

#include "framework/PortableTypes.h"

class IFrameClock {
public:
    virtual ~IFrameClock() = default;
    // Local time.
    virtual SYSTEMTIME Now() const = 0;
};

#ifdef _WIN32
class SystemFrameClock : public IFrameClock {
public:
    SYSTEMTIME Now() const override {
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        return now;
    }
};
#endif

// A clock that stands still until the test moves it.
class FakeFrameClock : public IFrameClock {
public:
    explicit FakeFrameClock(const SYSTEMTIME& now = {}) : now_(now) {}
    SYSTEMTIME Now() const override { return now_; }
    void Set(const SYSTEMTIME& now) { now_ = now; }

private:
    SYSTEMTIME now_;
};
