// The text sources of the shipped transponder stores, turned into the
// stores' own trees so the stores' writers make the files.
//
// Cable source ("Cable.dlt"), one statement a line, '#' starts a comment:
//   country <name>
//   area <name>
//   entry <kHz> <ksps> <QAM size, 0 = automatic> <provider text>
//   channels <label prefix> <first> <last> <first kHz> <step kHz> <ksps> <QAM>
//     (one entry per channel number, provider text = prefix + number)
//
// Satellite source ("satellite.dlt"):
//   group <name>
//   satellite <list-file name>|<second text>
//   <MHz> <H|V> <ksps> <QPSK|8PSK|16APSK|32APSK>
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scan/stores/ScanSettingList.h"

namespace storegen {

// The tree of a cable source; null with the line's error when it is wrong.
ScanSettingGroup* ParseCableSource(const std::string& text, std::string& error);

// The bytes of "satellite.dlt" for a satellite source; false with the
// line's error when it is wrong.
bool BuildSatelliteDatabase(const std::string& text, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace storegen
