// The volume level 0..25 of the frame: the steps of the Volume commands, the
// bar text they show and the 16-bit value the device gets.
#pragma once

#include <string>

// 0 and 1 go to 0, a level above 25 comes back to 25, else one less.
int VolumeStepDown(int level);
// -1 (never set) goes to 0, else one more, at most 25.
int VolumeStepUp(int level);
// "Volume  3|||......................|": the level, a bar per step, a dot per
// missing step and a closing bar. Levels outside 0..25 are drawn clamped.
std::string VolumeBarText(int level);
// level x 0xFFFF / 25, rounded up.
unsigned VolumeValue(int level);
