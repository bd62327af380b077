/*
 * Turns a packet count into a due time on the steady clock and sleeps until then. Each due time is
 * measured from one origin, a time and a packet count set together by Restart, so late wake-ups do
 * not add up.
 */
#include "sim/broadcast/RealTimePacer.h"

#include <thread>

#include "sim/broadcast/TsPacket.h"

namespace sim {

namespace {

constexpr std::chrono::seconds kMaxLag(1);

}  // namespace

RealTimePacer::RealTimePacer(uint64_t bitsPerSecond)
    : bitsPerSecond_(bitsPerSecond == 0 ? 1 : bitsPerSecond), origin_(Clock::now()) {}

RealTimePacer::Clock::duration RealTimePacer::DurationOf(uint64_t packets) const {
    const uint64_t bits = packets * kTsPacketSize * 8;
    // Whole seconds and the remainder are scaled separately, which keeps the products small even
    // after a long run.
    const uint64_t micros = bits / bitsPerSecond_ * 1000000 + bits % bitsPerSecond_ * 1000000 / bitsPerSecond_;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(micros));
}

void RealTimePacer::WaitUntilDue(uint64_t packets) {
    const uint64_t counted = packets > originPackets_ ? packets - originPackets_ : 0;
    const Clock::time_point due = origin_ + DurationOf(counted);
    const Clock::time_point now = Clock::now();
    if (now > due + kMaxLag) {
        ++slips_;
        Restart(packets);
        return;
    }
    if (due > now) {
        std::this_thread::sleep_until(due);
    }
}

void RealTimePacer::Restart(uint64_t packets) {
    origin_ = Clock::now();
    originPackets_ = packets;
}

}  // namespace sim
