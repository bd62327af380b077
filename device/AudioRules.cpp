/*
 * Turns a volume step and an audio mode into numbers and an ordered list of calls, without
 * touching any device itself. Both functions clamp the step to 0..kMaxVolumeStep first, so
 * out-of-range input acts like the nearest end.
 */
#include "device/AudioRules.h"

#include <algorithm>

namespace {

// The steps are uneven: 5000 between the two lowest values, 40 between the highest. Raising
// kMaxVolumeStep above 25 without adding values would fill the new steps with 0, the same as full
// volume.
constexpr long kVolumeTable[kMaxVolumeStep + 1] = {
    -10000, -5000, -3000, -2750, -2520, -2300, -2090, -1890, -1700, -1520, -1350, -1190, -1040,
    -900,   -770,  -650,  -540,  -440,  -350,  -270,  -200,  -160,  -120,  -80,   -40,   0};

}  // namespace

long VolumeOfStep(int step) { return kVolumeTable[std::clamp(step, 0, kMaxVolumeStep)]; }

std::vector<AudioCall> VolumeApplyCalls(int step, int audioMode) {
    step = std::clamp(step, 0, kMaxVolumeStep);
    // Multiplying before dividing keeps the precision: step 0 gives 0 and the top step 65535. The
    // same 16-bit level then goes into both halves of the combined value.
    const uint32_t half = static_cast<uint32_t>(step) * 65535u / kMaxVolumeStep;
    const uint32_t both = half | (half << 16);
    std::vector<AudioCall> calls = {{kAudioOpVolume, both, step}};
    // Muted mode gets no unmute call, so sound isn't let through before the mute below. A mode the
    // switch doesn't know still gets the volume and this unmute.
    if (audioMode != kAudioModeMuted)
        calls.push_back({kAudioOpMute, 0, 0});
    switch (audioMode) {
    case kAudioModeNormal:
        calls.push_back({kAudioOpMute, 0, 0});
        break;
    case kAudioModeMuted:
        calls.push_back({kAudioOpMute, 1, 0});
        break;
    case kAudioModeLeftSpeaker:
        calls.push_back({kAudioOpLeftOnly, half, 0});
        break;
    case kAudioModeRightSpeaker:
        calls.push_back({kAudioOpRightOnly, half, 0});
        break;
    case kAudioModeLeftLanguage:
        calls.push_back({kAudioOpLeftLanguage, half, 0});
        break;
    case kAudioModeRightLanguage:
        calls.push_back({kAudioOpRightLanguage, half, 0});
        break;
    default:
        break;
    }
    return calls;
}
