// Where the receivers' configuration comes from, read under a key of the
// test's own.
#include <gtest/gtest.h>

#include <string>

#include "sim/receivers/ReceiverConfig.h"
#include "testsupport/TestRegistryKey.h"

namespace {

// Every test gets a fresh instance, so both the key and the values stored under it belong to one
// test. The setters write below HKEY_CURRENT_USER and Read hands the same root and key to
// ReadReceiverConfig.
class ReceiverConfigTest : public ::testing::Test {
protected:
    lumarq::test::TestRegistryKey ownKey{HKEY_CURRENT_USER, "sim_config"};
    // Members are initialised in declaration order, so this must stay below ownKey, whose path it
    // takes.
    const std::wstring key = ownKey.WidePath();

    void SetString(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
        // The size is in bytes and includes the terminating zero: L"250" is stored as 4
        // characters, 8 bytes. A missing subkey is created by the call, so tests can write
        // straight to a program's path.
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name, REG_SZ, value.c_str(),
                                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))));
    }
    void SetDword(const std::wstring& path, const wchar_t* name, DWORD value) {
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name, REG_DWORD, &value, sizeof(value)));
    }
    sim::ReceiverConfig Read(const std::wstring& program) {
        return sim::ReadReceiverConfig(HKEY_CURRENT_USER, key, program, L"C:\\sims\\default.broadcast");
    }
};

TEST_F(ReceiverConfigTest, NothingStoredGivesTheDefaults) {
    const sim::ReceiverConfig config = Read(L"viewer.exe");
    EXPECT_EQ(L"C:\\sims\\default.broadcast", config.broadcastFile);
    EXPECT_EQ(sim::kDefaultLockDelayMs, config.lockDelayMs);
    EXPECT_EQ(80, config.signalStrength);
    EXPECT_EQ(90, config.signalQuality);
    EXPECT_TRUE(config.present);
}

TEST_F(ReceiverConfigTest, PresenceIsPerProgram) {
    // Zero under the common key means absent for a program without a value of its own, which is
    // what third.exe gets. The 7 below checks that a nonzero value other than 1 also counts as
    // present.
    SetDword(key, sim::kPresentValue, 0);
    SetDword(sim::ProgramConfigKey(key, L"viewer.exe"), sim::kPresentValue, 1);
    SetDword(sim::ProgramConfigKey(key, L"other.exe"), sim::kPresentValue, 7);
    EXPECT_TRUE(Read(L"viewer.exe").present);
    EXPECT_TRUE(Read(L"other.exe").present);
    EXPECT_FALSE(Read(L"third.exe").present);
}

TEST_F(ReceiverConfigTest, ToleranceIsPerProgramAndZeroKeepsTheTunersOwn) {
    EXPECT_EQ(0u, Read(L"viewer.exe").toleranceKhz);
    SetDword(sim::ProgramConfigKey(key, L"viewer.exe"), sim::kToleranceValue, 100);
    EXPECT_EQ(100u, Read(L"viewer.exe").toleranceKhz);
    EXPECT_EQ(0u, Read(L"other.exe").toleranceKhz);
}

TEST_F(ReceiverConfigTest, SignalFiguresAreSignedAndPerProgram) {
    SetDword(key, sim::kSignalStrengthValue, 1800);
    // A REG_DWORD has no sign: -5000 is stored as 4294962296 and must come back as -5000.
    SetDword(sim::ProgramConfigKey(key, L"viewer.exe"), sim::kSignalStrengthValue, static_cast<DWORD>(-5000));
    SetDword(sim::ProgramConfigKey(key, L"viewer.exe"), sim::kSignalQualityValue, 65);

    sim::ReceiverConfig config = Read(L"viewer.exe");
    EXPECT_EQ(-5000, config.signalStrength);
    EXPECT_EQ(65, config.signalQuality);
    // No value is stored for other.exe, so its strength falls back to the common 1800 and its
    // quality, missing there too, to the built-in 90.
    config = Read(L"other.exe");
    EXPECT_EQ(1800, config.signalStrength);
    EXPECT_EQ(90, config.signalQuality);
}

TEST_F(ReceiverConfigTest, ProgramValuesComeFirstOneByOne) {
    SetString(key, sim::kBroadcastFileValue, L"C:\\all.broadcast");
    SetDword(key, sim::kLockDelayValue, 400);
    SetDword(sim::ProgramConfigKey(key, L"viewer.exe"), sim::kLockDelayValue, 20);
    SetString(sim::ProgramConfigKey(key, L"other.exe"), sim::kBroadcastFileValue, L"C:\\other.broadcast");

    // Each value is looked up by itself: viewer.exe has its own delay of 20 but still takes the
    // file from the common key.
    sim::ReceiverConfig config = Read(L"viewer.exe");
    EXPECT_EQ(L"C:\\all.broadcast", config.broadcastFile);
    EXPECT_EQ(20u, config.lockDelayMs);

    config = Read(L"other.exe");
    EXPECT_EQ(L"C:\\other.broadcast", config.broadcastFile);
    EXPECT_EQ(400u, config.lockDelayMs);

    config = Read(L"third.exe");
    EXPECT_EQ(L"C:\\all.broadcast", config.broadcastFile);
    EXPECT_EQ(400u, config.lockDelayMs);
}

TEST_F(ReceiverConfigTest, EmptyOrWronglyTypedValuesAreIgnored) {
    SetString(key, sim::kBroadcastFileValue, L"");
    // The delay is stored as text, where a DWORD is expected. It must be passed over and not
    // converted to 250.
    SetString(key, sim::kLockDelayValue, L"250");
    const sim::ReceiverConfig config = Read(L"viewer.exe");
    EXPECT_EQ(L"C:\\sims\\default.broadcast", config.broadcastFile);
    EXPECT_EQ(sim::kDefaultLockDelayMs, config.lockDelayMs);
}

}  // namespace
