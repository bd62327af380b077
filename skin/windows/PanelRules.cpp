/*
 * Turns numbers and flags about playback into what the panel shows: LCD digits, picture names, the
 * next shape and the state of each button. For a button, DecidePanelControl takes the enable
 * switch from DecideEnable by command id, then adds a show or check switch for the few ids that
 * have one. Ids without a rule of their own fall back to their mask against the allowed mask. The
 * functions hold no state between calls, so the result depends on the arguments alone.
 */
#include "skin/windows/PanelRules.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

bool OneOf(int value, std::initializer_list<int> values) {
    for (int v : values)
        if (v == value)
            return true;
    return false;
}

int DigitOrKeep(int digit) { return digit >= 0 && digit <= 9 ? digit : kKeepDigit; }

PanelSwitch Switch(bool on) { return on ? PanelSwitch::On : PanelSwitch::Off; }

// An object with a mask is enabled exactly when all its bits are allowed;
// mask 0 keeps its state.
PanelSwitch ByMask(unsigned mask, unsigned allowed) {
    if (mask == 0)
        return PanelSwitch::Keep;
    // Mask 6 against allowed 2 is Off because one bit is missing; against allowed 7 it is On.
    return Switch((mask & allowed) == mask);
}

// Speaker buttons by the frame's mode: 0 shown, 2 hidden, 1 unchanged.
PanelSwitch SpeakerShown(int mode) {
    if (mode == 0)
        return PanelSwitch::On;
    if (mode == 2)
        return PanelSwitch::Off;
    return PanelSwitch::Keep;
}

// One of the bits 9 to 12 is enough.
bool FmDevice(const PanelInputs& in) { return (in.deviceKinds & 0x1E00u) != 0; }
bool GraphPlaysDigital(int graphMode) { return graphMode >= 1 && graphMode <= 4; }

// Within a case the first rule that returns wins, so the order of the tests is the priority, and
// the mask is asked last where it is asked at all.
PanelSwitch DecideEnable(int id, unsigned mask, const PanelInputs& in) {
    const int P = in.playState;
    const int G = in.graphMode;
    const int S = in.sourceType;
    const bool analogBusy = S == 4 && in.analogActivity > 0;
    switch (id) {
    case 32772:   // Pause
        return Switch((G == 3 || G == 4) && !OneOf(P, {3, 10, 11}));
    case 32773:   // Stop, Channel_Up, Channel_Down
    case 32870:
    case 32871:
        // Graph mode 5 enables these even while the multi-capture dialog is up, and neither test
        // looks at the mask.
        if (G == 5)
            return PanelSwitch::On;
        if (in.multiCaptureDialog)
            return PanelSwitch::Off;
        return ByMask(mask, in.allowedMask);
    case 32778:   // Record
        // Play state 4 stays enabled whatever the mask says, so this test has to exempt it from
        // the analog check; graph mode 5 still disables it.
        if (G == 5 || (analogBusy && P != 4))
            return PanelSwitch::Off;
        if (P == 4)
            return PanelSwitch::On;
        return ByMask(mask, in.allowedMask);
    case 32783:   // Properties, Minimize, Restore, Exit and Power_Off, About
    case 32879:
    case 32902:
    case 57665:
    case 57664:
        return PanelSwitch::On;
    case 32793:   // PlaybackTime
        return Switch(P == 5 || P == 7);
    case 32872:   // Fast_Forward, Fast_Backward
    case 32873:
        return Switch(OneOf(P, {5, 7, 8, 9, 10, 11}) && !OneOf(G, {2, 4, 5, 6}) && in.h264Active != 1);
    case 32874:   // TimeShifting
        if (G == 5 || G == 6 || (analogBusy && P == 1))
            return PanelSwitch::Off;
        return ByMask(mask, in.allowedMask);
    case 32875:   // Preview
        return Switch(in.previewReady);
    case 32876:   // Capture
        if (OneOf(G, {2, 4, 5, 6}))
            return PanelSwitch::Off;
        return ByMask(mask, in.allowedMask);
    case 32877:   // EPG
        // On in play state 2 with every source type, and in other states when the source type is
        // neither 4 nor 10.
        return Switch(!(P != 2 && (S == 4 || S == 10)));
    case 32878: {  // Teletext
        // Only source type 4 gives the numbers 998 and 999 this meaning; other sources may use
        // them as ordinary channels.
        const bool avInput = S == 4 && (in.channelNumber == 998 || in.channelNumber == 999);
        return Switch(in.teletextEnabled == 1 && in.captionData == 0 && G != 6 && (P == 1 || P == 4) && !avInput &&
                      S != 5);
    }
    case 32892:   // Mute
        return ByMask(mask, in.allowedMask);
    case 32899:   // Hyper_Capture
        return Switch(in.capturePool != 1);
    case 32900:   // Multi_Capture
        return Switch(in.multiCaptureIdle);
    case 32901:   // Qua_Str
        // Bits 9 to 16, a superset of the bits FmDevice tests.
        return Switch((in.deviceKinds & 0x1FE00u) != 0);
    case 32903:   // Vedio_Effect_Cab
        // This comes before the play state, so it disables the button even when a video stream is
        // present.
        if (in.useHardwareAcceleration != 0 && S <= 3)
            return PanelSwitch::Off;
        // The play state picks the evidence for video: the channel's video PID in the first group,
        // the played file in the second.
        return Switch((OneOf(P, {1, 4, 6, 7, 8, 9}) && in.videoPid != 0) ||
                      (OneOf(P, {5, 10, 11}) && in.playedFileHasVideo));
    case 33114:   // AdvEPG
        return Switch(P == 1);
    case 33117:   // SubTitle
        // Three independent ways to be enabled. The caption one at the end ignores source type and
        // graph mode, which the first one checks.
        return Switch((OneOf(P, {1, 4, 6, 7}) && in.subtitleState > 0 && S != 4 && G != 6) ||
                      (P == 5 && in.subtitleState > 0) || (in.captionData != 0 && (P == 1 || P == 5)));
    case 33118:   // Hibernate
        return Switch(in.autoClose != 1);
    case 33121: {  // Language_Section
        bool on = false;
        if (P == 1 && G != 6) {
            // Either two audio PIDs, or an analog source with more than one audio mode on a
            // channel below 998.
            on = (in.audioPid[0] != 0 && in.audioPid[1] != 0) ||
                 (S == 4 && in.tvAudioModes > 1 && in.channelNumber < 998);
        }
        return Switch(on && G != 5);
    }
    case 33130:   // FM
        return Switch(in.enableFmPlay != 0 && FmDevice(in) && in.playStart == 0 && in.hasFmChannel);
    case 33145:   // FMAutoScanBackward
        return Switch(in.enableFmPlay != 0 && FmDevice(in) && !in.fmAutoScanRunning && !GraphPlaysDigital(G));
    case 33146:   // FMStepScanBackward, FMStepScanForward
    case 33148:
        return Switch(in.enableFmPlay != 0 && FmDevice(in) && !GraphPlaysDigital(G));
    case 33147:   // FMSet
        return Switch(FmDevice(in) && !in.fmAutoScanRunning && !in.fmStepScanRunning && S == 10 &&
                      !GraphPlaysDigital(G));
    case 33149:   // FMAutoScanForward
        return Switch(in.enableFmPlay != 0 && FmDevice(in) && !in.fmStepScanRunning && !GraphPlaysDigital(G));
    case 33254:   // PIP
        return Switch(in.pipReady && in.deviceCount > 0 && !in.analogOnly);
    case 33255:   // POP
        return Switch(in.secondaryVideo[0] > 0 || in.secondaryVideo[1] > 0);
    case 32880:   // the speaker buttons are shown or hidden, not enabled
    case 32881:
    case 33119:
    case 33120:
        return PanelSwitch::Keep;
    default:
        return ByMask(mask, in.allowedMask);
    }
}

}  // namespace

std::array<int, 4> ChannelNumberDigits(int number) {
    if (number < 0)
        return {kKeepDigit, kKeepDigit, kKeepDigit, kKeepDigit};
    if (number > 9999) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", number);
        // Cutting the text after four characters keeps the leading digits, where a modulo would
        // keep the last ones. The buffer has room for the longest 32-bit int.
        text[4] = '\0';
        number = std::atoi(text);
    }
    // Leading zeros are real digits, not blanks: 7 gives 0, 0, 0, 7.
    return {number / 1000, number % 1000 / 100, number % 100 / 10, number % 10};
}

std::array<int, 6> PlayTimeDigits(int hours, int minutes, int seconds) {
    // Each value is split by division, so 123 hours give a tens value of 12, which keeps its
    // picture, while the units show 3.
    return {DigitOrKeep(hours / 10),   DigitOrKeep(hours % 10),   DigitOrKeep(minutes / 10),
            DigitOrKeep(minutes % 10), DigitOrKeep(seconds / 10), DigitOrKeep(seconds % 10)};
}

std::array<int, 6> TimeShiftDigits(int hours, int minutes, int seconds) {
    if (hours == 0 && minutes == 0 && seconds == 0)
        return {kBlankDigit, kBlankDigit, kBlankDigit, kBlankDigit, kBlankDigit, kBlankDigit};
    std::array<int, 6> digits = PlayTimeDigits(hours, minutes, seconds);
    // PlayTimeDigits has turned negative units into kKeepDigit, so the original value is tested
    // again. Minutes of -15 keep the tens picture and show 0 for the units.
    if (minutes % 10 < 0)
        digits[3] = 0;
    if (seconds % 10 < 0)
        digits[5] = 0;
    return digits;
}

int SignalImageIndex(int percent) {
    if (percent <= 0)
        return 0;
    // 1 to 4 give 1, 5 gives 2 and 95 gives 20; 100 would give 21 and is capped.
    const int index = percent / 5 + 1;
    return index > 20 ? 20 : index;
}

// The names are string literals, so the returned pointer stays valid and must not be freed.
const char* OperateStateImage(int playState, bool discBurning) {
    switch (playState) {
    case 1:
    case 5:
        return "Display_Operate_State_Play";
    case 2:
        return "Display_Operate_State_Stop";
    case 3:
    case 6:
        return "Display_Operate_State_Pause";
    case 4:
        return discBurning ? "Display_Operate_State_Burn" : "Display_Operate_State_Record";
    case 7:
        return "Display_Operate_State_Play_Shift";
    case 8:
    case 10:
        return "Display_Operate_State_FF";
    case 9:
    case 11:
        return "Display_Operate_State_FB";
    default:
        return nullptr;
    }
}

PanelShapeStep NextPanelShape(int viewState) {
    if (viewState == 0)
        return {PanelShapeStep::Second, 1};
    if (viewState == 1)
        return {PanelShapeStep::First, 0};
    // Other view states come back unchanged, so storing the result does no harm.
    return {PanelShapeStep::None, viewState};
}

PanelControlState DecidePanelControl(int commandId, unsigned enableMask, const PanelInputs& in) {
    PanelControlState state;
    state.enable = DecideEnable(commandId, enableMask, in);
    switch (commandId) {
    case 32880:
        state.show = SpeakerShown(in.rightSpeakerMode);
        break;
    case 32881:
        state.show = SpeakerShown(in.leftSpeakerMode);
        break;
    // The second button of each side shows in mode 2 only, just when SpeakerShown hides the first,
    // so the two swap places. In mode 1 the second is hidden and the first is left as it was.
    case 33120:
        state.show = Switch(in.rightSpeakerMode == 2);
        break;
    case 33119:
        state.show = Switch(in.leftSpeakerMode == 2);
        break;
    case 32892:
        // The check follows the mute flag even when the mask disables the button.
        state.check = Switch(in.muted);
        break;
    default:
        break;
    }
    return state;
}
