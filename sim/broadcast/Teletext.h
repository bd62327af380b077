// Teletext in PES (EBU data, data identifier 0x10): page 100 of magazine 1
// with the service's name and provider and the titles of the present and
// following events; the header row carries a clock. One PES holds the
// page's header, its rows and a time-filling header that ends the page (a
// decoder takes a page as received once the next header comes), in 46-byte
// data units that fill whole TS packets.
#pragma once

#include <cstdint>
#include <string>

#include "sim/broadcast/BitWriter.h"
#include "sim/broadcast/Broadcast.h"

namespace sim {

constexpr uint8_t kTeletextDataIdentifier = 0x10;
constexpr uint8_t kTeletextHeaderDataLength = 0x24;

// Hamming 8/4 code of a nibble, bit 0 first as transmitted.
uint8_t Hamming84(uint8_t nibble);
// A 7-bit character with odd parity in bit 7.
uint8_t OddParity(uint8_t character);
// Bit order reversed: teletext bytes go out least significant bit first.
uint8_t ReverseBits(uint8_t value);

struct TeletextPageText {
    std::string header;   // up to 24 characters before the clock
    std::string clock;    // "HH:MM:SS", the last eight columns of the header
    std::string rows[5];  // rows 1 to 5, up to 40 characters each
};

// The page text of a service at a moment.
TeletextPageText MakeServicePage(const Service& service, const std::string& clock,
                                 const GuideEvent* present, const GuideEvent* following);

// The PES payload: data identifier and seven data units.
Bytes MakeTeletextPayload(const TeletextPageText& page);

// The payload of the index-th PES of the service's teletext: page 100, then
// in turn sub-pages 1 to 3 of page 101 and page 150 (colours, mosaics, hold,
// double height, flash, conceal, a page link, national option 1), then a
// time-filling header; stuffing units fill whole TS packets.
Bytes MakeTeletextCyclePayload(const TeletextPageText& page, uint64_t index);

}  // namespace sim
