// What the recording setup dialog decides about a task being set up: the
// start and end the user's dates and clock times give, whether they are
// accepted, and whether they clash with another task of the schedule.
#pragma once

#include "framework/Time.h"
#include "recordings/RecordTask.h"

// The task as the dialog's controls give it.
struct RecordSetupEntry {
    CString channelText;   // the channel combo's text
    int mode = CRecordTask::kOnce;
    int range = CRecordTask::kInfinite;
    int count = 0;         // repetitions of a Repeat range
    CTime beginDate;       // date part of the start
    CTime beginTime;       // clock part of the start
    CTime endDate;
    CTime endTime;
    int weekMask = 0;      // the ticked days, bit 0 Sunday
};

enum class RecordSetupVerdict {
    kAccepted,
    kNoChannel,      // "String80"; the dialog ends
    kSameTimes,      // "String52"
    kNoWeekDay,      // "String51"
    kConflict,       // "String52"
};

struct RecordSetupPlan {
    RecordSetupVerdict verdict = RecordSetupVerdict::kAccepted;
    CTime start;
    CTime end;
    int weekMask = 0;      // 0 for Once and Daily
    int startWeekDay = 0;  // 1 Sunday .. 7 Saturday
};

// The channel combo shows no channel (an empty text counts as none).
bool IsNoChannel(const CString& channelText);

// The local date of date at the local clock time of time.
CTime CombineDateAndTime(CTime date, CTime time);

// A new or changed task's times and mask, or why they are refused. The
// channel is asked about first; every range is checked against the list.
RecordSetupPlan PlanRecordSetup(const RecordSetupEntry& entry, const CRecordTaskList* list,
                                const CRecordTask* edited);

// The times of a task being set up, for the conflict check.
struct RecordTaskTimes {
    int mode = CRecordTask::kOnce;
    int range = CRecordTask::kInfinite;
    int count = 0;
    CTime start;
    CTime end;
    int weekMask = 0;
};

// 1 when the times clash with no task of the list but edited, 0 when they
// clash with one, when there is no list or when they end before they start.
// Daily time windows are compared on the clock, across midnight too.
int HasTimeConflict(const CRecordTaskList* list, const CRecordTask* edited, const RecordTaskTimes& times);
