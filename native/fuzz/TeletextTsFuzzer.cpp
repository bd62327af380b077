// The stand-ins' teletext decoder on packets of the teletext PID 0x104:
// every page it completes is a page of the page files' range.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sim/teletext/TeletextPageCollector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sim::CTeletextPageCollector collector(0x104, [](const sim::CompletedPage& page) {
        if (!lumarq::ttx::IsPageNumber(page.page) || page.subPage < 0 || page.subPage > 99)
            std::abort();
    });
    for (size_t at = 0; at + 188 <= size; at += 188) {
        collector.AddPacket(data + at);
    }
    return 0;
}
