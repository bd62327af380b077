// The remote's key tables: which HID report each remote code stands for,
// chosen by the type of remote the lower driver reports. Plain data, so the
// same tables build into the kernel driver and into the native tests.
#pragma once

#include <cstdint>

namespace remote {

// An action's bits above the low byte choose the report (see RemoteReport.h).
enum ActionKind : uint32_t {
    kKeyboardAction = 0x0100,
    kVendor4Action = 0x1000,
    kVendor3Action = 0x2000,
    kVendor16Action = 0x4000,
    kSystemAction = 0x8000,
};

struct KeyEntry {
    uint8_t code;
    uint32_t action;
    uint8_t extra;  // keyboard modifier byte
};

struct KeyTable {
    const KeyEntry* entries;
    uint32_t count;
};

constexpr int32_t kUserRemoteType = 5;
constexpr int32_t kNoRemoteType = 0xFFFF;

// The built-in table of a remote type: types 1, 2, 3, 4 and 16 have their
// own, 0xFFFF none, every other type the default table. Type 5 (the user's
// table from the registry) is not built in: see UserKeyTable.h.
KeyTable BuiltInKeyTable(int32_t remoteType);

// The first entry with the code (first match wins), null when none.
const KeyEntry* FindKey(KeyTable table, uint8_t code);

}  // namespace remote
