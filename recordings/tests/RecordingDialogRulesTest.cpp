/*
 * Checks the rules behind two recording dialogs: how a chosen length becomes minutes and codes,
 * and how a running recording is shown as end time, duration, progress and disc details. The
 * length functions work on a RecordLengthState, whose code later decides what the dialog opens
 * with. The status functions only get a RecordingStatusFigures filled in by the test, so no device
 * or disc is needed.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include "recordings/RecordingDialogRules.h"

// The codes run from 0 for until stopped to 5 for own minutes. Until stopped is held as 1000
// minutes, a value that own minutes can also have, so only the code tells the two apart.
TEST(RecordLengthRulesTest, ChoicesSetTheMinutesAndTheCode) {
    const struct {
        int choice, ownMinutes;
        int minutes, recSetTime, recSetLen;
    } cases[] = {
        {kUntilStopped, 120, 1000, 0, 7},
        {kTenMinutes, 120, 10, 1, 7},
        {kThirtyMinutes, 120, 30, 2, 7},
        {kSixtyMinutes, 120, 60, 3, 7},
        {kNinetyMinutes, 120, 90, 4, 7},
        {kOwnMinutes, 0, 0, 5, 0},
        {kOwnMinutes, 1000, 1000, 5, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        RecordLengthState state;
        // A marker: the fixed choices must leave it at 7, and only own minutes may overwrite it,
        // even with 0.
        state.recSetLen = 7;
        state.recordingCancelled = 0;
        ApplyRecordLength(state, c.choice, c.ownMinutes, 1);
        EXPECT_EQ(state.recordMinutes, c.minutes);
        EXPECT_EQ(state.deviceRecordMinutes, c.minutes);
        EXPECT_EQ(state.recSetTime, c.recSetTime);
        EXPECT_EQ(state.deviceLengthCode, c.recSetTime);
        EXPECT_EQ(state.recSetLen, c.recSetLen);
        EXPECT_EQ(state.stopPlaybackWhenDone, 1);
        EXPECT_EQ(state.recordingCancelled, 0);
    }
}

// Codes outside 0 to 5, such as 10 and -3, open on until stopped but with the stop box enabled,
// unlike code 0.
TEST(RecordLengthRulesTest, OpeningFollowsTheLastChoiceAndCancelClearsIt) {
    const struct {
        int recSetTime;
        int choice;
        bool stopBox, minutes;
    } cases[] = {
        {0, kUntilStopped, false, false}, {1, kTenMinutes, true, false}, {4, kNinetyMinutes, true, false},
        {5, kOwnMinutes, true, true},     {10, kUntilStopped, true, false}, {-3, kUntilStopped, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recSetTime);
        const RecordLengthOpening opening = RecordLengthOpeningFor(c.recSetTime);
        EXPECT_EQ(opening.choice, c.choice);
        EXPECT_EQ(opening.stopBoxEnabled, c.stopBox);
        EXPECT_EQ(opening.minutesEnabled, c.minutes);
    }
    RecordLengthState state{5, 45, 45, 1, 0, 45, 5};
    CancelRecordLength(state);
    EXPECT_EQ(state.recSetTime, 0);
    EXPECT_EQ(state.recSetLen, 0);
    EXPECT_EQ(state.recordMinutes, 0);
    EXPECT_EQ(state.deviceRecordMinutes, 0);
    EXPECT_EQ(state.deviceLengthCode, 0);
    EXPECT_EQ(state.recordingCancelled, 1);
    // Cancelling resets the code to 0, so the next opening starts from the first choice again.
    EXPECT_EQ(RecordLengthOpeningFor(state.recSetTime).choice, kUntilStopped);
}

TEST(RecordingStatusRulesTest, TextsOfTheRecording) {
    RecordingStatusFigures figures;
    figures.startTime = CTime(2026, 3, 2, 23, 10, 5);
    figures.endTime = CTime(2026, 3, 3, 0, 40, 0);
    const struct {
        int code, minutes;
        // Code 0 has no end to show and code 10 takes endTime. The others add the minutes to the
        // start: 23:10:05 plus 125 minutes passes midnight and gives 01:15:05.
        const char* end;
    } cases[] = {{0, 1000, ""}, {10, 0, "00:40:00"}, {3, 60, "00:10:05"}, {5, 125, "01:15:05"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        figures.lengthCode = c.code;
        figures.recordMinutes = c.minutes;
        EXPECT_STREQ(RecordEndText(figures), c.end);
    }
    EXPECT_STREQ(ClockText(figures.startTime), "23:10:05");
    EXPECT_STREQ(DurationText(0), "00:00:00");
    EXPECT_STREQ(DurationText(3725), "01:02:05");
    // Hours are not wrapped at 24 or cut to two digits, unlike a clock time.
    EXPECT_STREQ(DurationText(100 * 3600 + 59), "100:00:59");
}

// Length progress counts whole minutes: 30 minutes 59 seconds of 60 is 50 percent, not 51. Without
// a usable length it compares bytes with the disk figure, capped at 100. For a disc, the estimate
// scales elapsed time by capacity over burned bytes: 60 minutes at 2000 of 4000 MiB gives 120. A
// result above 250, such as 30 minutes at a tenth, shows 180. A divisor of 0 gives 0.
TEST(RecordingStatusRulesTest, ProgressAndEstimateCheckTheirDivisors) {
    constexpr int64_t kMiB = 1024 * 1024;
    const struct {
        const char* name;
        int code, minutes;
        uint32_t seconds;
        uint64_t recorded;
        int64_t diskAtStart;
        bool dvd;
        int64_t burned, capacity;
        int progress, estimate;
    } cases[] = {
        {"half the length", 3, 60, 30 * 60 + 59, 0, 0, false, 0, 0, 50, 0},
        {"length of 0 minutes", 3, 0, 600, 500, 1000, false, 0, 0, 50, 0},
        {"until stopped: bytes against the disk", 0, 1000, 600, 250, 1000, false, 0, 0, 25, 0},
        {"no disk figure", 0, 1000, 600, 250, 0, false, 0, 0, 0, 0},
        {"more than the disk", 0, 1000, 600, 5000, 1000, false, 0, 0, 100, 0},
        {"disc half burned", 0, 1000, 3600, 0, 0, true, 2000 * kMiB, 4000 * kMiB, 50, 120},
        {"disc without capacity", 0, 1000, 3600, 0, 0, true, 2000 * kMiB, 0, 0, 0},
        {"disc before the first byte", 0, 1000, 3600, 0, 0, true, 0, 4000 * kMiB, 0, 0},
        {"estimate above 250 shows 180", 0, 1000, 300 * 60 / 10, 0, 0, true, 400 * kMiB, 4000 * kMiB, 10, 180},
        {"estimate of 250 stays", 0, 1000, 25 * 60, 0, 0, true, 400 * kMiB, 4000 * kMiB, 10, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New figures for each row, so nothing carries over from the row before.
        RecordingStatusFigures f;
        f.lengthCode = c.code;
        f.recordMinutes = c.minutes;
        f.recordedSeconds = c.seconds;
        f.recordedBytes = c.recorded;
        f.diskFigureAtStart = c.diskAtStart;
        f.dvdRecording = c.dvd;
        f.burnedBytes = c.burned;
        f.discCapacity = c.capacity;
        EXPECT_EQ(RecordProgress(f), c.progress);
        EXPECT_EQ(EstimatedRecordMinutes(f), c.estimate);
    }
}

TEST(RecordingStatusRulesTest, DiscTextsFallBack) {
    RecordingStatusFigures f;
    // The 5 odd bytes are lost in whole megabytes: 4700 - 700 leaves 4000.
    f.discCapacity = 4700LL * 1024 * 1024 + 5;
    f.burnedBytes = 700LL * 1024 * 1024;
    EXPECT_EQ(DiscSpaceMegabytes(f), 4000);
    EXPECT_STREQ(DiscVolumeText(f, CTime(2026, 3, 2, 10, 0, 0)), "20260302");
    EXPECT_STREQ(DiscTypeText(f), "DVD+RW");
    const struct {
        int setting;
        const char* format;
    } formats[] = {{2, "DVD-Video"}, {1, "DVD-VR"}, {0, "DVD+VR"}, {7, "DVD+VR"}};
    // While the disc names no format the setting decides, and values other than 1 and 2 give
    // DVD+VR.
    for (const auto& c : formats) {
        f.dvdFormatSetting = c.setting;
        EXPECT_STREQ(DiscFormatText(f), c.format);
    }
    // Texts from the disc take precedence over the date, the default type and the setting, which
    // is still 7 here.
    f.discVolume = "HOLIDAY";
    f.discType = "DVD-R";
    f.discFormat = "Own";
    EXPECT_STREQ(DiscVolumeText(f, CTime(2026, 3, 2, 10, 0, 0)), "HOLIDAY");
    EXPECT_STREQ(DiscTypeText(f), "DVD-R");
    EXPECT_STREQ(DiscFormatText(f), "Own");
}
