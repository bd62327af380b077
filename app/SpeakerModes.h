// The frame's speaker modes (left and right: 0 normal, 1 off, 2 takes the
// other channel) and mute flag: the Mute, Left and Right speaker commands,
// the remote's speaker cycle, and the device's audio channel mode they map
// to and back.
#pragma once

#include <string>
#include <vector>

struct SpeakerState {
    int left = 0;
    int right = 0;
    bool mute = false;

    bool operator==(const SpeakerState& other) const {
        return left == other.left && right == other.right && mute == other.mute;
    }
};

// Device audio channel mode: mute 1; both normal 0; left off 3; right off 2;
// left takes right 5; right takes left 4 (checked in this order).
int SpeakerChannelMode(const SpeakerState& state);
// The inverse for a device's mode 0..5; other modes read as all normal.
SpeakerState SpeakerStateFromChannelMode(int mode);

// Mute toggles the flag; both speakers go off with it and back to normal.
SpeakerState ToggleMute(const SpeakerState& state);

enum class SpeakerSide { Left, Right };

// What the OSD shows after a speaker command.
struct SpeakerOsd {
    enum class Kind { LanguageText, Literal, CommandEcho };
    Kind kind = Kind::CommandEcho;
    std::string text;  // the language key ("String16") or the literal ("RR")
};

struct SpeakerStep {
    SpeakerState state;
    std::vector<int> audioOperations;  // the device's audio operations, in order, with the volume value
    bool muteChanged = false;          // the mute display runs
    SpeakerOsd osd;
};

// One Left or Right speaker command: normal -> off -> takes the other
// channel (the other side back to normal) -> normal. The mute flag is set
// exactly when both sides are off. remoteCycleAtLast: the remote's cycle is
// at its last step, where the left command's return to normal shows "Normal".
SpeakerStep StepSpeaker(const SpeakerState& state, SpeakerSide side, bool remoteCycleAtLast);

// The remote's speaker key: the commands to run from cycle state 0, 1 or 2
// (both take the left channel; both take the right; back to normal) and the
// cycle state after them, which the caller stores once the commands ran.
struct RemoteSpeakerCycle {
    std::vector<SpeakerSide> commands;
    int nextState = 0;
};
RemoteSpeakerCycle NextRemoteSpeakerCycle(int cycleState);
