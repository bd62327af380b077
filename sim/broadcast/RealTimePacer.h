// Paces a streaming thread to a multiplex's bit rate: after making packets
// the thread waits until the wall clock has caught up with them. A thread
// that falls more than a second behind (a stalled graph) starts counting
// afresh instead of sending a burst to catch up.
#pragma once

#include <chrono>
#include <cstdint>

namespace sim {

class RealTimePacer {
public:
    // Time zero is now.
    explicit RealTimePacer(uint64_t bitsPerSecond);

    // Sleeps until `packets` packets of 188 bytes, counted from time zero,
    // are due at the bit rate; returns at once when they already are.
    void WaitUntilDue(uint64_t packets);
    // Makes now time zero again, with `packets` packets counted as sent.
    void Restart(uint64_t packets = 0);

    // How often the thread was so far behind that counting started afresh.
    uint64_t Slips() const { return slips_; }

private:
    using Clock = std::chrono::steady_clock;

    Clock::duration DurationOf(uint64_t packets) const;

    uint64_t bitsPerSecond_;
    Clock::time_point origin_;
    uint64_t originPackets_ = 0;
    uint64_t slips_ = 0;
};

}  // namespace sim
