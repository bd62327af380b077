// The rules of playing that need no window: what the frame decides before
// and around each call of the device manager, kept apart so that the frame's
// handlers only carry them out.
#pragma once

#include "framework/PortableSystem.h"

#include <cstdint>
#include <functional>

#include "framework/String.h"
#include "lumarq/ChannelRecord.h"

// --- Starting a program ----------------------------------------------------

// Whether the decoders must be rebuilt for the next program: not when its
// video and audio codes equal the last ones and all four are non-zero.
bool NeedsDecoderReset(uint32_t videoCode, uint32_t audioCode, uint32_t lastVideoCode, uint32_t lastAudioCode);

// The dish positioner before a satellite program plays.
struct DishAngles {
    int32_t current;        // the dish's angle now
    int32_t stored[5];      // the angles of positions 1 to 5
};
struct DishMove {
    bool applies = false;   // position, setting and receiver kind call for the positioner
    bool drive = false;     // turn the dish to the position
    int32_t degrees = 0;    // how far it turns; the countdown runs only above 0
};
// A stored position of 1 to 5 with "DisEqCPosition" on and a receiver of
// kind 1, 2 or 256 applies; it drives only when the position differs from
// the one last driven to. On a drive the current angle becomes the
// position's and lastPosition the position.
DishMove PlanDishMove(int32_t position, bool disEqcOn, uint32_t deviceKind, int32_t& lastPosition,
                      DishAngles& angles);

// The language text of a lock failure laid out as lines: a line feed after
// every "!".
CString LockFailureLines(const CString& text);

// The stream format line of the playing device.
struct MediaInfo {
    long width = 0;
    long height = 0;
    int audioType = 0;          // 0 MPEG, 1 AC3, 2 the third audio name
    int progressive = 0;        // 1 progressive
    int aspectCode = 0;         // 2 and 4 "4:3", 3 "16:9"
    bool h264 = false;
};
CString MediaInfoText(const MediaInfo& info, const CString& thirdAudioName);

// --- Trick play --------------------------------------------------------------

// Play states of the frame that trick play knows.
enum TrickState : int {
    kTrickFilePlaying = 5,
    kTrickTimeShiftRunning = 7,
    kTrickTimeShiftForward = 8,
    kTrickTimeShiftBackward = 9,
    kTrickFileForward = 10,
    kTrickFileBackward = 11,
};
constexpr int kMaxTrickSpeed = 16;

enum class TrickDirection { kForward, kBackward };

// What one press of Fast Forward or Fast Backward does, in order: end the
// other direction (muting around the switch unless already muted), then
// start this direction or change its speed, or end trick play past 16 X.
struct TrickPress {
    bool ignored = false;           // a state without trick play: nothing happens
    bool endOpposite = false;       // end the running other direction first
    bool muteDuringSwitch = false;  // mute before that end, unmute after the start
    bool start = false;             // start this direction at `speed`
    bool changeSpeed = false;       // set `speed` on the running direction
    bool endTrickPlay = false;      // past the highest speed: back to normal play
    int speed = 0;                  // the speed shown as "%d X" (start or change)
    int stateAfter = 0;             // the frame's play state afterwards
    int forwardSpeed = 2;           // the two remembered speeds afterwards
    int backwardSpeed = 2;
};
TrickPress PlanTrickPress(TrickDirection direction, int state, int forwardSpeed, int backwardSpeed, bool muted);
// "4 X"
CString TrickSpeedText(int speed);
// The state trick play returns to: running time shift or a playing file.
int StateAfterTrickPlay(int state);

// --- Seeking and lengths -------------------------------------------------------

// "Max TimeShift Span" in minutes; below 1 counts as 1.
uint32_t TimeShiftSpanMinutes(int setting);
// The progress timer's period: 1 % of the span or of the file, in ms; 0 (no
// timer) for a file whose probed length is 0 or less.
uint32_t TimeShiftProgressPeriod(int spanSetting);
uint32_t FileProgressPeriod(int fileSeconds);
// A length as the panel's digits show it; a probed length of 0 or less (a
// file that could not be measured) shows 0:00:00.
struct ClockTime {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};
ClockTime PlayLengthClock(int seconds);

// The seekable length: the file's length while a file plays, else the
// filled part of the time-shift ring.
uint32_t PlayableSeconds(int state, int fileSeconds, int bufferPercent, int spanSetting);

struct SeekPlan {
    bool seek = false;          // false: only the slider percent is kept
    bool resumeFile = false;    // a paused file plays again before the seek
    uint32_t playSeconds = 0;   // the position shown
    uint64_t position = 0;      // the position handed to the device
};
// A seek to the percent of the slider; playLength is the device's length
// in its own units.
SeekPlan PlanSeek(int percent, int state, int fileSeconds, int bufferPercent, int spanSetting, uint64_t playLength);

// The slider percent when trick play ends: the position's share of the
// length, measured against the filled percent of a time-shift ring.
int TrickEndSliderPercent(int state, int bufferPercent, int64_t position, int64_t length);

// --- Numeric entry and channel steps -----------------------------------------

struct ChannelEntry {
    uint32_t entered = 0;   // the typed number shown on the OSD
    uint32_t lookup = 0;    // the number looked up
};
// One typed digit: the number grows while it is within the limit; past it
// a digit within the bound starts a new number, any other keeps both. A
// number that would not fit in 32 bits stops growing.
ChannelEntry EnterDigit(ChannelEntry entry, int digit, uint32_t limit, uint32_t digitBound);

// The record after (up) or before (down) the one numbered base, wrapping
// around; null when no record has that number.
const ChannelRecord* StepInList(const ChannelRecord* list, uint32_t base, bool up);
// The row after or before row i of a list of count rows, wrapping around.
// The analog view's last two rows (the two A/V inputs) are not stepped to.
int StepRow(int row, int count, bool up, bool analogView, bool currentIsAnalog);

// The favourite-list record at a position among those that fit the view.
const ChannelRecord* FindFavoriteByPosition(const ChannelRecord* list, int position, int view);
bool FitsView(const ChannelRecord& record, int view);

// The sound card value of a volume level 0 to 25: the level's share of
// 65535, rounded up, in both 16-bit halves unless that speaker is off.
uint32_t VolumeValue(int level, bool leftOff, bool rightOff);

// --- Recorded files --------------------------------------------------------------

// The name a played file shows: its file name without extension.
CString PlayedFileBaseName(const CString& path);
// The part number of a split recording's file: k for "Name.-volume-0k.ext"
// (k of 2 or more), 0 for a main file.
int VolumeNumberOfPath(const CString& path);
// The path of part k (k of 2 or more) of the recording the path belongs to,
// or of its main file for k below 2. Only the file name changes; empty for a
// file name without extension.
CString VolumePartPath(const CString& path, int volume);

struct VolumeStep {
    CString path;   // the part to play next; empty: none
    int volume = 0; // the volume number afterwards
};
// The next (forward) or previous part of the playing file that exists:
// forward from the main file is part 2, from part k part k + 1; backward
// from part 2 the main file, from part k part k - 1, from the main file none.
VolumeStep FindVolumeFile(const CString& playingPath, int volume, bool forward,
                          const std::function<bool(const CString&)>& exists);

// --- Channel switching ---------------------------------------------------------

// What a typed number may grow to before a digit starts a new number
// (limit), and the highest digit that may start one (digitBound).
struct EntryLimits {
    uint32_t limit = 0;
    uint32_t digitBound = 0;
};
// With the favourite window shown the view's program count bounds a new
// digit; LCN numbering and the analog and FM views allow any number up to
// 999, as do an analog or FM program with the window hidden. Otherwise the
// highest favourite number is the limit.
EntryLimits ChannelEntryLimits(bool windowShown, int view, bool lcnSelect, uint32_t currentSourceType,
                               uint32_t highestNumber, uint32_t viewCount);

// The record of the list whose name follows (direction 0) or precedes
// (direction 1) the current record's name, ignoring case; past the end the
// search wraps to the smallest (0) or largest (1) name. The first record
// with that name; null for an empty list.
const ChannelRecord* FindNeighbourByName(const ChannelRecord* list, const ChannelRecord* current, int direction);

// The list kind after a scan from the kind bits of all receivers: exact
// compares one value of a single receiver family, otherwise any bit of a
// family counts (terrestrial, then satellite, then cable, the later
// winning). Other kinds keep the current list kind.
int ListKindAfterScan(uint32_t deviceKinds, int currentKind, bool exact);

// --- Play-control commands offered -------------------------------------------

// Pause: only while a file plays.
bool PauseOffered(int state);
// Time Shifting: live, running or paused time shift, outside graph modes 5
// and 6; not live on an analog program while the analog side records or
// shifts time (analogBusy).
bool TimeShiftingOffered(int state, int graphMode, bool analogBusy);
// Time-Shift Pause: Time Shifting's states and a playing or paused file,
// outside graph modes 5 and 6; in graph mode 1 on an analog program only
// while the analog side is idle.
bool TimeShiftPauseOffered(int state, int graphMode, bool analogProgram, bool analogBusy);
// Fast Forward and Backward: a playing file, running time shift or a fast
// mode, outside graph modes 2, 4, 5 and 6 and not on the H.264 decoder.
bool FastPlayOffered(int state, int graphMode, bool h264);
