// The volume steps and the audio operations that re-apply a stored volume:
// plain rules, apart from the graph that carries them out.
#pragma once

#include <cstdint>
#include <vector>

// Audio operations of a device graph (CDeviceGraph::AudioControl).
enum AudioOperation : int {
    kAudioOpVolume = 1,
    kAudioOpMute = 2,
    kAudioOpBothLeft = 3,
    kAudioOpRightOnly = 4,
    kAudioOpLeftLanguage = 5,
    kAudioOpBothRight = 6,
    kAudioOpLeftOnly = 7,
    kAudioOpRightLanguage = 8,
    kAudioOpSecondRendererMute = 9,
};

// Audio modes of a graph.
enum AudioMode : int {
    kAudioModeNormal = 0,
    kAudioModeMuted = 1,
    kAudioModeLeftSpeaker = 2,
    kAudioModeRightSpeaker = 3,
    kAudioModeLeftLanguage = 4,
    kAudioModeRightLanguage = 5,
};

inline constexpr int kMaxVolumeStep = 25;
inline constexpr long kSilentVolume = -10000;

// The renderer volume of a step, in hundredths of a decibel; steps outside
// 0..25 are clamped.
long VolumeOfStep(int step);

struct AudioCall {
    int operation;
    uint32_t value;
    int level;
    bool operator==(const AudioCall& other) const {
        return operation == other.operation && value == other.value && level == other.level;
    }
};

// The operations that apply a volume step and an audio mode: the volume
// (the step scaled to 0..65535 in both 16-bit halves), an unmute unless the
// mode is muted, then the mode's own operation (none for an unknown mode).
std::vector<AudioCall> VolumeApplyCalls(int step, int audioMode);
