/*
 * Decides whether the times entered for a recording can be accepted, without changing the entry,
 * the list or its tasks. PlanRecordSetup joins dates and clock times, moves a Weekly start to a
 * ticked day and passes the result to HasTimeConflict. That function runs Clashes against the
 * other tasks, which compares clock windows first and then calendar spans and weekdays. The first
 * check that fails sets the verdict, so the order of the checks decides which message the user
 * sees.
 */
#include "recordings/RecordSetupRules.h"

#include "recordings/RecordTaskAdvance.h"

namespace {

constexpr int64_t kDay = 86400;
// In seconds: windows of the clock less than this far apart count as meeting.
constexpr int kClockTolerance = 3;
constexpr int64_t kOverlapTolerance = 60;

// Seconds since local midnight: 13:30:05 gives 48605.
int64_t ClockOf(CTime t) { return t.GetHour() * 3600 + t.GetMinute() * 60 + t.GetSecond(); }

int64_t Seconds(CTime a, CTime b) { return a.GetTime() - b.GetTime(); }

// GetDayOfWeek counts from 1 for Sunday while the mask starts at bit 0, hence the minus one.
// Wednesday is 4 and tests bit 3.
bool HasWeekDay(int mask, CTime t) { return (mask & (1 << (t.GetDayOfWeek() - 1))) != 0; }

// The daily windows [startA, endA] and [startB, endB] share a moment of the
// clock, within the tolerance. A window whose end clock lies before its
// start clock runs past midnight.
bool ClockWindowsMeet(CTime startA, CTime endA, CTime startB, CTime endB) {
    const int64_t a0 = ClockOf(startA);
    int64_t a1 = ClockOf(endA);
    if (a1 < a0)
        a1 += kDay;
    const int64_t b0 = ClockOf(startB);
    int64_t b1 = ClockOf(endB);
    if (b1 < b0)
        b1 += kDay;
    // B is also tried a day earlier and a day later, because a window past midnight reaches into
    // the next day's seconds. 23:30 to 00:30 is 84600 to 88200; 00:15 to 01:00 is 900 to 3600 and
    // meets it only when shifted to 87300 to 90000.
    for (const int64_t shift : {-kDay, int64_t{0}, kDay}) {
        if (a0 - (b1 + shift) < kClockTolerance && (b0 + shift) - a1 < kClockTolerance)
            return true;
    }
    return false;
}

// A Repeat range's last end: repetitions count days for Daily, weeks for
// Weekly, on the calendar so that the clock time stays.
CTime RepeatEnd(CTime end, int mode, int range, int count) {
    if (range != CRecordTask::kRepeat)
        return end;
    if (mode == CRecordTask::kDaily)
        return DaysLater(end, count);
    // A count of 2 moves the last end 14 days on.
    if (mode == CRecordTask::kWeekly)
        return DaysLater(end, 7 * count);
    return end;
}

bool IsRepeatingMode(int mode) { return mode == CRecordTask::kDaily || mode == CRecordTask::kWeekly; }

// Takes the task as non-const because its getters also serve as setters; nothing is set here.
bool Clashes(const RecordTaskTimes& n, CRecordTask& t) {
    const CTime ts = t.GetStartTime();
    const CTime te = t.GetEndTime();
    const int m = t.RecordMode();
    const int q = t.LoopRange();
    const int tm = t.WeekMask();
    // Tasks whose clock windows stay apart cannot clash on any date, so the calendar work below is
    // skipped for them.
    if (!ClockWindowsMeet(n.start, n.end, ts, te))
        return false;

    CTime teSpan = RepeatEnd(te, m, q, t.LoopTimes());
    if (m == CRecordTask::kWeekly && IsRepeatingMode(n.mode))
        teSpan = PrevWeeklyDate(teSpan, tm);
    const bool bothRepeat = n.range == CRecordTask::kRepeat && q == CRecordTask::kRepeat && IsRepeatingMode(m);
    CTime eSpan = bothRepeat ? n.end : RepeatEnd(n.end, n.mode, n.range, n.count);
    if (n.mode == CRecordTask::kWeekly && IsRepeatingMode(m))
        eSpan = PrevWeeklyDate(eSpan, n.weekMask);

    // Each span must begin no later than a minute after the other ends. The clock windows are
    // known to meet, so this settles the dates: 20:00 to 21:00 on 1 May and 20:30 on 2 May meet on
    // the clock but do not overlap.
    const bool overlap = Seconds(n.start, teSpan) <= kOverlapTolerance && Seconds(ts, eSpan) <= kOverlapTolerance;
    const bool newInfinite = n.range == CRecordTask::kInfinite;
    const bool taskInfinite = q == CRecordTask::kInfinite;

    switch (n.mode) {
    case CRecordTask::kOnce:
        if (m == CRecordTask::kOnce)
            return overlap;
        if (m == CRecordTask::kDaily)
            return taskInfinite ? Seconds(ts, n.end) < kOverlapTolerance : overlap;
        if (m == CRecordTask::kWeekly) {
            if (!HasWeekDay(tm, n.start))
                return false;
            // An infinite task has no last end, so all that counts is whether it begins before the
            // new recording is over.
            return taskInfinite ? Seconds(ts, n.end) < kOverlapTolerance : overlap;
        }
        return false;
    case CRecordTask::kDaily:
    case CRecordTask::kWeekly:
        if (m == CRecordTask::kOnce) {
            if (n.mode == CRecordTask::kWeekly && !HasWeekDay(n.weekMask, ts))
                return false;
            return newInfinite ? Seconds(n.start, te) < kOverlapTolerance : overlap;
        }
        if (!IsRepeatingMode(m))
            return false;
        // Two Weekly tasks must share a ticked day: Monday and Wednesday (10) against Tuesday and
        // Thursday (20) gives 0.
        if (n.mode == CRecordTask::kWeekly && m == CRecordTask::kWeekly && (n.weekMask & tm & 0x7F) == 0)
            return false;
        // With neither side ending, a shared clock window is met sooner or later, whatever the
        // start dates. If only one side is endless, the other's last end decides.
        if (newInfinite && taskInfinite)
            return true;
        if (newInfinite)
            return Seconds(n.start, teSpan) < kOverlapTolerance;
        if (taskInfinite)
            return Seconds(ts, eSpan) < kOverlapTolerance;
        return overlap;
    // A mode outside the three known ones clashes with nothing.
    default:
        return false;
    }
}

}  // namespace

bool IsNoChannel(const CString& channelText) {
    return channelText.IsEmpty() || channelText.CompareNoCase("No channel") == 0;
}

CTime CombineDateAndTime(CTime date, CTime time) {
    return CTime(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(), time.GetMinute(),
                 time.GetSecond());
}

int HasTimeConflict(const CRecordTaskList* list, const CRecordTask* edited, const RecordTaskTimes& times) {
    // A missing list and reversed times give the same 0 as a clash, so PlanRecordSetup reports
    // them as kConflict.
    if (list == nullptr || times.end < times.start)
        return 0;
    for (int i = 0; i < list->GetCount(); ++i) {
        CRecordTask* task = list->GetAt(i);
        // The edited task is recognised by its address and skipped; otherwise a small change would
        // clash with the task's own old times.
        if (task != edited && Clashes(times, *task))
            return 0;
    }
    return 1;
}

RecordSetupPlan PlanRecordSetup(const RecordSetupEntry& entry, const CRecordTaskList* list,
                                const CRecordTask* edited) {
    RecordSetupPlan plan;
    if (IsNoChannel(entry.channelText)) {
        plan.verdict = RecordSetupVerdict::kNoChannel;
        return plan;
    }
    plan.start = CombineDateAndTime(entry.beginDate, entry.beginTime);
    plan.end = CombineDateAndTime(entry.endDate, entry.endTime);
    // Compared as entered, before a Weekly start is moved.
    if (plan.start == plan.end) {
        plan.verdict = RecordSetupVerdict::kSameTimes;
        return plan;
    }
    if (entry.mode == CRecordTask::kWeekly) {
        // Keeps the seven day bits, so stray higher bits cannot pass for a ticked day.
        plan.weekMask = entry.weekMask & 0x7F;
        if (plan.weekMask == 0) {
            plan.verdict = RecordSetupVerdict::kNoWeekDay;
            return plan;
        }
        plan.start = NextWeeklyDate(plan.start, plan.weekMask);
        if (plan.end < plan.start)
            plan.end = plan.start;
    }
    // Filled by position, so the order must follow the fields of RecordTaskTimes.
    const RecordTaskTimes times{entry.mode, entry.range, entry.count, plan.start, plan.end, plan.weekMask};
    if (HasTimeConflict(list, edited, times) == 0) {
        plan.verdict = RecordSetupVerdict::kConflict;
        return plan;
    }
    // Taken from the final start, which for Weekly may lie on another day than the one entered.
    // Refused plans keep 0.
    plan.startWeekDay = plan.start.GetDayOfWeek();
    return plan;
}
