/*
 * Writes the test's broadcast description to a temporary file and publishes its path, with the
 * lock delay, as registry values under a key named for one program. The setters change single
 * values under that key, and the destructor deletes the key as a whole. Registry failures in the
 * constructor and setters are recorded with EXPECT, so the test goes on and reports them.
 */
#include "testsupport/SimReceiverSetup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "sim/receivers/ReceiverConfig.h"

namespace lumarq::test {

namespace {

std::wstring OwnFileName() {
    WCHAR path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring text(path, length);
    // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole text is kept;
    // "C:\build\tests.exe" gives "tests.exe".
    return text.substr(text.find_last_of(L"\\/") + 1);
}

}  // namespace

SimReceiverSetup::SimReceiverSetup(const std::string& description, DWORD lockDelayMs, const std::wstring& program)
    : m_key(sim::ProgramConfigKey(sim::kReceiverConfigKey, program.empty() ? OwnFileName() : program)) {
    const std::string file = m_folder.File("test.broadcast");
    // The unnamed stream closes the file at the end of this statement, so the description is
    // complete on disk before its path is published.
    std::ofstream(file, std::ios::binary) << description;
    const std::wstring wideFile(file.begin(), file.end());
    EXPECT_EQ(ERROR_SUCCESS,
              RegSetKeyValueW(HKEY_LOCAL_MACHINE, m_key.c_str(), sim::kBroadcastFileValue, REG_SZ,
                              wideFile.c_str(), static_cast<DWORD>((wideFile.size() + 1) * sizeof(wchar_t))));
    SetLockDelay(lockDelayMs);
}

// The key goes first and m_folder after it, so the registry does not name a file that is already
// removed.
SimReceiverSetup::~SimReceiverSetup() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_key.c_str()); }

void SimReceiverSetup::UseDefaultDescription() {
    // Deleting a value that is not there is an error, so a second call in the same test records a
    // failure.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, m_key.c_str(), sim::kBroadcastFileValue));
}

void SimReceiverSetup::SetLockDelay(DWORD lockDelayMs) {
    EXPECT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, m_key.c_str(), sim::kLockDelayValue,
                                             REG_DWORD, &lockDelayMs, sizeof(lockDelayMs)));
}

void SimReceiverSetup::SetPresent(bool present) {
    const DWORD value = present ? 1 : 0;
    EXPECT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, m_key.c_str(), sim::kPresentValue, REG_DWORD,
                                             &value, sizeof(value)));
}

void SimReceiverSetup::SetSignalFigures(int strength, int quality) {
    for (const auto& [name, figure] : {std::pair{sim::kSignalStrengthValue, strength},
                                       std::pair{sim::kSignalQualityValue, quality}}) {
        // The registry call needs the address of a DWORD; a negative figure keeps its bits, so -1
        // is stored as 0xFFFFFFFF.
        const DWORD value = static_cast<DWORD>(figure);
        EXPECT_EQ(ERROR_SUCCESS,
                  RegSetKeyValueW(HKEY_LOCAL_MACHINE, m_key.c_str(), name, REG_DWORD, &value, sizeof(value)));
    }
}

}  // namespace lumarq::test
