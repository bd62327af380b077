// Playing the activated row of the channel list: whether the old playback or
// a recording is stopped first, which questions are asked and which record
// the frame plays. A plain decision over the facts the window gathers; the
// frame's operations and the questions go through the host, which also
// answers the state as it is after each of them.
#pragma once

#include "lumarq/ChannelRecord.h"
#include "skin/windows/FavoriteListRules.h"

// Device states of the active device.
constexpr int kFavStateNone = 0;
constexpr int kFavStateLive = 1;
constexpr int kFavStateStopped = 2;
constexpr int kFavStateRecording = 4;
constexpr int kFavStateTimeShift = 6;
constexpr int kFavStateTimeShiftTrick = 7;

// The answer of WM_FAVLIST_ROW_ACTIVATE: dealt with (played, refused by the
// user, nothing to do), or nothing could be played and the frame plays by
// its own means.
constexpr int kFavPlayDealtWith = 0;
constexpr int kFavPlayNothing = 10;

// Questions: "String93" (stop the recording?, No the default) and
// "String70" (leave time shift?).
constexpr const char* kFavAskStopRecording = "String93";
constexpr const char* kFavAskLeaveTimeShift = "String70";

class IFavPlayHost {
public:
    virtual ~IFavPlayHost() = default;
    // The state of the active device now.
    virtual int GetPlayState() = 0;
    // Yes/No with the question icon; `noByDefault` makes No the default.
    virtual bool AskYesNo(const char* languageKey, bool noByDefault) = 0;
    virtual void StopFmSearch() = 0;
    virtual void SetListPlay() = 0;
    // The window's and the view's current row.
    virtual void SetCurrentRow(int row) = 0;
    virtual void StopPlay() = 0;
    virtual void StartPlay(const ChannelRecord& record) = 0;
    // The active device's recording (StopRecord (-1)).
    virtual void StopRecord() = 0;
    // SetPlayState (1, no special device, active device).
    virtual void SetPlayStateLive() = 0;
    virtual void SetProgramPosition(int row) = 0;
    virtual void SetBroadcastMode(int view) = 0;
    virtual void ClearNumericEntry() = 0;
    virtual void SetChannelChange(bool on) = 0;
    virtual void SelectInFavoriteWindow(int channelNumber) = 0;
};

struct FavPlayFacts {
    // The first visible list's view in view order; 0 when none is visible.
    int view = 0;
    // The activation's item, or the selection mark when none came with it.
    int item = -1;
    // The list's first selected row; null when none.
    const FavRow* selected = nullptr;
    bool allDevicesStopped = true;
    bool multiWindow = false;
    bool separateWindow = false;
    // The frame's current-program copy; null when nothing was played yet.
    const ChannelRecord* playing = nullptr;
    FavSources sources;
};

// The handling of WM_FAVLIST_ROW_ACTIVATE once g_bPlayRequested is set and
// the frame is there: kFavPlayDealtWith or kFavPlayNothing. The record is
// found before anything stops: without one the answer is kFavPlayNothing
// and nothing is stopped. While the active device records and the layout is
// not busy with other devices, every view asks "String93" before it stops
// the recording; No stops nothing and selects the playing channel again. A
// digital service on the recorded transponder plays at once without
// stopping.
int PlayFavoriteRow(const FavPlayFacts& facts, IFavPlayHost& host);
