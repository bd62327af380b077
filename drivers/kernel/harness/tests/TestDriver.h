// A tiny KS/BDA driver for the harness's own tests, built as driver code is
// (its kernel calls go through the import pointers): one device whose Add
// keeps a context in the object bag, a BDA filter factory made at start
// from a two-pin, two-node template, automation tables on the filter, the
// input pin and the nodes, pin state and data intersection handlers, and a
// device-control hook that answers private request records itself.
#pragma once

#include "drivers/kernel/KsBda.h"

namespace testdriver {

// Property set of the test handlers.
inline constexpr GUID kTestSet = {0x3A1F1C2E, 0x6B1D, 0x4E55, {0x9D, 0x21, 0x70, 0x51, 0x8C, 0x0E, 0x44, 0x17}};

enum : ULONG {
    kNodeValue = 0,       // nodes: get and set, 4 bytes; the value is per node
    kNodeWide = 1,        // nodes: get only, 8 bytes
    kPinId = 2,           // pin 0: get, 4 bytes: the pin's id
    kValidatedNode = 3,   // filter: get, 4 bytes, after the BDA node check
    kSizeAnswered = 4,    // filter: get, no minimum; without data it asks for 4 bytes
};

inline constexpr ULONG kContextTag = 0x74784354;  // "TCxt"
inline constexpr ULONG kRangeSize = sizeof(KSDATARANGE);

// What the driver saw; reset by Reset().
struct Record {
    LONG contextsFreed;
    LONG stateSteps;
    KSSTATE lastFrom;
    KSSTATE lastTo;
    KSSTATE refuseStepTo;  // a step to this state fails (KSSTATE_STOP: none refused)
    DEVICE_POWER_STATE lastPower;
    // The last private request record.
    bool privateSeen;
    bool privateFrom32bit;
    ULONG privateLength;
    ULONG64 privateIn;
    ULONG64 privateOut;
    ULONG64 privateCount;
};

Record& Seen();
void Reset();

}  // namespace testdriver

extern "C" NTSTATUS NTAPI TestDriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);
