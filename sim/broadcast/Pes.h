// PES packets with a presentation time stamp.
#pragma once

#include <cstdint>

#include "sim/broadcast/BitWriter.h"

namespace sim {

constexpr uint8_t kStreamIdVideo = 0xE0;
constexpr uint8_t kStreamIdAudio = 0xC0;
constexpr uint8_t kStreamIdPrivate1 = 0xBD;

// A PES packet with data alignment and a PTS (90 kHz, taken modulo 2^33).
// headerDataLength pads the optional header with stuffing bytes up to that
// length (teletext wants 0x24); it is at least 5. A packet longer than the
// length field can tell gets length 0, which only video streams may use.
Bytes MakePesPacket(uint8_t streamId, uint64_t pts, const Bytes& payload, uint8_t headerDataLength = 5);

}  // namespace sim
