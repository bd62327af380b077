/*
 * Writes a fixed byte sequence, a page composition segment and an end-of-display-set segment, in
 * which only the page version varies.
 */
#include "sim/broadcast/DvbSubtitle.h"

namespace sim {

namespace {

constexpr uint8_t kSubtitleDataIdentifier = 0x20;
constexpr uint8_t kSegmentSync = 0x0F;
constexpr uint8_t kPageCompositionSegment = 0x10;
constexpr uint8_t kEndOfDisplaySetSegment = 0x80;
constexpr uint8_t kPageStateModeChange = 2;
constexpr uint8_t kPageTimeOutSeconds = 5;

}  // namespace

Bytes MakeEmptySubtitleDisplaySet(uint8_t pageVersion) {
    ByteWriter out;
    out.U8(kSubtitleDataIdentifier);
    out.U8(0x00);  // subtitle stream id

    out.U8(kSegmentSync);
    out.U8(kPageCompositionSegment);
    out.U16(kSubtitlePageId);
    // Segment length: just the time-out byte and the version and state byte, with no region
    // entries.
    out.U16(2);
    out.U8(kPageTimeOutSeconds);
    // Version 17 wraps to 1, so with state 2 the byte is 0x1B.
    out.U8(((pageVersion & 0xF) << 4) | (kPageStateModeChange << 2) | 0x3);

    out.U8(kSegmentSync);
    out.U8(kEndOfDisplaySetSegment);
    out.U16(kSubtitlePageId);
    out.U16(0);

    out.U8(0xFF);  // end of PES data field
    return out.Data();
}

}  // namespace sim
