// The schedule side of the frame's one-second tick, without the window: which
// task is due, and how long and until when a due task records.
#pragma once

#include "framework/PortableSystem.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/Time.h"
#include "lumarq/ChannelRecord.h"
#include "recordings/RecordTask.h"

// A task is due when its start lies after the previous check and not after
// now, so a tick that comes late still finds a start it stepped over. Tasks
// that started before the previous check have passed and move on.
class ScheduleCheck {
public:
    // The first check counts from the frame's creation.
    explicit ScheduleCheck(CTime createdAt) : previousCheck_(createdAt) {}

    struct Result {
        CRecordTask* due = nullptr;
        // A task starts within five seconds: the preview popup makes way.
        bool closePopup = false;
    };

    // Hands out one due task per call; when several fall due together the
    // rest follow on the next calls, before the previous check moves on.
    Result Check(CRecordTaskList& list, CTime now);

private:
    bool HandedOut(CRecordTask* task) const;

    CTime previousCheck_;
    // Tasks handed out since the previous check, with the start they had.
    std::vector<std::pair<const CRecordTask*, int64_t>> handedOut_;
};

// True when the scheduled record can be recorded from what the device
// already receives: the same analog channel, or the same multiplex (tuning
// values) for a record that needs no descrambling.
bool TunedAlike(const ChannelRecord& record, const ChannelRecord& current);

// True when a task starts after now and at most the seconds later.
bool TaskStartsWithin(const CRecordTaskList& list, CTime now, int seconds);

// Minutes a due task records: a Once task its whole span, a repeating one
// the span of its clock times within a day.
int ScheduledRecordMinutes(CRecordTask& task);

// When a recording started now for the task stops: a Once task at its end,
// a repeating one today at the end's clock time, or tomorrow when that passed.
CTime ScheduledEndTime(CRecordTask& task, CTime now);
