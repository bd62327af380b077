// Prints how fast the transport-stream generator makes packets, flat out,
// for each mux of a broadcast description (the sample one by default), and
// how many times real time that is at the mux's own rate.
//
//   sim_generator_bench [description]
#include <chrono>
#include <cstdio>
#include <vector>

#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"

namespace {

constexpr std::size_t kPacketsPerCall = 348;  // about 64 KiB, a typical sample
constexpr double kSecondsPerMux = 2.0;

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : SIM_DEFAULT_BROADCAST_PATH;
    const sim::ParseResult parsed = sim::LoadBroadcastFile(path);
    for (const sim::ParseError& error : parsed.errors) {
        std::fprintf(stderr, "%s: %s\n", path, error.ToString().c_str());
    }
    if (!parsed.Ok()) {
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> buffer(kPacketsPerCall * sim::kTsPacketSize);
    std::printf("%-12s %10s %9s %14s %10s\n", "family", "kHz", "Mbit/s", "packets/s", "x realtime");
    for (const sim::Mux& mux : parsed.broadcast.muxes) {
        sim::TransportStreamGenerator generator(parsed.broadcast, mux, sim::GeneratorOptions::StartingNow());
        const Clock::time_point start = Clock::now();
        double elapsed = 0;
        do {
            for (int i = 0; i < 16; ++i) {
                generator.NextPackets(buffer.data(), kPacketsPerCall);
            }
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < kSecondsPerMux);
        const double packetsPerSecond = static_cast<double>(generator.PacketsMade()) / elapsed;
        const double realTimePackets = static_cast<double>(generator.BitRate()) / (sim::kTsPacketSize * 8);
        std::printf("%-12s %10u %9.2f %14.0f %10.1f\n", sim::FamilyName(mux.family), mux.frequencyKhz,
                    static_cast<double>(generator.BitRate()) / 1e6, packetsPerSecond,
                    packetsPerSecond / realTimePackets);
    }
    return 0;
}
