/*
 * Works out the record length settings and the texts and percentages that the dialogs show. The
 * functions keep no state of their own: two change the RecordLengthState handed in, and the others
 * compute from their arguments. HasRecordLength steers the progress, which is measured against
 * minutes, the disc or the disk space.
 */
#include "recordings/RecordingDialogRules.h"

#include <algorithm>

namespace {

// Indexed by the choice, so the order must follow RecordLengthChoice: kThirtyMinutes is 2 and
// gives 30. kOwnMinutes has no entry and must not be used as an index.
constexpr int kLengthOfChoice[] = {kUntilStoppedMinutes, 10, 30, 60, 90};
constexpr int kScheduledCode = 10;

// Multiplies before dividing so the fraction isn't lost: 30 of 120 is 3000 / 120 = 25.
int Percent(int64_t part, int64_t whole) {
    if (whole <= 0 || part <= 0)
        return 0;
    return static_cast<int>(std::min<int64_t>(part * 100 / whole, 100));
}

}  // namespace

// A scheduled recording's 10 matches no branch and opens like "until stopped", but with the stop
// box enabled.
RecordLengthOpening RecordLengthOpeningFor(int recSetTime) {
    RecordLengthOpening opening;
    if (recSetTime == kUntilStopped) {
        opening.stopBoxEnabled = false;
    } else if (recSetTime >= kTenMinutes && recSetTime <= kNinetyMinutes) {
        opening.choice = recSetTime;
    } else if (recSetTime == kOwnMinutes) {
        opening.choice = kOwnMinutes;
        opening.minutesEnabled = true;
    }
    return opening;
}

void ApplyRecordLength(RecordLengthState& state, int choice, int ownMinutes, int stopPlaybackWhenDone) {
    state.stopPlaybackWhenDone = stopPlaybackWhenDone;
    if (choice == kOwnMinutes) {
        state.recordMinutes = ownMinutes;
        state.recSetLen = ownMinutes;
    } else {
        // Keeps the index inside the table; the corrected choice is also what gets stored below.
        // recSetLen is left alone here, so the last own minutes survive a fixed choice.
        if (choice < kUntilStopped || choice > kNinetyMinutes)
            choice = kUntilStopped;
        state.recordMinutes = kLengthOfChoice[choice];
    }
    state.recSetTime = choice;
    state.deviceRecordMinutes = state.recordMinutes;
    state.deviceLengthCode = choice;
}

void CancelRecordLength(RecordLengthState& state) {
    state.deviceRecordMinutes = 0;
    state.deviceLengthCode = 0;
    state.recordMinutes = 0;
    state.recSetTime = 0;
    state.recSetLen = 0;
    state.recordingCancelled = 1;
}

CString ClockText(CTime time) {
    CString text;
    text.Format("%02d:%02d:%02d", time.GetHour(), time.GetMinute(), time.GetSecond());
    return text;
}

CString DurationText(uint32_t seconds) {
    CString text;
    // Hours don't wrap at a day: 90000 seconds give 25:00:00.
    text.Format("%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

CString RecordEndText(const RecordingStatusFigures& figures) {
    if (figures.lengthCode == 0)
        return CString();
    // A start at 20:00:00 with 90 minutes gives 21:30:00.
    const CTime end = figures.lengthCode == kScheduledCode
                          ? figures.endTime
                          : figures.startTime + CTimeSpan(int64_t{figures.recordMinutes} * 60);
    return ClockText(end);
}

bool HasRecordLength(const RecordingStatusFigures& figures) {
    // The code has to be tested too, because "until stopped" still carries kUntilStoppedMinutes as
    // its record minutes.
    return figures.lengthCode != 0 && figures.recordMinutes > 0;
}

int RecordProgress(const RecordingStatusFigures& figures) {
    // Counts whole minutes: 1830 seconds of 90 minutes are 30 * 100 / 90 = 33.
    if (HasRecordLength(figures))
        return Percent(figures.recordedSeconds / 60, figures.recordMinutes);
    if (figures.dvdRecording)
        return Percent(figures.burnedBytes, figures.discCapacity);
    // Capped while still unsigned, as a larger count would turn negative in the conversion and
    // show 0.
    return Percent(static_cast<int64_t>(std::min<uint64_t>(figures.recordedBytes, INT64_MAX)),
                   figures.diskFigureAtStart);
}

int EstimatedRecordMinutes(const RecordingStatusFigures& figures) {
    // 600 seconds for 1000 of 4000 bytes give 600 * 4000 / (1000 * 60) = 40 minutes.
    if (figures.burnedBytes <= 0 || figures.discCapacity <= 0)
        return 0;
    // Seconds times bytes overflow 64 bits only for discs beyond any made.
    const int64_t minutes = int64_t{figures.recordedSeconds} * figures.discCapacity / (figures.burnedBytes * 60);
    return minutes > 250 ? 180 : static_cast<int>(minutes);
}

int64_t DiscSpaceMegabytes(const RecordingStatusFigures& figures) {
    return figures.discCapacity / 1024 / 1024 - figures.burnedBytes / 1024 / 1024;
}

CString DiscVolumeText(const RecordingStatusFigures& figures, CTime today) {
    if (!figures.discVolume.IsEmpty())
        return figures.discVolume;
    CString text;
    text.Format("%d%02d%02d", today.GetYear(), today.GetMonth(), today.GetDay());
    return text;
}

CString DiscTypeText(const RecordingStatusFigures& figures) {
    return figures.discType.IsEmpty() ? CString("DVD+RW") : figures.discType;
}

CString DiscFormatText(const RecordingStatusFigures& figures) {
    if (!figures.discFormat.IsEmpty())
        return figures.discFormat;
    switch (figures.dvdFormatSetting) {
    case 2:
        return "DVD-Video";
    case 1:
        return "DVD-VR";
    default:
        return "DVD+VR";
    }
}
