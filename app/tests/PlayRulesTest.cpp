/*
 * Pins down the decisions behind playback, tuning and channel entry with tables of inputs and
 * expected results. The rules get plain numbers and return a plan or a value, so no device, window
 * or disk is involved. Play states are shared across the tests: 1 is live, 3 a paused file, 5 a
 * playing file, 7 a playing time shift, 8 and 9 time shift forward and backward, 10 and 11 the
 * same for a file. Where a rule depends on earlier calls, its result goes into the next one, as
 * with trick speeds and typed digits, or it updates arguments in place, as with the dish. Failure
 * messages carry the row's inputs or label.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/PlayRules.h"

namespace {

// Equal codes are not enough to keep the decoders. A video or audio code of 0 forces a reset even
// when it equals the last one, as in rows four and five.
TEST(PlayRulesTest, DecodersAreKeptOnlyForTheSameNonZeroCodes) {
    const struct {
        uint32_t video, audio, lastVideo, lastAudio;
        bool reset;
    } cases[] = {
        {0x1B, 0x03, 0x1B, 0x03, false}, {0x1B, 0x03, 0x02, 0x03, true}, {0x1B, 0x03, 0x1B, 0x04, true},
        {0, 0x03, 0, 0x03, true},        {0x1B, 0, 0x1B, 0, true},       {0x1B, 0x03, 0, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.reset, NeedsDecoderReset(c.video, c.audio, c.lastVideo, c.lastAudio))
            << c.video << " " << c.audio << " " << c.lastVideo << " " << c.lastAudio;
    }
}

// Positions count from 1 and select a stored angle. From 5 degrees, position 3 stands at 30, so
// the turn is 25; position 1 stands at -10, so it is 15, given without a sign. Asking for the last
// position again still applies but does not drive, while a position outside 1 to 5 leaves
// everything unchanged.
TEST(PlayRulesTest, TheDishTurnsOnceToAStoredPosition) {
    const struct {
        const char* what;
        int32_t position;
        bool disEqc;
        uint32_t kind;
        int32_t lastBefore;
        bool applies, drive;
        int32_t degrees, currentAfter, lastAfter;
    } cases[] = {
        {"drives to position 3", 3, true, 1, 0, true, true, 25, 30, 3},
        {"moving back west", 1, true, 2, 3, true, true, 15, -10, 1},
        {"kind 256", 2, true, 256, 0, true, true, 0, 5, 2},
        {"same position again", 3, true, 1, 3, true, false, 0, 5, 3},
        {"position 0", 0, true, 1, 3, false, false, 0, 5, 3},
        {"position 6", 6, true, 1, 3, false, false, 0, 5, 3},
        {"setting off", 3, false, 1, 0, false, false, 0, 5, 0},
        {"terrestrial receiver", 3, true, 8, 0, false, false, 0, 5, 0},
    };
    for (const auto& c : cases) {
        // Built anew for each row because PlanDishMove changes both the current angle and the last
        // position through its arguments. Position 2 is also at 5 degrees, so the kind 256 row
        // drives with a turn of 0: the decision rests on the position number, not on the angle.
        DishAngles angles{5, {-10, 5, 30, 40, 50}};
        int32_t last = c.lastBefore;
        const DishMove move = PlanDishMove(c.position, c.disEqc, c.kind, last, angles);
        EXPECT_EQ(c.applies, move.applies) << c.what;
        EXPECT_EQ(c.drive, move.drive) << c.what;
        EXPECT_EQ(c.degrees, move.degrees) << c.what;
        EXPECT_EQ(c.currentAfter, angles.current) << c.what;
        EXPECT_EQ(c.lastAfter, last) << c.what;
    }
}

TEST(PlayRulesTest, TextsOfAPlayStart) {
    // A line break follows each exclamation mark and the space after it stays, so the second line
    // starts with a blank.
    EXPECT_STREQ("No signal!\n Check the cable!\n", LockFailureLines("No signal! Check the cable!").GetString());

    // A size of 0 by 0 drops the whole video part, yet the audio part remains with its leading
    // space, as the last row shows.
    const struct {
        MediaInfo info;
        const char* text;
    } cases[] = {
        {{720, 576, 0, 0, 2, false}, "Video: 720 X 576i 4:3 Audio: MPEG"},
        {{1280, 720, 1, 1, 3, false}, "Video: 1280 X 720p 16:9 Audio: AC3"},
        {{1920, 1080, 2, 0, 0, true}, "Video: 1920 X 1080i 16:9 (H.264) Audio: AAC"},
        {{0, 0, 7, 0, 4, false}, "4:3 Audio: Unknown"},
        {{0, 0, 0, 0, 0, false}, " Audio: MPEG"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.text, MediaInfoText(c.info, "AAC").GetString());
    }
    EXPECT_STREQ("16 X", TrickSpeedText(16).GetString());
}

// The parts of a TrickPress that are compared after the loop, collected per press so that a whole
// sequence can be set against the expected one.
struct PressResult {
    int state;
    int speed;
    bool endTrickPlay;
};

TEST(PlayRulesTest, FastForwardPressesDoubleTheSpeedUpTo16AndThenPlayNormally) {
    for (const int playing : {5, 7}) {
        int state = playing;
        // Leftover speeds from earlier trick play. The first press out of normal play must give 2
        // and not 8, the double of this 4.
        int forward = 4;
        int backward = 8;
        std::vector<PressResult> results;
        for (int press = 0; press < 6; ++press) {
            const TrickPress step = PlanTrickPress(TrickDirection::kForward, state, forward, backward, false);
            EXPECT_FALSE(step.endOpposite);
            results.push_back({step.stateAfter, step.speed, step.endTrickPlay});
            // State and both speeds must be carried over, since PlanTrickPress keeps nothing
            // between calls. The presses give 2, 4, 8 and 16, the fifth returns to the playing
            // state with speed 0, and the sixth starts again at 2.
            state = step.stateAfter;
            forward = step.forwardSpeed;
            backward = step.backwardSpeed;
        }
        // File playback (5) runs forward as state 10 and time shift (7) as state 8, and the fifth
        // press must return to the one it came from.
        const int running = playing == 5 ? 10 : 8;
        const std::vector<PressResult> expected = {{running, 2, false},  {running, 4, false}, {running, 8, false},
                                                   {running, 16, false}, {playing, 0, true},  {running, 2, false}};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(expected[i].state, results[i].state) << playing << " press " << i;
            EXPECT_EQ(expected[i].speed, results[i].speed) << playing << " press " << i;
            EXPECT_EQ(expected[i].endTrickPlay, results[i].endTrickPlay) << playing << " press " << i;
        }
    }
}

// A press against the running direction does not slow it down: the opposite run ends and the new
// one starts at 2, with both remembered speeds going from 8 to 2. Sound is muted for the switch
// unless it is muted already, in which case no mute is asked for.
TEST(PlayRulesTest, SwitchingDirectionEndsTheOtherAndMutesUnlessMuted) {
    const struct {
        const char* what;
        TrickDirection direction;
        int state;
        bool muted;
        bool mute;
        int stateAfter;
    } cases[] = {
        {"file forward to backward", TrickDirection::kBackward, 10, false, true, 11},
        {"time shift forward to backward", TrickDirection::kBackward, 8, false, true, 9},
        {"file backward to forward, muted", TrickDirection::kForward, 11, true, false, 10},
        {"time shift backward to forward", TrickDirection::kForward, 9, false, true, 8},
    };
    for (const auto& c : cases) {
        const TrickPress step = PlanTrickPress(c.direction, c.state, 8, 8, c.muted);
        EXPECT_TRUE(step.endOpposite) << c.what;
        EXPECT_EQ(c.mute, step.muteDuringSwitch) << c.what;
        EXPECT_TRUE(step.start) << c.what;
        EXPECT_EQ(2, step.speed) << c.what;
        EXPECT_EQ(2, step.forwardSpeed) << c.what;
        EXPECT_EQ(2, step.backwardSpeed) << c.what;
        EXPECT_EQ(c.stateAfter, step.stateAfter) << c.what;
    }
    // In these states a press is ignored and the state stays, so the caller has nothing to start
    // or end.
    for (const int state : {1, 2, 3, 4, 6}) {
        const TrickPress step = PlanTrickPress(TrickDirection::kForward, state, 4, 4, false);
        EXPECT_TRUE(step.ignored) << state;
        EXPECT_EQ(state, step.stateAfter) << state;
    }
}

TEST(PlayRulesTest, LengthsSpansAndProgressPeriods) {
    const struct {
        // 3725 seconds split into 1 hour, 2 minutes and 5 seconds. Negative lengths show as zero
        // rather than as negative parts.
        int seconds, hours, minutes, secs;
    } clocks[] = {{3600, 1, 0, 0}, {3725, 1, 2, 5}, {59, 0, 0, 59}, {0, 0, 0, 0}, {-1, 0, 0, 0}, {-2, 0, 0, 0}};
    for (const auto& c : clocks) {
        const ClockTime clock = PlayLengthClock(c.seconds);
        EXPECT_EQ(c.hours, clock.hours) << c.seconds;
        EXPECT_EQ(c.minutes, clock.minutes) << c.seconds;
        EXPECT_EQ(c.secs, clock.seconds) << c.seconds;
    }
    // The period is a hundredth of the length in milliseconds: 3600 s is 3,600,000 ms, giving
    // 36000. File lengths come in seconds and time shift spans in minutes, so 30 gives 1,800,000 /
    // 100 = 18000. A file without a length gives 0, whereas a span of 0 or less counts as one
    // minute and gives 600.
    EXPECT_EQ(36000u, FileProgressPeriod(3600));
    EXPECT_EQ(0u, FileProgressPeriod(0));
    EXPECT_EQ(0u, FileProgressPeriod(-2));
    EXPECT_EQ(18000u, TimeShiftProgressPeriod(30));
    EXPECT_EQ(600u, TimeShiftProgressPeriod(0));
    EXPECT_EQ(600u, TimeShiftProgressPeriod(-5));
    EXPECT_EQ(1u, TimeShiftSpanMinutes(0));
    EXPECT_EQ(90u, TimeShiftSpanMinutes(90));
}

// For a file the slider percent applies directly to length and duration. For a time shift the
// slider covers the span, but the stream length covers just the filled part: with half of 30
// minutes filled, slider 50 means 900 seconds, which is the very end of the stream; once full, the
// same slider gives half the length. An empty buffer or a file without a length gives no seek,
// which also avoids a division by zero.
TEST(PlayRulesTest, SeeksAddUpFromTheSliderPercent) {
    const uint64_t length = 36000000;
    const struct {
        const char* what;
        int percent, state, fileSeconds, bufferPercent, span;
        bool seek, resume;
        uint32_t playSeconds;
        uint64_t position;
    } cases[] = {
        {"half of a file", 50, 5, 3600, 0, 30, true, false, 1800, length / 2},
        {"paused file plays first", 25, 3, 3600, 0, 30, true, true, 900, length / 4},
        {"file of length 0", 50, 5, 0, 0, 30, false, false, 0, 0},
        {"file that could not be probed", 50, 5, -2, 0, 30, false, false, 0, 0},
        {"time shift half full", 50, 7, 0, 50, 30, true, false, 900, length},
        {"time shift full", 50, 6, 0, 100, 30, true, false, 900, length / 2},
        {"time shift past its span", 50, 7, 0, 150, 30, true, false, 1800, length / 2},
        {"time shift empty", 50, 7, 0, 0, 30, false, false, 0, 0},
        {"span 0 counts as one minute", 100, 7, 0, 100, 0, true, false, 60, length},
        {"live", 50, 1, 3600, 50, 30, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        const SeekPlan plan = PlanSeek(c.percent, c.state, c.fileSeconds, c.bufferPercent, c.span, length);
        EXPECT_EQ(c.seek, plan.seek) << c.what;
        EXPECT_EQ(c.resume, plan.resumeFile) << c.what;
        EXPECT_EQ(c.playSeconds, plan.playSeconds) << c.what;
        EXPECT_EQ(c.position, plan.position) << c.what;
    }
    // A file state uses the file's own seconds. A time shift state uses the filled part of the
    // span: 40 percent of 30 minutes is 720 seconds.
    EXPECT_EQ(3600u, PlayableSeconds(10, 3600, 40, 30));
    EXPECT_EQ(720u, PlayableSeconds(8, 3600, 40, 30));

    // A file gives position over length, 500 / 1000 = 50 percent. A time shift scales this by the
    // fill, so 40 percent filled gives 20, and a fill of 120 counts as 100. A negative position
    // becomes 0, and a length of 0 gives -1 because no percentage exists.
    EXPECT_EQ(50, TrickEndSliderPercent(10, 40, 500, 1000));
    EXPECT_EQ(20, TrickEndSliderPercent(8, 40, 500, 1000));
    EXPECT_EQ(50, TrickEndSliderPercent(9, 120, 500, 1000));
    EXPECT_EQ(0, TrickEndSliderPercent(11, 0, -5, 1000));
    EXPECT_EQ(-1, TrickEndSliderPercent(11, 0, 5, 0));
}

// Plays key presses one after another. Each EnterDigit result is the input of the next call,
// because whether a digit extends the number or starts a new one depends on what was typed before.
ChannelEntry Type(const char* digits, uint32_t limit, uint32_t bound) {
    ChannelEntry entry;
    for (const char* d = digits; *d; ++d) {
        entry = EnterDigit(entry, *d - '0', limit, bound);
    }
    return entry;
}

// A digit that would take the number past the limit starts a new entry if it is within the bound:
// 123 followed by 4 gives 4. A digit above the bound is still added to the entered number, but the
// lookup keeps the last number that fitted: with bound 3, 123 followed by 9 shows 1239 and looks
// up 123.
TEST(PlayRulesTest, TypedNumbersStayWithinTheirLimits) {
    const struct {
        const char* digits;
        uint32_t limit, bound;
        uint32_t entered, lookup;
    } cases[] = {
        {"42", 999, 999, 42, 42},
        {"1234", 999, 999, 4, 4},
        {"1239", 999, 3, 1239, 123},
        {"12395", 999, 3, 12395, 123},
        {"007", 999, 999, 7, 7},
        // Eleven digits: the number stops growing where 32 bits end instead
        // of wrapping round to a small number that would be looked up.
        {"42949672961", 0xFFFFFFFFu, 0xFFFFFFFFu, 61, 61},
        {"99999999999", 0xFFFFFFFFu, 5, 999999999, 999999999},
        {"42949672960", 0xFFFFFFFFu, 5, 4294967290u, 4294967290u},
    };
    // In the last row 429496729 followed by 6 would exceed 32 bits, and 6 is above the bound of 5,
    // so the digit is dropped. The final 0 fits again and gives 4294967290.
    for (const auto& c : cases) {
        const ChannelEntry entry = Type(c.digits, c.limit, c.bound);
        EXPECT_EQ(c.entered, entry.entered) << c.digits;
        EXPECT_EQ(c.lookup, entry.lookup) << c.digits;
    }
}

// Builds a linked channel list inside a vector. The vector gets its full size before linking,
// because growing it would move the records and leave the next pointers dangling. Returning it
// hands over the same storage, but a copy would still point into the original.
std::vector<ChannelRecord> Numbered(std::initializer_list<uint32_t> numbers) {
    std::vector<ChannelRecord> records(numbers.size());
    std::size_t i = 0;
    for (uint32_t number : numbers) {
        records[i] = ChannelRecord{};
        records[i].channelNumber = number;
        ++i;
    }
    for (std::size_t j = 0; j + 1 < records.size(); ++j) {
        records[j].next = &records[j + 1];
    }
    return records;
}

// A step looks for the base number itself, so 7, which is not in the list, finds nothing in either
// direction instead of the nearest channel. A list of one wraps to itself.
TEST(PlayRulesTest, ChannelStepsWrapAroundTheListAndTheWindow) {
    const std::vector<ChannelRecord> list = Numbered({3, 5, 9});
    const struct {
        uint32_t base;
        bool up;
        int index;   // -1: none
    } steps[] = {{5, true, 2}, {9, true, 0}, {3, false, 2}, {5, false, 0}, {7, true, -1}, {7, false, -1}};
    for (const auto& c : steps) {
        const ChannelRecord* found = StepInList(list.data(), c.base, c.up);
        EXPECT_EQ(c.index < 0 ? nullptr : &list[static_cast<std::size_t>(c.index)], found) << c.base << c.up;
    }
    const std::vector<ChannelRecord> one = Numbered({4});
    EXPECT_EQ(&one[0], StepInList(one.data(), 4, true));
    EXPECT_EQ(&one[0], StepInList(one.data(), 4, false));
    EXPECT_EQ(nullptr, StepInList(nullptr, 4, true));

    // In the analog view with an analog channel current, the ring is two rows shorter than the
    // count: of 5 rows only 0 to 2 take part, so 2 goes up to 0 and 0 goes down to 2. With 2 rows
    // none are left and the result is -1, as for an empty list.
    const struct {
        int row, count;
        bool up, analogView, currentAnalog;
        int next;
    } rows[] = {
        {3, 5, true, false, false, 4},  {4, 5, true, false, false, 0}, {0, 5, false, false, false, 4},
        {2, 5, false, false, false, 1}, {2, 5, true, true, true, 0},   {1, 5, true, true, true, 2},
        {0, 5, false, true, true, 2},   {3, 5, true, true, true, 0},   {0, 1, true, false, false, 0},
        {0, 0, true, false, false, -1}, {0, 2, true, true, true, -1},
    };
    for (const auto& c : rows) {
        EXPECT_EQ(c.next, StepRow(c.row, c.count, c.up, c.analogView, c.currentAnalog))
            << c.row << "/" << c.count << " up " << c.up << " analog view " << c.analogView;
    }
}

// The position counts from 0 among the records that belong to the view, not in the whole list.
// View 4 holds the two records with video PID 0, so its position 1 is list index 2 and its
// position 2 does not exist. View 8 ends after three records, while view 10 reaches the fourth.
TEST(PlayRulesTest, FavouritesByPositionWithinAView) {
    std::vector<ChannelRecord> list = Numbered({1, 2, 3, 4});
    list[0].service1.videoPid = 100;
    list[0].sourceType = 1;
    list[1].service1.videoPid = 0;
    list[1].sourceType = 3;
    list[1].service1.scrambled = 1;
    list[2].service1.videoPid = 0;
    list[2].sourceType = 5;
    list[3].service1.videoPid = 200;
    list[3].sourceType = 4;
    const struct {
        int position, view;
        int index;
    } cases[] = {{0, 4, 1}, {1, 4, 2}, {2, 4, -1}, {0, 1, 1}, {1, 2, 2}, {1, 3, 3}, {0, 6, 2},
                 {0, 7, 1}, {2, 8, 2}, {3, 8, -1}, {3, 10, 3}, {0, 9, -1}, {0, 0, -1}, {0, 5, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.index < 0 ? nullptr : &list[static_cast<std::size_t>(c.index)],
                  FindFavoriteByPosition(list.data(), c.position, c.view))
            << c.position << " in view " << c.view;
    }
}

// The level runs from 0 to 25 and is scaled to 16 bits, rounded up: 65535 / 25 is 2621.4 and
// becomes 2622. Multiplying by 0x10001 puts the same value into both halves. The left channel is
// the low half, so switching it off leaves 0xFFFF0000. Levels above 25 count as 25.
TEST(PlayRulesTest, VolumeLevelsBecomeBothChannelsOfTheCard) {
    const struct {
        int level;
        bool leftOff, rightOff;
        uint32_t value;
    } cases[] = {
        {1, false, false, 2622u * 0x10001u}, {25, false, false, 0xFFFFFFFFu}, {0, false, false, 0},
        {12, false, false, 31457u * 0x10001u}, {25, true, false, 0xFFFF0000u}, {25, false, true, 0x0000FFFFu},
        {30, false, false, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, VolumeValue(c.level, c.leftOff, c.rightOff)) << c.level;
    }
}

// A part number is read only from the file name, so a folder that ends in the same suffix changes
// nothing. Asking for part 3 replaces an existing suffix, or inserts one before the extension. A
// suffix of 01 or with letters is an ordinary piece of the name, so another one is added behind
// it. Without an extension there is no part path at all.
TEST(PlayRulesTest, PartNamesComeFromTheFileNameOnly) {
    const struct {
        const char* path;
        const char* base;
        int volume;
        const char* part3;
        const char* main;
    } cases[] = {
        {"D:\\rec\\News.mpg", "News", 0, "D:\\rec\\News.-volume-03.mpg", "D:\\rec\\News.mpg"},
        {"D:\\rec\\News.-volume-02.mpg", "News.-volume-02", 2, "D:\\rec\\News.-volume-03.mpg", "D:\\rec\\News.mpg"},
        {"D:\\rec\\News.-volume-12.mpg", "News.-volume-12", 12, "D:\\rec\\News.-volume-03.mpg", "D:\\rec\\News.mpg"},
        {"D:\\rec.-volume-02\\News.mpg", "News", 0, "D:\\rec.-volume-02\\News.-volume-03.mpg",
         "D:\\rec.-volume-02\\News.mpg"},
        {"D:\\a.b\\News", "", 0, "", ""},
        {"D:\\rec\\Film.2009.ts", "Film.2009", 0, "D:\\rec\\Film.2009.-volume-03.ts", "D:\\rec\\Film.2009.ts"},
        {"D:\\rec\\X.-volume-01.mpg", "X.-volume-01", 0, "D:\\rec\\X.-volume-01.-volume-03.mpg",
         "D:\\rec\\X.-volume-01.mpg"},
        {"D:\\rec\\X.-volume-ab.mpg", "X.-volume-ab", 0, "D:\\rec\\X.-volume-ab.-volume-03.mpg",
         "D:\\rec\\X.-volume-ab.mpg"},
        {"/media/rec/News.-volume-04.mpg", "News.-volume-04", 4, "/media/rec/News.-volume-03.mpg",
         "/media/rec/News.mpg"},
    };
    for (const auto& c : cases) {
        // An empty base marks the row whose name is checked after the loop instead.
        if (*c.base) {
            EXPECT_STREQ(c.base, PlayedFileBaseName(c.path).GetString()) << c.path;
        }
        EXPECT_EQ(c.volume, VolumeNumberOfPath(c.path)) << c.path;
        EXPECT_STREQ(c.part3, VolumePartPath(c.path, 3).GetString()) << c.path;
        EXPECT_STREQ(c.main, VolumePartPath(c.path, 0).GetString()) << c.path;
    }
    EXPECT_STREQ("a", PlayedFileBaseName("D:\\a.b\\News").GetString()) << "the shown name is cut at the last dot";
}

// The main file is part 0 and its successor is part 2, so there is no step to a part 1. The search
// does not jump over gaps: going back from part 3 with part 2 missing finds nothing, even though
// the main file exists.
TEST(PlayRulesTest, ThePartSearchStepsThroughTheFilesThatExist) {
    const struct {
        const char* what;
        const char* playing;
        bool forward;
        std::set<std::string> files;
        const char* next;
        int volume;
    } cases[] = {
        {"main to part 2", "D:\\rec\\News.mpg", true, {"D:\\rec\\News.-volume-02.mpg"}, "D:\\rec\\News.-volume-02.mpg", 2},
        {"part 2 to part 3", "D:\\rec\\News.-volume-02.mpg", true, {"D:\\rec\\News.-volume-03.mpg"},
         "D:\\rec\\News.-volume-03.mpg", 3},
        {"no part 3", "D:\\rec\\News.-volume-02.mpg", true, {"D:\\rec\\News.mpg"}, "", 0},
        {"part 3 opened directly", "D:\\rec\\News.-volume-03.mpg", true, {"D:\\rec\\News.-volume-04.mpg"},
         "D:\\rec\\News.-volume-04.mpg", 4},
        {"back from part 3", "D:\\rec\\News.-volume-03.mpg", false, {"D:\\rec\\News.-volume-02.mpg"},
         "D:\\rec\\News.-volume-02.mpg", 2},
        {"back from part 2", "D:\\rec\\News.-volume-02.mpg", false, {"D:\\rec\\News.mpg"}, "D:\\rec\\News.mpg", 0},
        {"back from part 2, main missing", "D:\\rec\\News.-volume-02.mpg", false, {}, "", 0},
        {"back from part 3, part 2 missing", "D:\\rec\\News.-volume-03.mpg", false, {"D:\\rec\\News.mpg"}, "", 0},
        {"back from the main file", "D:\\rec\\News.mpg", false, {"D:\\rec\\News.-volume-02.mpg"}, "", 0},
        {"no extension", "D:\\rec.x\\News", true, {"D:\\rec.-volume-02\\News"}, "", 0},
    };
    for (const auto& c : cases) {
        // Stands in for the disk: the search sees just the paths listed in the row.
        const auto exists = [&](const CString& path) { return c.files.count(path.GetString()) > 0; };
        const VolumeStep step = FindVolumeFile(c.playing, VolumeNumberOfPath(c.playing), c.forward, exists);
        // Both results need checking, because volume 0 is returned for the main file as well as
        // for a failed search. The empty path is what tells them apart.
        EXPECT_STREQ(c.next, step.path.GetString()) << c.what;
        EXPECT_EQ(c.volume, step.volume) << c.what;
    }
}

// Produces the two numbers that EnterDigit takes. LCN numbering always allows 999 here. Otherwise
// a shown window decides by its view (8 and 10 give 999) and a hidden one by the playing source (4
// and 10 give 999), so a leftover analog view does not widen the limit for a digital channel. The
// count of 5 bounds a digit only while the window is shown.
TEST(PlayRulesTest, EntryLimitsFollowTheWindowTheNumberingAndTheSource) {
    const struct {
        const char* what;
        bool shown;
        int view;
        bool lcn;
        uint32_t source;
        uint32_t limit, bound;
    } cases[] = {
        {"shown favourites: view count bounds a digit", true, 1, false, 1, 50, 5},
        {"shown with LCN", true, 1, true, 1, 999, 999},
        {"shown analog view", true, 8, false, 1, 999, 999},
        {"shown FM view", true, 10, false, 1, 999, 999},
        {"hidden: the highest number", false, 1, false, 1, 50, 50},
        {"hidden with LCN", false, 2, true, 1, 999, 999},
        {"hidden, analog playing", false, 2, false, 4, 999, 999},
        {"hidden, FM playing", false, 2, false, 10, 999, 999},
        {"hidden, analog view but digital playing", false, 8, false, 3, 50, 50},
    };
    for (const auto& c : cases) {
        const EntryLimits limits = ChannelEntryLimits(c.shown, c.view, c.lcn, c.source, 50, 5);
        EXPECT_EQ(c.limit, limits.limit) << c.what;
        EXPECT_EQ(c.bound, limits.digitBound) << c.what;
    }
}

// Sorted without case the names run Alpha, bravo, charlie, Delta. Direction 0 goes forward and 1
// backward, both wrapping: Delta leads on to channel 2 and Alpha back to channel 3. Channels 2 and
// 5 share a name, and a step onto that name takes channel 2, the first in the list.
TEST(PlayRulesTest, NeighboursByNameIgnoreCaseWrapAndTakeTheFirstOfAName) {
    std::vector<ChannelRecord> list = Numbered({1, 2, 3, 4, 5});
    const char* names[] = {"bravo", "Alpha", "Delta", "charlie", "ALPHA"};
    for (std::size_t i = 0; i < list.size(); ++i)
        std::strcpy(list[i].service1.programName, names[i]);
    const struct {
        std::size_t from;
        int direction;
        uint32_t found;
    } cases[] = {
        {0, 0, 4}, {0, 1, 2}, {3, 0, 3}, {2, 0, 2}, {1, 1, 3}, {4, 0, 1}, {2, 1, 4},
    };
    for (const auto& c : cases) {
        const ChannelRecord* found = FindNeighbourByName(list.data(), &list[c.from], c.direction);
        ASSERT_NE(nullptr, found) << names[c.from] << " " << c.direction;
        EXPECT_EQ(c.found, found->channelNumber) << names[c.from] << " " << c.direction;
    }
    EXPECT_EQ(nullptr, FindNeighbourByName(nullptr, &list[0], 0));
}

// The receivers found arrive as a set of bits, and the 2 passed in comes back when no kind fits.
// The exact form wants receivers of one kind, so 0x9, which joins 8 and 1, falls back to 2. The
// other form accepts a mixture and picks by precedence: the same 0x9 gives 5, not the 7 that 8
// gives alone.
TEST(PlayRulesTest, ListKindAfterAScanComesFromTheReceiversFound) {
    const struct {
        uint32_t kinds;
        int exact, any;
    } cases[] = {
        {8, 7, 7},          {64, 7, 7},     {1, 5, 5},       {256, 5, 5},           {4, 6, 6},
        {0x400000, 6, 6},   {0x9, 2, 5},    {0x84, 2, 6},    {0x108, 2, 5},         {0x200010, 2, 6},
        {0, 2, 2},          {0x800, 2, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.exact, ListKindAfterScan(c.kinds, 2, true)) << std::hex << c.kinds;
        EXPECT_EQ(c.any, ListKindAfterScan(c.kinds, 2, false)) << std::hex << c.kinds;
    }
}

}  // namespace

namespace {

// The play-control commands are offered by state, with graph modes and
// the analog side's activity taking them away.
TEST(PlayRulesTest, PlayControlCommandsAreOfferedByStateAndGraphMode) {
    // A busy analog side has different effects by state. In state 1 it removes both time shift
    // commands; in state 7 with graph mode 1 it removes only the pause; with graph mode 2 it
    // removes neither. Graph modes 5 and 6 offer nothing in the rows shown, and H.264 takes away
    // fast play in state 7.
    const struct {
        int state, graphMode;
        bool analogProgram, analogBusy, h264;
        bool pause, timeShifting, timeShiftPause, fast;
    } cases[] = {
        {1, 1, false, false, false, false, true, true, false},
        {2, 7, false, false, false, false, false, false, false},
        {3, 3, false, false, false, false, false, true, false},
        {5, 3, false, false, false, true, false, true, true},
        {5, 4, false, false, false, true, false, true, false},
        {6, 1, false, false, false, false, true, true, false},
        {7, 1, false, false, false, false, true, true, true},
        {7, 2, false, false, false, false, true, true, false},
        {7, 1, false, false, true, false, true, true, false},
        {8, 1, false, false, false, false, false, false, true},
        {11, 3, false, false, false, false, false, false, true},
        {1, 5, false, false, false, false, false, false, false},
        {7, 6, false, false, false, false, false, false, false},
        {1, 1, true, true, false, false, false, false, false},
        {1, 1, true, false, false, false, true, true, false},
        {7, 1, true, true, false, false, true, false, true},
        {7, 2, true, true, false, false, true, true, false},
        {4, 1, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // Activity counts only when the program itself is analog. TimeShiftingOffered gets this
        // combined flag, while TimeShiftPauseOffered takes both parts and has to combine them
        // itself.
        const bool busy = c.analogProgram && c.analogBusy;
        EXPECT_EQ(c.pause, PauseOffered(c.state)) << c.state << "/" << c.graphMode;
        EXPECT_EQ(c.timeShifting, TimeShiftingOffered(c.state, c.graphMode, busy)) << c.state << "/" << c.graphMode;
        EXPECT_EQ(c.timeShiftPause, TimeShiftPauseOffered(c.state, c.graphMode, c.analogProgram, c.analogBusy))
            << c.state << "/" << c.graphMode;
        EXPECT_EQ(c.fast, FastPlayOffered(c.state, c.graphMode, c.h264)) << c.state << "/" << c.graphMode;
    }
}

}  // namespace
