// The counts of the favourite list that the information display shows.
#pragma once

#include "lumarq/ChannelRecord.h"

struct FavoriteProgramCounts {
    int satellite = 0;    // source type 1
    int cable = 0;        // 2 or 5 (cable and ClearQAM)
    int terrestrial = 0;  // 3
    int scrambled = 0;
    int freeToAir = 0;
    int tv = 0;           // video PID not 0
    int radio = 0;
    int analog = 0;       // 4
    int all = 0;
};

FavoriteProgramCounts CountPrograms(const ChannelRecord* list);
