// A small transport-stream reader for the tests, written from the packet,
// section and PES layouts independently of the generator's writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct PacketView {
    uint16_t pid = 0;
    bool payloadUnitStart = false;
    uint8_t scrambling = 0;
    uint8_t adaptationControl = 0;
    uint8_t continuityCounter = 0;
    bool hasPcr = false;
    uint64_t pcr = 0;  // 27 MHz
    const uint8_t* payload = nullptr;
    std::size_t payloadSize = 0;
};

// False when the packet is malformed (sync byte, adaptation length).
bool ParsePacket(const uint8_t* packet, PacketView& view);

// Reassembles the sections of one PID, packet by packet.
class SectionAssembler {
public:
    void Feed(const PacketView& packet);
    std::vector<Bytes>& Sections() { return sections_; }

private:
    void TakeSections(const uint8_t* data, std::size_t size);
    Bytes partial_;
    bool collecting_ = false;
    std::vector<Bytes> sections_;
};

// Reassembles the PES packets of one PID.
class PesAssembler {
public:
    void Feed(const PacketView& packet, std::size_t packetIndex);
    struct Pes {
        Bytes data;
        std::size_t lastPacketIndex = 0;
    };
    // Complete PES packets (a PES is complete when the next one starts).
    std::vector<Pes>& Packets() { return packets_; }

private:
    Pes current_;
    bool started_ = false;
    std::vector<Pes> packets_;
};

std::vector<Bytes> SectionsOfPid(const Bytes& stream, uint16_t pid);
std::vector<PesAssembler::Pes> PesOfPid(const Bytes& stream, uint16_t pid);

uint16_t ReadU16(const uint8_t* p);
uint32_t ReadU32(const uint8_t* p);
// The 33-bit PTS of a PES packet that has one.
uint64_t PesPts(const Bytes& pes);

// Big-endian CRC-32/MPEG-2 computed bit by bit.
uint32_t ReferenceCrc32(const uint8_t* data, std::size_t size);
