// Playing an activated row of the channel list: what is stopped, what is
// asked and what plays, for every view, device state and layout.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "skin/tests/FavoriteFixtures.h"
#include "skin/windows/FavoriteRowPlay.h"

namespace {

using favtest::RecordChain;
using favtest::RecordSpec;

// Records each call; stopping leaves the device stopped, playing makes it
// live, unless the script says the stop fails.
class FakeHost : public IFavPlayHost {
public:
    // The code under test reads this through GetPlayState, and the calls below change it. A step
    // that follows a stop therefore sees the new state, as it would with a device.
    int state = kFavStateLive;
    bool stopFails = false;
    // Replies are used from the front, one per question, so they must stand in the order in which
    // the questions are expected.
    std::deque<bool> answers;
    // One shared log for all calls, so a test compares their order as well as their presence.
    std::vector<std::string> calls;

    // Reading the state is not logged, so the expected call lists do not depend on how often it is
    // read.
    int GetPlayState() override { return state; }
    // The log entry holds the text key and the default button. That is how the cases tell the
    // recording question, "ask String93 (No default)", from the time shift question, "ask
    // String70".
    bool AskYesNo(const char* key, bool noByDefault) override {
        calls.push_back(std::string("ask ") + key + (noByDefault ? " (No default)" : ""));
        // Calling front() on an empty deque is undefined, so a question without a scripted answer
        // fails the test and counts as No.
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question " << key;
            return false;
        }
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void StopFmSearch() override { calls.push_back("stop FM search"); }
    void SetListPlay() override { calls.push_back("list play"); }
    void SetCurrentRow(int row) override { calls.push_back("current row " + std::to_string(row)); }
    // With stopFails set, the attempt is still logged but the state stays as it was. The caller
    // can notice the failure only by reading the state again.
    void StopPlay() override {
        calls.push_back("stop play");
        if (!stopFails)
            state = kFavStateStopped;
    }
    void StartPlay(const ChannelRecord& r) override {
        // The number and the first service's name are enough to tell the fixture records apart:
        // the two with number 5 differ in name.
        calls.push_back("play " + std::to_string(r.channelNumber) + " " + r.service1.programName);
        state = kFavStateLive;
    }
    // Stopping the recording does not change the state here. It stays at recording until
    // SetPlayStateLive is called, so the expected lists show "state live" right after "stop
    // record".
    void StopRecord() override { calls.push_back("stop record"); }
    void SetPlayStateLive() override {
        calls.push_back("state live");
        state = kFavStateLive;
    }
    void SetProgramPosition(int row) override { calls.push_back("position " + std::to_string(row)); }
    void SetBroadcastMode(int view) override { calls.push_back("mode " + std::to_string(view)); }
    void ClearNumericEntry() override { calls.push_back("clear entry"); }
    void SetChannelChange(bool on) override { calls.push_back(on ? "channel change on" : "channel change off"); }
    void SelectInFavoriteWindow(int number) override { calls.push_back("select " + std::to_string(number)); }
};

using Calls = std::vector<std::string>;

// Every activation starts alike once it has the frame.
Calls Begin(std::initializer_list<std::string> rest) {
    // Cases that give up early, such as the one without a visible list, expect exactly these two
    // calls and nothing after them.
    Calls c{"stop FM search", "list play"};
    c.insert(c.end(), rest.begin(), rest.end());
    return c;
}

// The records the rows are looked up in. Order matters: Alpha stands before Beta under the same
// number 5, so a lookup by number alone finds Alpha.
struct Lists {
    RecordChain favourites, fm, analog;
    Lists() {
        favourites.Add(RecordSpec(5, "Alpha").Tuned(11000, 27500, 0));
        // Beta differs from the playing program's 11000/27500/0 in the first and third tuning
        // values, Delta below only in the second. Alpha and Gamma match it fully.
        favourites.Add(RecordSpec(5, "Beta").Tuned(12000, 27500, 1));
        favourites.Add(RecordSpec(7, "Gamma").Tuned(11000, 27500, 0));  // the recorded transponder
        favourites.Add(RecordSpec(8, "Delta").Tuned(11000, 22000, 0));
        // 89050000 Hz is the 89.05 MHz that the FM test writes into its row's name.
        fm.Add(RecordSpec(3, "Radio Drei").Hz(89050000));
        analog.Add(RecordSpec(21, "Analog 21").Source(4));
        analog.Add(RecordSpec(22, "Analog 22").Source(4));
    }
    // The result refers to the chains of this object, so the Lists must stay alive while the
    // sources are in use.
    FavSources Sources() const {
        FavSources s;
        s.favorites = favourites.First();
        s.fm = fm.First();
        s.analog = analog.First();
        s.hasAnalogSource = true;
        return s;
    }
};

// The number is stored as text, as the row type wants it. The name may be empty: the FM and analog
// cases use that to show that the number is enough there.
FavRow Row(int number, const char* name) {
    FavRow r;
    r.number = std::to_string(number);
    r.name = name;
    return r;
}

// One activation and what must come of it. The cases fill this by position, so a new member
// belongs at the end with a default; anywhere else it would shift the values of the existing
// cases.
struct Case {
    const char* what;
    int view;
    int state;
    FavRow row;
    bool layout = false;             // multi-window layout on
    bool othersPlaying = false;      // not every device stopped
    // Replies for the fake host. Left empty, it states that no question may be asked.
    std::deque<bool> answers = {};
    int result = kFavPlayDealtWith;
    Calls calls = {};
    bool stopFails = false;
    // The row index in the list, not the channel number. It comes back in the log as "current row
    // 4" and "position 4".
    int item = 4;
    // When false, no row is handed over at all, although the case still carries one.
    bool selected = true;
};

// Runs one case on a new host and new lists, so nothing a case stops or plays can reach the next
// one.
void Check(const Case& c, const ChannelRecord* playing) {
    SCOPED_TRACE(c.what);
    const Lists lists;
    FakeHost host;
    host.state = c.state;
    host.answers = c.answers;
    host.stopFails = c.stopFails;
    FavPlayFacts f;
    f.view = c.view;
    f.item = c.item;
    // The pointer refers to the row inside the case, which outlives the call.
    f.selected = c.selected ? &c.row : nullptr;
    f.multiWindow = c.layout;
    // The case states the opposite fact. A busy layout, where recording and time shift go
    // untouched, needs both layout and othersPlaying; a layout with every device stopped still
    // asks about a recording.
    f.allDevicesStopped = !c.othersPlaying;
    f.playing = playing;
    f.sources = lists.Sources();
    f.sources.analogSettings = FavAnalogSettings{1, 2, 0};
    EXPECT_EQ(c.result, PlayFavoriteRow(f, host));
    // The whole list is compared, so an extra call fails the case just as a missing or misplaced
    // one does.
    EXPECT_EQ(c.calls, host.calls);
    // A leftover answer means that an expected question never came. AskYesNo catches the opposite,
    // a question too many.
    EXPECT_TRUE(host.answers.empty()) << "questions not asked";
}

// The program playing now: Gamma, digital, on 11000/27500/0.
ChannelRecord Playing(uint32_t sourceType, int number, const char* name) {
    // The chain is local and ends with this function, so the record is returned as a copy.
    RecordChain c;
    ChannelRecord r = c.Add(RecordSpec(number, name).Source(sourceType).Tuned(11000, 27500, 0));
    // Cleared so that the copy does not point into the chain that is about to go.
    r.next = nullptr;
    return r;
}

// Cases in which nothing plays. They fix how far the work gets: without a visible list, a state or
// a row index not even the current row is set, while a missing selection or record is noticed
// after that.
TEST(FavoriteRowPlay, NothingToPlay) {
    const ChannelRecord playing = Playing(1, 7, "Gamma");
    // The result differs by view when nothing is selected: the digital and FM views report
    // kFavPlayNothing, the analog view kFavPlayDealtWith. The recording and time shift cases have
    // no answers, so they also prove that a failed lookup comes before any question.
    const Case cases[] = {
        {"no list is visible", 0, kFavStateLive, Row(5, "Alpha"), false, false, {}, kFavPlayNothing, Begin({})},
        {"no state", 3, kFavStateNone, Row(5, "Alpha"), false, false, {}, kFavPlayDealtWith, Begin({})},
        {"no row", 3, kFavStateLive, Row(5, "Alpha"), false, false, {}, kFavPlayNothing, Begin({}), false, -1},
        {"digital, nothing selected", 3, kFavStateLive, Row(5, "Alpha"), false, false, {}, kFavPlayNothing,
         Begin({"current row 4"}), false, 4, false},
        {"FM, nothing selected", kFavViewFm, kFavStateLive, Row(3, ""), false, false, {}, kFavPlayNothing,
         Begin({"current row 4"}), false, 4, false},
        {"analog, nothing selected", kFavViewAnalog, kFavStateLive, Row(21, ""), false, false, {},
         kFavPlayDealtWith, Begin({"current row 4"}), false, 4, false},
        // No record: nothing is stopped, whatever the state.
        {"digital, no record, recording", 3, kFavStateRecording, Row(99, "Nowhere"), false, false, {},
         kFavPlayNothing, Begin({"current row 4"})},
        {"digital, no record, time shift", 3, kFavStateTimeShift, Row(99, "Nowhere"), false, false, {},
         kFavPlayNothing, Begin({"current row 4"})},
        {"FM, no record", kFavViewFm, kFavStateLive, Row(4, "Gone"), false, false, {}, kFavPlayNothing,
         Begin({"current row 4"})},
        {"analog, no record, recording", kFavViewAnalog, kFavStateRecording, Row(30, "Gone"), false, false, {},
         kFavPlayNothing, Begin({"current row 4"})},
    };
    for (const Case& c : cases)
        Check(c, &playing);
}

// Covers lookup by number and name, then recording and time shift. A recording asks only when the
// chosen row needs other tuning values: Alpha shares 11000/27500/0 with Gamma and plays at once,
// while Delta has 22000 in second place and asks.
TEST(FavoriteRowPlay, DigitalViews) {
    const ChannelRecord playing = Playing(1, 7, "Gamma");
    // The place of the question matters. For a recording it comes before position, mode and entry,
    // so No leaves those alone and selects the playing number 7 again. For a time shift it comes
    // after them, so No leaves them already changed.
    const Case cases[] = {
        {"live: plays without stopping", 3, kFavStateLive, Row(8, "Delta"), false, false, {}, kFavPlayDealtWith,
         Begin({"current row 4", "position 4", "mode 3", "clear entry", "play 8 Delta"})},
        {"stopped", 5, kFavStateStopped, Row(8, "Delta"), false, false, {}, kFavPlayDealtWith,
         Begin({"current row 4", "position 4", "mode 5", "clear entry", "play 8 Delta"})},
        {"the name picks among equal numbers, case ignored", 1, kFavStateLive, Row(5, "bETA"), false, false, {},
         kFavPlayDealtWith, Begin({"current row 4", "position 4", "mode 1", "clear entry", "play 5 Beta"})},
        {"an unknown name takes the first with the number", 1, kFavStateLive, Row(5, "Omega"), false, false, {},
         kFavPlayDealtWith, Begin({"current row 4", "position 4", "mode 1", "clear entry", "play 5 Alpha"})},
        {"recording: the recorded transponder plays at once", 2, kFavStateRecording, Row(5, "Alpha"), false, false,
         {}, kFavPlayDealtWith, Begin({"current row 4", "play 5 Alpha"})},
        {"recording: the playing program itself", 2, kFavStateRecording, Row(7, "GAMMA"), false, false, {},
         kFavPlayDealtWith, Begin({"current row 4"})},
        {"recording, another transponder, No keeps it", 2, kFavStateRecording, Row(8, "Delta"), false, false,
         {false}, kFavPlayDealtWith, Begin({"current row 4", "ask String93 (No default)", "select 7"})},
        {"recording, another transponder, Yes", 2, kFavStateRecording, Row(8, "Delta"), false, false, {true},
         kFavPlayDealtWith,
         Begin({"current row 4", "ask String93 (No default)", "stop record", "state live", "position 4", "mode 2",
                "clear entry", "play 8 Delta"})},
        {"recording with a layout on but every device stopped asks too", 2, kFavStateRecording, Row(8, "Delta"),
         true, false, {false}, kFavPlayDealtWith, Begin({"current row 4", "ask String93 (No default)", "select 7"})},
        {"recording in a busy multi-window layout stops nothing", 2, kFavStateRecording, Row(8, "Delta"), true,
         true, {}, kFavPlayDealtWith, Begin({"current row 4", "position 4", "mode 2", "clear entry", "play 8 Delta"})},
        {"time shift, No", 3, kFavStateTimeShift, Row(8, "Delta"), false, false, {false}, kFavPlayDealtWith,
         Begin({"current row 4", "position 4", "mode 3", "clear entry", "ask String70"})},
        {"time shift, Yes", 3, kFavStateTimeShiftTrick, Row(8, "Delta"), false, false, {true}, kFavPlayDealtWith,
         Begin({"current row 4", "position 4", "mode 3", "clear entry", "ask String70", "channel change on",
                "stop play", "play 8 Delta"})},
        {"time shift in a busy layout plays at once", 3, kFavStateTimeShift, Row(8, "Delta"), true, true, {},
         kFavPlayDealtWith, Begin({"current row 4", "position 4", "mode 3", "clear entry", "play 8 Delta"})},
        {"a stop that fails plays nothing", 3, kFavStateTimeShift, Row(8, "Delta"), false, false, {true},
         kFavPlayDealtWith,
         Begin({"current row 4", "position 4", "mode 3", "clear entry", "ask String70", "channel change on",
                "stop play", "channel change off"}),
         true},
    };
    for (const Case& c : cases)
        Check(c, &playing);
}

// The FM view stops a live or time-shifted device before setting position and mode, and does not
// ask about a time shift. Only a running recording brings up a question.
TEST(FavoriteRowPlay, FmView) {
    const ChannelRecord playing = Playing(1, 7, "Gamma");
    // After Yes to the recording question the state is live, which is why the same list also holds
    // "stop play". A layout leaves out the stop even when every device is stopped, unlike the
    // recording question.
    const Case cases[] = {
        {"live", kFavViewFm, kFavStateLive, Row(3, "Radio Drei [89.05MHZ]"), false, false, {}, kFavPlayDealtWith,
         Begin({"current row 4", "stop play", "position 4", "mode 10", "clear entry", "play 3 Radio Drei"})},
        {"stopped", kFavViewFm, kFavStateStopped, Row(3, ""), false, false, {}, kFavPlayDealtWith,
         Begin({"current row 4", "position 4", "mode 10", "clear entry", "play 3 Radio Drei"})},
        {"time shift never asks", kFavViewFm, kFavStateTimeShift, Row(3, ""), false, false, {}, kFavPlayDealtWith,
         Begin({"current row 4", "stop play", "position 4", "mode 10", "clear entry", "play 3 Radio Drei"})},
        {"a layout stops nothing", kFavViewFm, kFavStateLive, Row(3, ""), true, false, {}, kFavPlayDealtWith,
         Begin({"current row 4", "position 4", "mode 10", "clear entry", "play 3 Radio Drei"})},
        {"recording, No keeps it", kFavViewFm, kFavStateRecording, Row(3, ""), false, false, {false},
         kFavPlayDealtWith, Begin({"current row 4", "ask String93 (No default)", "select 7"})},
        {"recording, Yes", kFavViewFm, kFavStateRecording, Row(3, ""), false, false, {true}, kFavPlayDealtWith,
         Begin({"current row 4", "ask String93 (No default)", "stop record", "state live", "stop play", "position 4",
                "mode 10", "clear entry", "play 3 Radio Drei"})},
        {"recording in a busy layout", kFavViewFm, kFavStateRecording, Row(3, ""), true, true, {},
         kFavPlayDealtWith, Begin({"current row 4", "position 4", "mode 10", "clear entry", "play 3 Radio Drei"})},
    };
    for (const Case& c : cases)
        Check(c, &playing);
}

// The expected calls depend on what is playing, so the cases run in two groups: first with a
// digital program, then with an analog one.
TEST(FavoriteRowPlay, AnalogView) {
    const ChannelRecord digital = Playing(1, 7, "Gamma");
    // Source type 4 is the one the analog records carry, and number 21 is the first of them.
    const ChannelRecord analog = Playing(4, 21, "Analog 21");
    // From a live digital program the stop comes after the entry is cleared and just before
    // playing. In a time shift the question and the stop come first, so No leaves position and
    // mode untouched. Rows 998 and 999 are in none of the lists and still play.
    const Case fromDigital[] = {
        {"live digital: stops, then plays", kFavViewAnalog, kFavStateLive, Row(22, ""), false, false, {},
         kFavPlayDealtWith,
         Begin({"current row 4", "position 4", "mode 8", "clear entry", "stop play", "play 22 Analog 22"})},
        {"a layout stops nothing", kFavViewAnalog, kFavStateLive, Row(22, ""), true, false, {}, kFavPlayDealtWith,
         Begin({"current row 4", "position 4", "mode 8", "clear entry", "play 22 Analog 22"})},
        {"recording, No keeps it", kFavViewAnalog, kFavStateRecording, Row(22, ""), false, false, {false},
         kFavPlayDealtWith, Begin({"current row 4", "ask String93 (No default)", "select 7"})},
        {"recording, Yes", kFavViewAnalog, kFavStateRecording, Row(22, ""), false, false, {true}, kFavPlayDealtWith,
         Begin({"current row 4", "ask String93 (No default)", "stop record", "state live", "position 4", "mode 8",
                "clear entry", "stop play", "play 22 Analog 22"})},
        {"recording in a busy layout", kFavViewAnalog, kFavStateRecording, Row(22, ""), true, true, {},
         kFavPlayDealtWith, Begin({"current row 4", "position 4", "mode 8", "clear entry", "play 22 Analog 22"})},
        {"time shift, No", kFavViewAnalog, kFavStateTimeShift, Row(22, ""), false, false, {false}, kFavPlayDealtWith,
         Begin({"current row 4", "ask String70"})},
        {"time shift, Yes", kFavViewAnalog, kFavStateTimeShift, Row(22, ""), false, false, {true},
         kFavPlayDealtWith,
         Begin({"current row 4", "ask String70", "stop play", "position 4", "mode 8", "clear entry",
                "play 22 Analog 22"})},
        {"S-Video", kFavViewAnalog, kFavStateStopped, Row(998, "S-VIDEO"), false, false, {}, kFavPlayDealtWith,
         Begin({"current row 4", "position 4", "mode 8", "clear entry", "play 998 S-VIDEO"})},
        {"Composite while live", kFavViewAnalog, kFavStateLive, Row(999, "Composite"), false, false, {},
         kFavPlayDealtWith, Begin({"current row 4", "position 4", "mode 8", "clear entry", "play 999 Composite"})},
    };
    for (const Case& c : fromDigital)
        Check(c, &digital);
    // With an analog program playing, row 21 is recognised by number alone, since its name is
    // empty here, and nothing further happens. Row 22 plays without a stop, unlike from a digital
    // program. While recording, No goes back to 21, the number of the playing record.
    const Case fromAnalog[] = {
        {"the program already playing", kFavViewAnalog, kFavStateLive, Row(21, ""), false, false, {},
         kFavPlayDealtWith, Begin({"current row 4"})},
        {"the program already recording", kFavViewAnalog, kFavStateRecording, Row(21, ""), false, false, {},
         kFavPlayDealtWith, Begin({"current row 4"})},
        {"another analog channel plays without stopping", kFavViewAnalog, kFavStateLive, Row(22, ""), false, false,
         {}, kFavPlayDealtWith, Begin({"current row 4", "position 4", "mode 8", "clear entry", "play 22 Analog 22"})},
        {"recording, No selects the playing channel", kFavViewAnalog, kFavStateRecording, Row(22, ""), false,
         false, {false}, kFavPlayDealtWith, Begin({"current row 4", "ask String93 (No default)", "select 21"})},
    };
    for (const Case& c : fromAnalog)
        Check(c, &analog);
}

// The input rows have no record in the lists, so the record to play is built from the row and the
// analog settings. The call log cannot show those fields, so this test keeps the record itself.
TEST(FavoriteRowPlay, InputRowsCarryTheAnalogSettings) {
    const Lists lists;
    struct Capture : FakeHost {
        ChannelRecord played{};
        // Takes a copy, because the reference need not stay valid after the call. It replaces the
        // logging version, so nothing is logged for playing and the state does not turn live.
        void StartPlay(const ChannelRecord& r) override { played = r; }
    } host;
    // A stopped device avoids both questions and the stop, which leaves StartPlay as the step of
    // interest.
    host.state = kFavStateStopped;
    const FavRow row = Row(998, "S-VIDEO");
    FavPlayFacts f;
    f.view = kFavViewAnalog;
    f.item = 7;
    f.selected = &row;
    f.sources = lists.Sources();
    // Three different values, so that a mix-up shows: 2 must arrive as the device slot, 0x20 as
    // the rate and 1 as the LNB type.
    f.sources.analogSettings = FavAnalogSettings{2, 0x20, 1};
    EXPECT_EQ(kFavPlayDealtWith, PlayFavoriteRow(f, host));
    // The row's number text "998" becomes the numeric input code, and the row's name is copied
    // into the second service.
    EXPECT_EQ(998u, host.played.service1.inputCode);
    EXPECT_STREQ("S-VIDEO", host.played.service2.nameCopy);
    EXPECT_EQ(2u, host.played.deviceSlot);
    EXPECT_EQ(0x20, host.played.tuning.rate);
    EXPECT_EQ(1, host.played.tuning.lnbType);
}

}  // namespace
