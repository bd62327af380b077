// Which record a typed number selects, and the record the A/V-DVB command
// plays next.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "app/AvDvbSwitch.h"
#include "app/ProgramByNumber.h"

namespace {

// Records chained in the order made; the fixture owns them.
class Chain {
public:
    // Appends a record and links the one before it to it, so walking next from Head() visits the
    // records in call order. The zeroing leaves next null, which ends the list until a later Add.
    // The name is copied without a length check and has to fit programName. The returned pointer
    // stays good for as long as the Chain lives, so a test can go on filling in the record.
    ChannelRecord* Add(uint32_t sourceType, uint32_t number, const char* name, uint8_t scrambled = 0,
                       int32_t videoPid = 0x100) {
        // A deque keeps its elements in place when it grows at the end; a vector could move them
        // and leave next and the returned pointers dangling.
        records_.emplace_back();
        ChannelRecord& r = records_.back();
        std::memset(&r, 0, sizeof r);
        r.sourceType = sourceType;
        r.channelNumber = number;
        std::strcpy(r.service1.programName, name);
        r.service1.scrambled = scrambled;
        r.service1.videoPid = videoPid;
        if (records_.size() > 1) {
            records_[records_.size() - 2].next = &r;
        }
        return &r;
    }
    const ChannelRecord* Head() const { return records_.empty() ? nullptr : &records_.front(); }

private:
    std::deque<ChannelRecord> records_;
};

// The text lies inside the record. When the choice owns a made record, the text goes with it, so a
// choice passed in as a temporary allows a comparison only within the same expression.
const char* NameOf(const ProgramChoice& choice) {
    return choice.record ? choice.record->service1.programName : "(none)";
}

// Number 9 stands on three records that differ in source type, scrambling and video PID, so the
// name found tells which filter the view applied. The first match in chain order wins: view 2
// skips the scrambled Pay Nine and stops at Free Nine before reaching Cable Nine.
TEST(FindProgramByNumber, ViewsListsAndLcn) {
    Chain favourites;
    favourites.Add(1, 7, "Sat Seven");
    favourites.Add(3, 12, "007 Terrestrial");
    favourites.Add(1, 9, "Pay Nine", 1);
    favourites.Add(3, 9, "Free Nine", 0, 0);
    favourites.Add(2, 9, "Cable Nine");
    // With LCN on, terrestrial names are matched by three leading digits: 7 takes 007 Terrestrial
    // although its channel number is 12. This name begins with a zero but not with three digits,
    // so asking for 0 must not select it.
    favourites.Add(3, 13, "0x7 Odd");
    Chain analog;
    analog.Add(4, 5, "Analog Five");
    Chain fm;
    fm.Add(10, 5, "FM Five");
    const ProgramLists lists{favourites.Head(), analog.Head(), fm.Head()};

    const struct {
        const char* name;
        int number;
        bool visible;
        // The meaning depends on visible: view 4 is the analog list while the window is hidden,
        // and favourites without video while it is shown.
        int view;
        int lcn;
        const char* found;
    } cases[] = {
        {"LCN 7 finds the terrestrial 007, never the satellite 7", 7, false, 0, 1, "007 Terrestrial"},
        {"LCN needs three digits", 0, false, 0, 1, "(none)"},
        {"without LCN by channel number", 7, false, 0, 0, "Sat Seven"},
        {"hidden window, view 4 is the analog list", 5, false, 4, 0, "Analog Five"},
        {"hidden window, view 10 is the FM list", 5, false, 10, 0, "FM Five"},
        {"view 1: scrambled only", 9, true, 1, 0, "Pay Nine"},
        {"view 2: free only", 9, true, 2, 0, "Free Nine"},
        {"view 3: with video", 9, true, 3, 0, "Pay Nine"},
        {"view 4: without video", 9, true, 4, 0, "Free Nine"},
        {"view 5: satellite", 9, true, 5, 0, "Pay Nine"},
        {"view 6: cable", 9, true, 6, 0, "Cable Nine"},
        {"view 7: terrestrial", 9, true, 7, 0, "Free Nine"},
        {"view 9 finds nothing", 9, true, 9, 0, "(none)"},
        {"shown analog view by channel number, also with LCN", 5, true, 8, 1, "Analog Five"},
        {"shown FM view", 5, true, 10, 0, "FM Five"},
        {"no such number", 42, true, 1, 0, "(none)"},
    };
    for (const auto& c : cases) {
        ProgramLookup lookup;
        lookup.favouriteWindowVisible = c.visible;
        lookup.listView = c.view;
        lookup.lcnSelect = c.lcn;
        const ProgramChoice choice = FindProgramByNumber(c.number, lookup, lists);
        EXPECT_STREQ(c.found, NameOf(choice)) << c.name;
        // A record found in a list still belongs to that list, so the choice owns nothing.
        EXPECT_FALSE(choice.made) << c.name;
    }
    EXPECT_STREQ("(none)", NameOf(FindProgramByNumber(7, {}, {})));
}

// The lists passed are empty, so the records for 998 and 999 can only have been built on the spot
// from the number and avInput: its 3 returns as deviceSlot and its 0x10 as tuning.rate.
TEST(FindProgramByNumber, InputNumbersMakeRecordsInTheAnalogView) {
    ProgramLookup lookup;
    lookup.favouriteWindowVisible = true;
    lookup.listView = 8;
    lookup.avInput = {3, 0x10, 5};
    const struct {
        int number;
        const char* name;
    } cases[] = {{998, "S-VIDEO"}, {999, "Composite"}};
    for (const auto& c : cases) {
        const ProgramChoice choice = FindProgramByNumber(c.number, lookup, {});
        ASSERT_TRUE(choice.made);
        // The choice both owns the record and points to it, so r below is good only while choice
        // is in scope.
        ASSERT_EQ(choice.made.get(), choice.record);
        const ChannelRecord& r = *choice.record;
        EXPECT_STREQ(c.name, r.service1.programName);
        EXPECT_STREQ(c.name, r.service2.nameCopy);
        EXPECT_STREQ("", r.secondName);
        EXPECT_EQ(4u, r.sourceType);
        EXPECT_EQ(static_cast<uint32_t>(c.number), r.channelNumber);
        EXPECT_EQ(static_cast<uint32_t>(c.number), r.service1.inputCode);
        EXPECT_EQ(3u, r.deviceSlot);
        EXPECT_EQ(1, r.service1.videoPid);
        EXPECT_EQ(1, r.service2.streamKind);
        EXPECT_EQ(0, r.service1.scrambled);
        EXPECT_EQ(0, r.service2.conditionalAccess);
        EXPECT_EQ(0x10, r.tuning.rate);
        EXPECT_EQ(1, r.tuning.lnbType);
    }
    lookup.listView = 1;
    EXPECT_FALSE(FindProgramByNumber(998, lookup, {}).record);
}

// The cycle runs digital, analog, S-Video, Composite, FM and back to digital. A source without
// records is passed over, as when Composite goes straight to digital because there are no FM
// stations.
TEST(AvDvbSwitch, TheSourceCycles) {
    Chain favourites;
    favourites.Add(1, 1, "Fav One");
    favourites.Add(1, 2, "Fav Two");
    Chain analog;
    analog.Add(4, 21, "Ana 21");
    analog.Add(4, 22, "Ana 22");
    Chain fm;
    fm.Add(10, 1, "FM One");
    ChannelRecord* tunedFm = fm.Add(10, 2, "FM Two");
    // identity1 tells a tuned station from an untuned one: untunedFm keeps the 0 from Add and is
    // passed over for the head of the FM list.
    tunedFm->service1.identity1 = 99050000;
    Chain untuned;
    ChannelRecord* untunedFm = untuned.Add(10, 3, "FM Three");

    const ProgramLists full{favourites.Head(), analog.Head(), fm.Head()};
    const ProgramLists noFm{favourites.Head(), analog.Head(), nullptr};
    const ProgramLists analogOnly{nullptr, analog.Head(), nullptr};
    const struct {
        const char* name;
        int mode;
        ProgramLists lists;
        const ChannelRecord* lastFm;
        // -1 means there is no last channel and lets the choice fall back to the first favourite,
        // whereas 7, which no favourite carries, gives an empty choice.
        int lastDigital, lastAnalog;
        const char* next;
    } cases[] = {
        {"none: the last digital channel", kSourceNone, full, nullptr, 2, -1, "Fav Two"},
        {"none: the last digital channel missing gives nothing", kSourceNone, full, nullptr, 7, -1, "(none)"},
        {"none: no last digital channel, the first favourite", kSourceNone, full, nullptr, -1, -1, "Fav One"},
        {"none without favourites: the last analog channel", kSourceNone, analogOnly, nullptr, -1, 22, "Ana 22"},
        {"none without any list: S-Video", kSourceNone, {}, nullptr, -1, -1, "S-VIDEO"},
        {"digital: the first analog channel", kSourceDigital, full, nullptr, 2, 22, "Ana 21"},
        {"digital without analog list: S-Video", kSourceDigital, {favourites.Head(), nullptr, nullptr}, nullptr, 2,
         -1, "S-VIDEO"},
        {"analog TV: S-Video", kSourceAnalogTv, full, nullptr, 2, 22, "S-VIDEO"},
        {"S-Video: Composite", kSourceSVideo, full, nullptr, 2, 22, "Composite"},
        {"Composite: the tuned last FM station", kSourceComposite, full, tunedFm, 2, 22, "FM Two"},
        {"Composite: the last FM station untuned, the first", kSourceComposite, full, untunedFm, 2, 22, "FM One"},
        {"Composite without FM stations: digital", kSourceComposite, noFm, nullptr, 1, 22, "Fav One"},
        {"FM: digital", kSourceFmRadio, full, tunedFm, 2, 22, "Fav Two"},
        {"unknown mode: S-Video", 9, full, nullptr, 2, 22, "S-VIDEO"},
    };
    for (const auto& c : cases) {
        AvDvbFacts facts;
        facts.sourceMode = c.mode;
        facts.lists = c.lists;
        facts.lastFm = c.lastFm;
        facts.lastDigitalNumber = c.lastDigital;
        facts.lastAnalogNumber = c.lastAnalog;
        EXPECT_STREQ(c.next, NameOf(ChooseAvDvbNext(facts))) << c.name;
    }
}

}  // namespace
