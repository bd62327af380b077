// Built once per Windows version that Wine is told to report;
// LUMARQ_EXPECTED_OS_CODE is the version code that version must give.
#include "RegistryKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#ifndef LUMARQ_EXPECTED_OS_CODE
#error LUMARQ_EXPECTED_OS_CODE must name the version code the test program runs under
#endif

namespace {

// Comes from the expected code, not from the running Windows; WineVersionGivesExpectedCode ties
// the two together. The tests below use it to choose the root in which a value should turn up.
const bool kMirrored = CRegistryKey::UsesUserMirror(LUMARQ_EXPECTED_OS_CODE);

// Reads through the Windows API instead of CRegistryKey, so a mistake in the class cannot hide
// itself. A missing key or value, a type other than REG_SZ or a text too long for the buffer gives
// nullopt.
std::optional<std::string> RawString(HKEY root, const std::string& subKey, const char* name) {
    char buffer[1024] = {};
    DWORD size = sizeof(buffer);
    if (RegGetValueA(root, subKey.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::string(buffer);
}

bool KeyExists(HKEY root, const std::string& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// Creates the key, with any missing levels above it, and stores the bytes as given. size is not
// corrected for strings, which lets a test store a text without its ending zero. The function
// returns void because ASSERT_EQ needs that; a failed assertion leaves this helper but not the
// calling test.
void RawWrite(HKEY root, const std::string& subKey, const char* name, const void* data,
              DWORD size, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size));
    RegCloseKey(key);
}

void RawWriteString(HKEY root, const std::string& subKey, const char* name, const std::string& text) {
    // The added 1 stores the ending zero, which belongs to REG_SZ data.
    RawWrite(root, subKey, name, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

// Each test gets keys of its own under both roots and removes them. The
// shared parent stays: other test programs may be working under it.
class RegistryKeyTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well. Both roots are cleared whatever the Windows version, and
    // the results are ignored because the key may exist under just one of them. Subkeys such as
    // Other go with the tree.
    void TearDown() override {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            RegDeleteTreeA(root, subKey_.c_str());
        }
    }

    static constexpr const char* kParent = "Software\\LumarqTests";
    // Gives names ending like os20_1234_1: the version code keeps the builds apart, the process id
    // keeps parallel runs apart and the counter the tests within one run.
    static std::string UniqueSubKey() {
        static int counter = 0;
        return std::string(kParent) + "\\os" + std::to_string(LUMARQ_EXPECTED_OS_CODE) + "_" +
               std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter);
    }

    const std::string subKey_ = UniqueSubKey();
};

TEST(RegistryKeyVersion, WineVersionGivesExpectedCode) {
    EXPECT_EQ(LUMARQ_EXPECTED_OS_CODE, CRegistryKey::GetOsVersionCode());
}

// The platform matters as much as the number: 4.0 gives 3 on VER_PLATFORM_WIN32_WINDOWS and 7 on
// NT. The NT versions listed from 6.0 up share 20, while unknown ones such as NT 5.3 or platform 3
// give 0.
TEST(RegistryKeyVersion, CodeTable) {
    struct Case {
        DWORD platform, major, minor;
        int code;
    };
    const Case cases[] = {
        {VER_PLATFORM_WIN32s, 3, 10, 2},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 3},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 4},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 5},
        {VER_PLATFORM_WIN32_NT, 3, 51, 6},
        {VER_PLATFORM_WIN32_NT, 4, 0, 7},
        {VER_PLATFORM_WIN32_NT, 5, 0, 8},
        {VER_PLATFORM_WIN32_NT, 5, 1, 9},
        {VER_PLATFORM_WIN32_NT, 5, 2, 10},
        {VER_PLATFORM_WIN32_NT, 5, 3, 0},
        {VER_PLATFORM_WIN32_NT, 6, 0, 20},
        {VER_PLATFORM_WIN32_NT, 6, 1, 20},
        {VER_PLATFORM_WIN32_NT, 6, 3, 20},
        {VER_PLATFORM_WIN32_NT, 10, 0, 20},
        {VER_PLATFORM_WIN32_NT, 2, 0, 0},
        {3, 10, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, CRegistryKey::VersionCodeOf(c.platform, c.major, c.minor))
            << c.platform << " " << c.major << "." << c.minor;
    }
    // Covers 11 to 19 too, which no row above yields. Mirroring belongs to the codes of NT 5.0,
    // 5.1 and 5.2 and to the shared 20; NT 3.51 and 4.0, codes 6 and 7, go without it.
    for (int code = 0; code <= 20; ++code) {
        const bool mirrored = code == 8 || code == 9 || code == 10 || code == 20;
        EXPECT_EQ(mirrored, CRegistryKey::UsesUserMirror(code)) << code;
    }
}

// With mirroring, writes to a machine key go to the same path under the current user and leave the
// machine root alone; without it they go to the machine root. The raw reads check both sides.
TEST_F(RegistryKeyTest, MachineKeyWrittenWithKeyWrite) {
    CRegistryKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, subKey_.c_str(), KEY_WRITE));
    ASSERT_EQ(ERROR_SUCCESS, key.WriteString("Name", "written"));
    ASSERT_EQ(ERROR_SUCCESS, key.WriteDword("Count", 7));
    key.Close();

    const HKEY written = kMirrored ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const HKEY untouched = kMirrored ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    EXPECT_EQ("written", RawString(written, subKey_, "Name").value_or("<missing>"));
    DWORD count = 0;
    DWORD size = sizeof(count);
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueA(written, subKey_.c_str(), "Count", RRF_RT_REG_DWORD,
                                          nullptr, &count, &size));
    EXPECT_EQ(7u, count);
    EXPECT_FALSE(RawString(untouched, subKey_, "Name"));
}

// Each value is looked up on its own, the user copy first. With mirroring, Name gives user and
// Count 2, while Only, missing from the copy, still comes from the machine key. Without it the
// user's values are ignored and Count gives 1.
TEST_F(RegistryKeyTest, MachineKeyReadPrefersUserCopyAndFallsBack) {
    RawWriteString(HKEY_LOCAL_MACHINE, subKey_, "Name", "machine");
    RawWriteString(HKEY_LOCAL_MACHINE, subKey_, "Only", "machine only");
    const DWORD machineCount = 1;
    const DWORD userCount = 2;
    RawWrite(HKEY_LOCAL_MACHINE, subKey_, "Count", &machineCount, sizeof(DWORD), REG_DWORD);
    RawWriteString(HKEY_CURRENT_USER, subKey_, "Name", "user");
    RawWrite(HKEY_CURRENT_USER, subKey_, "Count", &userCount, sizeof(DWORD), REG_DWORD);

    CRegistryKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, subKey_.c_str(), KEY_READ));
    EXPECT_EQ(kMirrored, key.MirrorKey() != nullptr);

    char text[250] = {};
    ASSERT_EQ(ERROR_SUCCESS, key.ReadString("Name", text, sizeof(text)));
    EXPECT_STREQ(kMirrored ? "user" : "machine", text);
    ASSERT_EQ(ERROR_SUCCESS, key.ReadString("Only", text, sizeof(text)));
    EXPECT_STREQ("machine only", text);
    DWORD count = 0;
    ASSERT_EQ(ERROR_SUCCESS, key.ReadDword("Count", &count));
    EXPECT_EQ(kMirrored ? userCount : machineCount, count);
}

// The same call ends in opposite ways: with mirroring it fails, without it the machine key is
// created. Either way the failed read afterwards leaves the caller's number at 1234.
TEST_F(RegistryKeyTest, OpeningMissingMachineKeyForReading) {
    CRegistryKey key;
    const LONG result = key.Open(HKEY_LOCAL_MACHINE, subKey_.c_str(), KEY_READ);
    if (kMirrored) {
        // Nothing is created: the per-user copy is made by writes only.
        EXPECT_NE(ERROR_SUCCESS, result);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, subKey_));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, subKey_));
        DWORD untouched = 1234;
        EXPECT_NE(ERROR_SUCCESS, key.ReadDword("Count", &untouched));
        EXPECT_EQ(1234u, untouched);
    } else {
        EXPECT_EQ(ERROR_SUCCESS, result);
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, subKey_));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, subKey_));
        // The new key still serves reads: a value is reported missing, not
        // refused.
        DWORD untouched = 1234;
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.ReadDword("Count", &untouched));
        EXPECT_EQ(1234u, untouched);
    }
}

// Create follows the same rule as writes: the key appears under exactly one root, chosen by
// kMirrored.
TEST_F(RegistryKeyTest, CreateUnderMachineRoot) {
    CRegistryKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_LOCAL_MACHINE, subKey_.c_str()));
    ASSERT_EQ(ERROR_SUCCESS, key.WriteString("Name", "created"));
    key.Close();
    EXPECT_EQ(kMirrored, KeyExists(HKEY_CURRENT_USER, subKey_));
    EXPECT_EQ(!kMirrored, KeyExists(HKEY_LOCAL_MACHINE, subKey_));
    EXPECT_EQ("created", RawString(kMirrored ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, subKey_,
                                   "Name").value_or("<missing>"));
}

TEST_F(RegistryKeyTest, UserRootIsNeverMirrored) {
    CRegistryKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_CURRENT_USER, subKey_.c_str(), KEY_WRITE));
    EXPECT_EQ(nullptr, key.MirrorKey());
    ASSERT_EQ(ERROR_SUCCESS, key.WriteString("Name", "user"));
    key.Close();
    EXPECT_EQ("user", RawString(HKEY_CURRENT_USER, subKey_, "Name").value_or("<missing>"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, subKey_));
}

TEST_F(RegistryKeyTest, ReopeningDropsTheEarlierMirror) {
    RawWriteString(HKEY_CURRENT_USER, subKey_, "Name", "old mirror");
    const std::string other = subKey_ + "\\Other";
    // The value just brings the key Other into being, so the second Open has something to find;
    // Other has no Name of its own.
    RawWriteString(HKEY_CURRENT_USER, other, "Unrelated", "x");

    CRegistryKey key;
    // The result is not checked, since what counts is the mirror this call may leave behind. If
    // the second Open kept it, Name would read as old mirror instead of failing.
    key.Open(HKEY_LOCAL_MACHINE, subKey_.c_str(), KEY_READ);
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_CURRENT_USER, other.c_str(), KEY_READ));
    EXPECT_EQ(nullptr, key.MirrorKey());
    char text[250] = "unchanged";
    EXPECT_NE(ERROR_SUCCESS, key.ReadString("Name", text, sizeof(text)));
    EXPECT_STREQ("unchanged", text);
}

TEST_F(RegistryKeyTest, CloseReleasesBothKeys) {
    CRegistryKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, subKey_.c_str(), KEY_WRITE));
    EXPECT_EQ(ERROR_SUCCESS, key.Close());
    EXPECT_EQ(nullptr, key.MainKey());
    EXPECT_EQ(nullptr, key.MirrorKey());
    // With both keys gone, a write has to report failure and not reach an old handle.
    EXPECT_NE(ERROR_SUCCESS, key.WriteString("Name", "nowhere"));
}

// A text of 249 characters needs 250 bytes with its ending zero and just fits; 250 characters need
// 251 and are refused. A refused read must leave the whole buffer as it was, not hand back a
// shortened text.
TEST_F(RegistryKeyTest, SizedStringReadNeverOverruns) {
    const std::string fits(249, 'f');
    const std::string tooLong(300, 'L');
    RawWriteString(HKEY_CURRENT_USER, subKey_, "Fits", fits);
    RawWriteString(HKEY_CURRENT_USER, subKey_, "Long", tooLong);
    RawWriteString(HKEY_CURRENT_USER, subKey_, "OneOver", std::string(250, 'o'));
    // Stored without its terminating zero: the read adds one when there is room.
    RawWrite(HKEY_CURRENT_USER, subKey_, "Bare", "abc", 3);

    CRegistryKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_CURRENT_USER, subKey_.c_str(), KEY_READ));

    // The buffer is followed by guard bytes that no read may touch.
    char buffer[250 + 16];
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(ERROR_MORE_DATA, key.ReadString("Long", buffer, 250));
    EXPECT_EQ(std::string(sizeof(buffer), '#'), std::string(buffer, sizeof(buffer)));
    EXPECT_EQ(ERROR_MORE_DATA, key.ReadString("OneOver", buffer, 250));
    EXPECT_EQ(std::string(sizeof(buffer), '#'), std::string(buffer, sizeof(buffer)));

    ASSERT_EQ(ERROR_SUCCESS, key.ReadString("Fits", buffer, 250));
    EXPECT_EQ(fits, buffer);
    EXPECT_EQ(std::string(16, '#'), std::string(buffer + 250, 16));

    char small[4 + 4];
    std::memset(small, '#', sizeof(small));
    ASSERT_EQ(ERROR_SUCCESS, key.ReadString("Bare", small, 4));
    EXPECT_STREQ("abc", small);
    std::memset(small, '#', sizeof(small));
    // Bare holds 3 bytes but needs 4 with the added zero, so a buffer of 3 is refused even though
    // the stored data would fit.
    EXPECT_EQ(ERROR_MORE_DATA, key.ReadString("Bare", small, 3));
    EXPECT_EQ(std::string(sizeof(small), '#'), std::string(small, sizeof(small)));

    // The CString form sizes itself, so the 300 characters refused above come back whole.
    CString whole;
    ASSERT_EQ(ERROR_SUCCESS, key.ReadString("Long", whole));
    EXPECT_EQ(tooLong, whole.str());
    ASSERT_EQ(ERROR_SUCCESS, key.ReadString("Bare", whole));
    EXPECT_STREQ("abc", whole);
}

// A caller can set a default beforehand and keep it when the value is missing; this holds for the
// three read forms used here. Just a failure is asked for, not a certain error code.
TEST_F(RegistryKeyTest, MissingValueLeavesOutputUnchanged) {
    CRegistryKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_CURRENT_USER, subKey_.c_str(), KEY_WRITE));
    DWORD number = 1234;
    char text[250] = "unchanged";
    CString whole = "unchanged";
    EXPECT_NE(ERROR_SUCCESS, key.ReadDword("Missing", &number));
    EXPECT_NE(ERROR_SUCCESS, key.ReadString("Missing", text, sizeof(text)));
    EXPECT_NE(ERROR_SUCCESS, key.ReadString("Missing", whole));
    EXPECT_EQ(1234u, number);
    EXPECT_STREQ("unchanged", text);
    EXPECT_STREQ("unchanged", whole);
}

TEST_F(RegistryKeyTest, WholeValueComesWithItsType) {
    // The zero bytes inside would cut the data short if it were handled as text.
    const BYTE data[] = {0x00, 0x01, 0xFE, 0x00, 0x7F};
    RawWrite(kMirrored ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, subKey_, "Blob", data,
             sizeof(data), REG_BINARY);
    // Text is stored only under the machine root, so with mirroring it is reached by falling back
    // from the user copy.
    RawWriteString(HKEY_LOCAL_MACHINE, subKey_, "Text", "plain");

    CRegistryKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, subKey_.c_str(), KEY_READ));
    DWORD type = REG_NONE;
    std::vector<BYTE> read;
    ASSERT_EQ(ERROR_SUCCESS, key.ReadValue("Blob", type, read));
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
    EXPECT_EQ(std::vector<BYTE>(data, data + sizeof(data)), read);
    ASSERT_EQ(ERROR_SUCCESS, key.ReadValue("Text", type, read));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    // The length 6 counts the ending zero: ReadValue hands back the stored bytes of a string with
    // its terminator.
    EXPECT_EQ(std::string("plain", 6), std::string(read.begin(), read.end()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.ReadValue("Missing", type, read));
}

}  // namespace
