// DVB subtitle PES payloads: a display set whose page composition names no
// region, which clears the subtitle page. Sent now and then so that the
// subtitle PID carries a stream, not only an entry in the PMT.
#pragma once

#include <cstdint>

#include "sim/broadcast/BitWriter.h"

namespace sim {

constexpr uint16_t kSubtitlePageId = 1;

// pageVersion counts the display sets (modulo 16).
Bytes MakeEmptySubtitleDisplaySet(uint8_t pageVersion);

}  // namespace sim
