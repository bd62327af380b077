/*
 * Shifts the audio PIDs through a list of the occupied slot indices and formats one PID as text.
 */
#include "app/AudioTracks.h"

#include <vector>

bool RotateAudioPids(int32_t (&audioPids)[5]) {
    std::vector<int> slots;
    for (int i = 0; i < 5; ++i) {
        if (audioPids[i] != 0) {
            slots.push_back(i);
        }
    }
    if (slots.size() < 2) {
        return false;
    }
    const int32_t first = audioPids[slots.front()];
    // With 257, 258 and 259 in slots 0, 2 and 3, those slots end up holding 258, 259 and 257.
    for (std::size_t i = 0; i + 1 < slots.size(); ++i) {
        audioPids[slots[i]] = audioPids[slots[i + 1]];
    }
    audioPids[slots.back()] = first;
    return true;
}

std::string AudioPidText(int32_t pid, int audioType) {
    return "APID : " + std::to_string(pid) + (audioType == 1 ? "(AC3)" : "");
}
