// The user's key table (remote type 5): one registry value per remote code
// 0x00 to 0x7E, holding a Windows virtual-key code in its low byte and the
// modifiers in the bytes above.
#pragma once

#include <cstdint>

#include "drivers/remote/RemoteKeyTables.h"

namespace remote {

constexpr uint32_t kUserKeyCount = 127;

// The keyboard usage a virtual-key code stands for, 0 for a key without one.
uint8_t UsageOfVirtualKey(uint8_t virtualKey);

// The values read from the registry, indexed by remote code.
struct UserKeyValues {
    uint32_t value[kUserKeyCount];
    bool present[kUserKeyCount];
};

// The registry value name of a code: "RC_Scancode_" and two upper-case
// hexadecimal digits (e.g. "RC_Scancode_7E"), written with its terminating
// zero into name (at least kUserKeyNameSize characters).
constexpr uint32_t kUserKeyNameSize = 15;
void UserKeyValueName(uint32_t code, char16_t* name);

class UserKeyTable {
public:
    // One keyboard entry per value present, in code order.
    void Build(const UserKeyValues& values);
    KeyTable Table() const { return {m_entries, m_count}; }

private:
    KeyEntry m_entries[kUserKeyCount];
    uint32_t m_count = 0;
};

}  // namespace remote
