// The receivers the viewer can drive, recognised by identifier texts found in
// the system device enumerator's display names, and the fixed id lists that
// tell what a device can do. Plain text work: no COM, no windows.
#pragma once

#include <cstdint>
#include <string>

// Which device table a row fills.
enum class DeviceTableKind : int { Tuner = 1, Capture = 2, ClearQam = 3 };

// A manager-wide option that a row switches on when it matches.
enum class DeviceFamilyOption : int { None, HardwarePidFilter, UsbBackEnd, LockWithoutPolling };

struct DeviceIdRow {
    int number;             // position in the search order, from 1
    const char* id;         // lower case; searched in lower-cased display names
    DeviceTableKind table;
    int32_t model;
    int32_t kind;
    DeviceFamilyOption option;
};

// The first row, in search order, whose id the lower-cased display name
// contains; null when none.
const DeviceIdRow* FindDeviceIdRow(const std::string& lowerDisplayName);

// True when the display name carries an id of the rows that the presence
// test looks for (every tuner row, the first ClearQAM rows and the first
// capture rows).
bool HasSupportedDeviceId(const std::string& lowerDisplayName);

// True when discovery leaves the device out for its friendly name.
bool IsSkippedFriendlyName(const std::string& friendlyName);

// Device-id predicates; ids compare whole and without regard to case.
bool IsAnalogTvId(const std::string& id);
bool IsFmId(const std::string& id);
bool IsClearQamHybridId(const std::string& id);
bool IsSimpleScanId(const std::string& id);

// True when (tunerId, captureId) is a pair of the capture pairing table: the
// tuner and the capture device of one card.
bool IsCapturePair(const std::string& tunerId, const std::string& captureId);
// The same with further pairs by type: 1 adds one further capture pair, 2
// the capture halves of the hybrid cards, 3 their sibling halves, 0 all.
bool IsCapturePairOfType(const std::string& tunerId, const std::string& captureId, int type);

// The two halves of a hybrid card: the "ClearQAM half" is the tuner-table
// device that can be rebound to ClearQAM, the "terrestrial half" the
// ClearQAM-table device that can be rebound to terrestrial. Terrestrial
// halves get no graph of their own at discovery. The sibling of an id is
// empty when the id belongs to no hybrid card.
bool IsClearQamHalfId(const std::string& id);
bool IsTerrestrialHalfId(const std::string& id);
std::string SiblingHalfOf(const std::string& id);

// Whole-string comparison without regard to ASCII case.
bool SameId(const std::string& a, const std::string& b);
std::string LowerAscii(std::string text);
std::string UpperAscii(std::string text);
