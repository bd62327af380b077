// What the tests of the parts without DirectShow share: the test broadcast
// and transport streams made from it by the simulated broadcast's generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "sim/broadcast/Broadcast.h"

namespace coretest {

using Bytes = std::vector<uint8_t>;

// 2004-11-09 11:33:20 UTC: the broadcast clock and guide base of the
// streams made here.
constexpr int64_t kStartUtc = 1100000000;

const sim::Broadcast& TestBroadcast();
const sim::Mux& MuxOf(sim::DeliveryFamily family);
// The first `milliseconds` of a multiplex's stream.
Bytes Generate(const sim::Mux& mux, uint64_t milliseconds);
// The packets of these PIDs only, in stream order.
Bytes PacketsOfPids(const Bytes& stream, const std::set<uint16_t>& pids);
std::set<uint16_t> PidsOf(const Bytes& stream);
// An MPEG-2 program stream of the PES packets of two PIDs of a transport
// stream, each after a pack header, with a start code that begins no packet
// and a junk byte after every tenth packet; `packets` counts the PES
// packets.
Bytes ProgramStream(const Bytes& transport, uint16_t videoPid, uint16_t audioPid, std::size_t* packets);

}  // namespace coretest
