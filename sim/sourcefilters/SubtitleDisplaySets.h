// Reads DVB subtitle PES payloads far enough to tell where a display set of
// one page ends: the segments are walked and the end-of-display-set segments
// of the page counted. What does not hold together is counted, not decoded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

struct SubtitleReadCounters {
    uint64_t badPayloads = 0;  // wrong data identifier, or a segment cut short or out of sync
};

// Display sets of the page that end in this payload (the PES data after its
// header).
int CountDisplaySetEnds(const uint8_t* payload, std::size_t size, uint16_t pageId, SubtitleReadCounters& counters);

}  // namespace sim
