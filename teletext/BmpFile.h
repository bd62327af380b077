// A complete BMP file from a device-independent bitmap's parts, for the
// bitmap export and the subtitle image: file header, 40-byte information
// header, colour table and bits. The size field counts every byte of the
// file: 14 + 40 + 4 x colour entries + image bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace teletext {

// The depth a DIB is described with: the next of 1, 4, 8, 16, 24 and 32
// that is not smaller than the screen's bits per pixel (32 above that).
int DibDepth(int bitsPerPixel);
// Colour table entries that go with a depth: 2 to the power of the depth up
// to 8 bits, none above.
int DibColourEntries(int depth);
// Bytes of one row, padded to four.
std::size_t DibRowBytes(int width, int depth);

// colourTable holds the entries as the file stores them (blue, green, red,
// 0 from the low byte up); bits hold height rows bottom-up.
std::vector<uint8_t> MakeBmpFile(int width, int height, int depth, const std::vector<uint32_t>& colourTable,
                                 const uint8_t* bits, std::size_t bitsSize);

}  // namespace teletext
