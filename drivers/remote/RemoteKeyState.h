// The state behind the key timer: the remote code last fetched from the
// lower driver (one for all devices) and each device's choice of key table.
#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/remote/RemoteKeyTables.h"
#include "drivers/remote/ReportFifo.h"
#include "drivers/remote/UserKeyTable.h"

namespace remote {

constexpr uint8_t kNoCode = 0xFF;

// Written by the poll thread, consumed by the key timer; the timer only
// consumes the code it looked up, so a code fetched meanwhile stays.
class RemoteCodeSlot {
public:
    constexpr RemoteCodeSlot() : m_code(kNoCode) {}
    void Store(uint8_t code) { m_code.store(code); }
    uint8_t Load() const { return m_code.load(); }
    // Sets the slot to kNoCode when it still holds the code.
    bool Consume(uint8_t code) { return m_code.compare_exchange_strong(code, kNoCode); }

private:
    std::atomic<uint8_t> m_code;
};

// The remote type and its key table.
class RemoteKeyMap {
public:
    // Whether choosing the type needs the user's values from the registry.
    static bool NeedsUserValues(int32_t remoteType) { return remoteType == kUserRemoteType; }

    // Chooses the table of the type; userValues is read for the user's type
    // only (null there: no entries).
    void Select(int32_t remoteType, const UserKeyValues* userValues);
    int32_t RemoteType() const { return m_remoteType; }
    KeyTable Table() const { return m_usesUserTable ? m_userTable.Table() : m_builtIn; }

private:
    int32_t m_remoteType = 0;
    bool m_usesUserTable = false;
    KeyTable m_builtIn = BuiltInKeyTable(0);
    UserKeyTable m_userTable;
};

// One tick of the key timer: when the current code has an entry in the
// table, consumes it and queues the press and release reports. True when a
// pair was queued.
bool DeliverCurrentKey(KeyTable table, RemoteCodeSlot& slot, ReportFifo& fifo);

}  // namespace remote
