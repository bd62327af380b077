// The analog auto-tune override keys in the registry (Windows only).
#pragma once

#include <windows.h>

#include <string>

#include "scan/stores/CountryList.h"

class RegistryAutoTuneKeys : public AutoTuneKeys {
public:
    static constexpr const char* kAutoTuneKey = "SOFTWARE\\Microsoft\\TV System Services\\TVAutoTune";

    // The keys "TS0-0" and "TS0-1" live under base in root.
    explicit RegistryAutoTuneKeys(HKEY root = HKEY_LOCAL_MACHINE, std::string base = kAutoTuneKey)
        : m_root(root), m_base(std::move(base)) {}

    bool Open(const char* key) override;
    bool Delete(const char* key) override;
    bool SetDword(const char* key, const char* valueName, uint32_t value) override;

private:
    std::string Path(const char* key) const { return m_base + "\\" + key; }

    HKEY m_root;
    std::string m_base;
};
