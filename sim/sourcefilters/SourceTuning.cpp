/*
 * Converts a channel record's tuning values and tests whether an LNB can bring a satellite
 * frequency into the receiver's band.
 */
#include "sim/sourcefilters/SourceTuning.h"

namespace sim {

namespace {

constexpr int kBandLowMhz = 950;
constexpr int kBandHighMhz = 2150;

bool Reaches(int lof, int frequencyMhz) {
    // The oscillator may lie on either side: with 10600, both 11700 and 9500 give 1100.
    const int distance = frequencyMhz > lof ? frequencyMhz - lof : lof - frequencyMhz;
    return lof > 0 && distance > kBandLowMhz && distance < kBandHighMhz;
}

}  // namespace

uint32_t TunedKhz(DeliveryFamily family, int frequency) {
    if (frequency <= 0)
        return 0;
    // The product is formed in 64 bits; from 4294968 MHz up it exceeds 32 bits and gives 0.
    const uint64_t khz = family == DeliveryFamily::Satellite ? uint64_t(frequency) * 1000 : uint64_t(frequency);
    return khz > UINT32_MAX ? 0 : static_cast<uint32_t>(khz);
}

Polarisation TunedPolarisation(DeliveryFamily family, int value) {
    if (family != DeliveryFamily::Satellite)
        return Polarisation::Any;
    return value > 0 ? Polarisation::Horizontal : Polarisation::Vertical;
}

bool LnbReaches(const LnbSettings& lnb, int frequencyMhz) {
    return Reaches(lnb.lof1, frequencyMhz) || Reaches(lnb.lof2, frequencyMhz);
}

}  // namespace sim
