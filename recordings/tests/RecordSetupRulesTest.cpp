/*
 * Checks two decisions made when a recording is set up: whether its times clash with tasks already
 * in a list, and whether a filled-in entry becomes an accepted plan or is refused with a verdict.
 * The larger tests walk tables of rows, building list tasks through MakeTask and local times
 * through At. HasTimeConflict answers 0 for a clash and 1 for none, so the expected columns read
 * that way round. The zone is settled before a table is built, because a CTime made from calendar
 * parts depends on it and some plans cross the change to summer time.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "recordings/RecordSetupRules.h"

namespace {

using T = CRecordTask;

// 2 March 2026 is a Monday.
CTime At(int month, int day, int hour, int minute = 0, int second = 0) {
    return CTime(2026, month, day, hour, minute, second);
}

// The bit number is the count of days after Sunday, so Monday is bit 1 and Thursday bit 4. Plans
// number the start weekday one higher, with Monday as 2.
constexpr int kMonday = 1 << 1;
constexpr int kTuesday = 1 << 2;
constexpr int kWednesday = 1 << 3;
constexpr int kThursday = 1 << 4;

// Returns a heap task that the caller must hand to a CRecordTaskList, which deletes it. The
// setters take pointers because the same names called without an argument read the value back.
CRecordTask* MakeTask(int mode, int range, int times, int mask, CTime start, CTime end) {
    auto* task = new CRecordTask;
    task->RecordMode(&mode);
    task->LoopRange(&range);
    task->LoopTimes(&times);
    task->WeekMask(&mask);
    task->SetStartTime(start);
    task->SetEndTime(end);
    return task;
}

// In the summer-time run the zone is the system's (see CMakeLists).
void UseSystemZone() {
    // Without the variable the zone stays as the run found it, and the rows must hold there too.
    if (std::getenv("LUMARQ_SUMMER_TIME_ZONE") == nullptr)
        return;
#ifdef _WIN32
    // Setting TZ to nothing removes it from the C runtime's environment, and _tzset then makes the
    // runtime take the zone from Windows.
    _putenv("TZ=");
    _tzset();
#endif
    // From noon on 28 March to noon on 29 March is 23 hours, 86400 - 3600 = 82800 seconds, only
    // where the clock goes forward in between. In another zone the rows would not exercise the
    // change.
    ASSERT_EQ(At(3, 29, 12).GetTime() - At(3, 28, 12).GetTime(), 82800);
}

}  // namespace

TEST(RecordTimeConflictTest, TasksClashByTheRulesOfTheirModes) {
    UseSystemZone();
    struct Task {
        int mode, range, times, mask;
        CTime start, end;
    };
    // The once rows fix the margin: a task starting at 21:00:02 still clashes with one ending at
    // 21:00:00, while 21:00:03 does not. Repeats count the first day, so 5 daily runs from 2 March
    // reach 6 March and 2 runs do not. For weekly repeats, 2 weeks from 16 March are expected to
    // meet a task that begins on 30 March, 14 days later.
    const struct {
        const char* name;
        Task held;
        // The brace lists differ in order: here the week mask comes last, after the two times,
        // while in Task it stands before them.
        RecordTaskTimes fresh;
        int expected;  // 1 no conflict
    } cases[] = {
        {"once overlapping once", {T::kOnce, T::kUntilEndDate, 0, 0, At(3, 2, 20, 30), At(3, 2, 21, 30)},
         {T::kOnce, T::kUntilEndDate, 0, At(3, 2, 20), At(3, 2, 21), 0}, 0},
        {"once two seconds after", {T::kOnce, T::kUntilEndDate, 0, 0, At(3, 2, 21, 0, 2), At(3, 2, 22)},
         {T::kOnce, T::kUntilEndDate, 0, At(3, 2, 20), At(3, 2, 21), 0}, 0},
        {"once three seconds after", {T::kOnce, T::kUntilEndDate, 0, 0, At(3, 2, 21, 0, 3), At(3, 2, 22)},
         {T::kOnce, T::kUntilEndDate, 0, At(3, 2, 20), At(3, 2, 21), 0}, 1},
        {"once on the next day", {T::kOnce, T::kUntilEndDate, 0, 0, At(3, 3, 20, 30), At(3, 3, 21, 30)},
         {T::kOnce, T::kUntilEndDate, 0, At(3, 2, 20), At(3, 2, 21), 0}, 1},
        {"once across midnight", {T::kOnce, T::kUntilEndDate, 0, 0, At(3, 2, 23), At(3, 3, 1)},
         {T::kOnce, T::kUntilEndDate, 0, At(3, 2, 23, 30), At(3, 3, 0, 30), 0}, 0},
        {"daily infinite windows meet", {T::kDaily, T::kInfinite, 0, 0, At(3, 9, 20, 30), At(3, 9, 21, 30)},
         {T::kDaily, T::kInfinite, 0, At(3, 2, 20), At(3, 2, 21), 0}, 0},
        {"daily infinite windows apart", {T::kDaily, T::kInfinite, 0, 0, At(3, 2, 22), At(3, 2, 23)},
         {T::kDaily, T::kInfinite, 0, At(3, 2, 20), At(3, 2, 21), 0}, 1},
        {"weekly infinite meets daily infinite", {T::kWeekly, T::kInfinite, 0, kThursday, At(3, 5, 20), At(3, 5, 21)},
         {T::kDaily, T::kInfinite, 0, At(3, 2, 20, 30), At(3, 2, 21), 0}, 0},
        {"weekly days apart", {T::kWeekly, T::kInfinite, 0, kThursday, At(3, 5, 20), At(3, 5, 21)},
         {T::kWeekly, T::kInfinite, 0, At(3, 3, 20), At(3, 3, 21), kTuesday}, 1},
        {"once in a daily repeat's days", {T::kDaily, T::kRepeat, 5, 0, At(3, 2, 20), At(3, 2, 21)},
         {T::kOnce, T::kUntilEndDate, 0, At(3, 6, 20, 30), At(3, 6, 21), 0}, 0},
        {"once after a daily repeat's days", {T::kDaily, T::kRepeat, 2, 0, At(3, 2, 20), At(3, 2, 21)},
         {T::kOnce, T::kUntilEndDate, 0, At(3, 6, 20, 30), At(3, 6, 21), 0}, 1},
        {"once on a weekly task's day", {T::kWeekly, T::kInfinite, 0, kWednesday, At(3, 4, 20), At(3, 4, 21)},
         {T::kOnce, T::kUntilEndDate, 0, At(3, 11, 20), At(3, 11, 21), 0}, 0},
        {"once on another day than a weekly task's", {T::kWeekly, T::kInfinite, 0, kWednesday, At(3, 4, 20),
                                                      At(3, 4, 21)},
         {T::kOnce, T::kUntilEndDate, 0, At(3, 12, 20), At(3, 12, 21), 0}, 1},
        {"weekly infinite before a once on its day", {T::kOnce, T::kUntilEndDate, 0, 0, At(3, 11, 20), At(3, 11, 21)},
         {T::kWeekly, T::kInfinite, 0, At(3, 4, 20), At(3, 4, 21), kWednesday}, 0},
        {"daily repeat ending before a once", {T::kOnce, T::kUntilEndDate, 0, 0, At(3, 20, 20), At(3, 20, 21)},
         {T::kDaily, T::kRepeat, 3, At(3, 2, 20), At(3, 2, 21), 0}, 1},
        {"weekly repeat reaching a weekly end date", {T::kWeekly, T::kUntilEndDate, 0, kMonday, At(3, 30, 20),
                                                      At(4, 20, 21)},
         {T::kWeekly, T::kRepeat, 2, At(3, 16, 20), At(3, 16, 21), kMonday}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordTaskList list;
        // A new list for each row keeps the held task of one row from clashing with the next.
        list.Add(MakeTask(c.held.mode, c.held.range, c.held.times, c.held.mask, c.held.start, c.held.end));
        EXPECT_EQ(HasTimeConflict(&list, nullptr, c.fresh), c.expected);
        // The edited task is never compared with itself.
        EXPECT_EQ(HasTimeConflict(&list, list.GetAt(0), c.fresh), 1);
    }
}

TEST(RecordTimeConflictTest, NoListOrAnEndBeforeTheStartIsAConflict) {
    const RecordTaskTimes times{T::kOnce, T::kUntilEndDate, 0, At(3, 2, 20), At(3, 2, 21), 0};
    // A null list is answered as a clash, whereas an empty one leaves the times free.
    EXPECT_EQ(HasTimeConflict(nullptr, nullptr, times), 0);
    CRecordTaskList empty;
    EXPECT_EQ(HasTimeConflict(&empty, nullptr, times), 1);
    // With the list empty, the 0 can only come from the end lying before the start.
    const RecordTaskTimes backwards{T::kOnce, T::kUntilEndDate, 0, At(3, 2, 21), At(3, 2, 20), 0};
    EXPECT_EQ(HasTimeConflict(&empty, nullptr, backwards), 0);
}

TEST(RecordSetupPlanTest, EntriesAreAcceptedOrRefusedWithTheirMessage) {
    UseSystemZone();
    using V = RecordSetupVerdict;
    CRecordTaskList list;
    // This single task is what the two conflict rows run into: daily from 28 March at 20:30, both
    // without end and with 5 repeats, reaches 31 March, where 20:00 to 21:00 is taken.
    list.Add(MakeTask(T::kOnce, T::kUntilEndDate, 0, 0, At(3, 31, 20), At(3, 31, 21)));
    // Clock parts picked on a winter date, dates after the change to summer
    // time: the local clock time stays.
    const CTime winterClock20 = At(3, 2, 20);
    const CTime winterClock21 = At(3, 2, 21);
    // The first row has no channel and also equal times, which fixes the order: the channel is
    // judged before the times. A weekly row starting on Friday 27 March with Monday picked moves
    // to 30 March at 20:00. Adding three times 86400 seconds would give 21:00 in summer time, so
    // the move has to go by calendar days.
    const struct {
        const char* name;
        // Dates and clock times are separate members: 30 March at 0:00 with a clock part of 2
        // March 20:00 must give 30 March 20:00.
        RecordSetupEntry entry;
        V verdict;
        CTime start, end;
        int startWeekDay;
    } cases[] = {
        {"no channel comes first", {"No Channel", T::kOnce, T::kUntilEndDate, 0, At(3, 30, 0), winterClock20,
                                    At(3, 30, 0), winterClock20, 0},
         V::kNoChannel, {}, {}, 0},
        {"an empty channel is none", {"", T::kDaily, T::kInfinite, 0, At(3, 30, 0), winterClock20, At(3, 30, 0),
                                      winterClock21, 0},
         V::kNoChannel, {}, {}, 0},
        {"start equals end", {"One", T::kOnce, T::kUntilEndDate, 0, At(3, 30, 0), winterClock20, At(3, 30, 0),
                              winterClock20, 0},
         V::kSameTimes, {}, {}, 0},
        {"weekly without a day", {"One", T::kWeekly, T::kInfinite, 0, At(3, 30, 0), winterClock20, At(3, 30, 0),
                                  winterClock21, 0},
         V::kNoWeekDay, {}, {}, 0},
        {"once in summer time", {"One", T::kOnce, T::kUntilEndDate, 0, At(3, 30, 0), winterClock20, At(3, 30, 0),
                                 winterClock21, 0},
         V::kAccepted, At(3, 30, 20), At(3, 30, 21), 2},
        {"weekly moves to its first day, the end along", {"One", T::kWeekly, T::kInfinite, 0, At(3, 24, 0),
                                                          winterClock20, At(3, 24, 0), winterClock21, kThursday},
         V::kAccepted, At(3, 26, 20), At(3, 26, 20), 5},
        {"weekly across the change keeps its hour", {"One", T::kWeekly, T::kRepeat, 2, At(3, 27, 0), winterClock20,
                                                     At(3, 27, 0), winterClock21, kMonday},
         V::kAccepted, At(3, 30, 20), At(3, 30, 20), 2},
        {"an infinite daily range is checked too", {"One", T::kDaily, T::kInfinite, 0, At(3, 28, 0),
                                                    At(3, 2, 20, 30), At(3, 28, 0), At(3, 2, 21, 30), 0},
         V::kConflict, {}, {}, 0},
        {"a repeat range is checked too", {"One", T::kDaily, T::kRepeat, 5, At(3, 28, 0), At(3, 2, 20, 30),
                                           At(3, 28, 0), At(3, 2, 21, 30), 0},
         V::kConflict, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordSetupPlan plan = PlanRecordSetup(c.entry, &list, nullptr);
        EXPECT_EQ(plan.verdict, c.verdict);
        // A refused row carries empty times, so only its verdict is compared.
        if (c.verdict != V::kAccepted)
            continue;
        EXPECT_EQ(plan.start.GetTime(), c.start.GetTime());
        EXPECT_EQ(plan.end.GetTime(), c.end.GetTime());
        EXPECT_EQ(plan.startWeekDay, c.startWeekDay);
        // The mask is passed on for weekly entries alone; other modes must give 0.
        EXPECT_EQ(plan.weekMask, c.entry.mode == T::kWeekly ? c.entry.weekMask : 0);
    }
}
