// Skin descriptions as the viewer reads them (and the same bytes as a
// picture file for the BMP check): any text gives groups within
// the limits, each with its six background entries, and no object whose
// picture name could leave the skin folder goes uncounted.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "skin/SkinDescription.h"

constexpr int kMaxSkinPictureSideForFuzz = 8192;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IsWholeBmp(data, size, kMaxSkinPictureSideForFuzz);
    MemorySkinProfile profile(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<SkinGroupRecord> groups;
    SkinLoadCounters counters;
    ReadSkinDescription(profile, groups, counters);
    if (groups.size() > static_cast<size_t>(kMaxSkinGroups))
        std::abort();
    int unsafe = 0;
    for (const SkinGroupRecord& group : groups) {
        const size_t limit = 6 + 6 * static_cast<size_t>(kMaxSkinEntries);
        if (group.objects.size() > limit || (group.groupSize != 0 && group.objects.size() < 6))
            std::abort();
        for (const SkinObjectRecord& object : group.objects) {
            if (object.name.GetLength() > kMaxProfileValue)
                std::abort();
            if (!object.name.IsEmpty() && !IsSafePictureName(object.name))
                ++unsafe;
        }
    }
    if (unsafe > counters.refusedNames)
        std::abort();
    return 0;
}
