/*
 * Cuts a transport stream held in memory into 188-byte packets and rebuilds the sections or PES
 * packets of one PID. SectionsOfPid and PesOfPid have ParsePacket decode each packet and feed the
 * views with the wanted PID to an assembler. A view's payload points into the stream, so the
 * stream must outlive it. The assemblers carry state from packet to packet, so packets must come
 * in stream order.
 */
#include "sim/tests/TsReader.h"

bool ParsePacket(const uint8_t* packet, PacketView& view) {
    if (packet[0] != 0x47) {
        return false;
    }
    view = PacketView();
    view.payloadUnitStart = (packet[1] & 0x40) != 0;
    // The PID is 13 bits: bytes 0x41 0x23 give 0x123, and bit 0x40 of the first is the unit start
    // flag.
    view.pid = static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
    view.scrambling = packet[3] >> 6;
    view.adaptationControl = (packet[3] >> 4) & 3;
    view.continuityCounter = packet[3] & 0x0F;
    std::size_t at = 4;
    if (view.adaptationControl & 2) {
        const std::size_t length = packet[4];
        // After the 4 header bytes and the length byte, 183 bytes remain. Without a payload
        // (control 2) the field must fill them exactly.
        if (length > 183 || (view.adaptationControl == 2 && length != 183)) {
            return false;
        }
        if (length > 0 && (packet[5] & 0x10)) {
            // The 33-bit base counts at 90 kHz and the extension at 27 MHz, so base 90000 with
            // extension 0 gives 27000000, one second.
            const uint64_t base = (uint64_t{packet[6]} << 25) | (uint64_t{packet[7]} << 17) |
                                  (uint64_t{packet[8]} << 9) | (uint64_t{packet[9]} << 1) | (packet[10] >> 7);
            const uint64_t extension = ((packet[10] & 1u) << 8) | packet[11];
            view.hasPcr = true;
            view.pcr = base * 300 + extension;
        }
        at = 5 + length;
    }
    if (view.adaptationControl & 1) {
        view.payload = packet + at;
        view.payloadSize = 188 - at;
    }
    return true;
}

void SectionAssembler::TakeSections(const uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        partial_.push_back(data[i]);
        if (partial_.size() >= 3) {
            // The low 12 bits count the bytes after the first three: 0xB0 0x0D means 13, so the
            // section is complete at 16 bytes.
            const std::size_t total = 3 + (ReadU16(partial_.data() + 1) & 0x0FFF);
            if (partial_.size() == total) {
                sections_.push_back(partial_);
                partial_.clear();
                // Stuffing after a section ends the packet's sections.
                if (i + 1 < size && data[i + 1] == 0xFF) {
                    collecting_ = false;
                    return;
                }
            }
        }
    }
}

void SectionAssembler::Feed(const PacketView& packet) {
    if (!packet.payload) {
        return;
    }
    if (packet.payloadUnitStart) {
        // The pointer byte counts the bytes that still belong to the section begun in earlier
        // packets; a new section starts right after them.
        const std::size_t pointer = packet.payload[0];
        if (collecting_) {
            TakeSections(packet.payload + 1, pointer);
        }
        partial_.clear();
        collecting_ = true;
        TakeSections(packet.payload + 1 + pointer, packet.payloadSize - 1 - pointer);
    } else if (collecting_) {
        TakeSections(packet.payload, packet.payloadSize);
    }
}

void PesAssembler::Feed(const PacketView& packet, std::size_t packetIndex) {
    if (!packet.payload) {
        return;
    }
    if (packet.payloadUnitStart) {
        if (started_) {
            // A PES is stored only when its successor starts, so the one still open at the end of
            // the stream isn't returned.
            packets_.push_back(current_);
        }
        current_ = Pes();
        started_ = true;
    }
    if (started_) {
        current_.data.insert(current_.data.end(), packet.payload, packet.payload + packet.payloadSize);
        current_.lastPacketIndex = packetIndex;
    }
}

std::vector<Bytes> SectionsOfPid(const Bytes& stream, uint16_t pid) {
    SectionAssembler assembler;
    for (std::size_t at = 0; at + 188 <= stream.size(); at += 188) {
        PacketView view;
        if (ParsePacket(stream.data() + at, view) && view.pid == pid) {
            assembler.Feed(view);
        }
    }
    return assembler.Sections();
}

std::vector<PesAssembler::Pes> PesOfPid(const Bytes& stream, uint16_t pid) {
    PesAssembler assembler;
    for (std::size_t at = 0; at + 188 <= stream.size(); at += 188) {
        PacketView view;
        if (ParsePacket(stream.data() + at, view) && view.pid == pid) {
            assembler.Feed(view, at / 188);
        }
    }
    return assembler.Packets();
}

uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint64_t PesPts(const Bytes& pes) {
    const uint8_t* p = pes.data() + 9;
    // The shifts drop the marker bits between the 3, 15 and 15 bits of the PTS: 21 00 05 BF 21
    // gives (2 << 15) + 24464 = 90000.
    return (uint64_t{(p[0] >> 1) & 7u} << 30) | (static_cast<uint64_t>(ReadU16(p + 1) >> 1) << 15) | (ReadU16(p + 3) >> 1);
}

uint32_t ReferenceCrc32(const uint8_t* data, std::size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = ((data[i] >> bit) & 1) != ((crc >> 31) & 1);
            crc <<= 1;
            if (in) {
                crc ^= 0x04C11DB7;
            }
        }
    }
    // There is no final inversion, so running it over a section including its stored CRC gives 0.
    return crc;
}
