#include "sim/broadcast/Mpeg2Video.h"

namespace sim {

namespace {

constexpr uint32_t kSequenceHeaderCode = 0x000001B3;
constexpr uint32_t kExtensionStartCode = 0x000001B5;
constexpr uint32_t kGroupStartCode = 0x000001B8;
constexpr uint32_t kPictureStartCode = 0x00000100;

// dct_dc_size_luminance and dct_dc_size_chrominance codes by size: the
// code's bits and its length.
struct Code {
    uint32_t bits;
    int length;
};
constexpr Code kLumaDcSize[] = {{0x4, 3}, {0x0, 2}, {0x1, 2}, {0x5, 3}, {0x6, 3}, {0xE, 4},
                                {0x1E, 5}, {0x3E, 6}, {0x7E, 7}};
constexpr Code kChromaDcSize[] = {{0x0, 2}, {0x1, 2}, {0x2, 2}, {0x6, 3}, {0xE, 4}, {0x1E, 5},
                                  {0x3E, 6}, {0x7E, 7}, {0xFE, 8}};

// Intra DC of a block as a difference to the predictor: the size code, then
// the difference in size bits (negative values one's-complement style).
void PutDcDifference(BitWriter& bits, int difference, bool luminance) {
    const int magnitude = difference < 0 ? -difference : difference;
    int size = 0;
    while ((1 << size) <= magnitude) {
        ++size;
    }
    const Code& code = luminance ? kLumaDcSize[size] : kChromaDcSize[size];
    bits.Put(code.bits, code.length);
    if (size > 0) {
        const int value = difference > 0 ? difference : difference + (1 << size) - 1;
        bits.Put(static_cast<uint32_t>(value), size);
    }
}

void PutEndOfBlock(BitWriter& bits) {
    bits.Put(0x2, 2);  // '10'
}

}  // namespace

VideoFormat VideoFormatFor(DeliveryFamily family) {
    VideoFormat format;
    if (family == DeliveryFamily::Atsc) {
        format.height = 480;
        format.frameRateCode = 4;
        format.frameTicks27MHz = 900900;
        format.framesPerSecondNominal = 30;
    }
    return format;
}

YCbCr ServiceColour(uint16_t serviceId) {
    // Colour-bar colours in 8-bit studio range, black left out.
    static const YCbCr kPalette[] = {
        {180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
        {84, 184, 198},  {65, 100, 212}, {35, 212, 114},
    };
    return kPalette[serviceId % (sizeof(kPalette) / sizeof(kPalette[0]))];
}

Mpeg2FrameMaker::Mpeg2FrameMaker(const VideoFormat& format, const YCbCr& colour)
    : format_(format), colour_(colour) {
    picture_ = MakePicture();
    sequence_ = MakeSequenceHeaders(picture_.size());
}

Bytes Mpeg2FrameMaker::MakeSequenceHeaders(std::size_t pictureBytes) const {
    // Bit rate in 400 bit/s units, rounded up, of a stream of such frames.
    const uint64_t bitsPerFrame = (pictureBytes + 64) * 8;
    const uint64_t bitRate = bitsPerFrame * 27000000 / format_.frameTicks27MHz;
    const uint32_t bitRateValue = static_cast<uint32_t>((bitRate + 399) / 400);

    BitWriter bits;
    bits.Put(kSequenceHeaderCode, 32);
    bits.Put(format_.width, 12);
    bits.Put(format_.height, 12);
    bits.Put(format_.aspectCode, 4);
    bits.Put(format_.frameRateCode, 4);
    bits.Put(bitRateValue & 0x3FFFF, 18);
    bits.Put(1, 1);    // marker
    bits.Put(112, 10); // VBV buffer, 16 kbit units: main level's size
    bits.Put(0, 1);    // constrained parameters
    bits.Put(0, 1);    // default intra quantiser matrix
    bits.Put(0, 1);    // default non-intra quantiser matrix

    bits.Put(kExtensionStartCode, 32);
    bits.Put(0x1, 4);    // sequence extension
    bits.Put(0x48, 8);   // main profile, main level
    bits.Put(1, 1);      // progressive sequence
    bits.Put(1, 2);      // 4:2:0
    bits.Put(0, 2);      // horizontal size extension
    bits.Put(0, 2);      // vertical size extension
    bits.Put(bitRateValue >> 18, 12);
    bits.Put(1, 1);      // marker
    bits.Put(0, 8);      // VBV buffer size extension
    bits.Put(0, 1);      // low delay
    bits.Put(0, 2);      // frame rate extension n
    bits.Put(0, 5);      // frame rate extension d
    return bits.Data();
}

Bytes Mpeg2FrameMaker::MakePicture() const {
    BitWriter bits;
    bits.Put(kPictureStartCode, 32);
    bits.Put(0, 10);      // temporal reference: the only picture of its GOP
    bits.Put(1, 3);       // I picture
    bits.Put(0xFFFF, 16); // VBV delay not given
    bits.Put(0, 1);       // extra_bit_picture
    bits.AlignWithZeros();

    bits.Put(kExtensionStartCode, 32);
    bits.Put(0x8, 4);     // picture coding extension
    bits.Put(0xFFFF, 16); // f codes unused in I pictures
    bits.Put(0, 2);       // 8-bit intra DC precision
    bits.Put(3, 2);       // frame picture
    bits.Put(0, 1);       // top field first
    bits.Put(1, 1);       // frame prediction and frame DCT
    bits.Put(0, 1);       // concealment motion vectors
    bits.Put(0, 1);       // q scale type
    bits.Put(0, 1);       // intra VLC format
    bits.Put(0, 1);       // alternate scan
    bits.Put(0, 1);       // repeat first field
    bits.Put(1, 1);       // chroma 420 type
    bits.Put(1, 1);       // progressive frame
    bits.Put(0, 1);       // composite display
    bits.AlignWithZeros();

    // One slice per macroblock row. The DC predictors start at 128 in each
    // slice: the first macroblock moves them to the colour, the rest repeat it.
    const int macroblockColumns = (format_.width + 15) / 16;
    const int macroblockRows = (format_.height + 15) / 16;
    for (int row = 0; row < macroblockRows; ++row) {
        bits.Put(0x00000101u + static_cast<uint32_t>(row), 32);
        bits.Put(8, 5);  // quantiser scale code
        bits.Put(0, 1);  // extra_bit_slice
        for (int column = 0; column < macroblockColumns; ++column) {
            const bool first = column == 0;
            bits.Put(1, 1);  // address increment 1
            bits.Put(1, 1);  // intra macroblock
            for (int block = 0; block < 4; ++block) {
                PutDcDifference(bits, first && block == 0 ? colour_.y - 128 : 0, true);
                PutEndOfBlock(bits);
            }
            PutDcDifference(bits, first ? colour_.cb - 128 : 0, false);
            PutEndOfBlock(bits);
            PutDcDifference(bits, first ? colour_.cr - 128 : 0, false);
            PutEndOfBlock(bits);
        }
        bits.AlignWithZeros();
    }
    return bits.Data();
}

Bytes Mpeg2FrameMaker::MakeFrame(uint64_t frameIndex) const {
    const uint64_t fps = format_.framesPerSecondNominal;
    const uint64_t totalSeconds = frameIndex / fps;
    BitWriter gop;
    gop.Put(kGroupStartCode, 32);
    gop.Put(0, 1);  // no drop-frame counting
    gop.Put(static_cast<uint32_t>(totalSeconds / 3600 % 24), 5);
    gop.Put(static_cast<uint32_t>(totalSeconds / 60 % 60), 6);
    gop.Put(1, 1);  // marker
    gop.Put(static_cast<uint32_t>(totalSeconds % 60), 6);
    gop.Put(static_cast<uint32_t>(frameIndex % fps), 6);
    gop.Put(1, 1);  // closed GOP
    gop.Put(0, 1);  // broken link

    Bytes frame = sequence_;
    const Bytes& gopBytes = gop.Data();
    frame.insert(frame.end(), gopBytes.begin(), gopBytes.end());
    frame.insert(frame.end(), picture_.begin(), picture_.end());
    return frame;
}

}  // namespace sim
