// Where the simulated receivers take their broadcast description and lock
// delay from: HKEY_LOCAL_MACHINE "Software\\LumarqSim", values
// "BroadcastFile" (REG_SZ, path of the description), "LockDelayMs"
// (REG_DWORD) and the raw figures the tuners' signal statistics report,
// "SignalStrength" and "SignalQuality" (REG_DWORD read as a signed value). The same values under the subkey "Programs\\<program file
// name>" apply to that one program and come first, so that a test program
// can set its own without disturbing others that run beside it. A value
// found nowhere takes its default: the description "default.broadcast" next
// to the stand-ins' module, a lock delay of 150 ms, strength 80 and quality
// 90.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace sim {

inline constexpr wchar_t kReceiverConfigKey[] = L"Software\\LumarqSim";
inline constexpr wchar_t kBroadcastFileValue[] = L"BroadcastFile";
inline constexpr wchar_t kLockDelayValue[] = L"LockDelayMs";
inline constexpr wchar_t kSignalStrengthValue[] = L"SignalStrength";
inline constexpr wchar_t kSignalQualityValue[] = L"SignalQuality";
inline constexpr wchar_t kDefaultBroadcastFileName[] = L"default.broadcast";
// DWORDs: 0 makes the satellite tuners answer no private request, resp.
// leaves out their LNB information; both default to 1.
inline constexpr wchar_t kSatellitePrivateRequestsValue[] = L"SatellitePrivateRequests";
inline constexpr wchar_t kSatelliteLnbInfoValue[] = L"SatelliteLnbInfo";
// DWORD read at each creation of a tuner: 0 refuses it, as if the card were
// not plugged in; defaults to 1.
inline constexpr wchar_t kPresentValue[] = L"Present";
// DWORD read at registration: 2 registers a second satellite tuner.
inline constexpr wchar_t kSatelliteTunersValue[] = L"SatelliteTuners";
// DWORD: how far (kHz) a tune may lie from a multiplex and still find it;
// 0 or absent keeps each tuner's own.
inline constexpr wchar_t kToleranceValue[] = L"ToleranceKhz";
inline constexpr uint32_t kDefaultLockDelayMs = 150;
inline constexpr int32_t kDefaultSignalStrength = 80;
inline constexpr int32_t kDefaultSignalQuality = 90;

struct ReceiverConfig {
    std::wstring broadcastFile;
    uint32_t lockDelayMs = kDefaultLockDelayMs;
    int32_t signalStrength = kDefaultSignalStrength;
    int32_t signalQuality = kDefaultSignalQuality;
    bool satellitePrivateRequests = true;
    bool satelliteLnbInfo = true;
    bool present = true;
    uint32_t toleranceKhz = 0;  // 0: the tuner's own
};

// The number of satellite tuners to register (1 or 2).
int ConfiguredSatelliteTuners(HKEY root, const std::wstring& keyPath);

// keyPath\Programs\programName.
std::wstring ProgramConfigKey(const std::wstring& keyPath, const std::wstring& programName);

// Reads keyPath under root and the program's subkey of it.
ReceiverConfig ReadReceiverConfig(HKEY root, const std::wstring& keyPath, const std::wstring& programName,
                                  const std::wstring& defaultBroadcastFile);

}  // namespace sim
