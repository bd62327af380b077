// The frame's small command rules: volume, audio tracks, speakers, the FM
// station text, the teletext language and the play list.
#include <gtest/gtest.h>

#include <vector>

#include "app/AudioTracks.h"
#include "app/FmText.h"
#include "app/PlayListSteps.h"
#include "app/SpeakerModes.h"
#include "app/TeletextLanguage.h"
#include "app/VolumeBar.h"

namespace {

TEST(VolumeBar, StepsStayWithinTheLevels) {
    // Levels run from 0 to 25. A level outside is brought to the nearer end whichever way the step
    // goes: -1 gives 0 for both, 30 gives 25 for both.
    const struct {
        int level, down, up;
    } cases[] = {{-1, 0, 0}, {0, 0, 1}, {1, 0, 2}, {2, 1, 3}, {24, 23, 25}, {25, 24, 25}, {30, 25, 25}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.down, VolumeStepDown(c.level)) << c.level;
        EXPECT_EQ(c.up, VolumeStepUp(c.level)) << c.level;
    }
}

TEST(VolumeBar, TextAndValue) {
    // The bar has 25 cells and a closing stroke: level 3 fills three cells with strokes and leaves
    // 22 dots. At level 25 the closing stroke follows 25 others.
    EXPECT_EQ("Volume  3|||" + std::string(22, '.') + "|", VolumeBarText(3));
    EXPECT_EQ("Volume  0" + std::string(25, '.') + "|", VolumeBarText(0));
    EXPECT_EQ("Volume  25" + std::string(25, '|') + "|", VolumeBarText(25));
    EXPECT_EQ(0u, VolumeValue(0));
    EXPECT_EQ(2622u, VolumeValue(1));  // 2621.4 rounded up
    // The full 16-bit range is spread over 25 levels, 65535 / 25 = 2621.4 each, so the top level
    // reaches 0xFFFF exactly.
    EXPECT_EQ(0xFFFFu, VolumeValue(25));
}

TEST(AudioTracks, TheNonZeroPidsRotate) {
    // Each non-zero PID moves to the previous non-zero place and the first goes to the last one;
    // zeros keep their places. So 0x100, 0, 0x102 becomes 0x102, 0, 0x100. With fewer than two
    // PIDs nothing can rotate and the result is false.
    const struct {
        int32_t before[5];
        bool rotated;
        int32_t after[5];
    } cases[] = {
        {{0x100, 0x101, 0x102, 0, 0}, true, {0x101, 0x102, 0x100, 0, 0}},
        {{0x100, 0, 0x102, 0, 0}, true, {0x102, 0, 0x100, 0, 0}},
        {{0x100, 0, 0, 0, 0}, false, {0x100, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 0}, false, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // RotateAudioPids changes the array in place, so it gets a copy and the table stays as it
        // is.
        int32_t pids[5];
        std::copy(c.before, c.before + 5, pids);
        EXPECT_EQ(c.rotated, RotateAudioPids(pids));
        EXPECT_TRUE(std::equal(pids, pids + 5, c.after)) << c.before[0] << "," << c.before[1];
    }
    EXPECT_EQ("APID : 258(AC3)", AudioPidText(258, 1));
    EXPECT_EQ("APID : 258", AudioPidText(258, 0));
}

TEST(SpeakerModes, ChannelModesMapBothWays) {
    // Going from mode to state and back must return the same number for 0 to 5, so no two modes
    // may share a state.
    for (int mode = 0; mode <= 5; ++mode) {
        EXPECT_EQ(mode, SpeakerChannelMode(SpeakerStateFromChannelMode(mode))) << mode;
    }
    EXPECT_EQ(1, SpeakerChannelMode({0, 2, true}));
    EXPECT_EQ(3, SpeakerChannelMode({1, 2, false}));
    // A mode outside that range falls back to the default state.
    EXPECT_EQ(SpeakerState{}, SpeakerStateFromChannelMode(9));
}

TEST(SpeakerModes, EachSideCyclesNormalOffOtherChannel) {
    using S = SpeakerSide;
    using K = SpeakerOsd::Kind;
    // A state is left side, right side and mute; for a side 0 is normal, 1 is off and 2 plays the
    // other side's channel. When a side takes the other channel, the other side returns to 0: left
    // from {1, 2} gives {2, 0}. Mute is true exactly while both sides are 1, and muteChanged marks
    // the steps into and out of that. The operations are compared in order, so 3 then 8 is not the
    // same as 8 then 3.
    const struct {
        const char* name;
        SpeakerState before;
        S side;
        // Changes just the text shown when the left side returns to normal: "Normal" in place of
        // the command's echo. The right side shows the echo even when this is true.
        bool cycleAtLast;
        SpeakerState after;
        std::vector<int> operations;
        bool muteChanged;
        K osd;
        const char* text;
    } cases[] = {
        {"left off", {0, 0, false}, S::Left, false, {1, 0, false}, {4}, false, K::LanguageText, "String16"},
        {"left takes right", {1, 2, false}, S::Left, false, {2, 0, false}, {3, 8}, false, K::Literal, "RR"},
        {"left back", {2, 0, false}, S::Left, false, {0, 0, false}, {3}, false, K::CommandEcho, ""},
        {"left back at the remote's last step", {2, 0, false}, S::Left, true, {0, 0, false}, {3}, false, K::Literal,
         "Normal"},
        {"right off", {0, 0, false}, S::Right, false, {0, 1, false}, {7}, false, K::LanguageText, "String17"},
        {"right takes left", {2, 1, false}, S::Right, false, {0, 2, false}, {6, 5}, false, K::Literal, "LL"},
        {"right back, not Normal", {0, 2, false}, S::Right, true, {0, 0, false}, {6}, false, K::CommandEcho, ""},
        {"both off mutes", {1, 0, false}, S::Right, false, {1, 1, true}, {7}, true, K::LanguageText, "String17"},
        {"leaving both off un-mutes", {1, 1, true}, S::Left, false, {2, 0, false}, {3, 8}, true, K::Literal, "RR"},
    };
    for (const auto& c : cases) {
        const SpeakerStep step = StepSpeaker(c.before, c.side, c.cycleAtLast);
        EXPECT_EQ(c.after, step.state) << c.name;
        EXPECT_EQ(c.operations, step.audioOperations) << c.name;
        EXPECT_EQ(c.muteChanged, step.muteChanged) << c.name;
        EXPECT_EQ(c.osd, step.osd.kind) << c.name;
        EXPECT_EQ(c.text, step.osd.text) << c.name;
    }
}

TEST(SpeakerModes, MuteAndTheRemoteCycle) {
    // Muting turns both sides off whatever they played. Un-muting gives normal on both sides and
    // does not bring back the {0, 2} from before.
    EXPECT_EQ((SpeakerState{1, 1, true}), ToggleMute({0, 2, false}));
    EXPECT_EQ((SpeakerState{0, 0, false}), ToggleMute({1, 1, true}));

    // Three presses of the remote's key: left channel on both, right channel
    // on both, normal; only the last step's return shows "Normal".
    SpeakerState state;
    int cycle = 0;
    const SpeakerState expected[] = {{0, 2, false}, {2, 0, false}, {0, 0, false}};
    const char* lastText[] = {"LL", "RR", "Normal"};
    for (int press = 0; press < 3; ++press) {
        const RemoteSpeakerCycle step = NextRemoteSpeakerCycle(cycle);
        SpeakerOsd osd;
        // One press may run several steps, each starting from the state the last one left, and the
        // text of the final step is the one that stays. cycle may change only after this loop,
        // because the loop compares it with 2 to recognise the last step of the cycle.
        for (SpeakerSide side : step.commands) {
            const SpeakerStep done = StepSpeaker(state, side, cycle == 2);
            state = done.state;
            osd = done.osd;
        }
        cycle = step.nextState;
        EXPECT_EQ(expected[press], state) << press;
        EXPECT_EQ(lastText[press], osd.text) << press;
    }
    EXPECT_EQ(0, cycle);
}

TEST(FmText, FrequencyInMegahertz) {
    // The argument is in hertz and two decimals are kept by cutting, not rounding: 107999999 stays
    // at 107.99. A negative frequency shows as 0.00.
    EXPECT_EQ("FM:99.05 MHZ", FmFrequencyText(99050000));
    EXPECT_EQ("FM:98.05 MHZ", FmFrequencyText(98050000));
    EXPECT_EQ("FM:88.00 MHZ", FmFrequencyText(88000000));
    EXPECT_EQ("FM:107.99 MHZ", FmFrequencyText(107999999));
    EXPECT_EQ("FM:0.00 MHZ", FmFrequencyText(-5));
}

TEST(TeletextLanguage, CountryPicksTheLanguageOnKnownVersions) {
    // Versions 9, 10 and 20 take the language from the country, and country 1 gives 0 even though
    // 5 was loaded. Versions 0 and 8 keep the loaded language whatever the country.
    const struct {
        int version, country, loaded, language;
    } cases[] = {{9, 33, 0, 4}, {10, 90, 0, 1}, {20, 34, 0, 8}, {20, 1, 5, 0}, {0, 33, 5, 5}, {8, 49, 2, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.language, TeletextLanguageFor(c.version, c.country, c.loaded)) << c.version << "/" << c.country;
    }
}

// Plays through a list: each call of Next stands for the end of one file and returns the index of
// the file to play after it, or kNone.
std::vector<int> Played(PlayListSteps& list, int fileCount, int ends) {
    std::vector<int> played;
    for (int i = 0; i < ends; ++i) {
        played.push_back(list.Next(fileCount));
    }
    return played;
}

TEST(PlayListSteps, RepeatStartsOverAndOnceEnds) {
    constexpr int N = PlayListSteps::kNone;
    PlayListSteps repeat;
    EXPECT_EQ(0, repeat.Start(3, true));
    // Start has already returned index 0, so the first end leads to 1; after 2 the list starts
    // over at 0.
    EXPECT_EQ((std::vector<int>{1, 2, 0, 1}), Played(repeat, 3, 4));
    EXPECT_TRUE(repeat.Active());

    PlayListSteps once;
    EXPECT_EQ(0, once.Start(2, false));
    // With two files the second end finds none left. The list then turns inactive and its index
    // goes back to 0.
    EXPECT_EQ((std::vector<int>{1, N}), Played(once, 2, 2));
    EXPECT_FALSE(once.Active());
    EXPECT_EQ(0, once.Index());

    PlayListSteps empty;
    // Without files neither Start nor Next returns an index, even with repeat on.
    EXPECT_EQ(N, empty.Start(0, true));
    EXPECT_EQ((std::vector<int>{N, N}), Played(empty, 0, 2));

    PlayListSteps wound;
    wound.Start(3, false);
    // Moving back by one right after Start puts the list before its first file, so the next end
    // returns 0 and file 0 plays again.
    wound.Move(-1);
    EXPECT_EQ((std::vector<int>{0, 1, 2, N}), Played(wound, 3, 4)) << "the file wound back plays again";
}

}  // namespace
