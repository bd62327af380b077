/*
 * Runs a picture series tick by tick with a fixed time and checks the step each tick returns. One
 * test follows a series from its first picture to its finish, the other the ticks that must take
 * no picture.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <string>

#include "app/MultiCapture.h"

namespace {

// Names begin with this time as day, month, year, hour, minute and second: 050126200102, then an
// underscore and the picture's number.
const CTime kFirst(2026, 1, 5, 20, 1, 2);
using Kind = MultiCaptureSeries::Step::Kind;

// Ticks until something happens; the number of ticks it took.
int TicksToNextStep(MultiCaptureSeries& series, MultiCaptureSeries::Step& step, bool playing = true) {
    // The limit lies well above the ten ticks between pictures, so 0 means the series stays
    // silent.
    for (int ticks = 1; ticks <= 100; ++ticks) {
        step = series.Tick(true, playing, kFirst);
        if (step.kind != Kind::kNothing)
            return ticks;
    }
    return 0;
}

}  // namespace

TEST(MultiCaptureTest, APictureAtTheFirstTickThenEveryTenthUntilTheCountIsTaken) {
    MultiCaptureSeries series;
    series.Start(3);
    MultiCaptureSeries::Step step;
    const struct {
        int ticks;
        Kind kind;
        int number;
        const char* name;
    } expected[] = {
        {1, Kind::kCapture, 1, "050126200102_1"},
        {10, Kind::kCapture, 2, "050126200102_2"},
        {10, Kind::kCapture, 3, "050126200102_3"},
        {1, Kind::kFinish, 0, ""},
    };
    // Counts start anew after each step: the pictures come at ticks 1, 11 and 21, the finish at
    // 22.
    for (const auto& e : expected) {
        EXPECT_EQ(TicksToNextStep(series, step), e.ticks) << e.name;
        EXPECT_EQ(step.kind, e.kind) << e.name;
        EXPECT_EQ(step.number, e.number) << e.name;
        EXPECT_EQ(std::string(step.name), e.name);
    }
    EXPECT_EQ(TicksToNextStep(series, step), 0) << "finished";
}

TEST(MultiCaptureTest, NothingBeforeStartOrWhileOffAndPlayingStoppedClosesTheProgress) {
    MultiCaptureSeries series;
    EXPECT_EQ(series.Tick(true, true, kFirst).kind, Kind::kNothing) << "not started";
    series.Start(2);
    EXPECT_EQ(series.Tick(false, true, kFirst).kind, Kind::kNothing) << "setting off";
    EXPECT_EQ(series.Tick(true, false, kFirst).kind, Kind::kNothing) << "not playing, nothing shown yet";
    EXPECT_EQ(series.Tick(true, true, kFirst).kind, Kind::kCapture);
    // Same arguments as before the picture, but now there is progress to close.
    EXPECT_EQ(series.Tick(true, false, kFirst).kind, Kind::kCloseProgress);
}
