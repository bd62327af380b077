/*
 * Builds an uncompressed BMP file in memory, with helpers that give the depth, table size and row
 * length its caller needs to prepare the parts.
 */
#include "teletext/BmpFile.h"

namespace teletext {

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;

}  // namespace

int DibDepth(int bitsPerPixel) {
    for (int depth : {1, 4, 8, 16, 24}) {
        if (bitsPerPixel <= depth)
            return depth;
    }
    return 32;
}

int DibColourEntries(int depth) { return depth <= 8 ? 1 << depth : 0; }

// Rounds the bits up to whole 32-bit units: 10 pixels at 24 bits are 240 bits, 8 units, 32 bytes.
std::size_t DibRowBytes(int width, int depth) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) + 31) / 32 * 4;
}

// Sizes are not checked against each other; bits must hold bitsSize readable bytes. With 16
// colours the image starts at 14 + 40 + 64 = 118.
std::vector<uint8_t> MakeBmpFile(int width, int height, int depth, const std::vector<uint32_t>& colourTable,
                                 const uint8_t* bits, std::size_t bitsSize) {
    const uint32_t tableBytes = static_cast<uint32_t>(4 * colourTable.size());
    const uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + tableBytes;
    std::vector<uint8_t> out;
    out.reserve(offset + bitsSize);
    // Writes the low byte first, whatever the host's byte order.
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(offset + static_cast<uint32_t>(bitsSize));
    u16(0);
    u16(0);
    u32(offset);
    u32(kInfoHeaderBytes);
    u32(static_cast<uint32_t>(width));
    // A positive height marks the rows as bottom-up.
    u32(static_cast<uint32_t>(height));
    u16(1);
    u16(static_cast<uint32_t>(depth));
    u32(0);  // uncompressed
    u32(static_cast<uint32_t>(bitsSize));
    u32(0);
    u32(0);
    u32(static_cast<uint32_t>(colourTable.size()));
    u32(0);
    for (uint32_t entry : colourTable) {
        u32(entry);
    }
    out.insert(out.end(), bits, bits + bitsSize);
    return out;
}

}  // namespace teletext
