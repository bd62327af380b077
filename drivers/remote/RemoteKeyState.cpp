/*
 * Turns the last fetched remote code into a press and release report pair through the selected key
 * table.
 */
#include "drivers/remote/RemoteKeyState.h"

#include "drivers/remote/RemoteReport.h"

namespace remote {

void RemoteKeyMap::Select(int32_t remoteType, const UserKeyValues* userValues) {
    m_remoteType = remoteType;
    m_usesUserTable = NeedsUserValues(remoteType);
    if (!m_usesUserTable) {
        // m_userTable keeps its old entries here; Table() ignores them while m_usesUserTable is
        // false.
        m_builtIn = BuiltInKeyTable(remoteType);
        return;
    }
    if (userValues) {
        m_userTable.Build(*userValues);
    } else {
        static const UserKeyValues kNone = {};
        m_userTable.Build(kNone);
    }
}

bool DeliverCurrentKey(KeyTable table, RemoteCodeSlot& slot, ReportFifo& fifo) {
    if (table.count == 0)
        return false;
    const uint8_t code = slot.Load();
    const KeyEntry* key = FindKey(table, code);
    // A code without an entry is not consumed, so a table selected later can still match it.
    if (!key || !slot.Consume(code))
        return false;
    const RemoteReport press = PressReport(*key);
    return fifo.PushPair(press, ReleaseReport(press));
}

}  // namespace remote
