// The property handlers of the tuner filter's two nodes, the RF tuner and
// the demodulator. A set stores the value in the filter's pending record
// and hands it to the front end at once; a get answers from the current
// record, or for the signal statistics from the demodulator while the
// filter is active. The kernel shell validates the node property with the
// BDA support library first and passes the property's data buffer here.
#pragma once

#include <cstdint>

#include "drivers/tuner/SatelliteFrontEnd.h"
#include "drivers/tuner/TunerDevice.h"
#include "drivers/tuner/TunerStatus.h"

namespace tuner {

enum class TunerPropertySet {
    LnbInfo,             // 0 low oscillator, 1 high oscillator, 2 switch frequency
    FrequencyFilter,     // 0 frequency, 1 polarity, 2 range, 4 bandwidth, 5 multiplier
    SignalStats,         // 0 strength, 1 quality, 2 present, 3 locked
    DigitalDemodulator,  // 0 modulation, 1 inner FEC type, 2 inner FEC rate, 5 symbol rate, 6 inversion
    TunerPrivate,        // 0 DiSEqC message, 1 scan frequency, 2 channel change, 3 effective frequency
    DemodulatorPrivate,  // 0 and 1
};

constexpr uint32_t kScanFrequencySize = 20;
constexpr uint32_t kChannelChangeSize = 44;

// *returned: the bytes written.
Status GetTunerProperty(TunerFilterState& filter, CDVBSDemod& frontEnd, TunerPropertySet set, uint32_t id,
                        uint8_t* data, uint32_t size, uint32_t* returned);
Status SetTunerProperty(TunerFilterState& filter, CDVBSDemod& frontEnd, TunerPropertySet set, uint32_t id,
                        const uint8_t* data, uint32_t size);

}  // namespace tuner
