// The Language command's next audio track: the program's audio PIDs rotate
// so that the second track plays.
#pragma once

#include <cstdint>
#include <string>

// The non-zero PIDs move one place forward among the slots that hold them and
// the first goes to the last of those slots; empty slots stay where they are.
// False, and nothing changes, with fewer than two non-zero PIDs.
bool RotateAudioPids(int32_t (&audioPids)[5]);

// "APID : 258", or "APID : 258(AC3)" for audio type 1.
std::string AudioPidText(int32_t pid, int audioType);
