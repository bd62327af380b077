// The reports that wait for read requests. Press and release go in as a
// pair, so that a press is never kept without its release: when the pair
// does not fit, both are dropped (and counted).
#pragma once

#include <cstdint>

#include "drivers/remote/RemoteReport.h"

namespace remote {

class ReportFifo {
public:
    static constexpr uint32_t kCapacity = 16;

    // False when fewer than two places are free; the pair is then dropped.
    bool PushPair(const RemoteReport& press, const RemoteReport& release);
    // The oldest report; false when none waits.
    bool Pop(RemoteReport* report);

    uint32_t Count() const { return m_count; }
    uint32_t DroppedPairs() const { return m_droppedPairs; }

private:
    RemoteReport m_reports[kCapacity];
    uint32_t m_first = 0;
    uint32_t m_count = 0;
    uint32_t m_droppedPairs = 0;
};

}  // namespace remote
