// Channel records of a simulated broadcast as a channel scan fills them: one
// per service, with the tuning values of its multiplex and the service parts
// the source filter reports, so that tests can play the simulated receivers
// without scanning first.
#pragma once

#include <string>
#include <vector>

#include "lumarq/ChannelRecord.h"
#include "sim/broadcast/Broadcast.h"

namespace lumarq::test {

// Source type of a delivery family: 1 satellite, 2 cable, 3 terrestrial,
// 5 ClearQAM/ATSC.
uint32_t SourceTypeOf(sim::DeliveryFamily family);

// One record per service of every multiplex, in description order, found by
// the device in `deviceSlot` on tuner input `tunerInput`. The chain links of
// the records are null.
std::vector<ChannelRecord> ChannelRecordsOf(const sim::Broadcast& broadcast, uint32_t deviceSlot = 0,
                                            uint32_t tunerInput = 0);

// The same from a description text; a description that does not parse
// fails the calling test and gives no records.
std::vector<ChannelRecord> ChannelRecordsOfDescription(const std::string& description, uint32_t deviceSlot = 0,
                                                       uint32_t tunerInput = 0);

}  // namespace lumarq::test
