#include "app/VolumeBar.h"

#include <algorithm>

int VolumeStepDown(int level) {
    if (level <= 1) {
        return 0;
    }
    return level > kVolumeLevels ? kVolumeLevels : level - 1;
}

int VolumeStepUp(int level) {
    if (level == -1) {
        return 0;
    }
    return std::min(level + 1, kVolumeLevels);
}

std::string VolumeBarText(int level) {
    const int bars = std::clamp(level, 0, kVolumeLevels);
    return "Volume  " + std::to_string(level) + std::string(bars, '|') + std::string(kVolumeLevels - bars, '.') + "|";
}

unsigned VolumeValue(int level) {
    const unsigned clamped = static_cast<unsigned>(std::clamp(level, 0, kVolumeLevels));
    return (clamped * 0xFFFFu + kVolumeLevels - 1) / kVolumeLevels;
}
