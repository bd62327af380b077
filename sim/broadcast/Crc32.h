// CRC-32/MPEG-2 as PSI and SI sections carry it: polynomial 0x04C11DB7,
// initial value 0xFFFFFFFF, no reflection, no final xor. Over a whole
// section including its CRC field the result is 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

uint32_t Crc32Mpeg2(const uint8_t* data, std::size_t size);

}  // namespace sim
