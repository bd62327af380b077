// The figures and choices of the record length and recording status dialogs,
// apart from their windows.
#pragma once

#include <cstdint>

#include "framework/String.h"
#include "framework/Time.h"

// --- Record length -----------------------------------------------------------

// What the record length dialog reads and sets of the frame and of the
// device that will record.
struct RecordLengthState {
    int recSetTime = 0;           // "RecSetTime": 0..5 the last choice, 10 a scheduled recording
    int recSetLen = 0;            // "RecSetLen": the own minutes
    int recordMinutes = 0;        // of the next recording
    int stopPlaybackWhenDone = 0;
    int recordingCancelled = 0;
    int deviceRecordMinutes = 0;
    int deviceLengthCode = 0;
};

// The radio buttons of the dialog, in order.
enum RecordLengthChoice { kUntilStopped = 0, kTenMinutes, kThirtyMinutes, kSixtyMinutes, kNinetyMinutes, kOwnMinutes };

constexpr int kUntilStoppedMinutes = 1000;
constexpr int kMaxOwnMinutes = 1000;

// The dialog's look when it opens for the frame's "RecSetTime".
struct RecordLengthOpening {
    int choice = kUntilStopped;
    bool stopBoxEnabled = true;
    bool minutesEnabled = false;
};
RecordLengthOpening RecordLengthOpeningFor(int recSetTime);

// OK with the choice: the state's record minutes, "RecSetTime" (and for own
// minutes "RecSetLen") and the device's figures.
void ApplyRecordLength(RecordLengthState& state, int choice, int ownMinutes, int stopPlaybackWhenDone);
// Cancel: every length is cleared and the recording marked cancelled.
void CancelRecordLength(RecordLengthState& state);

// --- Recording status ----------------------------------------------------------

// What the status dialog shows of the running recording.
struct RecordingStatusFigures {
    CString programName;
    int audioPid = 0;
    CTime startTime;
    CString freeDiskText;
    int64_t diskFigureAtStart = 0;   // bytes free when the recording started
    CString recordText;              // recorded megabytes as text
    uint32_t recordedSeconds = 0;
    uint64_t recordedBytes = 0;
    int lengthCode = 0;              // 0 until stopped, 10 scheduled, else the choice
    int recordMinutes = 0;
    CTime endTime;
    // Recording straight to a disc.
    bool dvdRecording = false;
    bool discClosing = false;
    int64_t burnedBytes = 0;
    int64_t discCapacity = 0;
    int burnStages = 0;
    int burnProgress = 0;
    CString burnerDrive;
    CString discVolume;
    CString discType;
    CString discFormat;
    int dvdFormatSetting = 0;
};

// "%02d:%02d:%02d" of the local clock.
CString ClockText(CTime time);
// "%02d:%02d:%02d" of a count of seconds.
CString DurationText(uint32_t seconds);
// The end shown: nothing until stopped, the device's end for a scheduled
// recording, else the start plus the record minutes.
CString RecordEndText(const RecordingStatusFigures& figures);
// The device records for a set number of minutes.
bool HasRecordLength(const RecordingStatusFigures& figures);
// 0..100: the recorded minutes against the record minutes when the device
// has a length, else the burned bytes against the disc (disc recording) or
// the recorded bytes against the space free at the start. A figure of 0 or
// less to divide by gives 0.
int RecordProgress(const RecordingStatusFigures& figures);
// Minutes of the disc at the recording's rate; 0 until bytes were burned or
// without a capacity; values above 250 show as 180.
int EstimatedRecordMinutes(const RecordingStatusFigures& figures);
// Megabytes left on the disc.
int64_t DiscSpaceMegabytes(const RecordingStatusFigures& figures);
CString DiscVolumeText(const RecordingStatusFigures& figures, CTime today);
CString DiscTypeText(const RecordingStatusFigures& figures);
CString DiscFormatText(const RecordingStatusFigures& figures);
// A disc recording past this many percent of the disc goes to the burn.
constexpr int kBurnAtPercent = 80;
