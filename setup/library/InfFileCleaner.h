// Deletes the INF files of the maker's USB receivers that Windows copied into
// its INF folder as oem<n>.inf, with their precompiled oem<n>.PNF, and on the
// systems of kind 1 the INF the 9x setup left under "other".
#pragma once

#include <string>

namespace setup {

// True when every INF and PNF that had to go was deleted (a missing PNF has
// nothing to delete). A missing folder holds nothing to delete.
bool RemoveMakerInfFiles(const std::string& infFolder, int osKind);

// The text of the line that names the receiver in an INF (key
// "%NQ31x.DeviceDesc%" in section "MARBREL"); empty when the file cannot be
// read as an INF or has no such line.
std::string ReceiverLineText(const std::string& infPath);

// Whether that text names one of the maker's receivers (exact, case and all).
bool IsMakerReceiverText(const std::string& text);

}  // namespace setup
