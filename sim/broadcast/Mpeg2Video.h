// MPEG-2 video access units that a decoder accepts: a sequence header and
// extension, a closed GOP and an intra-coded frame picture of one flat
// colour, main profile at main level, 4:2:0. Every frame is a random access
// point, so a receiver shows a picture whenever it tunes in.
#pragma once

#include <cstdint>

#include "sim/broadcast/BitWriter.h"
#include "sim/broadcast/Broadcast.h"

namespace sim {

struct VideoFormat {
    uint16_t width = 720;
    uint16_t height = 576;
    uint8_t frameRateCode = 3;         // 3: 25 Hz, 4: 30000/1001 Hz
    uint8_t aspectCode = 2;            // display aspect: 2 4:3, 3 16:9
    uint32_t frameTicks27MHz = 1080000;
    uint32_t framesPerSecondNominal = 25;  // time code counting
};

// 720x576 at 25 Hz for the DVB families, 720x480 at 29.97 Hz for ATSC.
VideoFormat VideoFormatFor(DeliveryFamily family);

struct YCbCr {
    uint8_t y = 128;
    uint8_t cb = 128;
    uint8_t cr = 128;
};

// A colour of its own for each service, from its service id.
YCbCr ServiceColour(uint16_t serviceId);

class Mpeg2FrameMaker {
public:
    Mpeg2FrameMaker(const VideoFormat& format, const YCbCr& colour);

    // One access unit; frameIndex counts from 0 and sets the GOP time code.
    Bytes MakeFrame(uint64_t frameIndex) const;
    const VideoFormat& Format() const { return format_; }

private:
    Bytes MakePicture() const;
    Bytes MakeSequenceHeaders(std::size_t pictureBytes) const;

    VideoFormat format_;
    YCbCr colour_;
    Bytes picture_;   // picture header, coding extension and slices
    Bytes sequence_;  // sequence header and extension
};

}  // namespace sim
