// Which receiver plays a channel record: a plain function of the facts the
// device manager keeps about its devices, so that the rules can be tested
// without receivers.
#pragma once

#include <string>
#include <vector>

// What the choice reads of one graph slot.
struct PlayDeviceFacts {
    bool exists = false;  // the slot holds a graph
    int kind = 0;         // kind bits of the graph's descriptor
    // The tuner-input numbers of the slot's row in the tuner-input map; the
    // device serves tuner input n when either equals n + 1.
    int inputs[2] = {0, 0};
    int state = 2;
    std::string id;  // device id, lower case
};

struct PlayChoiceRequest {
    int sourceType = 0;  // of the record: 1 satellite, 2 cable, 3 terrestrial, 5 ClearQAM
    int tunerInput = 0;  // of the record
    int slot = 0;        // device slot of the record
    int current = 0;     // the manager's current device
    // False when no tuner-input map is stored: every device then serves
    // every input.
    bool inputMapStored = false;
};

// The device kinds that serve a source type (1, 2, 3, 5); false for others.
bool KindServesSourceType(int kind, int sourceType);

// The slot that plays the record, or -1 when no device of the family fits.
// The facts cover every graph slot; the last one is the file-playback
// graph's.
int ChoosePlayDevice(const std::vector<PlayDeviceFacts>& devices, const PlayChoiceRequest& request);
