/*
 * Turns the activation of a channel list row into calls on the host: it finds the record, asks the
 * questions that stand in the way, stops what has to stop and starts playback. PlayFavoriteRow
 * makes the common checks and hands over to one of three routines, for the FM view, the analog
 * view and the remaining views. The facts are a snapshot taken beforehand, whereas the device
 * state is read from the host again after steps that may change it. Decisions that depend on a
 * stop or an answer must therefore use a fresh GetPlayState.
 */
#include "skin/windows/FavoriteRowPlay.h"

#include "framework/String.h"

namespace {

constexpr uint32_t kAnalogSource = 4;

bool IsTimeShift(int state) { return state == kFavStateTimeShift || state == kFavStateTimeShiftTrick; }

// Gives 0 when nothing has played yet, so a result equal to kAnalogSource also proves that
// f.playing is not null. PlayAnalog relies on this when it reads the playing channel's number.
uint32_t PlayingSourceType(const FavPlayFacts& f) { return f.playing ? f.playing->sourceType : 0; }

const ChannelRecord* FirstWithNumber(const ChannelRecord* list, int number) {
    for (const ChannelRecord* r = list; r; r = r->next)
        if (static_cast<int>(r->channelNumber) == number)
            return r;
    return nullptr;
}

bool SameName(const std::string& rowName, const ChannelRecord& record) {
    return CString(rowName).CompareNoCase(FavRowName(record).c_str()) == 0;
}

// The favourite with the row's name and number, else the first with its number.
const ChannelRecord* FindFavorite(const ChannelRecord* list, const std::string& name, int number) {
    // Numbers may repeat: with "News" and "Sport" both on 5, the row "sport" 5 finds the second.
    // If no name fits, the first record on 5 is taken.
    for (const ChannelRecord* r = list; r; r = r->next)
        if (static_cast<int>(r->channelNumber) == number && SameName(name, *r))
            return r;
    return FirstWithNumber(list, number);
}

bool SameTransponder(const ChannelRecord& a, const ChannelRecord& b) {
    return a.tuning.frequency == b.tuning.frequency && a.tuning.rate == b.tuning.rate &&
           a.tuning.modulation == b.tuning.modulation;
}

// "String93" before the active device's recording is lost. No keeps it and
// shows the playing channel in the list again.
bool ConfirmStopRecording(const FavPlayFacts& f, IFavPlayHost& host) {
    if (!host.AskYesNo(kFavAskStopRecording, true)) {
        if (f.playing)
            host.SelectInFavoriteWindow(static_cast<int>(f.playing->channelNumber));
        return false;
    }
    // Read again after the answer: if the recording has ended while the question was open, nothing
    // is stopped and the state is not overwritten, yet the caller still goes on.
    if (host.GetPlayState() == kFavStateRecording) {
        host.StopRecord();
        host.SetPlayStateLive();
    }
    return true;
}

int PlayFm(const FavPlayFacts& f, IFavPlayHost& host, bool layout, bool busy) {
    if (!f.selected)
        return kFavPlayNothing;
    const ChannelRecord* record = FirstWithNumber(f.sources.fm, FavRowNumber(*f.selected));
    if (!record)
        return kFavPlayNothing;
    if (host.GetPlayState() == kFavStateRecording && !busy && !ConfirmStopRecording(f, host))
        return kFavPlayDealtWith;
    // A confirmed stop leaves the device live rather than stopped, so this still ends the playback
    // before FM starts.
    if (host.GetPlayState() != kFavStateStopped && !layout)
        host.StopPlay();
    host.SetProgramPosition(f.item);
    host.SetBroadcastMode(kFavViewFm);
    host.ClearNumericEntry();
    host.StartPlay(*record);
    return kFavPlayDealtWith;
}

int PlayAnalog(const FavPlayFacts& f, IFavPlayHost& host, bool layout, bool busy) {
    if (!f.selected)
        return kFavPlayDealtWith;
    const int number = FavRowNumber(*f.selected);
    const int state = host.GetPlayState();
    if ((state == kFavStateLive || state == kFavStateRecording) && PlayingSourceType(f) == kAnalogSource &&
        static_cast<int>(f.playing->channelNumber) == number)
        return kFavPlayDealtWith;
    const bool input = number == kFavSVideoNumber || number == kFavCompositeNumber;
    // S-Video and Composite have no entry in the analog list, so their record is built here. It is
    // a local, valid only until this function returns.
    const ChannelRecord inputRecord = AvInputRecord(number, f.sources.analogSettings);
    const ChannelRecord* record = input ? &inputRecord : FirstWithNumber(f.sources.analog, number);
    if (!record)
        return kFavPlayNothing;
    if (!busy) {
        if (state == kFavStateRecording && !ConfirmStopRecording(f, host))
            return kFavPlayDealtWith;
        // Not the earlier `state`: after a confirmed stop the device is live (1), and the block
        // below is skipped. The old value 4 would lead to a needless StopPlay.
        const int now = host.GetPlayState();
        if (now != kFavStateLive && now != kFavStateStopped) {
            if (IsTimeShift(now) && !host.AskYesNo(kFavAskLeaveTimeShift, false))
                return kFavPlayDealtWith;
            if (!layout)
                host.StopPlay();
        }
    }
    host.SetProgramPosition(f.item);
    host.SetBroadcastMode(kFavViewAnalog);
    host.ClearNumericEntry();
    // Going from live playback of another source to a tuner channel stops first; from one live
    // analog channel to the next, or to an input row, playback starts directly.
    if (!input && host.GetPlayState() == kFavStateLive && PlayingSourceType(f) != kAnalogSource && !layout)
        host.StopPlay();
    host.StartPlay(*record);
    return kFavPlayDealtWith;
}

int PlayDigital(const FavPlayFacts& f, IFavPlayHost& host, bool layout, bool busy) {
    if (!f.selected)
        return kFavPlayNothing;
    const std::string& name = f.selected->name;
    const int number = FavRowNumber(*f.selected);
    const bool recording = host.GetPlayState() == kFavStateRecording;
    if (recording && f.playing && f.playing->sourceType != kAnalogSource && SameName(name, *f.playing))
        return kFavPlayDealtWith;
    const ChannelRecord* record = FindFavorite(f.sources.favorites, name, number);
    if (!record)
        return kFavPlayNothing;
    // The service lies on the transponder being recorded: the recording goes on.
    if (recording && f.playing && SameTransponder(*record, *f.playing)) {
        // Only StartPlay is called here; program position, broadcast mode and numeric entry stay
        // as they were.
        host.StartPlay(*record);
        return kFavPlayDealtWith;
    }
    // Asked before anything changes, as the analog view does; Yes leaves the
    // device live, so the channel then plays as from live.
    if (recording && !busy && !ConfirmStopRecording(f, host))
        return kFavPlayDealtWith;
    host.SetProgramPosition(f.item);
    host.SetBroadcastMode(f.view);
    host.ClearNumericEntry();
    const int state = host.GetPlayState();
    if (state != kFavStateLive && state != kFavStateStopped && !busy) {
        // Asked before the channel-change flag is set, so that No leaves it clear.
        if (!layout && IsTimeShift(state) && !host.AskYesNo(kFavAskLeaveTimeShift, false))
            return kFavPlayDealtWith;
        host.SetChannelChange(true);
        if (!layout)
            host.StopPlay();
        const int after = host.GetPlayState();
        // The flag stays set only if the device really stopped. In a layout StopPlay was not
        // called, so time shift (6) is still 6 here: the flag is cleared and nothing is played.
        if (after != kFavStateStopped) {
            host.SetChannelChange(false);
            if (after != kFavStateLive)
                return kFavPlayDealtWith;
        }
    }
    host.StartPlay(*record);
    return kFavPlayDealtWith;
}

}  // namespace

int PlayFavoriteRow(const FavPlayFacts& f, IFavPlayHost& host) {
    const bool layout = f.multiWindow || f.separateWindow;
    // Busy needs both a layout with several windows and a running device; with a single window it
    // is false whatever plays. When true, the routines skip their questions.
    const bool busy = !f.allDevicesStopped && layout;
    host.StopFmSearch();
    host.SetListPlay();
    if (FavViewIndex(f.view) < 0)
        return kFavPlayNothing;
    if (host.GetPlayState() == kFavStateNone)
        return kFavPlayDealtWith;
    if (f.item < 0)
        return kFavPlayNothing;
    host.SetCurrentRow(f.item);
    if (f.view == kFavViewFm)
        return PlayFm(f, host, layout, busy);
    if (f.view == kFavViewAnalog)
        return PlayAnalog(f, host, layout, busy);
    return PlayDigital(f, host, layout, busy);
}
