// How a task whose start has passed moves on: a Once task goes, a repeating
// one gets its next start and spends one of its repetitions.
#pragma once

#include "framework/Time.h"
#include "recordings/RecordTask.h"

// The local clock time given on the date after t's.
CTime NextDayAt(CTime t, int hour, int minute, int second);

// Days are dates: across a change to or from summer time the local clock
// time stays.

// The first time from t forward in whole days whose local week day (bit 0
// Sunday .. bit 6 Saturday) is in the mask; t itself when its day is in it.
// A mask without any of those days gives t.
CTime NextWeeklyDate(CTime t, int mask);

// The latest time from t backward in whole days whose local week day is in
// the mask and not after t's own in the week: t itself when its day is in
// it, else a day of the previous week. A mask without any day gives t.
CTime PrevWeeklyDate(CTime t, int mask);

// A Weekly task without a day in its week mask runs as a Once task.
bool IsRepeating(CRecordTask& task);

// Moves the task past now or removes it from the list (which deletes it).
// Returns false when the task was removed.
bool AdvancePassedTask(CRecordTaskList& list, CRecordTask* task, CTime now);
