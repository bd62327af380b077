/*
 * Walks the linked list once and sorts each record by source type, scrambling and video PID; a
 * null list gives all zeros.
 */
#include "app/ProgramCounts.h"

FavoriteProgramCounts CountPrograms(const ChannelRecord* list) {
    FavoriteProgramCounts counts;
    for (const ChannelRecord* record = list; record != nullptr; record = record->next) {
        switch (record->sourceType) {
        case 1:
            ++counts.satellite;
            break;
        case 2:
        case 5:
            ++counts.cable;
            break;
        case 3:
            ++counts.terrestrial;
            break;
        case 4:
            ++counts.analog;
            break;
        default:
            break;
        }
        // Both splits run for unknown source types too, so each pair adds up to all, while the
        // source counts may fall short of it.
        ++(record->service1.scrambled != 0 ? counts.scrambled : counts.freeToAir);
        ++(record->service1.videoPid != 0 ? counts.tv : counts.radio);
        ++counts.all;
    }
    return counts;
}
