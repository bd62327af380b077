// The HID input reports of a remote key: a press report chosen by the key's
// action, then its release (same report id and length, data bytes zero).
#pragma once

#include <cstdint>

#include "drivers/remote/RemoteKeyTables.h"

namespace remote {

// The longest report: the keyboard's, report id and eight data bytes.
constexpr uint32_t kMaxReportLength = 9;

struct RemoteReport {
    uint8_t bytes[kMaxReportLength];
    uint32_t length;
};

RemoteReport PressReport(const KeyEntry& key);
RemoteReport ReleaseReport(const RemoteReport& press);

}  // namespace remote
