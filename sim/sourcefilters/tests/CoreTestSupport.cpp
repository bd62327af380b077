/*
 * Builds the inputs of the core tests from one simulated broadcast. The description is parsed once
 * and shared; a multiplex of it is generated into transport packets, which can then be filtered by
 * PID or rearranged into a program stream. The helpers that step through packets expect a stream
 * that starts on a packet boundary and ignore an incomplete one at its end.
 */
#include "sim/sourcefilters/tests/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "sim/sourcefilters/TsDemux.h"
#include "sim/sourcefilters/tests/TestDescription.h"
#include "sim/tests/TsReader.h"

namespace coretest {

const sim::Broadcast& TestBroadcast() {
    static const sim::Broadcast broadcast = [] {
        sim::ParseResult result = sim::ParseBroadcast(filtertest::kTestDescription);
        // A parse error fails the test that first asks for the broadcast; later calls get the
        // stored result without a new report.
        for (const sim::ParseError& error : result.errors) {
            ADD_FAILURE() << error.ToString();
        }
        return result.broadcast;
    }();
    return broadcast;
}

const sim::Mux& MuxOf(sim::DeliveryFamily family) {
    for (const sim::Mux& mux : TestBroadcast().muxes) {
        if (mux.family == family)
            return mux;
    }
    return TestBroadcast().muxes.front();
}

Bytes Generate(const sim::Mux& mux, uint64_t milliseconds) {
    sim::GeneratorOptions options;
    options.startUtc = kStartUtc;
    options.guideBaseUtc = kStartUtc;
    sim::TransportStreamGenerator generator(TestBroadcast(), mux, options);
    // Rounded down to whole packets: at 15040000 bit/s, 100 ms are 1504000 bits, or 1000 packets
    // of 1504 bits.
    const std::size_t packets =
        static_cast<std::size_t>(generator.BitRate() * milliseconds / 1000 / (sim::kTransportPacketSize * 8));
    Bytes stream(packets * sim::kTransportPacketSize);
    generator.NextPackets(stream.data(), packets);
    return stream;
}

Bytes PacketsOfPids(const Bytes& stream, const std::set<uint16_t>& pids) {
    Bytes kept;
    for (std::size_t at = 0; at + sim::kTransportPacketSize <= stream.size(); at += sim::kTransportPacketSize) {
        if (pids.count(sim::PidOfPacket(&stream[at])))
            kept.insert(kept.end(), stream.begin() + at, stream.begin() + at + sim::kTransportPacketSize);
    }
    return kept;
}

std::set<uint16_t> PidsOf(const Bytes& stream) {
    std::set<uint16_t> pids;
    for (std::size_t at = 0; at + sim::kTransportPacketSize <= stream.size(); at += sim::kTransportPacketSize)
        pids.insert(sim::PidOfPacket(&stream[at]));
    return pids;
}

Bytes ProgramStream(const Bytes& transport, uint16_t videoPid, uint16_t audioPid, std::size_t* packets) {
    const Bytes pack = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
    std::vector<std::pair<std::size_t, Bytes>> ordered;
    for (uint16_t pid : {videoPid, audioPid}) {
        for (const PesAssembler::Pes& pes : PesOfPid(transport, pid))
            ordered.emplace_back(pes.lastPacketIndex, pes.data);
    }
    // Both PIDs are merged by where each PES packet ended in the transport stream, so that video
    // and audio interleave as they arrived.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Bytes stream;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        stream.insert(stream.end(), pack.begin(), pack.end());
        stream.insert(stream.end(), ordered[i].second.begin(), ordered[i].second.end());
        // With 25 packets this adds two junk runs, after the tenth and the twentieth, so tests can
        // expect packets / 10 of them.
        if (i % 10 == 9)
            stream.insert(stream.end(), {0x00, 0x00, 0x01, 0x20, 0x34});
    }
    *packets = ordered.size();
    return stream;
}

}  // namespace coretest
