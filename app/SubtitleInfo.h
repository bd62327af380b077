// The entries of the subtitle information blocks the device fills
// (lumarq/SubtitleInfoBlocks.h). The count comes from outside: a negative
// count reads as none, one beyond the block's five entries as five.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ProgramInfoText.h"
#include "lumarq/SubtitleInfoBlocks.h"

struct DvbSubtitleEntry {
    std::string language;
    int compositionPage = 0;
    int pid = 0;
    int ancillaryPage = 0;
};

std::vector<DvbSubtitleEntry> ReadDvbSubtitleInfo(const uint8_t (&block)[kDvbSubtitleBlockSize]);
// Pages in hex as the viewer shows them: magazine 8, page 0x88 is 0x888;
// magazine 0 stands for 8.
std::vector<TeletextSubtitleEntry> ReadTeletextSubtitleInfo(const uint8_t (&block)[kTeletextSubtitleBlockSize]);

// The word SelectDvbSubtitle takes: composition page in the high 16 bits,
// PID in the low 16 bits.
int DvbSubtitleSelection(const DvbSubtitleEntry& entry);
