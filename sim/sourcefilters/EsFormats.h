// What the splitter and the decoders read from elementary streams: the
// MPEG video sequence header, MPEG audio frame headers, and the colour of an
// intra picture whose blocks carry only their DC coefficient (the pictures
// of the simulated broadcast).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

struct VideoSequence {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t aspectCode = 0;     // aspect_ratio_information: 2 4:3, 3 16:9
    uint8_t frameRateCode = 0;
    bool mpeg2 = false;         // a sequence extension follows the header
    bool progressive = false;   // progressive_sequence of the extension
    uint32_t bitRate = 0;       // bits per second
    std::vector<uint8_t> headers;  // the sequence header and its extension as they came

    // 100 ns units per frame; 0 for an unknown frame rate code.
    int64_t FrameDuration() const;
};

// Finds the first whole sequence header (with its extension when one
// follows) in the bytes.
bool FindVideoSequence(const uint8_t* data, std::size_t size, VideoSequence& out);

struct MpegAudioFrame {
    int layer = 0;              // 1, 2 or 3
    uint32_t sampleRate = 0;
    uint32_t bitRate = 0;       // bits per second
    uint16_t channels = 0;
    uint32_t samplesPerFrame = 0;
    std::size_t frameBytes = 0;
};

// The frame header at data (4 bytes); false when it is not a valid one
// (free bit rate included).
bool ParseMpegAudioHeader(const uint8_t* data, std::size_t size, MpegAudioFrame& out);
// The first header in the bytes that the next frame's header confirms (or
// that ends the bytes exactly).
bool FindMpegAudioFormat(const uint8_t* data, std::size_t size, MpegAudioFrame& out);

struct PictureColour {
    uint8_t y = 0;
    uint8_t cb = 0;
    uint8_t cr = 0;
};

// The colour of the first macroblock of a coded intra picture; the bytes
// start at the picture start code and hold at least its first slice. False
// unless the picture is an I picture whose first macroblock carries DC
// coefficients only.
bool FirstMacroblockColour(const uint8_t* picture, std::size_t size, PictureColour& out);

// Studio-range Y'CbCr (ITU-R BT.601) to a 32-bit 0x00RRGGBB value.
uint32_t RgbOf(const PictureColour& colour);

// Offset of the next start code prefix 00 00 01 at or after `from`, or size.
std::size_t FindStartCode(const uint8_t* data, std::size_t size, std::size_t from);

}  // namespace sim
