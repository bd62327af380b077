// Which pages the Channel Scan sheet holds, in order, for the kinds of the
// receivers found: easy set-up first, the device page last.
#pragma once

#include <cstdint>
#include <vector>

enum class ScanSheetPage { EasySetup, Satellite, Cable, ClearQam, Terrestrial, AnalogTv, Fm, Device };

struct ScanSheetFacts {
    bool deviceManager = false;  // without it only easy set-up and the device page
    uint32_t kindBits = 0;       // the kind bits of all receivers, or-ed
    int fmDeviceCount = 0;
};

std::vector<ScanSheetPage> ScanSheetPages(const ScanSheetFacts& facts);
