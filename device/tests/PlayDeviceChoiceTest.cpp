// The choice of the receiver that plays a channel record, on device facts
// made up for each case.
#include "device/PlayDeviceChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kSat = 1;
constexpr int kCable = 4;
constexpr int kTerr = 8;
constexpr int kQam = 0x100000;
// Stands for a slot without a graph. FactsOf never passes it on: it becomes exists = false with
// kind 0.
constexpr int kNoGraph = -1;

struct Dev {
    int kind;
    int state;
    // The stored map holds the tuner input plus one. In the cases 2 serves tuner input 1, and 3
    // fits neither input 0 nor input 1, which is how a misfit is set up.
    int input1 = 1;  // serves tuner input 0 unless said otherwise
    int input2 = 0;
    const char* id = "";
};

// One row of the table: the devices, the request put to them and the index that must come back, or
// -1 for no choice. Slot, current and expected all count in the order of the devices list.
struct Case {
    const char* name;
    std::vector<Dev> devices;  // the file-playback graph is added after them
    int sourceType;
    int tunerInput;
    int slot;
    int current;
    bool inputMapStored;
    int expected;
};

// Turns the short rows into the facts the chooser reads. The file-playback entry goes last, at
// index devices.size(), so the indexes written in the cases stay those of the tuner devices.
std::vector<PlayDeviceFacts> FactsOf(const std::vector<Dev>& devices) {
    std::vector<PlayDeviceFacts> facts;
    for (const Dev& dev : devices) {
        PlayDeviceFacts fact;
        fact.exists = dev.kind != kNoGraph;
        fact.kind = dev.kind == kNoGraph ? 0 : dev.kind;
        // Copied for an empty slot too: {kNoGraph, 2} looks idle by its state, and still must not
        // be chosen.
        fact.state = dev.state;
        fact.inputs[0] = dev.input1;
        fact.inputs[1] = dev.input2;
        fact.id = dev.id;
        facts.push_back(fact);
    }
    // Kind, state, inputs and id keep their defaults, so this entry exists but belongs to no tuner
    // family.
    PlayDeviceFacts playback;
    playback.exists = true;
    facts.push_back(playback);
    return facts;
}

TEST(PlayDeviceChoiceTest, ChoosesByFamilyInputStateCurrentAndSlot) {
    // Two rows traced: for cable the slot is a rank among cable devices, so slot 1 in {cable,
    // terrestrial, cable} means the second cable device, index 2. With tuner input 1 and a stored
    // map, inputs 1 and 2 on two satellite devices choose index 1.
    const std::vector<Case> cases = {
        {"satellite on the record's slot", {{kTerr, 2}, {kSat, 2}}, 1, 0, 1, 0, false, 1},
        {"no device of the family", {{kTerr, 2}, {kCable, 2}}, 1, 0, 0, 0, false, -1},
        {"record's slot has no device", {{kSat, 2}}, 1, 0, 5, 0, false, -1},
        {"empty slot is no device", {{kSat, 2}, {kNoGraph, 2}}, 1, 0, 1, 0, false, -1},
        {"current fits while playing: an idle one of the family takes over",
         {{kSat, 1}, {kSat, 2}}, 1, 0, 0, 0, false, 1},
        {"current fits, every device stopped: the slot's device", {{kSat, 2}, {kSat, 2}}, 1, 0, 1, 0, false, 1},
        {"recording current keeps input 0", {{kSat, 4, 1, 0}, {kSat, 1, 1, 0}}, 1, 0, 0, 0, true, 0},
        {"recording current gives input 1 to a device that is not tied",
         {{kSat, 4, 2, 0}, {kSat, 1, 2, 0}}, 1, 1, 0, 0, true, 1},
        {"a tied stand-in does not take over", {{kSat, 4, 2, 0}, {kSat, 6, 2, 0}}, 1, 1, 0, 0, true, 0},
        {"the tuner-input map decides the fit", {{kSat, 2, 1, 0}, {kSat, 2, 2, 0}}, 1, 1, 0, 0, true, 1},
        {"slot's device of the family without a fit is taken as it is",
         {{kSat, 1, 3, 0}, {kTerr, 2}}, 1, 1, 0, 1, true, 0},
        {"nothing fits, slot of another family: first idle satellite",
         {{kTerr, 2}, {kSat, 1, 3, 0}, {kSat, 2, 3, 0}}, 1, 1, 0, 0, true, 2},
        {"nothing fits, nothing idle: last satellite",
         {{kTerr, 2}, {kSat, 1, 3, 0}, {kSat, 4, 3, 0}}, 1, 1, 0, 0, true, 2},
        {"cable stand-in must carry the busy device's id",
         {{kCable, 1, 1, 0, "{abc}"}, {kCable, 2, 1, 0, "{xyz}"}}, 2, 0, 0, 0, true, 0},
        {"cable stand-in with the id inside its own",
         {{kCable, 1, 1, 0, "{abc}"}, {kCable, 2, 1, 0, "{abc}#1"}}, 2, 0, 0, 0, true, 1},
        {"cable by rank among the cable devices",
         {{kCable, 2, 3, 0}, {kTerr, 2}, {kCable, 2, 3, 0}}, 2, 0, 1, 1, true, 2},
        {"cable rank past the cable devices: the last one",
         {{kCable, 2, 3, 0}, {kTerr, 2}, {kCable, 2, 3, 0}}, 2, 0, 3, 1, true, 2},
        {"terrestrial: the first idle one", {{kTerr, 1}, {kTerr, 2}}, 3, 5, 0, 0, true, 1},
        {"terrestrial: the current one while it plays", {{kTerr, 5}, {kTerr, 1}}, 3, 0, 0, 1, false, 1},
        {"terrestrial: the first playing one when the current one records",
         {{kTerr, 1}, {kTerr, 4}}, 3, 0, 0, 1, false, 0},
        {"terrestrial: the current one when all are tied", {{kTerr, 4}, {kTerr, 6}}, 3, 0, 0, 1, false, 1},
        {"ClearQAM kinds", {{kTerr, 2}, {kQam, 2}}, 5, 0, 0, 0, false, 1},
        {"analog TV is not played here", {{kSat, 2}, {kTerr, 2}}, 4, 0, 0, 0, false, -1},
        {"FM is not played here", {{kSat, 2}}, 10, 0, 0, 0, false, -1},
        {"source type 0", {{kSat, 2}}, 0, 0, 0, 0, false, -1},
        {"composite input", {{kSat, 2}}, 999, 0, 0, 0, false, -1},
    };
    for (const Case& c : cases) {
        PlayChoiceRequest request;
        request.sourceType = c.sourceType;
        request.tunerInput = c.tunerInput;
        request.slot = c.slot;
        request.current = c.current;
        request.inputMapStored = c.inputMapStored;
        // The case name is printed on a mismatch, because the two numbers alone do not tell which
        // row failed.
        EXPECT_EQ(c.expected, ChoosePlayDevice(FactsOf(c.devices), request)) << c.name;
    }
}

// Here the list lacks even the file-playback entry, so the default slot and current device point
// at nothing.
TEST(PlayDeviceChoiceTest, NoDevicesChooseNothing) {
    PlayChoiceRequest request;
    request.sourceType = 1;
    EXPECT_EQ(-1, ChoosePlayDevice({}, request));
}

}  // namespace
