/*
 * Collects a simulated receiver's settings from the registry in layers: the defaults come first,
 * then the values of the common key, then those of the program's own subkey, so that a later layer
 * replaces only what it actually holds. The number of satellite tuners is read apart from this,
 * from the given key alone. Nothing is cached, so each call sees the registry as it is then.
 */
#include "sim/receivers/ReceiverConfig.h"

namespace sim {

namespace {

// Takes the values that the key holds; leaves the others as they are.
void ReadValues(HKEY root, const std::wstring& path, ReceiverConfig& config) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    WCHAR file[MAX_PATH] = {};
    DWORD bytes = sizeof(file);
    // A missing value, one of another type or a path too long for the buffer makes the read fail,
    // and an empty string is passed over too, so the path of the earlier layer stays.
    if (RegGetValueW(key, nullptr, kBroadcastFileValue, RRF_RT_REG_SZ, nullptr, file, &bytes) == ERROR_SUCCESS &&
        file[0] != L'\0')
        config.broadcastFile = file;
    auto readDword = [key](const wchar_t* name, DWORD& value) {
        DWORD bytes = sizeof(value);
        return RegGetValueW(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) == ERROR_SUCCESS;
    };
    DWORD value = 0;
    if (readDword(kLockDelayValue, value))
        config.lockDelayMs = value;
    if (readDword(kSignalStrengthValue, value))
        config.signalStrength = static_cast<int32_t>(value);
    if (readDword(kSignalQualityValue, value))
        config.signalQuality = static_cast<int32_t>(value);
    if (readDword(kSatellitePrivateRequestsValue, value))
        config.satellitePrivateRequests = value != 0;
    if (readDword(kSatelliteLnbInfoValue, value))
        config.satelliteLnbInfo = value != 0;
    if (readDword(kPresentValue, value))
        config.present = value != 0;
    if (readDword(kToleranceValue, value))
        config.toleranceKhz = value;
    RegCloseKey(key);
}

}  // namespace

int ConfiguredSatelliteTuners(HKEY root, const std::wstring& keyPath) {
    DWORD count = 1;
    DWORD bytes = sizeof(count);
    if (RegGetValueW(root, keyPath.c_str(), kSatelliteTunersValue, RRF_RT_REG_DWORD, nullptr, &count, &bytes) !=
        ERROR_SUCCESS)
        return 1;
    // Any other number falls back to one tuner: 0 gives 1, and so does 3.
    return count == 2 ? 2 : 1;
}

std::wstring ProgramConfigKey(const std::wstring& keyPath, const std::wstring& programName) {
    return keyPath + L"\\Programs\\" + programName;
}

ReceiverConfig ReadReceiverConfig(HKEY root, const std::wstring& keyPath, const std::wstring& programName,
                                  const std::wstring& defaultBroadcastFile) {
    ReceiverConfig config;
    config.broadcastFile = defaultBroadcastFile;
    ReadValues(root, keyPath, config);
    if (!programName.empty())
        ReadValues(root, ProgramConfigKey(keyPath, programName), config);
    return config;
}

}  // namespace sim
