// A satellite card for the tuner core's tests: the bridge model on the
// default broadcast description, with the front end as the driver makes it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "drivers/tuner/SatelliteFrontEnd.h"
#include "sim/bridge/BridgeModel.h"
#include "sim/bridge/VirtualTunerPlatform.h"
#include "sim/broadcast/BroadcastParser.h"

namespace tunertest {

constexpr int32_t kHorizontal = 1;  // BDA linear horizontal
constexpr int32_t kVertical = 2;
constexpr uint8_t kMac[6] = {0x00, 0x14, 0xF1, 0x23, 0x45, 0x67};

inline const sim::Broadcast& DefaultBroadcast() {
    static const sim::ParseResult parsed = sim::LoadBroadcastFile(SIM_DEFAULT_BROADCAST_PATH);
    EXPECT_TRUE(parsed.Ok());
    return parsed.broadcast;
}

// The front end as the driver has it at start: values set, resources
// acquired (LNB supply on), a universal LNB on the BDA values.
struct Card {
    explicit Card(const sim::DishSetup& dish = {}, const tuner::DriverDataValues& driverData = {})
        : bridge(DefaultBroadcast(), dish, kMac),
          frontEnd(bridge, busLock, &bridge, platform, valuesLock, driverData) {
        frontEnd.InitHardware();
        frontEnd.LnbPowerOn();
        frontEnd.SetLnbLowOscillator(9750000);
        frontEnd.SetLnbHighOscillator(10600000);
        frontEnd.SetLnbSwitchFrequency(11700000);
    }

    bool Tune(uint32_t frequencyKhz, int32_t polarity, uint32_t symbolRate) {
        frontEnd.SetFrequency(frequencyKhz);
        frontEnd.SetPolarity(polarity);
        frontEnd.SetSymbolRate(symbolRate);
        return frontEnd.CommitChanges(false);
    }

    sim::VirtualTunerPlatform platform;
    sim::StdLock busLock;
    sim::StdLock valuesLock;
    sim::BridgeModel bridge;
    tuner::CDVBSDemod frontEnd;
};

}  // namespace tunertest
