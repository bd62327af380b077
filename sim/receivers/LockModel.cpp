/*
 * Decides at tune time which multiplex, if any, the tuner receives, and works out signal and lock
 * from the time passed since. No timer runs: callers pass the current time to Status and
 * LockedMux, so lock appears once the delay is over. Each tune replaces the previous result.
 */
#include "sim/receivers/LockModel.h"

#include <utility>

namespace sim {

LockModel::LockModel(std::shared_ptr<const Broadcast> broadcast, DeliveryFamily family, uint32_t toleranceKhz,
                     std::chrono::milliseconds lockDelay, int32_t strength, int32_t quality)
    : broadcast_(std::move(broadcast)),
      family_(family),
      toleranceKhz_(toleranceKhz),
      lockDelay_(lockDelay),
      strength_(strength),
      quality_(quality) {}

namespace {

constexpr int kBandLowMhz = 950;
constexpr int kBandHighMhz = 2150;

}  // namespace

bool LnbReachesBand(int lofMhz, int frequencyMhz) {
    // The oscillator may lie on either side of the transponder: 10600 for 12551 gives 1951, 5150
    // for 3840 gives 1310, both in the band. Without the test for 0, a missing oscillator could
    // pass on the frequency alone.
    const int distance = frequencyMhz > lofMhz ? frequencyMhz - lofMhz : lofMhz - frequencyMhz;
    return lofMhz > 0 && distance > kBandLowMhz && distance < kBandHighMhz;
}

bool LockModel::Fits(const Mux& mux, const TuneShape& shape) const {
    if (shape.bandwidthMhz != 0 && mux.bandwidthMhz != 0 && shape.bandwidthMhz != mux.bandwidthMhz)
        return false;
    if (shape.symbolRateKsps != 0 && mux.symbolRateKsps != 0 && shape.symbolRateKsps != mux.symbolRateKsps)
        return false;
    if (shape.unknownModulation || (shape.modulation && *shape.modulation != mux.modulation))
        return false;
    if (family_ == DeliveryFamily::Satellite && shape.lnbOscillatorsMhz) {
        const int frequencyMhz = static_cast<int>(mux.frequencyKhz / 1000);
        // One fitting oscillator is enough.
        if (!LnbReachesBand(shape.lnbOscillatorsMhz->first, frequencyMhz) &&
            !LnbReachesBand(shape.lnbOscillatorsMhz->second, frequencyMhz))
            return false;
    }
    return true;
}

void LockModel::Tune(uint32_t frequencyKhz, Polarisation polarisation, Clock::time_point when,
                     const TuneShape& shape) {
    // Frequency 0 tunes to nothing.
    tuned_ = frequencyKhz == 0 ? nullptr : broadcast_->FindMux(family_, frequencyKhz, toleranceKhz_, polarisation);
    if (tuned_ && !Fits(*tuned_, shape))
        tuned_ = nullptr;
    // Set even for the same multiplex, so a retune starts the lock delay again.
    tunedAt_ = when;
    ++tunes_;
}

SignalStatus LockModel::Status(Clock::time_point now) const {
    SignalStatus status;
    if (!tuned_)
        return status;
    status.present = true;
    status.strength = strength_;
    // Until the delay has passed, strength is reported but quality stays 0. With a delay of 200
    // ms, lock holds from exactly 200 ms on.
    if (now - tunedAt_ >= lockDelay_) {
        status.locked = true;
        status.quality = quality_;
    }
    return status;
}

const Mux* LockModel::LockedMux(Clock::time_point now) const { return Status(now).locked ? tuned_ : nullptr; }

}  // namespace sim
