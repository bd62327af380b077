/*
 * Checks password hashing in two layers: PasswordHash, which turns a password into text of the
 * form PBKDF2-SHA256$iterations$salt$key and tests an entry against such text, and StoredPassword,
 * which holds one password and moves it to and from a registry value. The first tests work in
 * memory. The registry tests write raw values through a fixture, load them into a StoredPassword,
 * try entries, save, and read the raw value back. Older plain or protected values load as Legacy
 * and turn into a hash on a match or on saving, while a value that cannot be read loads as
 * Unknown, accepts none of the tried entries and stays as it was.
 */
#include "app/PasswordHash.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/RegistryKey.h"
#include "testsupport/TestRegistryKey.h"

namespace {

// PBKDF2-HMAC-SHA256 of "password" with the salt "salt" (hex 73616c74).
const char kKnownOneIteration[] =
    "PBKDF2-SHA256$1$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b";
// Same password and salt at 4096 iterations. The longer malformed values further down are this
// string with one field altered, so they fail for that alteration alone.
const char kKnown4096Iterations[] =
    "PBKDF2-SHA256$4096$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a";

// Fixed keys catch what a round trip cannot: if Make and Verify shared the same error in the
// derivation, they would still agree with each other.
TEST(PasswordHash, VerifiesKnownDerivedKeys) {
    EXPECT_TRUE(PasswordHash::Verify(kKnownOneIteration, "password"));
    EXPECT_TRUE(PasswordHash::Verify(kKnown4096Iterations, "password"));
    EXPECT_FALSE(PasswordHash::Verify(kKnown4096Iterations, "Password"));
    EXPECT_FALSE(PasswordHash::Verify(kKnown4096Iterations, ""));
}

TEST(PasswordHash, MakesSaltedHashesThatVerify) {
    CString first;
    CString second;
    ASSERT_TRUE(PasswordHash::Make("1234", first));
    ASSERT_TRUE(PasswordHash::Make("1234", second));

    EXPECT_TRUE(PasswordHash::IsHashedForm(first));
    EXPECT_EQ(0, first.Find("PBKDF2-SHA256$100000$"));
    // A bare 1234 could turn up among random hex digits, so the separator is part of the search
    // and narrows it to the end of a field.
    EXPECT_EQ(-1, first.Find("1234$"));
    EXPECT_NE(first, second) << "each hash has a salt of its own";
    EXPECT_TRUE(PasswordHash::Verify(first, "1234"));
    EXPECT_TRUE(PasswordHash::Verify(second, "1234"));
    EXPECT_FALSE(PasswordHash::Verify(first, "12345"));
    EXPECT_FALSE(PasswordHash::Verify(first, "1234 "));
}

// The password is the one that the intact string accepts, so a parser that skipped a bad field
// could return true here. The rows cover missing and empty fields, counts of 0 and -1, a salt with
// an odd number of hex digits, keys of 31 and 33 bytes instead of 32, a non-hex digit and a prefix
// in lower case.
TEST(PasswordHash, MalformedValuesMatchNothing) {
    const char* const values[] = {
        "",
        "PBKDF2-SHA256$",
        "PBKDF2-SHA256$4096$73616c74",
        "PBKDF2-SHA256$$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a",
        "PBKDF2-SHA256$0$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a",
        "PBKDF2-SHA256$-1$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a",
        "PBKDF2-SHA256$99999999$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a",
        "PBKDF2-SHA256$4096$$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a",
        "PBKDF2-SHA256$4096$73616c7$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a",
        "PBKDF2-SHA256$4096$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa9813",
        "PBKDF2-SHA256$4096$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134x",
        "PBKDF2-SHA256$4096$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a00",
        "pbkdf2-sha256$4096$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a",
    };
    for (const char* value : values) {
        EXPECT_FALSE(PasswordHash::Verify(value, "password")) << value;
    }
}

TEST(StoredPassword, SetMatchAndClear) {
    StoredPassword stored;
    EXPECT_FALSE(stored.IsSet());
    // With no password set, even an empty entry does not match. A caller must ask IsSet first and
    // cannot read Matches("") as "no password needed".
    EXPECT_FALSE(stored.Matches(""));

    ASSERT_TRUE(stored.Set("0815"));
    EXPECT_EQ(StoredPassword::Form::Hashed, stored.StoredForm());
    EXPECT_TRUE(stored.Matches("0815"));
    // Passwords are compared as text, so the leading zero counts.
    EXPECT_FALSE(stored.Matches("815"));
    const CString firstHash = stored.StoredText();

    ASSERT_TRUE(stored.Set("0815"));
    EXPECT_NE(firstHash, stored.StoredText()) << "a new password gets a fresh salt";

    // Set also returns true when blanks remove the password, so its result does not tell whether
    // one is set now.
    ASSERT_TRUE(stored.Set("   "));
    EXPECT_FALSE(stored.IsSet()) << "blanks only remove the password";
    EXPECT_TRUE(stored.StoredText().IsEmpty());

    ASSERT_TRUE(stored.Set("42"));
    stored.Clear();
    EXPECT_FALSE(stored.IsSet());
}

// A registry key of its own under HKEY_CURRENT_USER (no mirror there).
class StoredPasswordRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(nullptr, key_.Handle()); }

    // Writes past StoredPassword, so that a test can plant types and contents that Save does not
    // produce. A failed ASSERT returns from this helper, not from the test that called it.
    void RawSet(DWORD type, const void* data, DWORD size) {
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExA(key_.Handle(), kName, 0, type, static_cast<const BYTE*>(data), size));
    }
    // The size of REG_SZ data includes the terminating null, hence the + 1.
    void RawSetString(const std::string& text) {
        RawSet(REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    // Builds the protected older form. With no entropy and flags 0 the data is bound to the
    // current Windows user, so Load has to run under the same account to decrypt it.
    void RawSetProtected(const std::string& text) {
        DATA_BLOB in = {static_cast<DWORD>(text.size() + 1),
                        reinterpret_cast<BYTE*>(const_cast<char*>(text.c_str()))};
        DATA_BLOB out = {};
        ASSERT_TRUE(CryptProtectData(&in, L"", nullptr, nullptr, nullptr, 0, &out));
        RawSet(REG_BINARY, out.pbData, out.cbData);
        // CryptProtectData allocates the output and the caller must free it with LocalFree. A
        // failed ASSERT inside RawSet returns here, so the buffer is still released.
        LocalFree(out.pbData);
    }
    DWORD RawType() {
        DWORD type = REG_NONE;
        RegQueryValueExA(key_.Handle(), kName, nullptr, &type, nullptr, nullptr);
        return type;
    }
    // Asks for the size first and then for the bytes, leaving type and contents uninterpreted so
    // that they can be compared exactly.
    std::vector<BYTE> RawData() {
        DWORD size = 0;
        RegQueryValueExA(key_.Handle(), kName, nullptr, nullptr, nullptr, &size);
        std::vector<BYTE> data(size);
        RegQueryValueExA(key_.Handle(), kName, nullptr, nullptr, data.data(), &size);
        return data;
    }
    // Registry strings need not end in a null, so the length search is bounded by the data size.
    std::string RawString() {
        const std::vector<BYTE> data = RawData();
        return std::string(reinterpret_cast<const char*>(data.data()),
                           strnlen(reinterpret_cast<const char*>(data.data()), data.size()));
    }

    // Starts from a new object and a newly opened key, so what a test sees comes from the registry
    // and not from memory left by an earlier Save.
    StoredPassword Load() {
        StoredPassword stored;
        CRegistryKey key;
        key.Open(HKEY_CURRENT_USER, key_.Path().c_str(), KEY_READ);
        stored.Load(key, kName);
        return stored;
    }
    void Save(StoredPassword& stored) {
        CRegistryKey key;
        key.Open(HKEY_CURRENT_USER, key_.Path().c_str(), KEY_WRITE);
        stored.Save(key, kName);
    }

    static constexpr const char* kName = "PassWord";
    lumarq::test::TestRegistryKey key_{HKEY_CURRENT_USER, "password"};
};

TEST_F(StoredPasswordRegistryTest, MissingOrEmptyValueIsNoPassword) {
    EXPECT_EQ(StoredPassword::Form::None, Load().StoredForm());

    // A password is set beforehand so that None proves that Load drops the old one even when the
    // key was never opened.
    StoredPassword withoutKey;
    withoutKey.Set("1");
    CRegistryKey unopened;
    withoutKey.Load(unopened, kName);
    EXPECT_EQ(StoredPassword::Form::None, withoutKey.StoredForm());

    RawSetString("  ");
    EXPECT_EQ(StoredPassword::Form::None, Load().StoredForm());
}

TEST_F(StoredPasswordRegistryTest, SavesHashAsStringAndNoPasswordAsEmptyString) {
    StoredPassword stored;
    ASSERT_TRUE(stored.Set("2580"));
    Save(stored);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), RawType());
    EXPECT_EQ(std::string(stored.StoredText()), RawString());

    StoredPassword loaded = Load();
    EXPECT_EQ(StoredPassword::Form::Hashed, loaded.StoredForm());
    EXPECT_TRUE(loaded.Matches("2580"));

    // Removing a password keeps the value and writes an empty string. If the value were deleted,
    // RawType would not report REG_SZ.
    loaded.Set("");
    Save(loaded);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), RawType());
    EXPECT_EQ("", RawString());
}

TEST_F(StoredPasswordRegistryTest, PlainTextIsTakenAndUpgradedOnMatch) {
    RawSetString("1234");
    StoredPassword stored = Load();
    EXPECT_EQ(StoredPassword::Form::Legacy, stored.StoredForm());
    EXPECT_TRUE(stored.IsSet());
    // A wrong entry must not trigger the upgrade; only the matching one below replaces the plain
    // text with a hash, after which the same entry is checked against that hash.
    EXPECT_FALSE(stored.Matches("123"));
    EXPECT_EQ(StoredPassword::Form::Legacy, stored.StoredForm());

    EXPECT_TRUE(stored.Matches("1234"));
    EXPECT_EQ(StoredPassword::Form::Hashed, stored.StoredForm());
    EXPECT_TRUE(stored.Matches("1234"));

    Save(stored);
    EXPECT_EQ(0u, RawString().find(PasswordHash::kPrefix));
}

TEST_F(StoredPasswordRegistryTest, OlderFormsAreWrittenBackHashedWithoutAMatch) {
    struct Case {
        const char* name;
        bool isProtected;
    };
    for (const Case& c : {Case{"plain", false}, Case{"protected", true}}) {
        SCOPED_TRACE(c.name);
        if (c.isProtected) {
            RawSetProtected("97531");
        } else {
            RawSetString("97531");
        }
        StoredPassword stored = Load();
        EXPECT_EQ(StoredPassword::Form::Legacy, stored.StoredForm());
        // No Matches call comes before this, so Save itself has to hash the older text. The second
        // pass overwrites the hash left by the first.
        Save(stored);

        EXPECT_EQ(static_cast<DWORD>(REG_SZ), RawType());
        const std::string written = RawString();
        EXPECT_EQ(0u, written.find(PasswordHash::kPrefix));
        EXPECT_EQ(std::string::npos, written.find("97531"));

        StoredPassword reloaded = Load();
        EXPECT_EQ(StoredPassword::Form::Hashed, reloaded.StoredForm());
        EXPECT_TRUE(reloaded.Matches("97531"));
        EXPECT_FALSE(reloaded.Matches("9753"));
    }
}

TEST_F(StoredPasswordRegistryTest, UnreadableValueKeepsCheckArmedAndStaysStored) {
    const BYTE garbage[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    const DWORD number = 1234;
    struct Case {
        const char* name;
        DWORD type;
        const void* data;
        DWORD size;
    };
    for (const Case& c : {Case{"damaged protected data", REG_BINARY, garbage, sizeof(garbage)},
                          Case{"a number", REG_DWORD, &number, sizeof(number)}}) {
        SCOPED_TRACE(c.name);
        RawSet(c.type, c.data, c.size);
        StoredPassword stored = Load();
        EXPECT_EQ(StoredPassword::Form::Unknown, stored.StoredForm());
        EXPECT_TRUE(stored.IsSet());
        // The entries include the number written as digits and the raw bytes as text, so neither
        // reading of the stored data may open the lock.
        for (const char* entry : {"", "1234", "\x01\x02\x03\x04\x05\x06\x07\x08"}) {
            EXPECT_FALSE(stored.Matches(entry)) << entry;
        }

        // Saving in the Unknown form must leave type and bytes alone, otherwise a value that could
        // not be read would be lost.
        Save(stored);
        EXPECT_EQ(c.type, RawType());
        const std::vector<BYTE> data = RawData();
        EXPECT_EQ(std::vector<BYTE>(static_cast<const BYTE*>(c.data),
                                    static_cast<const BYTE*>(c.data) + c.size),
                  data);
    }
}

}  // namespace
