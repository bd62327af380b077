/*
 * Lays a packet out front to back with one write position: header, adaptation field, payload.
 * Whatever the payload leaves free goes to the adaptation field, so the packet fills its 188 bytes
 * without a separate padding step.
 */
#include "sim/broadcast/TsPacket.h"

#include <cstring>

#include "sim/broadcast/Sections.h"

namespace sim {

void WriteTsPacket(uint8_t* packet, const TsPacketFields& fields, const uint8_t* payload,
                   std::size_t payloadSize) {
    const bool hasPayload = payloadSize > 0;
    const bool hasAdaptation = fields.hasPcr || payloadSize < kTsPayloadSize;
    // 1 is payload only, 2 adaptation field only, 3 both.
    const uint8_t adaptationControl = hasAdaptation ? (hasPayload ? 3 : 2) : 1;

    packet[0] = kTsSyncByte;
    packet[1] = static_cast<uint8_t>((fields.payloadUnitStart ? 0x40 : 0) | ((fields.pid >> 8) & 0x1F));
    packet[2] = static_cast<uint8_t>(fields.pid);
    // The scrambling bits describe the payload, so a packet without one leaves them clear.
    packet[3] = static_cast<uint8_t>(((fields.scrambled && hasPayload) ? 0x80 : 0) | (adaptationControl << 4) |
                                     (fields.continuityCounter & 0x0F));
    std::size_t at = 4;
    if (hasAdaptation) {
        // The length byte doesn't count itself: 100 bytes of payload give 83, and 1 + 83 + 100 =
        // 184. A payload of 183 gives 0, a lone length byte without flags. With a PCR, 176 gives
        // 7, exactly the flags and six PCR bytes.
        const std::size_t adaptationLength = kTsPayloadSize - 1 - payloadSize;
        packet[at++] = static_cast<uint8_t>(adaptationLength);
        if (adaptationLength > 0) {
            const std::size_t end = at + adaptationLength;
            packet[at++] = fields.hasPcr ? 0x10 : 0x00;
            if (fields.hasPcr) {
                // The base counts at 90 kHz and wraps at 33 bits; the extension holds the
                // remaining 0 to 299 ticks.
                const uint64_t base = (fields.pcr27MHz / 300) & ((uint64_t{1} << 33) - 1);
                const uint32_t extension = static_cast<uint32_t>(fields.pcr27MHz % 300);
                packet[at++] = static_cast<uint8_t>(base >> 25);
                packet[at++] = static_cast<uint8_t>(base >> 17);
                packet[at++] = static_cast<uint8_t>(base >> 9);
                packet[at++] = static_cast<uint8_t>(base >> 1);
                packet[at++] = static_cast<uint8_t>(((base & 1) << 7) | 0x7E | (extension >> 8));
                packet[at++] = static_cast<uint8_t>(extension);
            }
            std::memset(packet + at, 0xFF, end - at);
            at = end;
        }
    }
    if (hasPayload) {
        std::memcpy(packet + at, payload, payloadSize);
    }
}

void WriteNullPacket(uint8_t* packet) {
    packet[0] = kTsSyncByte;
    packet[1] = static_cast<uint8_t>(kNullPid >> 8);
    packet[2] = static_cast<uint8_t>(kNullPid);
    packet[3] = 0x10;
    std::memset(packet + 4, 0xFF, kTsPayloadSize);
}

}  // namespace sim
