// Makes the transport stream of one multiplex of a broadcast: PAT, PMTs,
// NIT, SDT, EIT present/following and schedule, TDT, and per service MPEG-2
// video, MPEG-1 Layer II audio, teletext and DVB subtitle PES, interleaved at
// the multiplex's bit rate and filled up with null packets. Continuity
// counters run per PID; each service's PCR PID carries a PCR about every
// 35 ms; PCR, PTS, TDT and EIT all follow one clock, which advances by the
// duration of each packet at the mux rate. The stream is made as fast as it
// is asked for; RealTimePacer.h paces a streaming thread to the mux rate.
// One thread at a time drives a generator.
//
// Typical use by a receiver's streaming thread:
//   const sim::Mux* mux = broadcast.FindMux(family, kHz, 1000, polarisation);
//   sim::TransportStreamGenerator generator(broadcast, *mux, sim::GeneratorOptions::StartingNow());
//   sim::RealTimePacer pacer(generator.BitRate());
//   while (running) {
//       generator.NextPackets(buffer, packetsPerSample);
//       pacer.WaitUntilDue(generator.PacketsMade());
//       deliver(buffer, packetsPerSample * sim::kTsPacketSize);
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/broadcast/Broadcast.h"
#include "sim/broadcast/TsPacket.h"

namespace sim {

struct GeneratorOptions {
    // The broadcast clock (TDT, EIT) at the first packet, in seconds since
    // 1970-01-01 00:00 UTC.
    int64_t startUtc = 0;
    // What guide event offsets count from. A receiver that retunes keeps one
    // base for its life so that the guide stays where it was.
    int64_t guideBaseUtc = 0;

    // Both at the current time of the system clock.
    static GeneratorOptions StartingNow();
};

// Repetition intervals of the tables, in milliseconds.
constexpr uint32_t kPatIntervalMs = 100;
constexpr uint32_t kPmtIntervalMs = 100;
constexpr uint32_t kNitIntervalMs = 2000;
constexpr uint32_t kSdtIntervalMs = 1000;
constexpr uint32_t kEitPresentFollowingIntervalMs = 1000;
constexpr uint32_t kEitScheduleIntervalMs = 5000;
constexpr uint32_t kTdtIntervalMs = 5000;

// The bit rate a multiplex's tables and streams need, for checking that a
// description does not ask more than the multiplex carries.
uint64_t EstimateMuxLoad(const Mux& mux);

class PacketSource;

class TransportStreamGenerator {
public:
    // Copies what it needs of the broadcast: the broadcast may go away.
    TransportStreamGenerator(const Broadcast& broadcast, const Mux& mux, const GeneratorOptions& options);
    ~TransportStreamGenerator();
    TransportStreamGenerator(const TransportStreamGenerator&) = delete;
    TransportStreamGenerator& operator=(const TransportStreamGenerator&) = delete;

    // Writes the next `count` packets, 188 bytes each, to out.
    void NextPackets(uint8_t* out, std::size_t count);

    const Mux& GetMux() const { return mux_; }
    uint64_t BitRate() const { return bitRate_; }
    uint64_t PacketsMade() const { return packets_; }
    // The mux clock at the next packet: 27 MHz ticks since the first packet,
    // and the broadcast time in UTC seconds.
    uint64_t ClockTicks() const { return TicksAtByte(packets_ * kTsPacketSize); }
    int64_t ClockUtc() const;

    // What went out: null packets, and packets sent more than 40 ms after
    // they were due (the multiplex cannot keep up with its streams).
    uint64_t NullPackets() const { return nullPackets_; }
    uint64_t LatePackets() const { return latePackets_; }

private:
    class VersionTracker;

    uint64_t TicksAtByte(uint64_t byteIndex) const;
    int64_t UtcAtTicks(uint64_t ticks) const;
    void AddTableSources();
    void AddStreamSources();

    Mux mux_;
    std::vector<Mux> networkMuxes_;
    Network network_;
    bool hasNetwork_ = false;
    GeneratorOptions options_;
    uint64_t bitRate_;

    std::vector<std::unique_ptr<PacketSource>> sources_;
    std::unique_ptr<VersionTracker> versions_;
    uint64_t packets_ = 0;
    uint64_t nullPackets_ = 0;
    uint64_t latePackets_ = 0;
};

}  // namespace sim
