// Reads a transport stream cut anywhere: finds the 188-byte packets, checks
// continuity per PID, reassembles the sections (CRC checked) and the PES
// packets of the PIDs it is told to watch, and counts what it met on the way.
// Plain C++; one thread at a time feeds a demultiplexer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace sim {

constexpr std::size_t kTransportPacketSize = 188;
constexpr uint16_t kPidCount = 0x2000;

// What a reader met: read by tests and kept by the filters for inspection.
struct TsReadCounters {
    uint64_t packets = 0;            // whole packets read
    uint64_t syncLosses = 0;         // times the packet sync was lost
    uint64_t skippedBytes = 0;       // bytes passed over while looking for sync
    uint64_t transportErrors = 0;    // packets flagged with the transport error bit
    uint64_t badAdaptation = 0;      // adaptation field longer than the packet
    uint64_t discontinuities = 0;    // continuity counter jumps not announced by the stream
    uint64_t scrambledPackets = 0;   // packets with transport scrambling bits set
    uint64_t badCrc = 0;             // sections whose CRC did not match (dropped)
    uint64_t truncatedSections = 0;  // sections cut short by a new start or a gap (dropped)
    uint64_t truncatedPes = 0;       // PES packets cut short by a gap (dropped)
};

// The fields of one packet; payload points into the packet.
struct TsPacket {
    uint16_t pid = 0;
    bool payloadUnitStart = false;
    bool transportError = false;
    uint8_t scrambling = 0;
    uint8_t continuityCounter = 0;
    bool hasPayload = false;
    bool discontinuityIndicator = false;
    const uint8_t* payload = nullptr;
    std::size_t payloadSize = 0;
};

// False when the packet does not start with the sync byte or its adaptation
// field does not fit.
bool ParseTsPacket(const uint8_t* packet, TsPacket& out);
uint16_t PidOfPacket(const uint8_t* packet);

// Cuts a byte stream into packets. Sync is taken at a sync byte that is
// followed by another one a packet later; after a loss the search starts
// again from the byte after the lost sync.
class TsPacketizer {
public:
    using PacketHandler = std::function<void(const uint8_t* packet)>;

    void Feed(const uint8_t* data, std::size_t size, const PacketHandler& onPacket, TsReadCounters& counters);
    // Forgets a partial packet and the sync.
    void Reset();

private:
    std::vector<uint8_t> pending_;
    bool synced_ = false;
};

// A PES packet as it was reassembled; data points to the whole packet,
// start code included.
struct PesPacket {
    uint8_t streamId = 0;
    bool hasPts = false;
    uint64_t pts = 0;  // 90 kHz
    const uint8_t* payload = nullptr;
    std::size_t payloadSize = 0;
    bool afterGap = false;  // data of this PID was lost before it
};

// Parses a whole PES packet (start code, stream id, length, the MPEG-2
// optional header or none for the stream ids without one). False when it is
// not one.
bool ParsePesPacket(const uint8_t* data, std::size_t size, PesPacket& out);

class TsDemux {
public:
    using SectionHandler = std::function<void(uint16_t pid, const uint8_t* section, std::size_t size)>;
    using PesHandler = std::function<void(uint16_t pid, const PesPacket& pes)>;

    void SetSectionHandler(SectionHandler handler) { onSection_ = std::move(handler); }
    void SetPesHandler(PesHandler handler) { onPes_ = std::move(handler); }

    // Changes made by a handler take effect after the packet that called it.
    void WatchSections(uint16_t pid);
    void WatchPes(uint16_t pid);
    void Unwatch(uint16_t pid);
    void UnwatchAll();

    // Bytes cut anywhere.
    void Feed(const uint8_t* data, std::size_t size);
    // One whole packet.
    void FeedPacket(const uint8_t* packet);
    // Forgets partial packets, sections and PES packets and the continuity
    // state; the watched PIDs and the counters stay.
    void Reset();

    const TsReadCounters& Counters() const { return counters_; }

private:
    enum class Kind { Sections, Pes };
    struct PidState {
        Kind kind = Kind::Sections;
        bool haveCounter = false;
        uint8_t lastCounter = 0;
        std::vector<uint8_t> data;
        bool collecting = false;
        bool gap = false;
    };

    enum class Change { Sections, Pes, Unwatch, UnwatchAll };

    void Request(uint16_t pid, Change change);
    void Apply(uint16_t pid, Change change);
    // True when the packet continues its PID without loss; duplicates of the
    // last packet are reported through `duplicate`.
    bool CheckContinuity(PidState& state, const TsPacket& packet, bool& duplicate);
    void TakeSectionPayload(uint16_t pid, PidState& state, const TsPacket& packet, bool lost);
    void TakeSections(uint16_t pid, PidState& state);
    void TakePesPayload(uint16_t pid, PidState& state, const TsPacket& packet, bool lost);
    void EndPes(uint16_t pid, PidState& state);

    TsPacketizer packetizer_;
    std::map<uint16_t, PidState> watched_;
    bool dispatching_ = false;
    std::vector<std::pair<uint16_t, Change>> deferred_;
    SectionHandler onSection_;
    PesHandler onPes_;
    TsReadCounters counters_;
};

}  // namespace sim
