// What a snapshot needs that is plain bytes and arithmetic: the size the
// picture is scaled to, the 14-byte bitmap file header, and the check that
// turns a packed DIB or a bitmap file handed over by a renderer or decoder
// into file bytes without reading past what was handed over. No window or
// COM here, so that it builds natively and is fuzzed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace snapshot {

// Largest image a grab takes (a PAL frame of 32 bits is about 1.6 MB).
inline constexpr std::size_t kMaxImageBytes = 0x300000;
inline constexpr std::size_t kFileHeaderBytes = 14;
inline constexpr std::size_t kInfoHeaderBytes = 40;

struct PictureSize {
    int width = 0;
    int height = 0;
};

// Where the picture came from: the renderer's current image (decoder set
// 2) or the decoder itself (sets 4 and 5).
enum class GrabSource { Renderer, Decoder };

// The target size of a snapshot. mode 0: the graph's video size; 1: the
// picture's own; 2: from the aspect code (3 16:9, 4 2.21:1, others 4:3);
// other modes keep the picture's size.
PictureSize TargetSize(int mode, PictureSize picture, PictureSize videoSize, int aspectCode, GrabSource source);

// "BM", file size, two reserved zeros, offset of the pixels; little endian.
std::array<uint8_t, kFileHeaderBytes> FileHeader(uint32_t fileSize, uint32_t pixelOffset);

// Colour-table bytes of an info header (0 from 16 bits up).
uint32_t ColourTableBytes(uint16_t bitCount, uint32_t coloursUsed);

// A bitmap file of the packed DIB at dib (size bytes available): header,
// info, colour table and exactly the image the info describes. Empty when
// the info header is not a plain one, describes no picture, is larger than
// kMaxImageBytes or needs more bytes than there are.
std::vector<uint8_t> FileFromPackedDib(const uint8_t* dib, std::size_t size);

// The bytes of the bitmap file at file (size bytes available), as many as
// its own size field says. Empty when that is not "BM", is smaller than
// both headers, or is beyond the bytes there are or kMaxImageBytes.
std::vector<uint8_t> CheckedBitmapFile(const uint8_t* file, std::size_t size);

}  // namespace snapshot
