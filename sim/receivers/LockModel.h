// When a simulated tuner has a signal and when it locks: a tune within the
// tolerance of a multiplex of the broadcast, whose other values fit that
// multiplex, brings the signal at once and the lock after the lock delay;
// any other tune brings neither. Plain C++; the tuner filter serialises the
// calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "sim/broadcast/Broadcast.h"

namespace sim {

struct SignalStatus {
    bool present = false;
    bool locked = false;
    int32_t strength = 0;  // percent
    int32_t quality = 0;   // percent
};

// What a tune asks of the multiplex besides its frequency. A value left
// unset (0, no modulation) fits every multiplex; a value the multiplex does
// not have (a bandwidth of a cable multiplex) is not compared.
struct TuneShape {
    uint32_t bandwidthMhz = 0;
    uint32_t symbolRateKsps = 0;
    std::optional<Modulation> modulation;
    // A modulation code the tuner does not know: fits nothing.
    bool unknownModulation = false;
    // Satellite: the LNB's oscillators in MHz (0: none). Given, the signal
    // reaches the tuner only when one of them brings the transponder into
    // the 950-2150 MHz band; not given, the LNB is not looked at.
    std::optional<std::pair<int, int>> lnbOscillatorsMhz;
};

// Whether a satellite transponder at frequencyMhz reaches the tuner through
// an oscillator at lofMhz (0: none): the distance lies inside 950-2150 MHz,
// bounds excluded.
bool LnbReachesBand(int lofMhz, int frequencyMhz);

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
    void Tune(uint32_t frequencyKhz, Polarisation polarisation, Clock::time_point when,
              const TuneShape& shape = TuneShape());

    SignalStatus Status(Clock::time_point now) const;
    // The multiplex locked at `now`, or null.
    const Mux* LockedMux(Clock::time_point now) const;
    // Counts the tunes, so that a stream can tell a retune to the same
    // multiplex from no retune.
    uint64_t Tunes() const { return tunes_; }

private:
    bool Fits(const Mux& mux, const TuneShape& shape) const;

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
