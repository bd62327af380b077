/*
 * Checks how a task list owns its tasks, how the nearest day of a week mask is found in either
 * direction, and how a task whose start has passed is moved to its next start or removed. The
 * advance rows put one task in a new list, call AdvancePassedTask with a chosen now, and compare
 * the result, the list's count and the task's new state. Dates in January keep the main tables
 * free of clock changes; a separate test repeats the main moves across them.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "recordings/RecordTask.h"
#include "recordings/RecordTaskAdvance.h"

namespace {

// 5 January 2026 is a Monday; January keeps clear of summer-time changes.
CTime Jan(int day, int hour, int minute, int second = 0) { return CTime(2026, 1, day, hour, minute, second); }

// Sunday is bit 0 in the mask but 1 in startWeekDay, so a week that starts on Monday has mask bit
// 1 and startWeekDay 2.
constexpr int kSunday = 1 << 0;
constexpr int kMonday = 1 << 1;
constexpr int kWednesday = 1 << 3;

// Reports its own deletion by raising a counter, which shows when the list deletes a task. This
// works through a CRecordTask pointer because the base destructor is virtual.
class CountedTask : public CRecordTask {
public:
    explicit CountedTask(int* deleted) : deleted_(deleted) {}
    ~CountedTask() override { ++*deleted_; }

private:
    // Not owned; the counter must outlive the task.
    int* deleted_;
};

// Returns a heap task for a list to own. The mask stands second here, in the order of the table
// columns.
CRecordTask* MakeTask(int mode, int mask, int range, int times, int startWeekDay, CTime start, CTime end) {
    auto* task = new CRecordTask;
    task->RecordMode(&mode);
    task->WeekMask(&mask);
    task->LoopRange(&range);
    task->LoopTimes(&times);
    task->StartWeekDay(&startWeekDay);
    task->SetStartTime(start);
    task->SetEndTime(end);
    return task;
}

}  // namespace

TEST(RecordTaskListTest, OwnsItsTasksAndRefusesNullAndTwins) {
    int deleted = 0;
    CRecordTask* first = new CountedTask(&deleted);
    CRecordTask* second = new CountedTask(&deleted);
    // Lives on the stack and is never added, so the list must neither count it nor delete it.
    CRecordTask stranger;
    {
        // The inner scope ends the list's life before the final count of deletions.
        CRecordTaskList list;
        EXPECT_EQ(list.Add(nullptr), 0);
        EXPECT_EQ(list.Add(first), 1);
        // A second entry for the same pointer would have it deleted twice.
        EXPECT_EQ(list.Add(first), 0);
        EXPECT_EQ(list.Add(second), 1);
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetAt(0), first);
        EXPECT_EQ(list.GetAt(1), second);
        EXPECT_EQ(list.GetAt(2), nullptr);
        EXPECT_EQ(list.GetAt(-1), nullptr);
        // Null is reported as contained, although Add refuses it.
        EXPECT_EQ(list.Contains(nullptr), 1);
        EXPECT_EQ(list.Contains(&stranger), 0);

        list.Remove(&stranger);
        EXPECT_EQ(list.GetCount(), 2);
        // Removal deletes the task at once and closes the gap, so second moves to index 0 and
        // first may no longer be used.
        list.Remove(first);
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(list.GetAt(0), second);
    }
    // The list's destructor deleted the one task it still held.
    EXPECT_EQ(deleted, 2);
}

// The starting day itself counts: Monday the 5th with Monday in the mask stays put. Thursday the
// 8th with Monday and Wednesday goes to Monday the 12th. A mask with none of the seven day bits,
// such as 0 or 0x80, returns the date unchanged.
TEST(RecordTaskAdvanceTest, NextWeeklyDateFindsTheFirstDayOfTheMask) {
    const struct {
        CTime from;
        int mask;
        CTime expected;
    } cases[] = {
        {Jan(5, 20, 0), kMonday, Jan(5, 20, 0)},
        {Jan(5, 20, 0), kWednesday | kSunday, Jan(7, 20, 0)},
        {Jan(8, 20, 0), kMonday | kWednesday, Jan(12, 20, 0)},
        {Jan(10, 7, 30), kSunday, Jan(11, 7, 30)},
        {Jan(5, 20, 0), 0, Jan(5, 20, 0)},
        {Jan(5, 20, 0), 0x80, Jan(5, 20, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextWeeklyDate(c.from, c.mask).GetTime(), c.expected.GetTime())
            << c.from.GetTime() << " mask " << c.mask;
}

// The mirror image, again with the starting day included: from Monday the 12th, Tuesday alone
// leads back to the 6th, but Monday and Tuesday together stay on the 12th.
TEST(RecordTaskAdvanceTest, PrevWeeklyDateFindsTheLatestDayOfTheMask) {
    constexpr int kTuesday = 1 << 2;
    constexpr int kSaturday = 1 << 6;
    const struct {
        CTime from;
        int mask;
        CTime expected;
    } cases[] = {
        {Jan(12, 20, 0), kTuesday, Jan(6, 20, 0)},
        {Jan(12, 20, 0), kMonday | kTuesday, Jan(12, 20, 0)},
        {Jan(14, 20, 0), kSunday | kMonday, Jan(12, 20, 0)},
        {Jan(11, 7, 30), kSaturday, Jan(10, 7, 30)},
        {Jan(12, 20, 0), 0, Jan(12, 20, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrevWeeklyDate(c.from, c.mask).GetTime(), c.expected.GetTime())
            << c.from.GetTime() << " mask " << c.mask;
}

// A daily task may land exactly on now, and costs one repeat however many days were missed: 3
// repeats, three days late, leave 2. A weekly task spends a repeat only on entering a new week:
// Monday to Wednesday keeps 2, Wednesday to the next Monday leaves 1. It also passes over the day
// of now, so Sunday 22:00 seen on Monday at 6:00 goes to the next Sunday although Monday is in the
// mask.
TEST(RecordTaskAdvanceTest, PassedTasksMoveOnOrGo) {
    using T = CRecordTask;
    const struct {
        const char* name;
        int mode, mask, range, times, startWeekDay;
        CTime start, end, now;
        // False means the task must have left the list; the row's new start and repeats are then
        // unused.
        bool kept;
        CTime newStart;
        int newTimes;
    } cases[] = {
        {"once goes", T::kOnce, 0, 0, 0, 0, Jan(5, 20, 0), Jan(5, 21, 0), Jan(5, 20, 0, 1), false, {}, 0},
        {"daily moves a day", T::kDaily, 0, T::kInfinite, 0, 0, Jan(5, 20, 0), Jan(5, 21, 0), Jan(5, 20, 0, 1),
         true, Jan(6, 20, 0), 0},
        {"daily skips missed days", T::kDaily, 0, T::kInfinite, 0, 0, Jan(5, 20, 0), Jan(5, 21, 0),
         Jan(8, 10, 0), true, Jan(8, 20, 0), 0},
        {"daily lands on now", T::kDaily, 0, T::kInfinite, 0, 0, Jan(5, 20, 0), Jan(5, 21, 0), Jan(7, 20, 0),
         true, Jan(7, 20, 0), 0},
        {"daily repeat spends one per advance", T::kDaily, 0, T::kRepeat, 3, 0, Jan(5, 20, 0), Jan(5, 21, 0),
         Jan(8, 10, 0), true, Jan(8, 20, 0), 2},
        {"daily last repeat goes", T::kDaily, 0, T::kRepeat, 1, 0, Jan(5, 20, 0), Jan(5, 21, 0),
         Jan(9, 10, 0), false, {}, 0},
        {"daily end date is inclusive", T::kDaily, 0, T::kUntilEndDate, 0, 0, Jan(5, 20, 0), Jan(6, 20, 0),
         Jan(5, 20, 0, 1), true, Jan(6, 20, 0), 0},
        {"daily past the end date goes", T::kDaily, 0, T::kUntilEndDate, 0, 0, Jan(5, 20, 0), Jan(6, 19, 59),
         Jan(5, 20, 0, 1), false, {}, 0},
        {"weekly to the next day of the week", T::kWeekly, kMonday | kWednesday, T::kRepeat, 2, 2, Jan(5, 20, 0),
         Jan(5, 21, 0), Jan(5, 20, 0, 5), true, Jan(7, 20, 0), 2},
        {"weekly into the next week spends a week", T::kWeekly, kMonday | kWednesday, T::kRepeat, 2, 2,
         Jan(7, 20, 0), Jan(7, 21, 0), Jan(7, 20, 0, 5), true, Jan(12, 20, 0), 1},
        {"weekly on one day spends a week", T::kWeekly, kMonday, T::kRepeat, 2, 2, Jan(5, 20, 0), Jan(5, 21, 0),
         Jan(5, 20, 0, 5), true, Jan(12, 20, 0), 1},
        {"weekly on one day stops after its weeks", T::kWeekly, kMonday, T::kRepeat, 1, 2, Jan(5, 20, 0),
         Jan(5, 21, 0), Jan(5, 20, 0, 5), false, {}, 0},
        {"weekly never later on the same day", T::kWeekly, kSunday | kMonday, T::kInfinite, 0, 1, Jan(4, 22, 0),
         Jan(4, 23, 0), Jan(5, 6, 0), true, Jan(11, 22, 0), 0},
        {"weekly past the end date goes", T::kWeekly, kMonday, T::kUntilEndDate, 0, 2, Jan(5, 20, 0),
         Jan(11, 21, 0), Jan(5, 20, 0, 5), false, {}, 0},
        {"weekly without days runs once", T::kWeekly, 0, T::kInfinite, 0, 2, Jan(5, 20, 0), Jan(5, 21, 0),
         Jan(5, 20, 0, 5), false, {}, 0},
        {"unknown mode stays", 7, 0, T::kInfinite, 0, 0, Jan(5, 20, 0), Jan(5, 21, 0), Jan(6, 10, 0), true,
         Jan(5, 20, 0), 0},
    };
    for (const auto& c : cases) {
        CRecordTaskList list;
        CRecordTask* task = MakeTask(c.mode, c.mask, c.range, c.times, c.startWeekDay, c.start, c.end);
        list.Add(task);
        EXPECT_EQ(AdvancePassedTask(list, task, c.now), c.kept) << c.name;
        ASSERT_EQ(list.GetCount(), c.kept ? 1 : 0) << c.name;
        // A removed task has been deleted by the list, so the pointer may not be read past this
        // point.
        if (!c.kept)
            continue;
        EXPECT_EQ(task->GetStartTime().GetTime(), c.newStart.GetTime()) << c.name;
        EXPECT_EQ(task->LoopTimes(), c.newTimes) << c.name;
    }
}


// Run again in a zone with summer time (see CMakeLists): a day that changes
// the clock has 23 or 25 hours, and recordings keep their local hour.
TEST(RecordTaskAdvanceDstTest, RecordingsKeepTheirClockTimeAcrossSummerTime) {
    if (std::getenv("LUMARQ_SUMMER_TIME_ZONE") != nullptr) {
#ifdef _WIN32
        // The zone comes from the system; the C library would read TZ in a
        // syntax of its own.
        _putenv("TZ=");
        _tzset();
#endif
        // The noons are 23 hours apart, 82800 seconds, only if the clock goes forward in between.
        // The assertion ends the test in a zone where the rows would prove nothing.
        ASSERT_EQ(CTime(2026, 3, 29, 12, 0, 0).GetTime() - CTime(2026, 3, 28, 12, 0, 0).GetTime(), 82800);
    }
    using T = CRecordTask;
    // Times are built from calendar parts, so expected starts state a local hour. 28 March 20:00
    // to 29 March 20:00 is then 23 hours, and 24 to 25 October is 25, where summer time applies.
    auto at = [](int month, int day, int hour, int minute = 0) { return CTime(2026, month, day, hour, minute, 0); };
    constexpr int kTuesday = 1 << 2;
    const struct {
        const char* name;
        int mode, mask, range, times, startWeekDay;
        CTime start, now, newStart;
        int newTimes;
    } cases[] = {
        {"daily into summer time", T::kDaily, 0, T::kInfinite, 0, 0, at(3, 28, 20), at(3, 28, 21), at(3, 29, 20), 0},
        {"daily out of summer time", T::kDaily, 0, T::kInfinite, 0, 0, at(10, 24, 20), at(10, 24, 21),
         at(10, 25, 20), 0},
        {"daily days late", T::kDaily, 0, T::kRepeat, 5, 0, at(3, 26, 20), at(3, 30, 10), at(3, 30, 20), 4},
        {"weekly into summer time", T::kWeekly, kSunday, T::kInfinite, 0, 1, at(3, 22, 20), at(3, 22, 21),
         at(3, 29, 20), 0},
        {"weekly after midnight counts the local week", T::kWeekly, kMonday | kWednesday, T::kRepeat, 3, 2,
         at(3, 25, 1, 30), at(3, 25, 2), at(3, 30, 1, 30), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordTaskList list;
        // The start also serves as the end, since no row has a range that runs to an end date.
        CRecordTask* task = MakeTask(c.mode, c.mask, c.range, c.times, c.startWeekDay, c.start, c.start);
        list.Add(task);
        // Every row expects the task to stay; stopping here otherwise avoids reading a deleted
        // one.
        ASSERT_TRUE(AdvancePassedTask(list, task, c.now));
        EXPECT_EQ(task->GetStartTime().GetTime(), c.newStart.GetTime());
        EXPECT_EQ(task->LoopTimes(), c.newTimes);
    }
    EXPECT_EQ(NextWeeklyDate(at(3, 28, 20), kSunday).GetTime(), at(3, 29, 20).GetTime());
    // Going back from Monday 30 March to Tuesday the 24th crosses the change, so six times 86400
    // seconds would miss 20:00 by an hour.
    EXPECT_EQ(PrevWeeklyDate(at(3, 30, 20), kTuesday).GetTime(), at(3, 24, 20).GetTime());
}
