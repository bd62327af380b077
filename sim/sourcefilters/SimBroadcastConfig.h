// The broadcast description and lock delay that the filters of this module
// use for their own tuning: the simulated receivers' configuration
// (sim/receivers/ReceiverConfig.h), with "default.broadcast" next to this
// module as the default description.
#pragma once

#include <chrono>
#include <memory>

#include "sim/broadcast/Broadcast.h"

namespace sim {

struct SimBroadcastConfig {
    // Empty (no multiplex) when the description cannot be used.
    std::shared_ptr<const Broadcast> broadcast;
    std::chrono::milliseconds lockDelay{0};
};

SimBroadcastConfig LoadSimBroadcastConfig();

}  // namespace sim
