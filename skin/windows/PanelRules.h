// The control panel's decisions as plain functions: the digits of its LCD
// displays, the signal bar index, the operate-state picture, the shape
// switch and which buttons are enabled, shown and checked. The panel
// gathers the inputs and applies the results.
#pragma once

#include <array>

// A digit the panel leaves as it is (no picture for it) or blanks.
constexpr int kKeepDigit = -1;
constexpr int kBlankDigit = -2;

// Thousands to units. Above 9999 the first four decimal characters count
// (12345 shows 1234); a negative number keeps every digit.
std::array<int, 4> ChannelNumberDigits(int number);
// Hour tens, hour units, minute tens, minute units, second tens, second
// units; a digit outside 0-9 keeps its picture.
std::array<int, 6> PlayTimeDigits(int hours, int minutes, int seconds);
// As the play time, all blank for 0:00:00; negative minute and second units
// show 0.
std::array<int, 6> TimeShiftDigits(int hours, int minutes, int seconds);
// 0 for 0 % and below, then one step per 5 %, at most 20.
int SignalImageIndex(int percent);
// The image object of a play state; null clears the picture.
const char* OperateStateImage(int playState, bool discBurning);

// What the shape switch does at a panel view state.
struct PanelShapeStep {
    enum Shape { None, First, Second } shape;
    int viewState;   // stored afterwards
};
PanelShapeStep NextPanelShape(int viewState);

// Everything the button rules read, gathered once per update.
struct PanelInputs {
    int playState = 2;       // of the current device
    int graphMode = 0;
    // The current channel record.
    int sourceType = 0;
    int channelNumber = 0;
    int videoPid = 0;
    int audioPid[2] = {};
    // The device manager's answers.
    unsigned allowedMask = 0;
    int analogActivity = 0;
    int h264Active = 0;
    int captionData = 0;
    int tvAudioModes = 1;
    int deviceCount = 0;
    bool analogOnly = false;
    // The frame's state and settings.
    bool frameMaximised = false;
    bool multiCaptureDialog = false;
    bool previewReady = false;
    int capturePool = 0;
    bool multiCaptureIdle = false;
    bool playedFileHasVideo = false;
    int playStart = 0;
    bool pipReady = false;
    int secondaryVideo[2] = {};
    int rightSpeakerMode = 0;  // 0 normal, 1 checked, 2 second button
    int leftSpeakerMode = 0;
    bool muted = false;
    unsigned deviceKinds = 0;
    int subtitleState = 0;
    bool fmAutoScanRunning = false;
    bool fmStepScanRunning = false;
    bool hasFmChannel = false;
    int enableFmPlay = 0;
    int teletextEnabled = 0;
    int autoClose = 0;
    int useHardwareAcceleration = 0;
};

// Keep leaves a property as it is.
enum class PanelSwitch : signed char { Keep, Off, On };
struct PanelControlState {
    PanelSwitch enable = PanelSwitch::Keep;
    PanelSwitch show = PanelSwitch::Keep;
    PanelSwitch check = PanelSwitch::Keep;
    bool operator==(const PanelControlState& o) const {
        return enable == o.enable && show == o.show && check == o.check;
    }
};
// The state of the object with this command id and enable-state mask.
PanelControlState DecidePanelControl(int commandId, unsigned enableMask, const PanelInputs& in);
