/*
 * Creates, deletes and fills the override keys below one base path; a handle opened for this is
 * closed before the call returns, so nothing but the root and the base is kept between calls.
 */
#include "scan/stores/RegistryAutoTuneKeys.h"

bool RegistryAutoTuneKeys::Open(const char* key) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(m_root, Path(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

bool RegistryAutoTuneKeys::Delete(const char* key) {
    // A key that is already gone counts as deleted, so a repeated call succeeds.
    const LONG result = RegDeleteKeyA(m_root, Path(key).c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool RegistryAutoTuneKeys::SetDword(const char* key, const char* valueName, uint32_t value) {
    HKEY handle = nullptr;
    // Opens without creating, so the key must exist, for example through Open.
    if (RegOpenKeyExA(m_root, Path(key).c_str(), 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS)
        return false;
    const DWORD data = value;
    const LONG result =
        RegSetValueExA(handle, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}
