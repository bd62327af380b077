// Subtitle information blocks as the frame reads them: any bytes give at most
// five entries, each read inside its block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/SubtitleInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t dvb[kDvbSubtitleBlockSize] = {};
    uint8_t teletext[kTeletextSubtitleBlockSize] = {};
    std::memcpy(dvb, data, size < sizeof dvb ? size : sizeof dvb);
    std::memcpy(teletext, data, size < sizeof teletext ? size : sizeof teletext);
    const auto dvbEntries = ReadDvbSubtitleInfo(dvb);
    const auto teletextEntries = ReadTeletextSubtitleInfo(teletext);
    if (dvbEntries.size() > kSubtitleBlockEntries || teletextEntries.size() > kSubtitleBlockEntries)
        std::abort();
    for (const auto& entry : dvbEntries) {
        if (entry.language.size() > 3 || entry.pid > 0xFFFF || entry.compositionPage > 0xFFFF)
            std::abort();
    }
    for (const auto& entry : teletextEntries) {
        if (entry.page < 0x100 || entry.page > 0x8FF)
            std::abort();
    }
    return 0;
}
