// The simulated broadcast's description parser; a description it accepts
// must also make a stream: the first packets of each multiplex are made.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"

namespace {

constexpr size_t kPackets = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const sim::ParseResult result = sim::ParseBroadcast(text);
    if (!result.Ok()) {
        // Every refusal says why.
        for (const sim::ParseError& error : result.errors) {
            if (error.message.empty() || error.line < 0)
                std::abort();
        }
        return 0;
    }
    sim::GeneratorOptions options;
    options.startUtc = 1262304000;  // 2010-01-01
    options.guideBaseUtc = options.startUtc;
    std::vector<uint8_t> packets(kPackets * sim::kTsPacketSize);
    for (const sim::Mux& mux : result.broadcast.muxes) {
        sim::TransportStreamGenerator generator(result.broadcast, mux, options);
        generator.NextPackets(packets.data(), kPackets);
        for (size_t i = 0; i < kPackets; ++i) {
            if (packets[i * sim::kTsPacketSize] != 0x47)
                std::abort();
        }
    }
    return 0;
}
