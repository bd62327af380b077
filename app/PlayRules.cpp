/*
 * Turns play states, receiver codes, channel lists and file paths into plans and values for the
 * caller to carry out. Nothing is remembered here between calls: PlanDishMove updates its
 * reference arguments, while PlanTrickPress and EnterDigit return the speeds and numbers to pass
 * in next time. Lengths and seeks share TimeShiftSpanMinutes and PlayableSeconds, so the shown
 * time and the device position rest on the same span. The split-recording functions take names
 * apart through SplitRecordingName, which lets the path of one part lead to its neighbours.
 */
#include "app/PlayRules.h"

#include <cctype>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr const char* kVolumeTag = ".-volume-";

// Paused (3) and both fast file modes count as a file too, so PlayableSeconds uses the file's
// length for them and not the ring's fill.
bool IsFileState(int state) { return state == 5 || state == 3 || state == kTrickFileForward || state == kTrickFileBackward; }

bool IsRunning(TrickDirection direction, int state) {
    return direction == TrickDirection::kForward
               ? state == kTrickFileForward || state == kTrickTimeShiftForward
               : state == kTrickFileBackward || state == kTrickTimeShiftBackward;
}

TrickDirection Opposite(TrickDirection direction) {
    return direction == TrickDirection::kForward ? TrickDirection::kBackward : TrickDirection::kForward;
}

// Where a path's file name starts: after its last backslash, or its last
// slash when it has no backslash.
int FileNameStart(const CString& path) {
    int slash = path.ReverseFind('\\');
    if (slash < 0) {
        slash = path.ReverseFind('/');
    }
    // With no separator at all ReverseFind leaves -1, so the name starts at 0.
    return slash + 1;
}

// The parts of a recorded file's path: folder (with its separator), the
// main file's stem, the part number and the extension (with its dot).
struct RecordingName {
    CString folder;
    CString stem;
    int volume = 0;
    CString extension;
};

// Cuts "D:\rec\News.-volume-03.ts" into "D:\rec\", "News", 3 and ".ts". Without a dot in the file
// name it returns false and leaves name untouched.
bool SplitRecordingName(const CString& path, RecordingName& name) {
    const int start = FileNameStart(path);
    const CString fileName = path.Mid(start);
    const int dot = fileName.ReverseFind('.');
    if (dot < 0) {
        return false;
    }
    name.folder = path.Left(start);
    name.stem = fileName.Left(dot);
    name.extension = fileName.Mid(dot);
    name.volume = 0;
    const int tag = name.stem.ReverseFind('.');
    if (tag >= 0 && name.stem.Mid(tag, 9) == kVolumeTag) {
        const CString digits = name.stem.Mid(tag + 9);
        // At most nine digits keep the number within int for atoi; an empty or mixed tail counts
        // as no part number.
        const bool allDigits = !digits.IsEmpty() && digits.GetLength() <= 9 &&
                               digits.SpanIncluding("0123456789").GetLength() == digits.GetLength();
        const int volume = allDigits ? std::atoi(digits) : 0;
        // A number below 2 is no part tag: "News.-volume-01.ts" keeps its whole stem and volume 0,
        // like a main file.
        if (volume >= 2) {
            name.volume = volume;
            name.stem = name.stem.Left(tag);
        }
    }
    return true;
}

}  // namespace

bool NeedsDecoderReset(uint32_t videoCode, uint32_t audioCode, uint32_t lastVideoCode, uint32_t lastAudioCode) {
    // Two zero codes would compare equal, so the non-zero test is what forces the reset for them.
    const bool allSet = videoCode != 0 && audioCode != 0 && lastVideoCode != 0 && lastAudioCode != 0;
    return !(allSet && videoCode == lastVideoCode && audioCode == lastAudioCode);
}

DishMove PlanDishMove(int32_t position, bool disEqcOn, uint32_t deviceKind, int32_t& lastPosition,
                      DishAngles& angles) {
    DishMove move;
    // The range test also guards the index into angles.stored below. A position equal to the last
    // one leaves applies true but drive false, and changes no angle.
    move.applies = position >= 1 && position <= 5 && disEqcOn &&
                   (deviceKind == 1 || deviceKind == 2 || deviceKind == 256);
    if (!move.applies || position == lastPosition) {
        return move;
    }
    move.drive = true;
    const int32_t target = angles.stored[position - 1];
    // Must be taken before current is overwritten. Turning from 10 to a stored -20 gives 30
    // degrees; the direction is not kept.
    move.degrees = std::abs(target - angles.current);
    angles.current = target;
    lastPosition = position;
    return move;
}

CString LockFailureLines(const CString& text) {
    CString lines = text;
    lines.Replace("!", "!\n");
    return lines;
}

CString MediaInfoText(const MediaInfo& info, const CString& thirdAudioName) {
    const char* audio = info.audioType == 0   ? "MPEG"
                        : info.audioType == 1 ? "AC3"
                        : info.audioType == 2 ? thirdAudioName.GetString()
                                              : "Unknown";
    CString aspect = info.aspectCode == 2 || info.aspectCode == 4 ? "4:3" : info.aspectCode == 3 ? "16:9" : "";
    // The codec text carries the spaces around itself, as the formats put none between aspect,
    // codec and "Audio:". A 1920 by 1080 progressive H.264 stream with aspect 3 and AC3 reads
    // "Video: 1920 X 1080p 16:9 (H.264) Audio: AC3".
    const char* codec = " ";
    if (info.h264) {
        codec = " (H.264) ";
        // Only an unknown aspect code falls back to 16:9; a reported 4:3 stays.
        if (aspect.IsEmpty()) {
            aspect = "16:9";
        }
    }
    CString text;
    if (info.width != 0) {
        text.Format(info.progressive == 1 ? "Video: %ld X %ldp %s%sAudio: %s" : "Video: %ld X %ldi %s%sAudio: %s",
                    info.width, info.height, aspect.GetString(), codec, audio);
    } else {
        text.Format("%s%sAudio: %s", aspect.GetString(), codec, audio);
    }
    return text;
}

// Meant for a fast state: any state but the two fast file ones, even a playing file, comes back as
// running time shift.
int StateAfterTrickPlay(int state) {
    return state == kTrickFileForward || state == kTrickFileBackward ? kTrickFilePlaying : kTrickTimeShiftRunning;
}

// Works on a local copy of the state. Forward at 4 X in a file (state 10) gives a change to 8 X;
// backward in that state ends forward, then starts backward at 2 X with state 11 afterwards.
TrickPress PlanTrickPress(TrickDirection direction, int state, int forwardSpeed, int backwardSpeed, bool muted) {
    TrickPress press;
    press.forwardSpeed = forwardSpeed;
    press.backwardSpeed = backwardSpeed;
    press.stateAfter = state;
    if (state != kTrickFilePlaying && state != kTrickTimeShiftRunning && !IsRunning(TrickDirection::kForward, state) &&
        !IsRunning(TrickDirection::kBackward, state)) {
        press.ignored = true;
        return press;
    }
    const bool forward = direction == TrickDirection::kForward;
    // A reference into press, so changes to own land in the returned speed of the pressed
    // direction.
    int& own = forward ? press.forwardSpeed : press.backwardSpeed;
    // From normal play the start is at 2 X, whatever speed was remembered.
    if (state == kTrickFilePlaying || state == kTrickTimeShiftRunning) {
        own = 2;
    }
    if (IsRunning(Opposite(direction), state)) {
        press.endOpposite = true;
        press.muteDuringSwitch = !muted;
        // Treating the other direction as already ended makes the start branch below run in the
        // same press, so endOpposite and start are both set.
        state = StateAfterTrickPlay(state);
        press.forwardSpeed = press.backwardSpeed = 2;
    }
    if (!IsRunning(direction, state)) {
        press.start = true;
        press.speed = own;
        press.stateAfter = state == kTrickFilePlaying ? (forward ? kTrickFileForward : kTrickFileBackward)
                                                      : (forward ? kTrickTimeShiftForward : kTrickTimeShiftBackward);
        return press;
    }
    // Repeated presses go 2, 4, 8, 16; the next would be 32, past kMaxTrickSpeed, and returns to
    // normal play instead.
    own *= 2;
    if (own <= kMaxTrickSpeed) {
        // Both remembered speeds follow the running one.
        press.forwardSpeed = press.backwardSpeed = own;
        press.changeSpeed = true;
        press.speed = own;
        press.stateAfter = state;
    } else {
        own = 2;
        press.endTrickPlay = true;
        press.stateAfter = StateAfterTrickPlay(state);
    }
    return press;
}

CString TrickSpeedText(int speed) {
    CString text;
    text.Format("%d X", speed);
    return text;
}

uint32_t TimeShiftSpanMinutes(int setting) { return setting < 1 ? 1u : static_cast<uint32_t>(setting); }

// A span of 60 minutes gives 36000 ms.
uint32_t TimeShiftProgressPeriod(int spanSetting) { return TimeShiftSpanMinutes(spanSetting) * 60000u / 100u; }

uint32_t FileProgressPeriod(int fileSeconds) {
    // Multiplied in 64 bits, since seconds times 1000 passes 32 bits above 4294967 s. A file of
    // 5400 s gives 54000 ms.
    return fileSeconds <= 0 ? 0u : static_cast<uint32_t>(static_cast<uint64_t>(fileSeconds) * 1000u / 100u);
}

// 3725 seconds become 1:02:05; hours are not cut at 24.
ClockTime PlayLengthClock(int seconds) {
    ClockTime clock;
    if (seconds > 0) {
        clock.hours = seconds / 3600;
        clock.minutes = seconds / 60 % 60;
        clock.seconds = seconds % 60;
    }
    return clock;
}

uint32_t PlayableSeconds(int state, int fileSeconds, int bufferPercent, int spanSetting) {
    if (IsFileState(state)) {
        return fileSeconds < 0 ? 0u : static_cast<uint32_t>(fileSeconds);
    }
    const uint32_t filled = bufferPercent < 0 ? 0u : static_cast<uint32_t>(bufferPercent);
    // Multiplying before dividing keeps the fraction: 50 percent of 60 minutes is 1800 s. A fill
    // above 100 gives more than the span, 5400 s at 150, which PlanSeek relies on.
    return filled * TimeShiftSpanMinutes(spanSetting) * 60u / 100u;
}

SeekPlan PlanSeek(int percent, int state, int fileSeconds, int bufferPercent, int spanSetting, uint64_t playLength) {
    SeekPlan plan;
    if (state != 5 && state != 6 && state != 7 && state != 3) {
        return plan;
    }
    // Set before the length test, so a paused file of zero length still returns resumeFile without
    // seek.
    plan.resumeFile = state == 3;
    const bool file = state == 5 || state == 3;
    const uint32_t playable = PlayableSeconds(state, fileSeconds, bufferPercent, spanSetting);
    if (playable == 0) {
        return plan;
    }
    // For time shift the slider covers the whole configured span, not just its filled part, so a
    // percent means the same time however full the ring is.
    const uint32_t span = file ? playable : TimeShiftSpanMinutes(spanSetting) * 60u;
    const uint32_t share = percent < 0 ? 0u : static_cast<uint32_t>(percent);
    const uint32_t seconds = static_cast<uint32_t>(uint64_t{share} * span / 100u);
    plan.seek = true;
    // Once the fill passes 100 the oldest part is gone and the shown time is moved on by the
    // excess. At 150 percent of a 60 minute span, the slider at 50 shows 1800 + 1800 = 3600 s.
    plan.playSeconds = seconds + (bufferPercent > 100 ? playable - span : 0u);
    // The device's length stands for the filled part, at most one span. With the ring half full
    // (1800 of 3600 s), slider 25 is 900 s, which is half of playLength. The divisor is non-zero,
    // as playable was tested and a span is at least 60 s.
    plan.position = uint64_t{seconds} * playLength / (span < playable ? span : playable);
    return plan;
}

// Needs the state from before trick play ended: only the fast time-shift states scale by the fill.
// Position 30 of 60 with the ring 40 percent full gives 20. A length of 0 or less gives -1, no
// usable percent.
int TrickEndSliderPercent(int state, int bufferPercent, int64_t position, int64_t length) {
    if (length <= 0) {
        return -1;
    }
    int64_t base = 100;
    if ((state == kTrickTimeShiftForward || state == kTrickTimeShiftBackward) && bufferPercent < 100) {
        base = bufferPercent;
    }
    return static_cast<int>(base * (position < 0 ? 0 : position) / length);
}

ChannelEntry EnterDigit(ChannelEntry entry, int digit, uint32_t limit, uint32_t digitBound) {
    // Built in 64 bits so that a long number is seen to overflow instead of wrapping to a small
    // one that passes the limit.
    const uint64_t grown = uint64_t{entry.entered} * 10u + static_cast<uint32_t>(digit);
    const bool fits = grown <= UINT32_MAX;
    if (fits) {
        entry.entered = static_cast<uint32_t>(grown);
    }
    const uint32_t d = static_cast<uint32_t>(digit);
    if (fits && entry.entered <= limit) {
        entry.lookup = entry.entered;
    } else if (d <= digitBound) {
        // With limit and bound both 120, typing 5 after 12 would make 125, so both numbers restart
        // at 5.
        entry.entered = entry.lookup = d;
    }
    return entry;
}

// A single pass that remembers the record before the match; if a number occurs twice, the first
// record with it counts.
const ChannelRecord* StepInList(const ChannelRecord* list, uint32_t base, bool up) {
    const ChannelRecord* previous = nullptr;
    for (const ChannelRecord* record = list; record; previous = record, record = record->next) {
        if (record->channelNumber != base) {
            continue;
        }
        if (up) {
            return record->next ? record->next : list;
        }
        if (previous) {
            return previous;
        }
        // The match is the head, so stepping down wraps to the tail; a list of one record returns
        // that record.
        const ChannelRecord* last = record;
        while (last->next) {
            last = last->next;
        }
        return last;
    }
    return nullptr;
}

int StepRow(int row, int count, bool up, bool analogView, bool currentIsAnalog) {
    const int reachable = analogView ? count - 2 : count;
    // -1 means there is no row to step to, as in an analog view holding only its last two rows.
    if (count < 1 || reachable < 1) {
        return -1;
    }
    if (up) {
        // In an analog view of 5 rows, 3 are reachable, so up from row 2 gives 0.
        return row + 1 >= reachable ? 0 : row + 1;
    }
    if (row > 0) {
        return row - 1;
    }
    const int last = currentIsAnalog ? count - 3 : count - 1;
    return last < 0 ? 0 : last;
}

// Views 1 and 2 split the list by scrambling, 3 and 4 by the presence of a video PID. View 8 is
// the union of 5, 6 and 7, so a source type added to one of those belongs there too. Unlisted
// views, 9 among them, match nothing.
bool FitsView(const ChannelRecord& record, int view) {
    switch (view) {
    case 1:
        return record.service1.scrambled != 0;
    case 2:
        return record.service1.scrambled == 0;
    case 3:
        return record.service1.videoPid != 0;
    case 4:
        return record.service1.videoPid == 0;
    case 5:
        return record.sourceType == 1;
    case 6:
        return record.sourceType == 2 || record.sourceType == 5;
    case 7:
        return record.sourceType == 3;
    case 8:
        return record.sourceType == 1 || record.sourceType == 2 || record.sourceType == 3 || record.sourceType == 5;
    case 10:
        return true;
    default:
        return false;
    }
}

const ChannelRecord* FindFavoriteByPosition(const ChannelRecord* list, int position, int view) {
    int counted = 0;
    for (const ChannelRecord* record = list; record; record = record->next) {
        // The order of the test matters: counted advances only for records that fit. A negative
        // position or one past the last fitting record ends in null.
        if (FitsView(*record, view) && counted++ == position) {
            return record;
        }
    }
    return nullptr;
}

uint32_t VolumeValue(int level, bool leftOff, bool rightOff) {
    const int64_t clamped = level < 0 ? 0 : level > 25 ? 25 : level;
    // Adding 24 before dividing by 25 rounds up: level 1 gives 2622, and level 25 exactly 65535.
    const uint32_t share = static_cast<uint32_t>((clamped * 65535 + 24) / 25);
    // Copies the share into both halves without a carry, as it fits 16 bits: 2622 becomes
    // 0x0A3E0A3E. The low half is the left speaker.
    uint32_t value = share * 0x10001u;
    if (leftOff) {
        value &= 0xFFFF0000u;
    }
    if (rightOff) {
        value &= 0x0000FFFFu;
    }
    return value;
}

// A part keeps its tag here: "News.-volume-02.ts" shows as "News.-volume-02".
CString PlayedFileBaseName(const CString& path) {
    const int dot = path.ReverseFind('.');
    const CString beforeDot = dot < 0 ? path : path.Left(dot);
    if (beforeDot.IsEmpty()) {
        return beforeDot;
    }
    return beforeDot.Mid(FileNameStart(beforeDot));
}

int VolumeNumberOfPath(const CString& path) {
    RecordingName name;
    return SplitRecordingName(path, name) ? name.volume : 0;
}

// Accepts the path of any part, as the old tag is stripped first: from "News.-volume-02.ts", part
// 3 is "News.-volume-03.ts" and part 1 is "News.ts".
CString VolumePartPath(const CString& path, int volume) {
    RecordingName name;
    if (!SplitRecordingName(path, name)) {
        return CString();
    }
    if (volume < 2) {
        return name.folder + name.stem + name.extension;
    }
    CString tag;
    tag.Format("%s%02d", kVolumeTag, volume);
    return name.folder + name.stem + tag + name.extension;
}

// The current part comes from volume, not from the path. Only the direct neighbour is tried, so a
// missing part 3 ends the search even if part 4 exists. Without a result volume is 0 as well, so
// test path before using it.
VolumeStep FindVolumeFile(const CString& playingPath, int volume, bool forward,
                          const std::function<bool(const CString&)>& exists) {
    VolumeStep step;
    RecordingName name;
    if (!SplitRecordingName(playingPath, name)) {
        return step;
    }
    int target = 0;
    if (forward) {
        target = volume < 2 ? 2 : volume + 1;
    } else if (volume >= 2) {
        target = volume - 1;   // part 2 steps back to the main file
    } else {
        return step;
    }
    const CString candidate = VolumePartPath(playingPath, target);
    if (!candidate.IsEmpty() && exists(candidate)) {
        step.path = candidate;
        // The main file is reported as 0, the same number VolumeNumberOfPath gives it.
        step.volume = target < 2 ? 0 : target;
    }
    return step;
}

// The pair fits the last two arguments of EnterDigit. With a highest number of 40 and a view count
// of 3, typing 2 after 12 would make 122, so a new number starts at 2.
EntryLimits ChannelEntryLimits(bool windowShown, int view, bool lcnSelect, uint32_t currentSourceType,
                               uint32_t highestNumber, uint32_t viewCount) {
    constexpr uint32_t kAnyNumber = 999;
    if (windowShown) {
        if (lcnSelect || view == 8 || view == 10) {
            return {kAnyNumber, kAnyNumber};
        }
        return {highestNumber, viewCount};
    }
    // With the window hidden the running program's source type decides, and view is not looked at.
    if (lcnSelect || currentSourceType == 4 || currentSourceType == 10) {
        return {kAnyNumber, kAnyNumber};
    }
    return {highestNumber, highestNumber};
}

namespace {

int CompareNames(const ChannelRecord& a, const ChannelRecord& b) {
    const char* x = a.service1.programName;
    const char* y = b.service1.programName;
    // Bounded by the field's size, so a name that fills it without a terminator still ends. The
    // unsigned char casts are needed because tolower is undefined for negative values.
    for (size_t i = 0; i < sizeof a.service1.programName; ++i) {
        const int cx = std::tolower(static_cast<unsigned char>(x[i]));
        const int cy = std::tolower(static_cast<unsigned char>(y[i]));
        if (cx != cy) {
            return cx < cy ? -1 : 1;
        }
        if (cx == 0) {
            break;
        }
    }
    return 0;
}

}  // namespace

// One pass keeps two candidates: the nearest name beyond the current one and the extreme name for
// wrapping. Among BBC, ARD and CNN, next after BBC is CNN, and next after CNN wraps to ARD.
const ChannelRecord* FindNeighbourByName(const ChannelRecord* list, const ChannelRecord* current, int direction) {
    const bool next = direction == 0;
    const ChannelRecord* neighbour = nullptr;
    const ChannelRecord* wrap = nullptr;
    for (const ChannelRecord* record = list; record; record = record->next) {
        // The first record of a name wins: later ones must be strictly
        // nearer.
        if (!wrap || (next ? CompareNames(*record, *wrap) < 0 : CompareNames(*record, *wrap) > 0)) {
            wrap = record;
        }
        if (!current) {
            continue;
        }
        const int order = CompareNames(*record, *current);
        // Records with the current name are skipped too, so a step leaves a group of equal names.
        if (next ? order <= 0 : order >= 0) {
            continue;
        }
        if (!neighbour || (next ? CompareNames(*record, *neighbour) < 0 : CompareNames(*record, *neighbour) > 0)) {
            neighbour = record;
        }
    }
    return neighbour ? neighbour : wrap;
}

int ListKindAfterScan(uint32_t deviceKinds, int currentKind, bool exact) {
    constexpr int kTerrestrial = 7;
    constexpr int kSatellite = 5;
    constexpr int kCable = 6;
    if (exact) {
        // Compares the whole value, so a mix such as 9 (8 and 1) keeps the current kind; without
        // exact the same 9 gives satellite.
        switch (deviceKinds) {
        case 8: case 16: case 32: case 64:
            return kTerrestrial;
        case 1: case 2: case 256:
            return kSatellite;
        case 4: case 128: case 0x100000: case 0x200000: case 0x400000:
            return kCable;
        default:
            return currentKind;
        }
    }
    // The masks below hold the same bits as the cases above and must change with them. Their order
    // sets the priority, the last match winning.
    int kind = currentKind;
    if (deviceKinds & 0x78u) {
        kind = kTerrestrial;
    }
    if (deviceKinds & 0x103u) {
        kind = kSatellite;
    }
    if (deviceKinds & 0x700084u) {
        kind = kCable;
    }
    return kind;
}

namespace {

bool InSet(int value, std::initializer_list<int> set) {
    for (int member : set) {
        if (member == value) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool PauseOffered(int state) { return state == 5; }

bool TimeShiftingOffered(int state, int graphMode, bool analogBusy) {
    // A busy analog side blocks only the live state 1; states 7 and 6 stay offered.
    if (graphMode == 5 || graphMode == 6 || (state == 1 && analogBusy)) {
        return false;
    }
    return InSet(state, {1, 7, 6});
}

bool TimeShiftPauseOffered(int state, int graphMode, bool analogProgram, bool analogBusy) {
    // Unlike in TimeShiftingOffered, the analog block depends on graph mode 1 and then holds in
    // every state.
    if (graphMode == 5 || graphMode == 6 || (graphMode == 1 && analogProgram && analogBusy)) {
        return false;
    }
    return InSet(state, {1, 7, 6, 5, 3});
}

bool FastPlayOffered(int state, int graphMode, bool h264) {
    if (InSet(graphMode, {2, 4, 5, 6}) || h264) {
        return false;
    }
    // The fast states 8 to 11 are included so that a further press can change speed or direction;
    // the paused states 3 and 6 are not.
    return InSet(state, {5, 7, 10, 11, 8, 9});
}
