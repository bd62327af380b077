/*
 * Computes the checksum a byte at a time from a 256-entry table, which the first call builds and
 * later calls share.
 */
#include "sim/broadcast/Crc32.h"

#include <array>

namespace sim {

namespace {

std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i << 24;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 0x80000000u) ? (value << 1) ^ 0x04C11DB7u : value << 1;
        }
        table[i] = value;
    }
    return table;
}

}  // namespace

uint32_t Crc32Mpeg2(const uint8_t* data, std::size_t size) {
    static const std::array<uint32_t, 256> table = MakeTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        // The register's top byte, mixed with the input byte, picks the entry that stands for
        // eight single-bit steps.
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    }
    return crc;
}

}  // namespace sim
