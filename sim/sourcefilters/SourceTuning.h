// The source filter's own tuning, for receivers that are not linked to a
// "DVB TS Dump": its front ends, and what a tune asks of the broadcast.
#pragma once

#include <cstdint>

#include "sim/broadcast/Broadcast.h"

namespace sim {

struct SourceFrontEnd {
    int typeCode;  // as the device layer reads it: the model code of the front end
    DeliveryFamily family;
    uint32_t toleranceKhz;
};

// Satellite, cable and terrestrial, in this order (front ends 1 to 3).
inline constexpr SourceFrontEnd kOwnFrontEnds[] = {
    {31, DeliveryFamily::Satellite, 4000},
    {32, DeliveryFamily::Cable, 250},
    {36, DeliveryFamily::Terrestrial, 250},
};
inline constexpr int kOwnFrontEndCount = static_cast<int>(sizeof(kOwnFrontEnds) / sizeof(kOwnFrontEnds[0]));

// The LNB as the device layer hands it: type and the two oscillator
// frequencies in MHz (0: none).
struct LnbSettings {
    int type = 0;
    int lof1 = 0;
    int lof2 = 0;
};

// A channel record's frequency in kHz: satellite records hold MHz.
uint32_t TunedKhz(DeliveryFamily family, int frequency);
// Satellite records hold the polarisation as a value above 0 (horizontal)
// or not (vertical); other families have none.
Polarisation TunedPolarisation(DeliveryFamily family, int value);
// A satellite signal reaches the receiver when one of the LNB's oscillators
// brings it into the 950..2150 MHz band (bounds excluded).
bool LnbReaches(const LnbSettings& lnb, int frequencyMhz);

}  // namespace sim
