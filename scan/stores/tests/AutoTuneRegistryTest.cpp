// The auto-tune rewrite against the registry of the test's own prefix.
#include <gtest/gtest.h>

#include <string>

#include "scan/stores/CountryList.h"
#include "scan/stores/RegistryAutoTuneKeys.h"
#include "scan/stores/tests/StoreFixtures.h"
#include "testsupport/TestRegistryKey.h"

namespace {

// The type filter makes a value that is missing and one that is not a DWORD both come back as
// false.
bool ReadDword(HKEY root, const std::string& key, const char* name, DWORD& value) {
    DWORD size = sizeof value;
    return RegGetValueA(root, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS;
}

}  // namespace

TEST(AutoTuneRegistryTest, BroadcastTableReplacesTheValuesOfItsKey) {
    lumarq::test::TestRegistryKey base(HKEY_CURRENT_USER, "AutoTune");
    ASSERT_NE(base.Handle(), nullptr);
    // The suffixes run against the input numbers: input 1, asked for below, writes TS0-0, and
    // input 0 writes TS0-1.
    const std::string input1 = base.Path() + "\\TS0-0", input0 = base.Path() + "\\TS0-1";
    HKEY stale = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, input1.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &stale, nullptr),
              ERROR_SUCCESS);
    // A value that no line of the table writes, so it can only go if the rewrite clears the key
    // first.
    const DWORD old = 1;
    RegSetValueExA(stale, "99", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old), sizeof old);
    // Windows keeps a deleted key until its last handle is closed, so the test lets go of the key
    // before the rewrite.
    RegCloseKey(stale);

    lumarq::test::TempFolder folder;
    storetest::WriteText(folder.File("QVDB_NEW.txt"),
                         "COUNTRYLIST\nBEGIN\n49,C,AnalogVideo_PAL_B,B,AnalogVideo_PAL_G,D,Germany,0,0\nEND\n"
                         "B\nBEGIN\n48250,2\n863250,69\nEND\n");
    RegistryAutoTuneKeys keys(HKEY_CURRENT_USER, base.Path());
    CCountryList reader(&keys);
    CountryEntry* countries = reader.LoadDatabase(folder.File("QVDB_NEW.txt").c_str());
    bool rewritten = false;
    ASSERT_NE(reader.GetChannelTable(reader.GetFrequencyTables(), "B", 1, &rewritten), nullptr);
    EXPECT_TRUE(rewritten);

    DWORD value = 0;
    EXPECT_TRUE(ReadDword(HKEY_CURRENT_USER, input1, "2", value));
    // The file's frequency times 1000, stored under the channel number: 48250,2 becomes "2" =
    // 48250000.
    EXPECT_EQ(value, 48250000u);
    EXPECT_TRUE(ReadDword(HKEY_CURRENT_USER, input1, "69", value));
    EXPECT_EQ(value, 863250000u);
    EXPECT_FALSE(ReadDword(HKEY_CURRENT_USER, input1, "99", value));
    // The test never created this key, so opening it shows that the rewrite makes sure of both
    // keys, not just the one it fills.
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, input0.c_str(), 0, KEY_READ, &other), ERROR_SUCCESS);
    RegCloseKey(other);
    reader.FreeCountries(countries);
    reader.FreeFrequencyTables(reader.GetFrequencyTables());
}
