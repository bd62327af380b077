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
    const int64_t days = newStart.GetTime() / kDay - oldStart.GetTime() / kDay;
    return dayOffset + days >= 7;
}

}  // namespace

CTime NextDayAt(CTime t, int hour, int minute, int second) {
    // From local midday a day of 23 or 25 hours still lands on the next date.
    const CTime tomorrow = CTime(t.GetYear(), t.GetMonth(), t.GetDay(), 12, 0, 0) + CTimeSpan(kDay);
    return CTime(tomorrow.GetYear(), tomorrow.GetMonth(), tomorrow.GetDay(), hour, minute, second);
}

CTime NextWeeklyDate(CTime t, int mask) {
    mask &= kAllDays;
    if (mask == 0)
        return t;
    const int weekDay = t.GetDayOfWeek() - 1;
    const int sameWeek = LowestBitFrom(mask, weekDay);
    const int days = sameWeek >= 0 ? sameWeek - weekDay : 7 - weekDay + LowestBitFrom(mask, 0);
    return t + CTimeSpan(days * kDay);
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
            newStart += CTimeSpan(kDay);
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
