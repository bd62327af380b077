/*
 * Builds the packet front to back: start code, length, flags, the PTS in five bytes, stuffing,
 * then the payload.
 */
#include "sim/broadcast/Pes.h"

namespace sim {

Bytes MakePesPacket(uint8_t streamId, uint64_t pts, const Bytes& payload, uint8_t headerDataLength) {
    if (headerDataLength < 5) {
        headerDataLength = 5;
    }
    // Counts what follows the length field: 100 payload bytes with a 5-byte optional header give
    // 108.
    const std::size_t length = 3 + headerDataLength + payload.size();
    ByteWriter out;
    out.U24(0x000001);
    out.U8(streamId);
    out.U16(length > 0xFFFF ? 0 : static_cast<uint32_t>(length));
    out.U8(0x84);  // '10', not scrambled, data aligned
    out.U8(0x80);  // PTS only
    out.U8(headerDataLength);
    pts &= (uint64_t{1} << 33) - 1;
    // The 33 bits are split 3, 15 and 15, each part closed by a marker bit of 1.
    out.U8(0x21 | static_cast<uint32_t>((pts >> 29) & 0x0E));
    out.U16(static_cast<uint32_t>(((pts >> 14) & 0xFFFE) | 1));
    out.U16(static_cast<uint32_t>(((pts << 1) & 0xFFFE) | 1));
    for (int i = 5; i < headerDataLength; ++i) {
        out.U8(0xFF);
    }
    out.Append(payload);
    return out.Data();
}

}  // namespace sim
