// 188-byte transport-stream packets: header, adaptation field with PCR or
// stuffing, and payload.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

constexpr std::size_t kTsPacketSize = 188;
constexpr std::size_t kTsPayloadSize = 184;
constexpr uint8_t kTsSyncByte = 0x47;
// Room left for payload when the adaptation field carries a PCR.
constexpr std::size_t kTsPayloadSizeWithPcr = kTsPayloadSize - 8;

constexpr uint64_t kClock27MHz = 27000000;

struct TsPacketFields {
    uint16_t pid = 0;
    bool payloadUnitStart = false;
    bool scrambled = false;       // transport scrambling control '10'
    uint8_t continuityCounter = 0;
    bool hasPcr = false;
    uint64_t pcr27MHz = 0;        // taken modulo the PCR's 33-bit base
};

// Writes one packet. payloadSize is at most kTsPayloadSize, or
// kTsPayloadSizeWithPcr with a PCR; a shorter payload is preceded by
// adaptation-field stuffing. Without payload the packet is adaptation only.
void WriteTsPacket(uint8_t* packet, const TsPacketFields& fields, const uint8_t* payload,
                   std::size_t payloadSize);

void WriteNullPacket(uint8_t* packet);

}  // namespace sim
