#include "recordings/RecordTaskAdvance.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr int kAllDays = 0x7F;

int LowestBitFrom(int mask, int from) {
    for (int bit = from; bit < 7; ++bit)
        if (mask & (1 << bit))
            return bit;
    return -1;
}

int HighestBitUpTo(int mask, int to) {
    for (int bit = to; bit >= 0; --bit)
        if (mask & (1 << bit))
            return bit;
    return -1;
}

// The same local clock time the given number of dates later: a day that
// changes to or from summer time has 23 or 25 hours, so a recording keeps
// its hour. From local midday the whole days still land on the right date.
CTime DaysLater(CTime t, int days) {
    if (days == 0)
        return t;
    const CTime date = CTime(t.GetYear(), t.GetMonth(), t.GetDay(), 12, 0, 0) + CTimeSpan(days * kDay);
    return CTime(date.GetYear(), date.GetMonth(), date.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
}

// Dates from a's to b's on the local calendar.
int64_t LocalDaysBetween(CTime a, CTime b) {
    const int64_t noonA = CTime(a.GetYear(), a.GetMonth(), a.GetDay(), 12, 0, 0).GetTime();
    const int64_t noonB = CTime(b.GetYear(), b.GetMonth(), b.GetDay(), 12, 0, 0).GetTime();
    const int64_t difference = noonB - noonA;
    return (difference + (difference >= 0 ? kDay / 2 : -kDay / 2)) / kDay;
}

// Stores the repetitions left; false when none are.
bool SpendRepetition(CRecordTask* task) {
    const int left = task->LoopTimes() - 1;
    if (left <= 0)
        return false;
    task->LoopTimes(&left);
    return true;
}

// A repeat range counts weeks, from the task's first week day: one is spent
// when the next start lies in a later week than the old one.
bool StartsLaterWeek(CRecordTask* task, CTime oldStart, CTime newStart) {
    int dayOffset = oldStart.GetDayOfWeek() - task->StartWeekDay();
    if (dayOffset < 0)
        dayOffset += 7;
    return dayOffset + LocalDaysBetween(oldStart, newStart) >= 7;
}

}  // namespace

CTime NextDayAt(CTime t, int hour, int minute, int second) {
    const CTime tomorrow = DaysLater(t, 1);
    return CTime(tomorrow.GetYear(), tomorrow.GetMonth(), tomorrow.GetDay(), hour, minute, second);
}

CTime NextWeeklyDate(CTime t, int mask) {
    mask &= kAllDays;
    if (mask == 0)
        return t;
    const int weekDay = t.GetDayOfWeek() - 1;
    const int sameWeek = LowestBitFrom(mask, weekDay);
    const int days = sameWeek >= 0 ? sameWeek - weekDay : 7 - weekDay + LowestBitFrom(mask, 0);
    return DaysLater(t, days);
}

CTime PrevWeeklyDate(CTime t, int mask) {
    mask &= kAllDays;
    if (mask == 0)
        return t;
    const int weekDay = t.GetDayOfWeek() - 1;
    const int sameWeek = HighestBitUpTo(mask, weekDay);
    const int days = sameWeek >= 0 ? weekDay - sameWeek : weekDay + 7 - HighestBitUpTo(mask, 6);
    return DaysLater(t, -days);
}

bool IsRepeating(CRecordTask& task) {
    return task.RecordMode() == CRecordTask::kDaily ||
           (task.RecordMode() == CRecordTask::kWeekly && (task.WeekMask() & kAllDays) != 0);
}

bool AdvancePassedTask(CRecordTaskList& list, CRecordTask* task, CTime now) {
    const int mode = task->RecordMode();
    if (mode != CRecordTask::kOnce && mode != CRecordTask::kDaily && mode != CRecordTask::kWeekly)
        return true;
    if (!IsRepeating(*task)) {
        list.Remove(task);
        return false;
    }
    const CTime oldStart = task->GetStartTime();
    CTime newStart = oldStart;
    if (mode == CRecordTask::kDaily) {
        do
            newStart = DaysLater(newStart, 1);
        while (newStart < now);
    } else {
        newStart = NextWeeklyDate(
            NextDayAt(now, oldStart.GetHour(), oldStart.GetMinute(), oldStart.GetSecond()),
            task->WeekMask());
    }
    bool keep = true;
    if (task->LoopRange() == CRecordTask::kRepeat) {
        if (mode == CRecordTask::kDaily || StartsLaterWeek(task, oldStart, newStart))
            keep = SpendRepetition(task);
        else
            keep = task->LoopTimes() > 0;
    } else if (task->LoopRange() == CRecordTask::kUntilEndDate) {
        keep = !(task->GetEndTime() < newStart);
    }
    if (!keep) {
        list.Remove(task);
        return false;
    }
    task->SetStartTime(newStart);
    return true;
}
