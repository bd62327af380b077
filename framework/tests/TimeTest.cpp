/*
 * Checks CTime and CTimeSpan by building values from calendar fields, system times, file times and
 * spans, then reading them back as fields, text or seconds. Times built from fields are local, so
 * most checks compare one local value with another; fixed second counts and UTC text appear where
 * the zone plays no part. A time that cannot be held is expected to come out as -1, and that state
 * is then carried into formatting and field access. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/Time.h"

namespace {

// Dates are chosen away from any summer-time change, so the checks hold in
// every time zone the tests may run in.

TEST(CTimeLocal, KeepsTheFieldsItWasBuiltFrom)
{
    // The last column counts weekdays from Sunday as 1: 29 February 2004 was a Sunday and gives 1,
    // 31 December 1999 was a Friday and gives 6.
    const struct {
        int year, month, day, hour, minute, second, dayOfWeek;
    } cases[] = {
        {2004, 2, 29, 13, 45, 30, 1},
        {2008, 5, 12, 14, 30, 0, 2},
        {1999, 12, 31, 23, 59, 59, 6},
        {2038, 1, 20, 0, 0, 0, 4},  // past the 32-bit limit
    };
    for (const auto& c : cases) {
        const CTime t(c.year, c.month, c.day, c.hour, c.minute, c.second);
        // An ASSERT leaves the whole test, so after an invalid time the remaining rows are not
        // tried either.
        ASSERT_NE(-1, t.GetTime()) << c.year;
        EXPECT_EQ(c.year, t.GetYear());
        EXPECT_EQ(c.month, t.GetMonth());
        EXPECT_EQ(c.day, t.GetDay());
        EXPECT_EQ(c.hour, t.GetHour());
        EXPECT_EQ(c.minute, t.GetMinute());
        EXPECT_EQ(c.second, t.GetSecond());
        EXPECT_EQ(c.dayOfWeek, t.GetDayOfWeek()) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(CTimeLocal, RefusesFieldsOutOfRange)
{
    EXPECT_EQ(-1, CTime(2005, 13, 1, 0, 0, 0).GetTime());
    EXPECT_EQ(-1, CTime(2005, 1, 32, 0, 0, 0).GetTime());
    EXPECT_EQ(-1, CTime(2005, 1, 1, 24, 0, 0).GetTime());
    EXPECT_EQ(-1, CTime(1899, 1, 1, 0, 0, 0).GetTime());
    // 1950 is a well-formed date, yet it lies before 1970 and is refused like the malformed ones.
    EXPECT_EQ(-1, CTime(1950, 1, 1, 0, 0, 0).GetTime());
    // Only a day above 31 is refused outright. Day 31 of April passes that limit and carries over,
    // one day past 30 April, to 1 May.
    EXPECT_EQ(CTime(2005, 5, 1, 12, 0, 0), CTime(2005, 4, 31, 12, 0, 0));
    const CTime invalid(2005, 13, 1, 0, 0, 0);
    // An invalid time can still be used: it formats to an empty string and its year reads as 0.
    EXPECT_STREQ("", invalid.Format("%Y"));
    EXPECT_EQ(0, invalid.GetYear());
}

TEST(CTimeLocal, FormatsWithStrftime)
{
    const CTime t(2008, 5, 2, 7, 8, 9);
    EXPECT_STREQ("2008-05-02 07:08:09", t.Format("%Y-%m-%d %H:%M:%S"));
    EXPECT_STREQ("05/02/08", t.Format("%m/%d/%y"));
    EXPECT_STREQ("", t.Format(""));
    std::string longFormat;
    std::string expected;
    // The pattern grows to 300 characters and the result to 500, so the output buffer has to fit
    // the expanded text rather than the pattern.
    for (int i = 0; i < 100; ++i) {
        longFormat += "%Y.";
        expected += "2008.";
    }
    EXPECT_STREQ(expected.c_str(), t.Format(longFormat.c_str()));
    // Second 0 has a fixed text only in UTC; Format would show the local hour instead.
    EXPECT_STREQ("1970-01-01 00:00:00", CTime(0).FormatGmt("%Y-%m-%d %H:%M:%S"));
}

TEST(CTimeLocal, AddsAndSubtractsSpans)
{
    const CTime start(2005, 1, 31, 22, 30, 0);
    // The span is 86400 + 7200 + 180 + 4 = 93784 seconds. From 31 January 22:30:00, one day leads
    // to 1 February, two hours cross midnight to 2 February 00:30:00, and the rest gives 00:33:04.
    const CTime next = start + CTimeSpan(1, 2, 3, 4);
    EXPECT_EQ(CTime(2005, 2, 2, 0, 33, 4), next);
    const CTimeSpan span = next - start;
    EXPECT_EQ(93784, span.GetTotalSeconds());
    EXPECT_EQ(1, span.GetDays());
    EXPECT_EQ(2, span.GetHours());
    // GetHours leaves out whole days and gives 2, while GetTotalHours counts them: 24 + 2 = 26.
    EXPECT_EQ(26, span.GetTotalHours());
    EXPECT_EQ(3, span.GetMinutes());
    EXPECT_EQ(4, span.GetSeconds());
    EXPECT_EQ(start, next - span);
    EXPECT_TRUE(start < next);
    CTime moved = start;
    moved += CTimeSpan(60);
    moved -= CTimeSpan(0, 0, 0, 30);
    EXPECT_EQ(30, (moved - start).GetTotalSeconds());
}

TEST(CTimeLocal, ConvertsSystemAndFileTimes)
{
    SYSTEMTIME local = {};
    local.wYear = 2010;
    local.wMonth = 7;
    local.wDay = 15;
    local.wHour = 8;
    local.wMinute = 9;
    local.wSecond = 10;
    const CTime fromSystem(local);
    EXPECT_EQ(CTime(2010, 7, 15, 8, 9, 10), fromSystem);

    SYSTEMTIME back = {};
    ASSERT_TRUE(fromSystem.GetAsSystemTime(back));
    EXPECT_EQ(2010, back.wYear);
    EXPECT_EQ(15, back.wDay);
    // A SYSTEMTIME counts weekdays from Sunday as 0, so this Thursday is 4 here but would be 5
    // from GetDayOfWeek. The input left the field at 0, so the value is worked out from the date.
    EXPECT_EQ(4, back.wDayOfWeek);
    EXPECT_EQ(10, back.wSecond);

}

// Every constructor answers a time it cannot represent with -1, never with
// 0, which is a real instant (1970-01-01 00:00:00 UTC).
TEST(CTimeLocal, SystemTimesOutOfRangeGiveMinusOne)
{
    const struct {
        WORD year, month, day, hour;
    } cases[] = {
        {1601, 1, 1, 0},    // the first year a SYSTEMTIME can hold
        {1899, 12, 31, 23},
        {1969, 6, 1, 12},   // before the C library's epoch
        {2010, 13, 1, 0},
        {2010, 1, 1, 24},
    };
    for (const auto& c : cases) {
        SYSTEMTIME local = {};
        local.wYear = c.year;
        local.wMonth = c.month;
        local.wDay = c.day;
        local.wHour = c.hour;
        EXPECT_EQ(-1, CTime(local).GetTime()) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
        // The constructor from fields has to agree with the one from a SYSTEMTIME on the same
        // input.
        EXPECT_EQ(CTime(c.year, c.month, c.day, c.hour, 0, 0).GetTime(), CTime(local).GetTime());
    }
}

#ifdef _WIN32
// The file times come from Windows's own conversion.
TEST(CTimeLocal, TakesFileTimesAsTheInstantTheyName)
{
    // The two 2010 values differ by 15638400 seconds, exactly 181 days, so no summer-time hour has
    // slipped in. The last row is one hour before 1970 and must give -1, not -3600.
    const struct {
        WORD year, month, day, hour;
        int64_t expected;
    } cases[] = {
        {2010, 1, 15, 8, 1263542400},   // winter in the north
        {2010, 7, 15, 8, 1279180800},   // summer in the north
        {1970, 1, 1, 0, 0},
        {1969, 12, 31, 23, -1},         // before 1970
    };
    for (const auto& c : cases) {
        SYSTEMTIME utc = {};
        utc.wYear = c.year;
        utc.wMonth = c.month;
        utc.wDay = c.day;
        utc.wHour = c.hour;
        FILETIME fileTime;
        ASSERT_TRUE(SystemTimeToFileTime(&utc, &fileTime));
        EXPECT_EQ(c.expected, CTime(fileTime).GetTime()) << c.year << "-" << c.month;
    }
}

#endif

TEST(CTimeSpanFormat, ExpandsDaysHoursMinutesSeconds)
{
    const CTimeSpan span(3, 4, 5, 6);
    EXPECT_STREQ("3 days 04:05:06 100%", span.Format("%D days %H:%M:%S 100%%"));
    // A letter the span format does not know loses its percent sign and stays as plain text.
    EXPECT_STREQ("x", span.Format("%x"));
    EXPECT_STREQ("", CTimeSpan().Format(nullptr));
}

}  // namespace
