// The control panel's decisions: the LCD digits, the signal bar index, the
// operate-state picture, the shape switch and every row of the button rules.
#include <gtest/gtest.h>

#include <functional>

#include "skin/windows/PanelRules.h"

namespace {

// Marks a digit whose picture is left as it is, because the value has no digit to show there.
constexpr int K = kKeepDigit;
// Marks a digit that is shown empty, which is not the same as showing 0.
constexpr int B = kBlankDigit;
// A third answer beside Off and On: the rule has no say in this property and the control stays as
// it was.
constexpr PanelSwitch Keep = PanelSwitch::Keep;
constexpr PanelSwitch Off = PanelSwitch::Off;
constexpr PanelSwitch On = PanelSwitch::On;

// Short numbers are padded with zeros on the left. Longer ones keep their first four digits, not
// their last: 12345 shows 1234 and 2147483647 shows 2147. A negative number changes no digit. The
// smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int.
TEST(PanelRules, ChannelNumberDigits) {
    struct Row {
        int number;
        std::array<int, 4> digits;
    } const rows[] = {
        {7, {0, 0, 0, 7}},          {0, {0, 0, 0, 0}},          {9999, {9, 9, 9, 9}},
        {12345, {1, 2, 3, 4}},      {10000, {1, 0, 0, 0}},      {2147483647, {2, 1, 4, 7}},
        {-5, {K, K, K, K}},         {-2147483647 - 1, {K, K, K, K}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.digits, ChannelNumberDigits(row.number)) << row.number;
}

// Hours, minutes and seconds are each split into tens and units by division and remainder. For 123
// hours the tens are 12, which no digit picture shows, so that place is kept while the units show
// 3.
TEST(PanelRules, TimeDigits) {
    struct Row {
        int h, m, s;
        // Both functions get the same time. They differ where all of it is zero, which time shift
        // shows as blanks, and in negative units: -13 minutes give K, K for play but K, 0 for time
        // shift.
        std::array<int, 6> play, shift;
    } const rows[] = {
        {0, 0, 0, {0, 0, 0, 0, 0, 0}, {B, B, B, B, B, B}},
        {0, 0, 1, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}},
        {12, 34, 56, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {99, 59, 59, {9, 9, 5, 9, 5, 9}, {9, 9, 5, 9, 5, 9}},
        // Not clamped: a digit without a picture keeps its own; negative
        // time-shift units show 0.
        {123, 0, 5, {K, 3, 0, 0, 0, 5}, {K, 3, 0, 0, 0, 5}},
        {0, -13, -7, {0, 0, K, K, 0, K}, {0, 0, K, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.h << ":" << row.m << ":" << row.s);
        EXPECT_EQ(row.play, PlayTimeDigits(row.h, row.m, row.s));
        // One second is enough to bring all six time-shift digits back, including the leading
        // zeros.
        EXPECT_EQ(row.shift, TimeShiftDigits(row.h, row.m, row.s));
    }
}

// Index 0 is kept for no signal. From 1 upwards the rows fit signal / 5 + 1, limited to 20: 4
// gives 1, 5 gives 2, 94 gives 19, and 100 would give 21 but stays at 20. Values below zero count
// as 0.
TEST(PanelRules, SignalImageIndex) {
    const int rows[][2] = {{0, 0},   {1, 1},   {4, 1},    {5, 2},          {94, 19},  {95, 20},
                           {100, 20}, {-7, 0}, {250, 20}, {-2147483647, 0}, {2147483647, 20}};
    // The first number is the signal, the second the expected index.
    for (const auto& row : rows)
        EXPECT_EQ(row[1], SignalImageIndex(row[0])) << row[0];
}

// Several states share one picture, such as 8 and 10 for fast forward. The burning flag matters
// for state 4, where it replaces the record picture. With the unknown state -1 it does not produce
// a picture.
TEST(PanelRules, OperateStateImages) {
    struct Row {
        int state;
        bool burning;
        const char* image;  // null clears
    } const rows[] = {
        {1, false, "Display_Operate_State_Play"},  {5, false, "Display_Operate_State_Play"},
        {2, false, "Display_Operate_State_Stop"},  {3, false, "Display_Operate_State_Pause"},
        {6, false, "Display_Operate_State_Pause"}, {4, false, "Display_Operate_State_Record"},
        {4, true, "Display_Operate_State_Burn"},   {7, false, "Display_Operate_State_Play_Shift"},
        {8, false, "Display_Operate_State_FF"},    {10, false, "Display_Operate_State_FF"},
        {9, false, "Display_Operate_State_FB"},    {11, false, "Display_Operate_State_FB"},
        {12, false, nullptr},                      {0, false, nullptr},
        {-1, true, nullptr},
    };
    for (const Row& row : rows) {
        const char* image = OperateStateImage(row.state, row.burning);
        // A null result tells the caller to clear the picture, so it is compared as a pointer and
        // not as a string.
        if (row.image == nullptr)
            EXPECT_EQ(nullptr, image) << row.state;
        else
            EXPECT_STREQ(row.image, image) << row.state;
    }
}

// The result carries both the step to take and the view state to store. Going from 0 to 1 and back
// to 0 returns to the first shape.
TEST(PanelRules, ShapeSwitchTogglesOnlyKnownStates) {
    EXPECT_EQ(PanelShapeStep::Second, NextPanelShape(0).shape);
    EXPECT_EQ(1, NextPanelShape(0).viewState);
    EXPECT_EQ(PanelShapeStep::First, NextPanelShape(1).shape);
    EXPECT_EQ(0, NextPanelShape(1).viewState);
    // A view state other than 0 and 1 yields no step and is handed back unchanged, so it is not
    // forced into one of the two shapes.
    EXPECT_EQ(PanelShapeStep::None, NextPanelShape(2).shape);
    EXPECT_EQ(2, NextPanelShape(2).viewState);
}

// Stopped on a satellite channel with the stopped device's allowed mask.
PanelInputs Stopped() {
    // The starting point for the rows below, which change just the inputs they are about. Changing
    // a value here shifts the meaning of all rows that do not set it themselves.
    PanelInputs in;
    in.playState = 2;
    in.graphMode = 1;
    in.sourceType = 1;
    in.channelNumber = 12;
    // 2097 is 2048 + 32 + 16 + 1. The bits 2, 4, 8, 1024, 4096, 8192 and 16384 are therefore
    // clear, and a control with one of those masks that still turns on does so by a rule of its
    // own.
    in.allowedMask = 2097;
    return in;
}

struct RuleCase {
    const char* what;
    int id;
    // The control's own bit, tested against allowedMask where the rule goes by the mask; 0 for a
    // control that has none.
    unsigned mask;
    // Changes the stopped inputs for this row. A nullptr leaves the function empty, and the row
    // runs on them as they are.
    std::function<void(PanelInputs&)> setUp;
    PanelControlState expected;
};

// The two other properties are expected as Keep, so a row also fails when a rule touches the
// visibility or the check mark.
PanelControlState Enable(PanelSwitch s) { return {s, Keep, Keep}; }
// The counterpart for rules that swap controls by visibility: enabling and check mark have to stay
// untouched.
PanelControlState Show(PanelSwitch s) { return {Keep, s, Keep}; }

// Runs each row through DecidePanelControl. A mismatch is reported and the remaining rows still
// run.
void Check(const std::vector<RuleCase>& cases) {
    for (const RuleCase& c : cases) {
        // Built anew for each row, so no row sees the changes of the one before.
        PanelInputs in = Stopped();
        // Calling an empty std::function would throw, so rows without changes are skipped here.
        if (c.setUp)
            c.setUp(in);
        const PanelControlState got = DecidePanelControl(c.id, c.mask, in);
        // A failure is reported at this line for all tables, so the row's own name and id have to
        // be in the message. The switches are enum class values and need the cast to be printed.
        EXPECT_TRUE(c.expected == got) << c.what << " (" << c.id << "): enable " << int(got.enable) << " show "
                                       << int(got.show) << " check " << int(got.check);
    }
}

// With the mask 2097, Play (1) and Channel_Up (16) are on, while Stop (2), Record (8) and Capture
// (8192) are off.
TEST(PanelRules, StoppedDeviceMask) {
    // The picture-lost mode, graph mode 5, enables Stop although its bit is clear. A mask of 0
    // does not mean off: the playlist control keeps its state.
    Check({
        {"Play", 32771, 1, nullptr, Enable(On)},
        {"Stop", 32773, 2, nullptr, Enable(Off)},
        {"Stop in picture-lost mode", 32773, 2, [](PanelInputs& in) { in.graphMode = 5; }, Enable(On)},
        {"Record", 32778, 8, nullptr, Enable(Off)},
        {"Capture", 32876, 8192, nullptr, Enable(Off)},
        {"Channel_Up", 32870, 16, nullptr, Enable(On)},
        {"Playlist without a mask keeps its state", 32780, 0, nullptr, Enable(Keep)},
    });
}

// Rows that set allowedMask to ~0u permit everything by mask, so an Off there shows a rule that
// overrides the mask. Rows that set a single bit show the opposite, that the bit alone is enough.
TEST(PanelRules, TransportRows) {
    // The order of the rules matters for Record: recording (state 4) enables it without its bit,
    // but the picture-lost mode still wins and disables it. Pause goes by state and mode: it is on
    // for file play with its bit clear, and off for live TV with all bits set. Fast forward and
    // backward depend on the graph mode in the same way, with 3 on and 4 off, and active H.264
    // turns them off again.
    Check({
        {"Pause on file play", 32772, 4, [](PanelInputs& in) { in.graphMode = 3; in.playState = 5; }, Enable(On)},
        {"Pause while paused", 32772, 4, [](PanelInputs& in) { in.graphMode = 4; in.playState = 3; }, Enable(Off)},
        {"Pause on live TV", 32772, 4, [](PanelInputs& in) { in.playState = 1; in.allowedMask = ~0u; },
         Enable(Off)},
        {"Stop during multi-capture", 32773, 2,
         [](PanelInputs& in) { in.allowedMask = ~0u; in.multiCaptureDialog = true; }, Enable(Off)},
        {"Channel_Down by mask", 32871, 32, [](PanelInputs& in) { in.allowedMask = 32; }, Enable(On)},
        {"Record in picture-lost mode", 32778, 8, [](PanelInputs& in) { in.graphMode = 5; in.playState = 4; },
         Enable(Off)},
        {"Record on a busy analog input", 32778, 8,
         [](PanelInputs& in) { in.sourceType = 4; in.analogActivity = 1; in.allowedMask = ~0u; in.playState = 1; },
         Enable(Off)},
        {"Record while recording", 32778, 8, [](PanelInputs& in) { in.playState = 4; }, Enable(On)},
        {"Record by mask", 32778, 8, [](PanelInputs& in) { in.allowedMask = 8; in.playState = 1; }, Enable(On)},
        {"PlaybackTime on file play", 32793, 0, [](PanelInputs& in) { in.playState = 5; }, Enable(On)},
        {"PlaybackTime on time shift", 32793, 0, [](PanelInputs& in) { in.playState = 7; }, Enable(On)},
        {"PlaybackTime live", 32793, 0, [](PanelInputs& in) { in.playState = 1; }, Enable(Off)},
        {"Fast_Forward on file play", 32872, 128, [](PanelInputs& in) { in.playState = 8; in.graphMode = 3; },
         Enable(On)},
        {"Fast_Backward on radio", 32873, 64, [](PanelInputs& in) { in.playState = 5; in.graphMode = 4; },
         Enable(Off)},
        {"Fast_Forward with H.264", 32872, 128,
         [](PanelInputs& in) { in.playState = 5; in.graphMode = 3; in.h264Active = 1; }, Enable(Off)},
        {"TimeShifting in FM mode", 32874, 1024, [](PanelInputs& in) { in.graphMode = 6; in.allowedMask = ~0u; },
         Enable(Off)},
        {"TimeShifting on a busy analog live input", 32874, 1024,
         [](PanelInputs& in) { in.sourceType = 4; in.analogActivity = 2; in.playState = 1; in.allowedMask = ~0u; },
         Enable(Off)},
        {"TimeShifting by mask", 32874, 1024, [](PanelInputs& in) { in.allowedMask = 1024; }, Enable(On)},
        {"Capture on radio", 32876, 8192, [](PanelInputs& in) { in.graphMode = 2; in.allowedMask = ~0u; },
         Enable(Off)},
        {"Capture by mask", 32876, 8192, [](PanelInputs& in) { in.allowedMask = 8192; }, Enable(On)},
    });
}

// Most controls here have a mask of 0 and are decided by their id and a few inputs. Properties,
// Minimize, Restore, Exit and About are on even with the device stopped.
TEST(PanelRules, FunctionRows) {
    // Preview goes by previewReady: without it, a full mask does not help. EPG and AdvEPG share
    // the bit 4096 but differ when stopped, where EPG is on and AdvEPG off. Qua_Str needs a device
    // kind from 0x200 upwards, since 0x1FF sets all nine lower bits and is still off. Hibernate
    // looks at the value of autoClose and not just for non-zero: 1 disables, 2 enables. PIP needs
    // readiness, a device and more than analog ones together.
    Check({
        {"Properties", 32783, 0, nullptr, Enable(On)},
        {"Minimize", 32879, 0, nullptr, Enable(On)},
        {"Restore", 32902, 0, nullptr, Enable(On)},
        {"Exit", 57665, 0, nullptr, Enable(On)},
        {"About", 57664, 0, nullptr, Enable(On)},
        {"Preview ready", 32875, 2048, [](PanelInputs& in) { in.previewReady = true; }, Enable(On)},
        {"Preview not ready", 32875, 2048, [](PanelInputs& in) { in.allowedMask = ~0u; }, Enable(Off)},
        {"EPG stopped on analog", 32877, 4096, [](PanelInputs& in) { in.sourceType = 4; }, Enable(On)},
        {"EPG live on FM", 32877, 4096, [](PanelInputs& in) { in.sourceType = 10; in.playState = 1; },
         Enable(Off)},
        {"EPG live on satellite", 32877, 4096, [](PanelInputs& in) { in.playState = 1; }, Enable(On)},
        {"Hyper_Capture with the pool", 32899, 0, [](PanelInputs& in) { in.capturePool = 1; }, Enable(Off)},
        {"Hyper_Capture", 32899, 0, nullptr, Enable(On)},
        {"Multi_Capture idle", 32900, 0, [](PanelInputs& in) { in.multiCaptureIdle = true; }, Enable(On)},
        {"Multi_Capture busy", 32900, 0, nullptr, Enable(Off)},
        {"Qua_Str with a digital tuner", 32901, 0, [](PanelInputs& in) { in.deviceKinds = 0x200; }, Enable(On)},
        {"Qua_Str with an analog card only", 32901, 0, [](PanelInputs& in) { in.deviceKinds = 0x1FF; },
         Enable(Off)},
        {"AdvEPG live", 33114, 4096, [](PanelInputs& in) { in.playState = 1; }, Enable(On)},
        {"AdvEPG stopped", 33114, 4096, nullptr, Enable(Off)},
        {"Hibernate with AutoClose", 33118, 0, [](PanelInputs& in) { in.autoClose = 1; }, Enable(Off)},
        {"Hibernate", 33118, 0, [](PanelInputs& in) { in.autoClose = 2; }, Enable(On)},
        {"PIP ready", 33254, 0, [](PanelInputs& in) { in.pipReady = true; in.deviceCount = 1; }, Enable(On)},
        {"PIP analog only", 33254, 0,
         [](PanelInputs& in) { in.pipReady = true; in.deviceCount = 1; in.analogOnly = true; }, Enable(Off)},
        {"PIP without devices", 33254, 0, [](PanelInputs& in) { in.pipReady = true; }, Enable(Off)},
        {"POP second window", 33255, 0, [](PanelInputs& in) { in.secondaryVideo[1] = 1; }, Enable(On)},
        {"POP none", 33255, 0, nullptr, Enable(Off)},
    });
}

// These controls depend on what the current programme carries, such as audio PIDs, captions or a
// video PID, combined with the play state and the source.
TEST(PanelRules, TeletextSubtitleAndLanguageRows) {
    const auto live = [](PanelInputs& in) {
        // Applied first in the teletext rows, which then override single inputs, so the order of
        // the calls inside those rows matters.
        in.playState = 1;
        in.teletextEnabled = 1;
    };
    // teletextEnabled has to be 1: the value 2 is off although it is not zero. On source type 4
    // the channel number decides, with 998 off and 5 on. For subtitles the same source type blocks
    // live viewing but not file play. Language wants two audio PIDs, or two audio modes on analog,
    // and stays off when stopped even with both PIDs set. Hardware decoding turns the video effect
    // off for the satellite source but leaves it on for the analog one.
    Check({
        {"Teletext live", 32878, 16384, live, Enable(On)},
        {"Teletext recording", 32878, 16384, [&](PanelInputs& in) { live(in); in.playState = 4; }, Enable(On)},
        {"Teletext switched off", 32878, 16384, [&](PanelInputs& in) { live(in); in.teletextEnabled = 2; },
         Enable(Off)},
        {"Teletext with captions", 32878, 16384, [&](PanelInputs& in) { live(in); in.captionData = 1; },
         Enable(Off)},
        {"Teletext in FM mode", 32878, 16384, [&](PanelInputs& in) { live(in); in.graphMode = 6; }, Enable(Off)},
        {"Teletext stopped", 32878, 16384, [](PanelInputs& in) { in.teletextEnabled = 1; }, Enable(Off)},
        {"Teletext on S-Video", 32878, 16384,
         [&](PanelInputs& in) { live(in); in.sourceType = 4; in.channelNumber = 998; }, Enable(Off)},
        {"Teletext on an analog channel", 32878, 16384,
         [&](PanelInputs& in) { live(in); in.sourceType = 4; in.channelNumber = 5; }, Enable(On)},
        {"Teletext on ClearQAM", 32878, 16384, [&](PanelInputs& in) { live(in); in.sourceType = 5; },
         Enable(Off)},
        {"SubTitle live with subtitles", 33117, 0,
         [](PanelInputs& in) { in.playState = 1; in.subtitleState = 1; }, Enable(On)},
        {"SubTitle live analog", 33117, 0,
         [](PanelInputs& in) { in.playState = 1; in.subtitleState = 1; in.sourceType = 4; }, Enable(Off)},
        {"SubTitle on file play", 33117, 0,
         [](PanelInputs& in) { in.playState = 5; in.subtitleState = 1; in.sourceType = 4; }, Enable(On)},
        {"SubTitle by captions", 33117, 0, [](PanelInputs& in) { in.playState = 5; in.captionData = 1; },
         Enable(On)},
        {"SubTitle without any", 33117, 0, [](PanelInputs& in) { in.playState = 1; }, Enable(Off)},
        {"Language two audio PIDs", 33121, 0,
         [](PanelInputs& in) { in.playState = 1; in.audioPid[0] = 101; in.audioPid[1] = 102; }, Enable(On)},
        {"Language one audio PID", 33121, 0, [](PanelInputs& in) { in.playState = 1; in.audioPid[0] = 101; },
         Enable(Off)},
        {"Language analog with two modes", 33121, 0,
         [](PanelInputs& in) { in.playState = 1; in.sourceType = 4; in.tvAudioModes = 2; }, Enable(On)},
        {"Language on Composite", 33121, 0,
         [](PanelInputs& in) { in.playState = 1; in.sourceType = 4; in.tvAudioModes = 2; in.channelNumber = 999; },
         Enable(Off)},
        {"Language stopped", 33121, 0,
         [](PanelInputs& in) { in.audioPid[0] = 101; in.audioPid[1] = 102; }, Enable(Off)},
        {"Language picture lost", 33121, 0,
         [](PanelInputs& in) { in.playState = 1; in.graphMode = 5; in.audioPid[0] = 1; in.audioPid[1] = 2; },
         Enable(Off)},
        {"Video effect live with video", 32903, 0,
         [](PanelInputs& in) { in.playState = 1; in.videoPid = 100; }, Enable(On)},
        {"Video effect with hardware decoding", 32903, 0,
         [](PanelInputs& in) { in.playState = 1; in.videoPid = 100; in.useHardwareAcceleration = 1; },
         Enable(Off)},
        {"Video effect analog with hardware decoding", 32903, 0,
         [](PanelInputs& in) { in.playState = 1; in.videoPid = 100; in.useHardwareAcceleration = 1; in.sourceType = 4; },
         Enable(On)},
        {"Video effect on a file with video", 32903, 0,
         [](PanelInputs& in) { in.playState = 10; in.playedFileHasVideo = true; }, Enable(On)},
        {"Video effect on radio", 32903, 0, [](PanelInputs& in) { in.playState = 1; }, Enable(Off)},
    });
}

// Each speaker has two controls that take turns by visibility, and its mode picks the one shown.
// Nothing here enables or disables them.
TEST(PanelRules, SpeakerAndMuteRows) {
    struct Row {
        int mode;
        // The expected visibility of the speaker's first and second control. Mode 1 hides the
        // second and leaves the first as it was, and the unknown mode 7 is treated the same way.
        PanelSwitch first, second;
    } const rows[] = {{0, On, Off}, {1, Keep, Off}, {2, Off, On}, {7, Keep, Off}};
    for (const Row& row : rows) {
        // The right pair reads rightSpeakerMode and the left pair leftSpeakerMode. The other side
        // keeps its default, so reading the wrong input would show up in the rows for mode 2.
        Check({
            {"Right_Volume", 32880, 0, [&](PanelInputs& in) { in.rightSpeakerMode = row.mode; }, Show(row.first)},
            {"RightL_Volume", 33120, 0, [&](PanelInputs& in) { in.rightSpeakerMode = row.mode; },
             Show(row.second)},
            {"Left_Volume", 32881, 0, [&](PanelInputs& in) { in.leftSpeakerMode = row.mode; }, Show(row.first)},
            {"LeftR_Volume", 33119, 0, [&](PanelInputs& in) { in.leftSpeakerMode = row.mode; }, Show(row.second)},
        });
    }
    // Mute sets two properties in one result. The check mark follows the muted flag, while
    // enabling is decided by the mask: with 0 it is kept, and with 4, which 2097 does not contain,
    // it is off.
    Check({
        {"Mute", 32892, 0, [](PanelInputs& in) { in.muted = true; }, {Keep, Keep, On}},
        {"Mute with a mask", 32892, 4, nullptr, {Off, Keep, Off}},
    });
}

// Starts from a setup in which FM works and takes away one condition per row, so that an Off can
// be traced to that condition.
TEST(PanelRules, FmRows) {
    // All conditions for FM at once: the setting, a device of kind 0x400, graph mode 6, source
    // type 10 and a stored channel.
    const auto fm = [](PanelInputs& in) {
        in.enableFmPlay = 1;
        in.deviceKinds = 0x400;
        in.graphMode = 6;
        in.sourceType = 10;
        in.hasFmChannel = true;
    };
    // Builds a row's setup from the FM inputs plus one change.
    const auto with = [&](std::function<void(PanelInputs&)> more) {
        // Captured by value because more is a parameter and would be gone by the time Check calls
        // the returned function.
        return [=](PanelInputs& in) {
            // Has to run before the row's own change, which it would otherwise overwrite.
            fm(in);
            more(in);
        };
    };
    // The two auto scan controls are not symmetrical: while an auto scan runs, back is off and
    // forward stays on, and a step scan turns forward off. FMSet stays on without the setting,
    // unlike FM itself and the step controls, but it still needs the FM source and no running step
    // scan.
    Check({
        {"FM", 33130, 0, fm, Enable(On)},
        {"FM while a play starts", 33130, 0, with([](PanelInputs& in) { in.playStart = 1; }), Enable(Off)},
        {"FM without a channel", 33130, 0, with([](PanelInputs& in) { in.hasFmChannel = false; }), Enable(Off)},
        {"FM without the setting", 33130, 0, with([](PanelInputs& in) { in.enableFmPlay = 0; }), Enable(Off)},
        {"FM without an FM device", 33130, 0, with([](PanelInputs& in) { in.deviceKinds = 0x1FF; }), Enable(Off)},
        {"Auto scan back", 33145, 0, fm, Enable(On)},
        {"Auto scan back while auto scanning", 33145, 0,
         with([](PanelInputs& in) { in.fmAutoScanRunning = true; }), Enable(Off)},
        {"Auto scan back on live TV", 33145, 0, with([](PanelInputs& in) { in.graphMode = 1; }), Enable(Off)},
        {"Step back", 33146, 0, fm, Enable(On)},
        {"Step forward on radio", 33148, 0, with([](PanelInputs& in) { in.graphMode = 2; }), Enable(Off)},
        {"Step forward without the setting", 33148, 0, with([](PanelInputs& in) { in.enableFmPlay = 0; }),
         Enable(Off)},
        {"FMSet", 33147, 0, with([](PanelInputs& in) { in.enableFmPlay = 0; }), Enable(On)},
        {"FMSet while step scanning", 33147, 0, with([](PanelInputs& in) { in.fmStepScanRunning = true; }),
         Enable(Off)},
        {"FMSet on another source", 33147, 0, with([](PanelInputs& in) { in.sourceType = 1; }), Enable(Off)},
        {"Auto scan forward", 33149, 0, with([](PanelInputs& in) { in.fmAutoScanRunning = true; }), Enable(On)},
        {"Auto scan forward while step scanning", 33149, 0,
         with([](PanelInputs& in) { in.fmStepScanRunning = true; }), Enable(Off)},
    });
}

// States and modes outside the known ones must not enable Pause or PlaybackTime, while Stop still
// goes by its mask bit.
TEST(PanelRules, UnknownStatesAndModesGetTheRuleFallback) {
    // Combines four states with four modes, 16 pairs in all. 12 and 7 lie just above the highest
    // state and mode the other tests use, 11 and 6.
    for (int state : {-1, 0, 12, 99}) {
        for (int mode : {-1, 0, 7, 99}) {
            SCOPED_TRACE(testing::Message() << "state " << state << " mode " << mode);
            // The lambdas refer to the loop variables, which is fine because Check calls them
            // before the iteration ends. Stop sets allowedMask to 2, as the stopped mask 2097
            // lacks that bit and would give Off.
            Check({
                {"Pause", 32772, 4, [&](PanelInputs& in) { in.playState = state; in.graphMode = mode; }, Enable(Off)},
                {"PlaybackTime", 32793, 0, [&](PanelInputs& in) { in.playState = state; in.graphMode = mode; },
                 Enable(Off)},
                {"Stop by mask", 32773, 2,
                 [&](PanelInputs& in) { in.playState = state; in.graphMode = mode; in.allowedMask = 2; }, Enable(On)},
            });
        }
    }
}

}  // namespace
