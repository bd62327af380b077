/*
 * Decides on each tick which recording task to start, and works out how long and until when it
 * records. Check walks the task list against a window from the previous check to now, moves passed
 * tasks on through AdvancePassedTask and remembers what it handed out. The remaining functions
 * keep no state and can be called in any order.
 */
#include "app/ScheduleCheck.h"

#include <algorithm>

#include "recordings/RecordTaskAdvance.h"

namespace {

constexpr int64_t kPopupLeadSeconds = 5;
constexpr int kMinutesPerDay = 1440;

int ClockMinutes(CTime t) { return t.GetHour() * 60 + t.GetMinute(); }

}  // namespace

bool ScheduleCheck::HandedOut(CRecordTask* task) const {
    // The start is part of the entry, so a task moved to another start counts as new.
    const auto entry = std::make_pair(static_cast<const CRecordTask*>(task), task->GetStartTime().GetTime());
    return std::find(handedOut_.begin(), handedOut_.end(), entry) != handedOut_.end();
}

ScheduleCheck::Result ScheduleCheck::Check(CRecordTaskList& list, CTime now) {
    Result result;
    bool moreDue = false;
    for (int index = list.GetCount() - 1; index >= 0; --index) {
        CRecordTask* task = list.GetAt(index);
        if (HandedOut(task))
            continue;
        if (task->GetStartTime() <= previousCheck_ && !AdvancePassedTask(list, task, now))
            continue;
        // Read again after the advance, so the tests below see the task's current start.
        const CTime start = task->GetStartTime();
        if (start <= previousCheck_)
            continue;
        // A start already reached gives zero or a negative difference and closes the popup too.
        if ((start - now).GetTotalSeconds() <= kPopupLeadSeconds)
            result.closePopup = true;
        if (start > now)
            continue;
        if (result.due == nullptr) {
            result.due = task;
            handedOut_.emplace_back(task, start.GetTime());
        } else {
            moreDue = true;
        }
    }
    // If A and B start together, the first call hands out B, the later in the list, and the window
    // stays open. The next call skips B, hands out A and only then moves the window on.
    if (!moreDue) {
        previousCheck_ = now;
        handedOut_.clear();
    }
    return result;
}

bool TunedAlike(const ChannelRecord& record, const ChannelRecord& current) {
    constexpr uint32_t kAnalogInput = 4;
    if (record.sourceType == kAnalogInput)
        return record.channelNumber == current.channelNumber;
    return record.tuning.frequency == current.tuning.frequency && record.tuning.rate == current.tuning.rate &&
           record.tuning.modulation == current.tuning.modulation && record.service2.conditionalAccess == 0;
}

bool TaskStartsWithin(const CRecordTaskList& list, CTime now, int seconds) {
    for (int index = list.GetCount() - 1; index >= 0; --index) {
        const CTime start = list.GetAt(index)->GetStartTime();
        if (start > now && (start - now).GetTotalSeconds() <= seconds)
            return true;
    }
    return false;
}

int ScheduledRecordMinutes(CRecordTask& task) {
    // An end before the start gives 0, not a negative length.
    if (!IsRepeating(task))
        return static_cast<int>(std::max<int64_t>(0, (task.GetEndTime() - task.GetStartTime()).GetTotalMinutes()));
    const int span = ClockMinutes(task.GetEndTime()) - ClockMinutes(task.GetStartTime());
    // 23:30 to 00:15 gives 15 - 1410 = -1395; adding a day makes 45. The last remainder brings
    // spans that were not negative back under 1440.
    return (span % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
}

CTime ScheduledEndTime(CRecordTask& task, CTime now) {
    const CTime end = task.GetEndTime();
    if (!IsRepeating(task))
        return end;
    const CTime today(now.GetYear(), now.GetMonth(), now.GetDay(), end.GetHour(), end.GetMinute(), end.GetSecond());
    // An end at 01:00 with now at 23:00 lies behind, so tomorrow's 01:00 is returned; an end equal
    // to now stays today.
    return today < now ? NextDayAt(now, end.GetHour(), end.GetMinute(), end.GetSecond()) : today;
}
