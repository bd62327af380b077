/*
 * Walks the segments of one DVB subtitle payload by their declared lengths and counts those that
 * close a display set of the wanted page. Nothing is kept between calls except the caller's
 * counter, so a segment has to lie whole inside one payload.
 */
#include "sim/sourcefilters/SubtitleDisplaySets.h"

namespace sim {

namespace {

constexpr uint8_t kSubtitleDataIdentifier = 0x20;
constexpr uint8_t kSegmentSync = 0x0F;
constexpr uint8_t kEndOfDataField = 0xFF;
constexpr uint8_t kEndOfDisplaySetSegment = 0x80;
constexpr std::size_t kSegmentHeaderSize = 6;

}  // namespace

int CountDisplaySetEnds(const uint8_t* payload, std::size_t size, uint16_t pageId, SubtitleReadCounters& counters) {
    if (!payload || size < 2 || payload[0] != kSubtitleDataIdentifier) {
        ++counters.badPayloads;
        return 0;
    }
    int ends = 0;
    std::size_t at = 2;
    while (at < size && payload[at] != kEndOfDataField) {
        if (payload[at] != kSegmentSync || size - at < kSegmentHeaderSize) {
            ++counters.badPayloads;
            break;
        }
        const uint8_t type = payload[at + 1];
        const uint16_t page = static_cast<uint16_t>(payload[at + 2] << 8 | payload[at + 3]);
        const std::size_t length = static_cast<std::size_t>(payload[at + 4] << 8 | payload[at + 5]);
        // At least six bytes remain here, so the subtraction cannot wrap; display sets counted
        // before a broken segment are still returned.
        if (size - at - kSegmentHeaderSize < length) {
            ++counters.badPayloads;
            break;
        }
        if (type == kEndOfDisplaySetSegment && page == pageId)
            ++ends;
        at += kSegmentHeaderSize + length;
    }
    return ends;
}

}  // namespace sim
