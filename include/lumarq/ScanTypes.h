// The scan types of the device manager's SetScanType: the device graph runs
// them, the scan jobs choose them and the frame reads the notices by them.
#pragma once

struct ScanTypes {
    static constexpr int kScanTerrestrialRange = 0;
    static constexpr int kScanTerrestrialList = 1;
    static constexpr int kScanCableRange = 2;
    static constexpr int kScanCableList = 3;
    static constexpr int kScanSatellite = 4;
    static constexpr int kScanSatelliteList = 5;
    static constexpr int kScanAnalog = 6;
    static constexpr int kScanAnalogSatellite = 7;
    static constexpr int kScanTerrestrialSatellite = 8;
    static constexpr int kScanClearQamRange = 9;
    static constexpr int kScanClearQamList = 10;
};
