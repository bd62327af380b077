// The records a receiver's source filter fills for the program: the service
// parts of a scan's channel records, guide events, and the subtitle
// information blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lumarq/ChannelRecord.h"
#include "lumarq/EpgEvent.h"
#include "sim/sourcefilters/MuxProgramInfo.h"
#include "sim/sourcefilters/PsiTables.h"

namespace sim {

constexpr std::size_t kTeletextSubtitleInfoSize = 44;
constexpr std::size_t kDvbSubtitleInfoSize = 84;

// Writes one program into each record of a scan chain, starting with the
// parts given and following each record's part links (a record's links point
// at the parts of the next one to fill), at most `count` programs. Returns
// how many records were written.
int FillServiceRecords(const std::vector<ServiceProgram>& programs, int count, ServicePart1* part1,
                       ServicePart2* part2);

// The guide event as the programme guide stores it: start and duration as
// texts (UTC), title, description, flag 1.
void MakeEpgEvent(const EitEvent& event, EpgEvent& out);

// Kind 1: int32 count of teletext subtitle pages, then up to five 8-byte
// entries {language[3], type, magazine, page, 0, 0}. A null PMT gives a
// count of 0.
void FillTeletextSubtitleInfo(const Pmt* pmt, uint8_t (&block)[kTeletextSubtitleInfoSize]);
// Kind 2: five 16-byte entries {language[3], type, composition page (u16 at
// 4), PID (u16 at 6), ancillary page (u16 at 8)}, then the int32 count at
// 80. Values are little-endian.
void FillDvbSubtitleInfo(const Pmt* pmt, uint8_t (&block)[kDvbSubtitleInfoSize]);

}  // namespace sim
