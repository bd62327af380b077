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

void LockModel::Tune(uint32_t frequencyKhz, Polarisation polarisation, Clock::time_point when) {
    tuned_ = frequencyKhz == 0 ? nullptr : broadcast_->FindMux(family_, frequencyKhz, toleranceKhz_, polarisation);
    tunedAt_ = when;
    ++tunes_;
}

SignalStatus LockModel::Status(Clock::time_point now) const {
    SignalStatus status;
    if (!tuned_)
        return status;
    status.present = true;
    status.strength = strength_;
    if (now - tunedAt_ >= lockDelay_) {
        status.locked = true;
        status.quality = quality_;
    }
    return status;
}

const Mux* LockModel::LockedMux(Clock::time_point now) const { return Status(now).locked ? tuned_ : nullptr; }

}  // namespace sim
