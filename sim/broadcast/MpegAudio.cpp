#include "sim/broadcast/MpegAudio.h"

namespace sim {

Bytes MakeSilentLayer2Frame() {
    Bytes frame(kAudioFrameBytes, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFD;  // sync, MPEG-1, Layer II, no CRC
    frame[2] = 0xA4;  // 192 kbit/s, 48 kHz, no padding
    frame[3] = 0x00;  // stereo, not copyrighted, copy, no emphasis
    return frame;
}

}  // namespace sim
