// Guide time and duration texts from the broadcast: any text gives fields in
// their ranges, and the on-air test never fails on them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/EpgTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t split = text.find('|');
    const std::string start = text.substr(0, split);
    const std::string duration = split == std::string::npos ? std::string() : text.substr(split + 1);

    const EpgTimeFields f = ParseEpgTimeFields(start.c_str());
    if (f.year < 1970 || f.year > 2069 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 || f.hour < 0 ||
        f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59)
        std::abort();
    const EpgZoneValues zone{0, 1, 1, 0, -60, 0};
    IsEventNow(start.c_str(), duration.c_str(), zone, CTime(2008, 5, 12, 20, 0, 0, -1));
    return 0;
}
