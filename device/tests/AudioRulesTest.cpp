// Volume steps and the operations that re-apply a volume per audio mode.
#include "device/AudioRules.h"

#include <gtest/gtest.h>

namespace {

TEST(AudioRules, VolumeStepsFollowTheTableAndClamp) {
    // Each pair holds a step and its expected volume. Steps outside 0 to 25 take the value of the
    // nearer end, so -1 gives -10000 like step 0, and 1000 gives 0 like step 25.
    const std::pair<int, long> cases[] = {{0, -10000}, {1, -5000}, {12, -1040}, {24, -40},
                                          {25, 0},     {-1, -10000}, {26, 0}, {1000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, VolumeOfStep(c.first)) << c.first;
}

TEST(AudioRules, ApplyingAVolumeEndsWithTheModesOperation) {
    // Step 25 fills both halves; step 12 gives 12 * 65535 / 25 = 31456.
    constexpr uint32_t full = 0xFFFFFFFF;
    // The quotient 786420 / 25 = 31456.8 loses its fraction, and the same 16-bit value sits in the
    // low and the high half: 0x7AE07AE0.
    constexpr uint32_t half12 = 31456u | 31456u << 16;
    struct Case {
        int step, mode;
        std::vector<AudioCall> calls;
    } cases[] = {
        {25, kAudioModeNormal, {{kAudioOpVolume, full, 25}, {kAudioOpMute, 0, 0}, {kAudioOpMute, 0, 0}}},
        {12, kAudioModeMuted, {{kAudioOpVolume, half12, 12}, {kAudioOpMute, 1, 0}}},
        {12, kAudioModeLeftSpeaker, {{kAudioOpVolume, half12, 12}, {kAudioOpMute, 0, 0}, {kAudioOpLeftOnly, 31456, 0}}},
        {12, kAudioModeRightSpeaker, {{kAudioOpVolume, half12, 12}, {kAudioOpMute, 0, 0}, {kAudioOpRightOnly, 31456, 0}}},
        {0, kAudioModeLeftLanguage, {{kAudioOpVolume, 0, 0}, {kAudioOpMute, 0, 0}, {kAudioOpLeftLanguage, 0, 0}}},
        {25, kAudioModeRightLanguage, {{kAudioOpVolume, full, 25}, {kAudioOpMute, 0, 0}, {kAudioOpRightLanguage, 0xFFFF, 0}}},
        {30, 9, {{kAudioOpVolume, full, 25}, {kAudioOpMute, 0, 0}}},
    };
    for (const Case& c : cases) {
        // Vectors are equal only with the same number of calls in the same order, so an extra,
        // missing or swapped call fails too. In the last case step 30 is clamped to 25, and mode 9
        // adds no call after the unmute.
        EXPECT_EQ(c.calls, VolumeApplyCalls(c.step, c.mode)) << "step " << c.step << " mode " << c.mode;
    }
}

}  // namespace
