// One programme event as the receiver's source filter delivers it; copied and
// stored whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

struct EpgEvent {
    char startText[32];     // such as "104,08,09  02:40:20": year from 1900, month, day, time
    char durationText[32];  // hours, minutes and seconds separated by colons
    char title[256];
    char description[256];
    uint8_t flag;           // 1 = the information text may show it as the next event
    uint8_t reserved[7];    // left as delivered
};

static_assert(sizeof(EpgEvent) == 584);
static_assert(offsetof(EpgEvent, durationText) == 32);
static_assert(offsetof(EpgEvent, title) == 64);
static_assert(offsetof(EpgEvent, description) == 320);
static_assert(offsetof(EpgEvent, flag) == 576);
static_assert(offsetof(EpgEvent, reserved) == 577);

// The buffer of guide events that the device manager hands out
// (CDeviceManager::GetEpgEvents): made by AllocateEpgEvents, owned by the
// caller, who frees it with FreeEpgEvents. Null when the memory is not there.
inline char* AllocateEpgEvents(std::size_t count) {
    return new (std::nothrow) char[count * sizeof(EpgEvent)];
}
inline void FreeEpgEvents(char* buffer) { delete[] buffer; }
