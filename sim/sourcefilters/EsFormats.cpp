/*
 * Parses MPEG elementary streams far enough to describe them: the size and rates of a video
 * sequence, the parameters of an audio frame, and one colour from an intra picture. Video parsing
 * hops between start codes with FindStartCode. The colour path picks up the picture coding
 * extension on its way to the first slice, then decodes that slice bit by bit through BitReader.
 * Nothing is kept between calls, and the public parsers fill `out` only when they return true, so
 * a caller's earlier value survives a failure.
 */
#include "sim/sourcefilters/EsFormats.h"

#include <algorithm>

namespace sim {

namespace {

constexpr uint8_t kPictureStart = 0x00;
constexpr uint8_t kFirstSliceStart = 0x01;
constexpr uint8_t kLastSliceStart = 0xAF;
constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kExtensionStart = 0xB5;
constexpr uint8_t kSequenceExtensionId = 0x1;
constexpr uint8_t kPictureCodingExtensionId = 0x8;
constexpr int kIntraPicture = 1;
constexpr int kFramePicture = 3;

class BitReader {
public:
    BitReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Takes bits from the most significant end, so reading 4 bits of 0xB3 gives 0xB. When the data
    // runs out it returns false with the bits so far in value and the position at the end; the
    // callers then give up instead of reading on.
    bool Read(int count, uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (bit_ >= size_ * 8)
                return false;
            value = (value << 1) | ((data_[bit_ / 8] >> (7 - bit_ % 8)) & 1u);
            ++bit_;
        }
        return true;
    }
    bool Bit(uint32_t& value) { return Read(1, value); }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t bit_ = 0;
};

// The size of a DC difference: a prefix code of table B.12 (luminance) or
// B.13 (chrominance), read bit by bit.
bool ReadDcSize(BitReader& bits, bool luminance, int& size) {
    uint32_t b0 = 0;
    uint32_t b1 = 0;
    if (!bits.Bit(b0) || !bits.Bit(b1))
        return false;
    // Luminance codes: 00 is 1, 01 is 2, 100 is 0, 101 is 3, 110 is 4, 1110 is 5.
    if (luminance) {
        if (b0 == 0) {
            size = b1 == 0 ? 1 : 2;
            return true;
        }
        uint32_t b2 = 0;
        if (!bits.Bit(b2))
            return false;
        if (b1 == 0) {
            size = b2 == 0 ? 0 : 3;
            return true;
        }
        if (b2 == 0) {
            size = 4;
            return true;
        }
        // 111..: one more for every further 1, up to 11 (nine 1s).
        size = 5;
        for (uint32_t bit = 1; size < 11; ++size) {
            if (!bits.Bit(bit))
                return false;
            if (bit == 0)
                return true;
        }
        return true;
    }
    if (b0 == 0) {
        size = b1 == 0 ? 0 : 1;
        return true;
    }
    if (b1 == 0) {
        size = 2;
        return true;
    }
    // Chrominance codes from 110 on: size n has n - 1 ones and a closing 0, so 110 is 3 and 1110
    // is 4. Size 11 is ten ones with no closing 0, which is why the loop stops there without
    // reading another bit.
    size = 3;
    for (uint32_t bit = 1; size < 11; ++size) {
        if (!bits.Bit(bit))
            return false;
        if (bit == 0)
            return true;
    }
    return true;
}

// The size code says how many bits of difference follow it, so both are read as one unit and the
// reader then stands at the block's first AC code.
bool ReadDcDifference(BitReader& bits, bool luminance, int& difference) {
    int size = 0;
    if (!ReadDcSize(bits, luminance, size))
        return false;
    difference = 0;
    // Size 0 has no difference bits, and the shift by size - 1 below needs a size of at least 1.
    if (size == 0)
        return true;
    uint32_t value = 0;
    if (!bits.Read(size, value))
        return false;
    // Values below half the range stand for negative differences.
    const int coded = static_cast<int>(value);
    // With size 3, codes 4 to 7 mean +4 to +7, while codes 0 to 3 have 7 subtracted and mean -7 to
    // -4.
    difference = coded >= 1 << (size - 1) ? coded : coded - ((1 << size) - 1);
    return true;
}

// The block ends right after its DC coefficient: end of block of table
// B.14 ('10') or, with the intra VLC format, of table B.15 ('0110').
bool ReadEndOfBlock(BitReader& bits, bool intraVlcFormat) {
    uint32_t code = 0;
    // The bits are used up even when they do not match, so after false the reader cannot be used
    // to try another code.
    if (intraVlcFormat)
        return bits.Read(4, code) && code == 0x6;
    return bits.Read(2, code) && code == 0x2;
}

// The defaults apply to a picture without a picture coding extension, as in MPEG-1: 8-bit DC
// values, a frame picture, and none of the optional fields in the macroblock.
struct PictureCoding {
    int dcPrecision = 0;
    int structure = kFramePicture;
    bool framePredFrameDct = true;
    bool concealmentVectors = false;
    bool intraVlcFormat = false;
};

// Expects the bytes after the extension start code. Another kind of extension is refused by its id
// before coding is touched; one that is cut short may leave the first fields set.
bool ReadPictureCodingExtension(const uint8_t* data, std::size_t size, PictureCoding& coding) {
    BitReader bits(data, size);
    uint32_t id = 0;
    uint32_t skip = 0;
    uint32_t value = 0;
    // The 16 skipped bits are the four 4-bit f_codes, which matter only for motion vectors.
    if (!bits.Read(4, id) || id != kPictureCodingExtensionId || !bits.Read(16, skip))
        return false;
    if (!bits.Read(2, value))
        return false;
    // 0 to 3, standing for 8 to 11 bits of DC precision.
    coding.dcPrecision = static_cast<int>(value);
    if (!bits.Read(2, value))
        return false;
    coding.structure = static_cast<int>(value);
    if (!bits.Read(1, skip) || !bits.Read(1, value))  // top field first, frame pred frame DCT
        return false;
    coding.framePredFrameDct = value != 0;
    if (!bits.Read(1, value))
        return false;
    coding.concealmentVectors = value != 0;
    if (!bits.Read(1, skip) || !bits.Read(1, value))  // q scale type, intra VLC format
        return false;
    coding.intraVlcFormat = value != 0;
    return true;
}

// Walks the slice header and the first macroblock in bitstream order. Since the codes have
// variable length, a field that is misread or left out would shift everything after it, so each
// unexpected value ends the attempt.
bool ReadFirstMacroblock(const uint8_t* slice, std::size_t size, const PictureCoding& coding, PictureColour& out) {
    BitReader bits(slice, size);
    uint32_t value = 0;
    if (!bits.Read(5, value) || !bits.Bit(value))  // quantiser scale code, extra bit or intra slice flag
        return false;
    if (value == 1) {
        uint32_t skip = 0;
        if (!bits.Read(8, skip))  // intra slice, reserved bits
            return false;
        // Each 1 bit announces another 8 bits of extra slice information; a 0 ends the list.
        for (;;) {
            if (!bits.Bit(value))
                return false;
            if (value == 0)
                break;
            if (!bits.Read(8, skip))
                return false;
        }
    }
    // Address increment 1, then an intra macroblock (with or without a new
    // quantiser).
    if (!bits.Bit(value) || value != 1 || !bits.Bit(value))
        return false;
    // Macroblock type 1 is plain intra; 01 is intra with a new 5-bit quantiser scale, which has to
    // be passed over to reach the blocks.
    if (value == 0) {
        uint32_t quant = 0;
        if (!bits.Bit(value) || value != 1 || !bits.Read(5, quant))
            return false;
    }
    // The DCT type bit is present only in this case. Its value is not used, but leaving it unread
    // would put the block data one bit off.
    if (coding.structure == kFramePicture && !coding.framePredFrameDct) {
        uint32_t dctType = 0;
        if (!bits.Bit(dctType))
            return false;
    }
    // Concealment vectors would stand between here and the blocks, and they are not parsed.
    if (coding.concealmentVectors)
        return false;
    // The DC predictors start a slice at mid-range: 128 at precision 0, 1024 at precision 3.
    const int reset = 1 << (7 + coding.dcPrecision);
    int luma = reset;
    int cb = reset;
    int cr = reset;
    int firstLuma = reset;
    // Four luminance blocks, then one Cb and one Cr, as in 4:2:0. Each luminance DC is coded
    // against the block before it, so all four are read to get to the chrominance, though only the
    // first gives the resulting y.
    for (int block = 0; block < 6; ++block) {
        const bool luminance = block < 4;
        int difference = 0;
        // An AC coefficient in one of the six blocks shows up as a missing end of block and fails
        // the whole picture.
        if (!ReadDcDifference(bits, luminance, difference) || !ReadEndOfBlock(bits, coding.intraVlcFormat))
            return false;
        if (luminance) {
            luma += difference;
            if (block == 0)
                firstLuma = luma;
        } else if (block == 4) {
            cb += difference;
        } else {
            cr += difference;
        }
    }
    // Dropping the extra precision bits gives the mean sample value: at precision 2 a DC of 940
    // becomes 235.
    auto pixel = [&coding](int dc) { return static_cast<uint8_t>(std::clamp(dc >> coding.dcPrecision, 0, 255)); };
    out.y = pixel(firstLuma);
    out.cb = pixel(cb);
    out.cr = pixel(cr);
    return true;
}

// In kbit/s, by layer - 1 and the header's bit rate index. Columns 0 and 15 are placeholders:
// ParseMpegAudioHeader rejects those indexes before it looks here.
const uint32_t kBitRatesV1[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};
const uint32_t kBitRatesV2[3][16] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
// Rates of MPEG version 1; the lower versions use a half or a quarter of them.
const uint32_t kSampleRates[3] = {44100, 48000, 32000};

}  // namespace

// Returns size when there is no prefix, also for a `from` past the end. A prefix may be the last
// three bytes, so callers must check the bounds before they read the code byte at offset 3.
std::size_t FindStartCode(const uint8_t* data, std::size_t size, std::size_t from) {
    for (std::size_t at = from; at + 3 <= size; ++at) {
        if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1)
            return at;
    }
    return size;
}

// 10,000,000 divided by the frame rate: code 3, 25 frames a second, gives 400000.
int64_t VideoSequence::FrameDuration() const {
    static const int64_t kDurations[] = {0, 417083, 416667, 400000, 333667, 333333, 200000, 166833, 166667};
    return frameRateCode < sizeof(kDurations) / sizeof(kDurations[0]) ? kDurations[frameRateCode] : 0;
}

// False may mean that there is no sequence header or that the bytes end too early, so the same
// stream can succeed once more of it has arrived.
bool FindVideoSequence(const uint8_t* data, std::size_t size, VideoSequence& out) {
    for (std::size_t at = FindStartCode(data, size, 0); at < size; at = FindStartCode(data, size, at + 3)) {
        // 12 bytes are the start code and the eight header bytes up to the matrix load flags.
        if (at + 12 > size || data[at + 3] != kSequenceHeader)
            continue;
        const uint8_t* header = data + at + 4;
        VideoSequence sequence;
        // Width and height are 12 bits each and share the middle byte: 2D 02 40 gives 0x2D0 = 720
        // and 0x240 = 576.
        sequence.width = static_cast<uint16_t>((header[0] << 4) | (header[1] >> 4));
        sequence.height = static_cast<uint16_t>(((header[1] & 0x0F) << 8) | header[2]);
        sequence.aspectCode = static_cast<uint8_t>(header[3] >> 4);
        sequence.frameRateCode = header[3] & 0x0F;
        // 18 bits in units of 400 bits per second, so 37500 is 15 Mbit/s.
        const uint32_t rate400 = (uint32_t{header[4]} << 10) | (uint32_t{header[5]} << 2) | (header[6] >> 6);
        std::size_t end = at + 12;
        // Quantiser matrices follow when their load flags are set.
        if (header[7] & 0x02)
            end += 64;
        if (end > size)
            return false;
        // The second load flag is the lowest bit of the last byte covered so far. An intra matrix
        // starts one bit before a byte boundary, so its 64 bytes push the flag exactly 64 bytes
        // further, to the same bit position.
        if (data[end - 1] & 0x01)
            end += 64;
        if (end > size || sequence.width == 0 || sequence.height == 0)
            return false;
        uint32_t rate = rate400;
        // Whether an extension follows shows only once the next start code
        // and the extension are there whole.
        const std::size_t next = FindStartCode(data, size, end);
        if (next + 4 >= size || (data[next + 3] == kExtensionStart && next + 10 > size))
            return false;
        if (data[next + 3] == kExtensionStart && (data[next + 4] >> 4) == kSequenceExtensionId) {
            const uint8_t* extension = data + next + 4;
            sequence.mpeg2 = true;
            sequence.progressive = (extension[1] & 0x08) != 0;
            // The two extra width bits straddle a byte boundary. They become bits 12 and 13 of the
            // width.
            const int widthExtension = (extension[1] & 0x01) << 1 | extension[2] >> 7;
            sequence.width = static_cast<uint16_t>(sequence.width | widthExtension << 12);
            sequence.height = static_cast<uint16_t>(sequence.height | (((extension[2] >> 5) & 0x03) << 12));
            // Twelve more bits on top of the 18 from the header.
            rate |= ((static_cast<uint32_t>(extension[2] & 0x1F) << 7) | (extension[3] >> 1)) << 18;
            end = next + 10;
        }
        sequence.bitRate = rate * 400;
        sequence.headers.assign(data + at, data + end);
        out = sequence;
        return true;
    }
    return false;
}

bool ParseMpegAudioHeader(const uint8_t* data, std::size_t size, MpegAudioFrame& out) {
    if (size < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0)
        return false;
    const int versionBits = (data[1] >> 3) & 0x3;
    const int layerBits = (data[1] >> 1) & 0x3;
    const int bitRateIndex = data[2] >> 4;
    const int rateIndex = (data[2] >> 2) & 0x3;
    // Reserved versions, layers and sample rates are refused along with free and forbidden bit
    // rates. This also keeps the table indexes below in range, as sample rate index 3 would lie
    // past the end of kSampleRates.
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3)
        return false;
    MpegAudioFrame frame;
    // The layer is coded backwards: 3 is layer 1 and 1 is layer 3.
    frame.layer = 4 - layerBits;
    const bool version1 = versionBits == 3;
    const uint32_t divisor = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 4;
    frame.sampleRate = kSampleRates[rateIndex] / divisor;
    frame.bitRate = (version1 ? kBitRatesV1 : kBitRatesV2)[frame.layer - 1][bitRateIndex] * 1000;
    frame.channels = (data[3] >> 6) == 3 ? 1 : 2;
    const uint32_t padding = (data[2] >> 1) & 0x1;
    if (frame.layer == 1) {
        frame.samplesPerFrame = 384;
        // Layer 1 counts in 4-byte slots, so the division and the padding come before the
        // multiplication: 384 kbit/s at 48 kHz gives 96 slots, 384 bytes.
        frame.frameBytes = (12 * frame.bitRate / frame.sampleRate + padding) * 4;
    } else if (frame.layer == 2 || version1) {
        frame.samplesPerFrame = 1152;
        // 1152 samples are 144 bytes per bit of rate: 192 kbit/s at 48 kHz gives 576 bytes, plus
        // one when padded.
        frame.frameBytes = 144 * frame.bitRate / frame.sampleRate + padding;
    } else {
        frame.samplesPerFrame = 576;
        frame.frameBytes = 72 * frame.bitRate / frame.sampleRate + padding;
    }
    out = frame;
    return true;
}

// Tries each byte offset, since the bytes may start in mid-frame and audio data can look like a
// header by chance.
bool FindMpegAudioFormat(const uint8_t* data, std::size_t size, MpegAudioFrame& out) {
    for (std::size_t at = 0; at + 4 <= size; ++at) {
        MpegAudioFrame frame;
        if (!ParseMpegAudioHeader(data + at, size - at, frame))
            continue;
        const std::size_t next = at + frame.frameBytes;
        MpegAudioFrame following;
        // Layer and sample rate must agree, but the bit rate may change from frame to frame. A
        // frame that runs past the end, or leaves fewer than 4 bytes after it, is not accepted.
        if (next == size || (next + 4 <= size && ParseMpegAudioHeader(data + next, size - next, following) &&
                             following.sampleRate == frame.sampleRate && following.layer == frame.layer)) {
            out = frame;
            return true;
        }
    }
    return false;
}

bool FirstMacroblockColour(const uint8_t* picture, std::size_t size, PictureColour& out) {
    if (size < 6 || FindStartCode(picture, size, 0) != 0 || picture[3] != kPictureStart)
        return false;
    // After the start code come 10 bits of temporal reference, which puts the 3-bit coding type at
    // bits 5 to 3 of the second byte.
    const int codingType = (picture[5] >> 3) & 0x7;
    if (codingType != kIntraPicture)
        return false;
    PictureCoding coding;
    for (std::size_t at = FindStartCode(picture, size, 4); at < size; at = FindStartCode(picture, size, at + 3)) {
        if (at + 4 > size)
            return false;
        const uint8_t code = picture[at + 3];
        if (code == kExtensionStart) {
            // The result can be ignored: other extensions leave coding as it is, and the walk goes
            // on to the slice either way.
            ReadPictureCodingExtension(picture + at + 4, size - at - 4, coding);
            continue;
        }
        if (code >= kFirstSliceStart && code <= kLastSliceStart)
            return ReadFirstMacroblock(picture + at + 4, size - at - 4, coding, out);
        // The next picture or sequence begins without a slice seen, so going on would return
        // another picture's colour.
        if (code == kPictureStart || code == kSequenceHeader)
            return false;
    }
    return false;
}

// Fixed-point arithmetic with 8 fractional bits. Y 235 with neutral chrominance gives 298 * 219 =
// 65262, which rounds down to 255 in each channel; Y 16 gives 0.
uint32_t RgbOf(const PictureColour& colour) {
    const int c = 298 * (colour.y - 16);
    const int d = colour.cb - 128;
    const int e = colour.cr - 128;
    // Adding 128 rounds to the nearest value, and the clamp catches colours outside the RGB range.
    const auto clip = [](int value) { return static_cast<uint32_t>(std::clamp((value + 128) >> 8, 0, 255)); };
    const uint32_t r = clip(c + 409 * e);
    const uint32_t g = clip(c - 100 * d - 208 * e);
    const uint32_t b = clip(c + 516 * d);
    return (r << 16) | (g << 8) | b;
}

}  // namespace sim
