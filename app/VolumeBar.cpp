/*
 * Pure arithmetic on a volume level: it is stepped, drawn as text and scaled for the device, with
 * no state kept between calls.
 */
#include "app/VolumeBar.h"

#include <algorithm>

#include "device/AudioRules.h"

int VolumeStepDown(int level) {
    if (level <= 1) {
        return 0;
    }
    return level > kMaxVolumeStep ? kMaxVolumeStep : level - 1;
}

int VolumeStepUp(int level) {
    if (level == -1) {
        return 0;
    }
    return std::min(level + 1, kMaxVolumeStep);
}

std::string VolumeBarText(int level) {
    const int bars = std::clamp(level, 0, kMaxVolumeStep);
    return "Volume  " + std::to_string(level) + std::string(bars, '|') + std::string(kMaxVolumeStep - bars, '.') + "|";
}

unsigned VolumeValue(int level) {
    const unsigned clamped = static_cast<unsigned>(std::clamp(level, 0, kMaxVolumeStep));
    // Adding the divisor less one rounds up: level 1 gives (65535 + 24) / 25 = 2622, level 25
    // exactly 65535.
    return (clamped * 0xFFFFu + kMaxVolumeStep - 1) / kMaxVolumeStep;
}
