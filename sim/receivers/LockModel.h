// When a simulated tuner has a signal and when it locks: a tune within the
// tolerance of a multiplex of the broadcast brings the signal at once and the
// lock after the lock delay; any other tune brings neither. Plain C++; the
// tuner filter serialises the calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "sim/broadcast/Broadcast.h"

namespace sim {

struct SignalStatus {
    bool present = false;
    bool locked = false;
    int32_t strength = 0;  // percent
    int32_t quality = 0;   // percent
};

class LockModel {
public:
    using Clock = std::chrono::steady_clock;

    // Figures of a signal that is there, and of one that is locked, unless
    // the receiver is given others.
    static constexpr int32_t kStrength = 80;
    static constexpr int32_t kQuality = 90;

    // strength and quality: the raw figures the tuner reports.
    LockModel(std::shared_ptr<const Broadcast> broadcast, DeliveryFamily family, uint32_t toleranceKhz,
              std::chrono::milliseconds lockDelay, int32_t strength = kStrength, int32_t quality = kQuality);

    // A tune committed at `when`. The polarisation counts for satellite
    // multiplexes only; Any matches both.
    void Tune(uint32_t frequencyKhz, Polarisation polarisation, Clock::time_point when);

    SignalStatus Status(Clock::time_point now) const;
    // The multiplex locked at `now`, or null.
    const Mux* LockedMux(Clock::time_point now) const;
    // Counts the tunes, so that a stream can tell a retune to the same
    // multiplex from no retune.
    uint64_t Tunes() const { return tunes_; }

private:
    std::shared_ptr<const Broadcast> broadcast_;
    DeliveryFamily family_;
    uint32_t toleranceKhz_;
    std::chrono::milliseconds lockDelay_;
    int32_t strength_;
    int32_t quality_;
    const Mux* tuned_ = nullptr;
    Clock::time_point tunedAt_;
    uint64_t tunes_ = 0;
};

}  // namespace sim
