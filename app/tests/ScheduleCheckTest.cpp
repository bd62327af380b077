/*
 * Runs ScheduleCheck against invented clock times and checks which task each tick hands out and
 * what becomes of the task list. The checker remembers time between calls, beginning with the
 * moment it is created, so the ticks of a test must go forward. Check also edits the list: passed
 * Once tasks are removed and Daily ones moved on. The remaining tests cover the helper functions,
 * which work on a list, a task or two records without a checker.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include "app/ScheduleCheck.h"

namespace {

// 5 January 2026 is a Monday; January keeps clear of summer-time changes.
CTime Jan(int day, int hour, int minute, int second = 0) { return CTime(2026, 1, day, hour, minute, second); }

// Ten seconds before the 20:00 start most tasks here use, which leaves room for ticks on both
// sides of it.
const CTime kCreated = Jan(5, 19, 59, 50);

// The returned pointer serves to recognise the task in a result. Once a passed Once task has left
// the list, the tests no longer look into it.
CRecordTask* AddTask(CRecordTaskList& list, int mode, CTime start, CTime end, int mask = 0) {
    auto* task = new CRecordTask;
    task->RecordMode(&mode);
    task->WeekMask(&mask);
    task->SetStartTime(start);
    task->SetEndTime(end);
    list.Add(task);
    return task;
}

}  // namespace

TEST(ScheduleCheckTest, AStartBetweenTwoTicksIsDueAtTheLaterOne) {
    CRecordTaskList list;
    CRecordTask* task = AddTask(list, CRecordTask::kOnce, Jan(5, 20, 0), Jan(5, 21, 0));
    ScheduleCheck check(kCreated);

    EXPECT_EQ(check.Check(list, Jan(5, 19, 59, 58)).due, nullptr);
    EXPECT_EQ(check.Check(list, Jan(5, 20, 0, 3)).due, task);
    // Handed out once; the next tick finds it passed and a Once task goes.
    EXPECT_EQ(check.Check(list, Jan(5, 20, 0, 4)).due, nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

// The start is moved at the tick after the one that handed the task out. The last tick comes two
// seconds after the new start and a whole day after the previous tick, and the task is still due.
TEST(ScheduleCheckTest, ADueDailyTaskMovesToTheNextDayAfterItsTick) {
    CRecordTaskList list;
    CRecordTask* task = AddTask(list, CRecordTask::kDaily, Jan(5, 20, 0), Jan(5, 21, 0));
    ScheduleCheck check(kCreated);

    EXPECT_EQ(check.Check(list, Jan(5, 20, 0)).due, task);
    EXPECT_EQ(check.Check(list, Jan(5, 20, 0, 1)).due, nullptr);
    EXPECT_EQ(task->GetStartTime().GetTime(), Jan(6, 20, 0).GetTime());
    EXPECT_EQ(check.Check(list, Jan(6, 20, 0, 2)).due, task);
}

// A start equal to the creation time already counts as passed, so the Once task goes without being
// handed out. The daily task moves by one day only, to a start that is still ahead, and becomes
// due there.
TEST(ScheduleCheckTest, StartsBeforeTheFirstCheckHavePassed) {
    CRecordTaskList list;
    AddTask(list, CRecordTask::kOnce, kCreated, Jan(5, 21, 0));
    CRecordTask* daily = AddTask(list, CRecordTask::kDaily, Jan(4, 20, 0), Jan(4, 21, 0));
    ScheduleCheck check(kCreated);

    EXPECT_EQ(check.Check(list, Jan(5, 19, 59, 51)).due, nullptr);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(daily->GetStartTime().GetTime(), Jan(5, 20, 0).GetTime());
    EXPECT_EQ(check.Check(list, Jan(5, 20, 0)).due, daily);
}

// Of two tasks with the same start, the one added last comes first. The other is not lost but
// follows at the next tick, although its start then lies a second back.
TEST(ScheduleCheckTest, TasksDueTogetherAreHandedOutOneATick) {
    CRecordTaskList list;
    CRecordTask* first = AddTask(list, CRecordTask::kOnce, Jan(5, 20, 0), Jan(5, 21, 0));
    CRecordTask* second = AddTask(list, CRecordTask::kOnce, Jan(5, 20, 0), Jan(5, 22, 0));
    ScheduleCheck check(kCreated);

    EXPECT_EQ(check.Check(list, Jan(5, 20, 0)).due, second);
    EXPECT_EQ(check.Check(list, Jan(5, 20, 0, 1)).due, first);
    EXPECT_EQ(check.Check(list, Jan(5, 20, 0, 2)).due, nullptr);
    EXPECT_EQ(check.Check(list, Jan(5, 20, 0, 3)).due, nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

// At 19:59:54 the start is six seconds away and the popup stays; at 19:59:55 it is exactly five
// and the popup closes. The flag is also set at the tick that hands the task out, even two seconds
// late.
TEST(ScheduleCheckTest, ATaskStartingWithinFiveSecondsClosesThePopup) {
    const struct {
        CTime now;
        bool close;
        bool due;
    } cases[] = {
        {Jan(5, 19, 59, 54), false, false},
        {Jan(5, 19, 59, 55), true, false},
        {Jan(5, 19, 59, 57), true, false},
        {Jan(5, 20, 0, 0), true, true},
        {Jan(5, 20, 0, 2), true, true},
    };
    for (const auto& c : cases) {
        // Check changes both the list and the checker, so every case gets new ones.
        CRecordTaskList list;
        AddTask(list, CRecordTask::kOnce, Jan(5, 20, 0), Jan(5, 21, 0));
        const ScheduleCheck::Result result = ScheduleCheck(kCreated).Check(list, c.now);
        EXPECT_EQ(result.closePopup, c.close) << c.now.GetSecond();
        EXPECT_EQ(result.due != nullptr, c.due) << c.now.GetSecond();
    }
}

// The window leaves out the current second and includes its end: from 20:00:00 with 300 seconds,
// starts from 20:00:01 to 20:05:00 count.
TEST(ScheduleCheckTest, ATaskStartingWithinFiveMinutesKeepsThePcAwake) {
    const struct {
        CTime start;
        bool soon;
    } cases[] = {
        {Jan(5, 20, 0), false},
        {Jan(5, 20, 0, 1), true},
        {Jan(5, 20, 5), true},
        {Jan(5, 20, 5, 1), false},
        {Jan(5, 19, 59), false},
    };
    for (const auto& c : cases) {
        CRecordTaskList list;
        AddTask(list, CRecordTask::kOnce, c.start, c.start + CTimeSpan(3600));
        EXPECT_EQ(TaskStartsWithin(list, Jan(5, 20, 0), 300), c.soon) << c.start.GetTime();
    }
    EXPECT_FALSE(TaskStartsWithin(CRecordTaskList(), Jan(5, 20, 0), 300));
}

// Digital records must agree in frequency, rate and modulation and have no conditional access. For
// source type 4 the channel number alone decides, so the changed frequency of 1 does no harm.
TEST(ScheduleCheckTest, ARecordOnThePlayingMultiplexIsTunedAlike) {
    ChannelRecord current{};
    current.sourceType = 1;
    current.channelNumber = 7;
    current.tuning.frequency = 11778;
    current.tuning.rate = 27500;
    current.tuning.modulation = 1;
    const struct {
        const char* name;
        void (*change)(ChannelRecord&);
        bool alike;
    } cases[] = {
        {"same multiplex", [](ChannelRecord&) {}, true},
        {"other frequency", [](ChannelRecord& r) { r.tuning.frequency = 12109; }, false},
        {"other symbol rate", [](ChannelRecord& r) { r.tuning.rate = 22000; }, false},
        {"other polarisation", [](ChannelRecord& r) { r.tuning.modulation = 0; }, false},
        {"scrambled", [](ChannelRecord& r) { r.service2.conditionalAccess = 1; }, false},
        {"analog, same number", [](ChannelRecord& r) { r.sourceType = 4; r.tuning.frequency = 1; }, true},
        {"analog, other number", [](ChannelRecord& r) { r.sourceType = 4; r.channelNumber = 8; }, false},
    };
    for (const auto& c : cases) {
        ChannelRecord record = current;
        c.change(record);
        EXPECT_EQ(TunedAlike(record, current), c.alike) << c.name;
    }
}

// A Once task runs from its start to its full end date, 25 hours being 1500 minutes, and an end
// before the start gives 0. Daily and weekly tasks use only the times of day and count from now:
// 23:30 to 0:30 is 60 minutes and ends on the following day. A weekly task with an empty mask is
// treated like Once.
TEST(ScheduleCheckTest, RecordLengthAndEndOfADueTask) {
    using T = CRecordTask;
    const struct {
        const char* name;
        int mode, mask;
        CTime start, end, now;
        int minutes;
        CTime stop;
    } cases[] = {
        {"once", T::kOnce, 0, Jan(5, 20, 0), Jan(5, 21, 30), Jan(5, 20, 0), 90, Jan(5, 21, 30)},
        {"once over a day", T::kOnce, 0, Jan(5, 20, 0), Jan(6, 21, 0), Jan(5, 20, 0), 1500, Jan(6, 21, 0)},
        {"once ending first", T::kOnce, 0, Jan(5, 20, 0), Jan(5, 19, 0), Jan(5, 20, 0), 0, Jan(5, 19, 0)},
        {"daily until a later date", T::kDaily, 0, Jan(5, 20, 0), Jan(12, 21, 30), Jan(7, 20, 0), 90,
         Jan(7, 21, 30)},
        {"daily past midnight", T::kDaily, 0, Jan(5, 23, 30), Jan(5, 0, 30), Jan(7, 23, 30), 60, Jan(8, 0, 30)},
        {"weekly", T::kWeekly, 1 << 1, Jan(5, 20, 0), Jan(6, 21, 0), Jan(12, 20, 0), 60, Jan(12, 21, 0)},
        {"weekly without days", T::kWeekly, 0, Jan(5, 20, 0), Jan(6, 21, 0), Jan(5, 20, 0), 1500, Jan(6, 21, 0)},
    };
    for (const auto& c : cases) {
        CRecordTaskList list;
        CRecordTask* task = AddTask(list, c.mode, c.start, c.end, c.mask);
        EXPECT_EQ(ScheduledRecordMinutes(*task), c.minutes) << c.name;
        EXPECT_EQ(ScheduledEndTime(*task, c.now).GetTime(), c.stop.GetTime()) << c.name;
    }
}
