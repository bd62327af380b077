// Guide time texts to local time under the zone settings, durations, and the
// on-air test of an event.
#include "app/EpgTime.h"

#include <gtest/gtest.h>

namespace {

struct FieldsCase {
    const char* text;
    EpgTimeFields expected;
};

// A year of 70 to 99 falls in the 1900s and one of 0 to 69 in the 2000s, while 104 counts from
// 1900 and gives 2004. A month, day, hour, minute or second out of range becomes 1 rather than the
// nearest limit, so 25:61:61 reads as 1:1:1. Missing parts differ from wrong ones: a missing month
// or day is 1, a missing hour, minute or second is 0.
const FieldsCase kFieldsCases[] = {
    {"2008,05,12 14:30:00", {2008, 5, 12, 14, 30, 0}},
    {"104,08,09  02:40:20", {2004, 8, 9, 2, 40, 20}},
    {"04,08,09  02:40:20", {2004, 8, 9, 2, 40, 20}},
    {"69,01,02 03:04:05", {2069, 1, 2, 3, 4, 5}},
    {"70,01,02 03:04:05", {1970, 1, 2, 3, 4, 5}},
    {"08,13,40 25:61:61", {2008, 1, 1, 1, 1, 1}},
    {"08,00,00 -1:-1:-1", {2008, 1, 1, 1, 1, 1}},
    {"2008 ,05, 12 14:30:00", {2008, 5, 12, 14, 30, 0}},
    {"", {2000, 1, 1, 0, 0, 0}},
    {"08,05", {2008, 5, 1, 0, 0, 0}},
    {"08,05,12", {2008, 5, 12, 0, 0, 0}},
    {"99999999999,9999999999,99999999999 9999999999:1:1", {1999, 1, 1, 1, 1, 1}},
};

TEST(EpgTime, FieldsOfTextsWithMissingAndOutOfRangeValues) {
    for (const FieldsCase& c : kFieldsCases) {
        const EpgTimeFields f = ParseEpgTimeFields(c.text);
        EXPECT_EQ(c.expected.year, f.year) << c.text;
        EXPECT_EQ(c.expected.month, f.month) << c.text;
        EXPECT_EQ(c.expected.day, f.day) << c.text;
        EXPECT_EQ(c.expected.hour, f.hour) << c.text;
        EXPECT_EQ(c.expected.minute, f.minute) << c.text;
        EXPECT_EQ(c.expected.second, f.second) << c.text;
    }
}

struct ZoneCase {
    const char* name;
    EpgZoneValues zone;
    long shiftSeconds;  // from the local reading of the text's fields
};

// The zone values go by position: 1 in the first marks the text as local, 1 in the second turns
// daylight saving on, and the third is its hours. The fourth selects the sixth, the system's
// daylight bias, in place of those hours; the fifth is the zone's bias. Biases are minutes to
// subtract, so -60 moves the time 3600 seconds forward.
const ZoneCase kZoneCases[] = {
    {"UTC text, local zone one hour east (bias -60)", {0, 0, 0, 0, -60, 0}, 3600},
    {"UTC text, local zone five hours west (bias 300)", {0, 0, 0, 0, 300, 0}, -5 * 3600},
    {"local text: the bias is not applied", {1, 0, 0, 0, -60, 0}, 0},
    {"daylight saving adds its hours", {1, 1, 2, 0, 0, 0}, 2 * 3600},
    {"daylight saving other than 1 adds nothing", {1, 2, 2, 0, 0, 0}, 0},
    {"the system's daylight bias replaces the saving hours", {1, 1, 2, 1, 0, -60}, 3600},
    {"both shifts together", {0, 1, 1, 0, -60, 0}, 2 * 3600},
};

TEST(EpgTime, ZoneSettingsShiftTheLocalTime) {
    // The expected times are offsets from this reading of the same fields, so no zone of the test
    // machine is written into them. The -1 leaves it to the C runtime whether daylight saving
    // applies on that date.
    const CTime local(2008, 5, 12, 14, 30, 0, -1);
    for (const ZoneCase& c : kZoneCases) {
        EXPECT_EQ(local.GetTime() + c.shiftSeconds, ParseEpgTime("2008,05,12 14:30:00", c.zone).GetTime()) << c.name;
    }
    // The first row adds one hour, so 14:30 becomes 15:30 on the same day.
    const CTime shifted = ParseEpgTime("2008,05,12 14:30:00", kZoneCases[0].zone);
    EXPECT_EQ(15, shifted.GetHour());
    EXPECT_EQ(30, shifted.GetMinute());
    EXPECT_EQ(12, shifted.GetDay());
}

TEST(EpgTime, Durations) {
    // The parts are read from the hours down and missing ones count as 0, so "2" is two hours,
    // 7200 seconds. 01:02:03 is 3600 + 120 + 3 = 3723.
    const struct {
        const char* text;
        long seconds;
    } cases[] = {{"00:30:00", 1800}, {"01:02:03", 3723}, {"2", 7200}, {"", 0}, {"0:0:59", 59}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.seconds, ParseEpgDuration(c.text)) << c.text;
    }
}

TEST(EpgTime, AnEventIsOnAirFromItsStartUntilJustBeforeItsEnd) {
    // Local text without daylight saving: nothing is shifted, so the start is 20:00 on the same
    // clock as now.
    const EpgZoneValues local{1, 0, 0, 0, 0, 0};
    // The start second belongs to the event and the end second does not, so of two events that
    // follow each other directly just one is on air at 20:30:00.
    const struct {
        int hour, minute, second;
        bool onAir;
    } cases[] = {{19, 59, 59, false}, {20, 0, 0, true}, {20, 29, 59, true}, {20, 30, 0, false}, {20, 30, 1, false}};
    for (const auto& c : cases) {
        const CTime now(2008, 5, 12, c.hour, c.minute, c.second, -1);
        EXPECT_EQ(c.onAir, IsEventNow("2008,05,12 20:00:00", "00:30:00", local, now))
            << c.hour << ":" << c.minute << ":" << c.second;
    }
}

}  // namespace
