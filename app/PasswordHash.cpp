/*
 * Makes, checks and stores the parental password as a salted PBKDF2 hash. Make draws a salt,
 * derives a key and writes both as text; Verify parses that text and derives again with the stored
 * salt and count. StoredPassword wraps this in a form and a text that must change together: Load
 * picks the form from the registry value, Matches and Save turn a legacy password into a hash, and
 * Set replaces it. Matches changes memory only, so a Save must follow for the registry to hold the
 * new hash.
 */
#include "app/PasswordHash.h"

#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/RegistryKey.h"
#include "app/SetupSettingsFiles.h"

const char PasswordHash::kPrefix[] = "PBKDF2-SHA256$";

namespace {

constexpr ULONG kSaltBytes = 16;
constexpr ULONG kKeyBytes = 32;
// Bounds for counts read from a stored value, so that a damaged value cannot
// stall the program.
constexpr unsigned long kMaxIterations = 10000000;
constexpr size_t kMaxSaltBytes = 64;

using Bytes = std::vector<unsigned char>;

// Owns the algorithm handle for one derivation. A failed open leaves it null, which DeriveKey
// tests. The HMAC flag is required, since PBKDF2 uses the hash in its keyed form. Copying is
// deleted because two owners would close the same handle twice.
class HmacSha256Provider {
public:
    HmacSha256Provider() {
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                        BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
            handle_ = nullptr;
        }
    }
    ~HmacSha256Provider() {
        if (handle_) {
            BCryptCloseAlgorithmProvider(handle_, 0);
        }
    }
    HmacSha256Provider(const HmacSha256Provider&) = delete;
    HmacSha256Provider& operator=(const HmacSha256Provider&) = delete;

    BCRYPT_ALG_HANDLE Get() const { return handle_; }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// On failure key is left as it was, since the result is swapped in only after success.
bool DeriveKey(const CString& password, const Bytes& salt, unsigned long iterations, Bytes& key) {
    HmacSha256Provider provider;
    if (!provider.Get()) {
        return false;
    }
    std::string secret(password.GetString(), password.GetLength());
    // The call takes a non-const pointer, so it gets a copy of the caller's salt.
    Bytes saltCopy(salt);
    Bytes derived(kKeyBytes);
    const NTSTATUS status = BCryptDeriveKeyPBKDF2(
        provider.Get(), reinterpret_cast<PUCHAR>(secret.data()), static_cast<ULONG>(secret.size()),
        saltCopy.data(), static_cast<ULONG>(saltCopy.size()), iterations, derived.data(),
        kKeyBytes, 0);
    // Wipes this copy of the password before the status is looked at, so both outcomes pass
    // through it.
    SecureZeroMemory(secret.data(), secret.size());
    if (!BCRYPT_SUCCESS(status)) {
        return false;
    }
    key.swap(derived);
    return true;
}

CString ToHex(const Bytes& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return CString(text);
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

// Two digits make a byte: "a7" gives 10 * 16 + 7 = 167. Empty text, an odd length or a non-hex
// character fails and leaves bytes unchanged.
bool FromHex(const std::string& text, Bytes& bytes) {
    if (text.empty() || text.size() % 2 != 0) {
        return false;
    }
    Bytes out;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    bytes.swap(out);
    return true;
}

struct ParsedHash {
    unsigned long iterations = 0;
    Bytes salt;
    Bytes key;
};

bool ParseHash(const CString& hashed, ParsedHash& parsed) {
    if (!PasswordHash::IsHashedForm(hashed)) {
        return false;
    }
    const std::string body = hashed.str().substr(std::strlen(PasswordHash::kPrefix));
    const size_t first = body.find('$');
    // If the first '$' is missing, npos is passed on instead of searching from npos + 1, which
    // would wrap to 0. The one test below then covers both separators.
    const size_t second = first == std::string::npos ? first : body.find('$', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    const std::string count = body.substr(0, first);
    // The digit check comes first because std::stoul throws on text without a number and accepts
    // signs and spaces. Eight digits at most, 99999999, fit an unsigned long.
    if (count.empty() || count.size() > 8 ||
        count.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    parsed.iterations = std::stoul(count);
    // The range is checked again here, as 99999999 passes the length test but exceeds
    // kMaxIterations. On false, parsed may be partly filled and must not be used.
    return parsed.iterations > 0 && parsed.iterations <= kMaxIterations &&
           FromHex(body.substr(first + 1, second - first - 1), parsed.salt) &&
           parsed.salt.size() <= kMaxSaltBytes &&
           FromHex(body.substr(second + 1), parsed.key) && parsed.key.size() == kKeyBytes;
}

// Gathers the differences of all bytes instead of stopping at the first, so the time taken does
// not show where two keys part.
bool SameBytes(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        difference |= a[i] ^ b[i];
    }
    return difference == 0;
}

// The text protected by an older version; false when this user cannot
// unprotect it.
bool Unprotect(const std::vector<BYTE>& data, CString& text) {
    std::vector<BYTE> input(data);
    DATA_BLOB in = {static_cast<DWORD>(input.size()), input.data()};
    DATA_BLOB out = {};
    // With UI forbidden the call fails rather than showing a prompt.
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
        return false;
    }
    const char* plain = reinterpret_cast<const char*>(out.pbData);
    // strnlen stops at the first NUL or at the end of the data, so a missing terminator is no
    // problem.
    text = CString(plain, static_cast<int>(strnlen(plain, out.cbData)));
    // The system allocated this buffer: wipe it while it is still valid, then release it with
    // LocalFree.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

bool IsBlank(const CString& text) {
    CString copy(text);
    return TrimmedCopy(copy).IsEmpty();
}

}  // namespace

// Tests the prefix alone. A damaged value behind a good prefix still counts as hashed, and
// ParseHash then refuses it.
bool PasswordHash::IsHashedForm(const CString& text) {
    return std::strncmp(text, kPrefix, std::strlen(kPrefix)) == 0;
}

bool PasswordHash::Make(const CString& password, CString& hashed) {
    Bytes salt(kSaltBytes);
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, salt.data(), kSaltBytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        return false;
    }
    Bytes key;
    if (!DeriveKey(password, salt, kIterations, key)) {
        return false;
    }
    CString text;
    // With six digits of count, 32 of salt and 64 of key, the finished text is 14 + 6 + 1 + 32 + 1
    // + 64 = 118 characters.
    text.Format("%s%u$", kPrefix, kIterations);
    hashed = text + ToHex(salt) + "$" + ToHex(key);
    return true;
}

bool PasswordHash::Verify(const CString& hashed, const CString& entry) {
    ParsedHash parsed;
    if (!ParseHash(hashed, parsed)) {
        return false;
    }
    Bytes key;
    return DeriveKey(entry, parsed.salt, parsed.iterations, key) && SameBytes(key, parsed.key);
}

bool StoredPassword::Matches(const CString& entry) {
    switch (form_) {
    case Form::Hashed:
        return PasswordHash::Verify(text_, entry);
    case Form::Legacy:
        if (text_ != entry) {
            return false;
        }
        // The result is not needed: if hashing fails, the form stays Legacy, the entry still
        // matches, and Save tries again.
        UpgradeLegacy();
        return true;
    case Form::None:
    case Form::Unknown:
        break;
    }
    return false;
}

bool StoredPassword::Set(const CString& password) {
    if (IsBlank(password)) {
        Clear();
        return true;
    }
    CString hashed;
    // Hashes into a local first, so a failure leaves form_ and text_ untouched.
    if (!PasswordHash::Make(password, hashed)) {
        return false;
    }
    form_ = Form::Hashed;
    text_ = hashed;
    return true;
}

void StoredPassword::Clear() {
    form_ = Form::None;
    text_.Empty();
}

void StoredPassword::Load(CRegistryKey& key, const char* valueName) {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    const LONG result = key.ReadValue(valueName, type, data);
    // No value, or no key that holds any. A value that exists but cannot be
    // read falls through and keeps the check armed.
    if (result == ERROR_FILE_NOT_FOUND || result == ERROR_INVALID_HANDLE) {
        Clear();
        return;
    }
    CString text;
    if (result == ERROR_SUCCESS && type == REG_SZ) {
        // An empty string value leaves text empty, and TakeLegacyText turns that into no password.
        // This is how the "" written by Save reads back.
        if (!data.empty()) {
            const char* chars = reinterpret_cast<const char*>(data.data());
            text = CString(chars, static_cast<int>(strnlen(chars, data.size())));
        }
        if (PasswordHash::IsHashedForm(text)) {
            form_ = Form::Hashed;
            text_ = text;
            return;
        }
        TakeLegacyText(text);
        return;
    }
    if (result == ERROR_SUCCESS && type == REG_BINARY && Unprotect(data, text)) {
        TakeLegacyText(text);
        return;
    }
    // Reached by a failed read, another value type or data that cannot be unprotected. IsSet is
    // then true while Matches refuses every entry.
    form_ = Form::Unknown;
    text_.Empty();
}

void StoredPassword::Save(CRegistryKey& key, const char* valueName) {
    switch (form_) {
    case Form::None:
        key.WriteString(valueName, "");
        break;
    case Form::Legacy:
        // Never written back as it came: hashed, or left alone until it can be.
        if (UpgradeLegacy()) {
            key.WriteString(valueName, text_);
        }
        break;
    case Form::Hashed:
        key.WriteString(valueName, text_);
        break;
    // Writes nothing, because "" here would remove a password that merely could not be read.
    case Form::Unknown:
        break;
    }
}

// Applies the same blank rule as Set, so a stored value of spaces does not count as a password.
void StoredPassword::TakeLegacyText(const CString& text) {
    if (IsBlank(text)) {
        Clear();
        return;
    }
    form_ = Form::Legacy;
    text_ = text;
}

bool StoredPassword::UpgradeLegacy() {
    CString hashed;
    if (!PasswordHash::Make(text_, hashed)) {
        return false;
    }
    form_ = Form::Hashed;
    text_ = hashed;
    return true;
}
