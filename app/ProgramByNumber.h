// Which program a typed number selects, and the made-up records of the two
// A/V inputs (998 S-Video, 999 Composite) that no list holds.
#pragma once

#include <memory>

#include "lumarq/ChannelRecord.h"

constexpr int kSVideoNumber = 998;
constexpr int kCompositeNumber = 999;

// What a made-up A/V input record takes from the frame.
struct AvInputValues {
    int deviceSlot = 0;     // the analog device ("AV Device")
    int videoStandard = 0;  // the frame's A/V video standard
    int inputFlag = 0;      // the frame's A/V input (audio) choice; stored as 0 or 1
};

// A zeroed record of input 998 or 999: name and name copy "S-VIDEO" or
// "Composite", source type 4, video PID 1, stream kind 1, shown.
std::unique_ptr<ChannelRecord> MakeAvInputRecord(int number, const AvInputValues& values);

// The heads of the frame's record chains (null when a list is empty).
struct ProgramLists {
    const ChannelRecord* favourite = nullptr;
    const ChannelRecord* analog = nullptr;
    const ChannelRecord* fm = nullptr;
};

// A record found in a list, or one made for the caller (record then points
// at made).
struct ProgramChoice {
    const ChannelRecord* record = nullptr;
    std::unique_ptr<ChannelRecord> made;
};

struct ProgramLookup {
    bool favouriteWindowVisible = false;
    int listView = 0;   // the favourite window's view: 1-7 favourites, 8 analog, 10 FM
    int lcnSelect = 0;  // "LcnSelect": 1 matches terrestrial names that begin with the number
    AvInputValues avInput;
};

// The first record that the number selects in the list the view names
// (views 1-7 consider only the favourites that fit them), or none. With LCN
// numbering a terrestrial record matches when its name begins with three
// digits that give the number ("007" for 7); otherwise, and always in the
// shown analog (8) and FM (10) views, a record matches by channel number.
// 998 and 999 in the shown analog view make an A/V input record.
ProgramChoice FindProgramByNumber(int number, const ProgramLookup& lookup, const ProgramLists& lists);
