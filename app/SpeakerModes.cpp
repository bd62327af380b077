/*
 * Turns speaker commands into a new left/right/mute state, the audio operations that carry it out
 * and the text to display. StepSpeaker moves one side by one step, and NextRemoteSpeakerCycle
 * supplies the sides to step for a remote key. The functions hold no state, so the caller keeps
 * both the speaker state and the cycle number.
 */
#include "app/SpeakerModes.h"

#include "device/AudioRules.h"

int SpeakerChannelMode(const SpeakerState& s) {
    if (s.mute) return kAudioModeMuted;
    if (s.left == 0 && s.right == 0) return kAudioModeNormal;
    // An off side is tested before a borrowed channel, so left 1 with right 2 reports the right
    // speaker mode and the 2 does not survive a trip back through SpeakerStateFromChannelMode.
    if (s.left == 1) return kAudioModeRightSpeaker;
    if (s.right == 1) return kAudioModeLeftSpeaker;
    if (s.left == 2) return kAudioModeRightLanguage;
    if (s.right == 2) return kAudioModeLeftLanguage;
    return kAudioModeNormal;
}

SpeakerState SpeakerStateFromChannelMode(int mode) {
    switch (mode) {
    case kAudioModeMuted: return {1, 1, true};
    case kAudioModeLeftSpeaker: return {0, 1, false};
    case kAudioModeRightSpeaker: return {1, 0, false};
    case kAudioModeLeftLanguage: return {0, 2, false};
    case kAudioModeRightLanguage: return {2, 0, false};
    default: return {};
    }
}

SpeakerState ToggleMute(const SpeakerState& state) {
    const bool muting = !state.mute;
    return {muting ? 1 : 0, muting ? 1 : 0, muting};
}

SpeakerStep StepSpeaker(const SpeakerState& state, SpeakerSide side, bool remoteCycleAtLast) {
    const bool left = side == SpeakerSide::Left;
    SpeakerStep step;
    step.state = state;
    // Both references point into step.state, so the switch below edits the result directly and
    // serves either side.
    int& mine = left ? step.state.left : step.state.right;
    int& other = left ? step.state.right : step.state.left;
    switch (mine) {
    case 0:
        step.audioOperations = {left ? kAudioOpRightOnly : kAudioOpLeftOnly};
        mine = 1;
        break;
    case 1:
        step.audioOperations = left ? std::vector<int>{kAudioOpBothLeft, kAudioOpRightLanguage}
                                    : std::vector<int>{kAudioOpBothRight, kAudioOpLeftLanguage};
        mine = 2;
        other = 0;
        break;
    default:
        step.audioOperations = {left ? kAudioOpBothLeft : kAudioOpBothRight};
        mine = 0;
        break;
    }
    // Derived from the sides after the step: a left step from muted 1/1 gives 2/0, which clears
    // the flag and sets muteChanged.
    step.state.mute = step.state.left == 1 && step.state.right == 1;
    step.muteChanged = step.state.mute != state.mute;
    if (mine == 1) {
        step.osd = {SpeakerOsd::Kind::LanguageText, left ? "String16" : "String17"};
    } else if (mine == 2) {
        step.osd = {SpeakerOsd::Kind::Literal, left ? "RR" : "LL"};
    } else if (left && remoteCycleAtLast) {
        step.osd = {SpeakerOsd::Kind::Literal, "Normal"};
    } else {
        step.osd = {SpeakerOsd::Kind::CommandEcho, {}};
    }
    return step;
}

RemoteSpeakerCycle NextRemoteSpeakerCycle(int cycleState) {
    using S = SpeakerSide;
    switch (cycleState) {
    case 0: return {{S::Right, S::Right}, 1};
    // Entered with right at 2: the right step returns it to 0, then two left steps take left
    // through 1 to 2.
    case 1: return {{S::Right, S::Left, S::Left}, 2};
    default: return {{S::Left}, 0};
    }
}
