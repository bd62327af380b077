// The record the A/V-DVB command plays next: the source cycles digital ->
// analog TV -> S-Video -> Composite -> FM radio (only with FM stations) ->
// digital.
#pragma once

#include "app/ProgramByNumber.h"

// The frame's source mode, as the last start set it.
enum AvDvbSource { kSourceNone = 0, kSourceDigital = 1, kSourceAnalogTv = 2, kSourceSVideo = 3,
                   kSourceComposite = 4, kSourceFmRadio = 5 };

constexpr int kNoChannelNumber = -1;

struct AvDvbFacts {
    int sourceMode = kSourceNone;
    ProgramLists lists;
    const ChannelRecord* lastFm = nullptr;    // the frame's last FM record, if any
    int lastDigitalNumber = kNoChannelNumber;
    int lastAnalogNumber = kNoChannelNumber;
    AvInputValues avInput;
};

// The next record, or none when the digital record asked for is not in the
// favourite list. An FM record counts as tuned when its frequency is set.
ProgramChoice ChooseAvDvbNext(const AvDvbFacts& facts);
