// MPEG-1 Layer II audio frames: 48 kHz, 192 kbit/s, stereo, no CRC, every
// bit allocation zero, which decodes as silence.
#pragma once

#include <cstdint>

#include "sim/broadcast/BitWriter.h"

namespace sim {

constexpr uint32_t kAudioFrameBytes = 576;      // 144 * 192000 / 48000
constexpr uint32_t kAudioFrameTicks27MHz = 648000;  // 1152 samples at 48 kHz

Bytes MakeSilentLayer2Frame();

}  // namespace sim
