// The parental password as the settings keep it: a salted, slow one-way hash
// in text form, never the password itself.
#pragma once

#include "framework/String.h"

class CRegistryKey;

namespace PasswordHash {

// "PBKDF2-SHA256$<iterations>$<salt, hex>$<derived key, hex>": PBKDF2 with
// HMAC-SHA256 over the password's bytes. The prefix tells a hashed value from
// the older forms, which held the password itself.
extern const char kPrefix[];
// Iterations of a newly made hash; stored in the text, so older hashes with
// another count still verify.
constexpr unsigned kIterations = 100000;

bool IsHashedForm(const CString& text);

// Hashes with a fresh random salt. False, with hashed left alone, when the
// system cannot give a salt or a hash.
bool Make(const CString& password, CString& hashed);

// True when the entry gives the stored hash. A malformed value matches nothing.
bool Verify(const CString& hashed, const CString& entry);

}  // namespace PasswordHash

// The stored parental password and the operations the password dialogs and
// start-up need. A value in an older form (the plain text, or the text
// protected per user with the system's data protection) is taken as the
// password and replaced by the hashed form when an entry matches it or at the
// next save. A value that cannot be read keeps the check armed: a password
// counts as set, and no entry matches it.
class StoredPassword {
public:
    enum class Form {
        None,     // no password
        Hashed,   // the salted hash
        Legacy,   // the password itself, read from an older form
        Unknown,  // a stored value that could not be read
    };

    Form StoredForm() const { return form_; }
    bool IsSet() const { return form_ != Form::None; }

    // Without a password nothing matches: callers only ask when one is set.
    bool Matches(const CString& entry);

    // A blank password removes it. Otherwise stores a fresh salted hash; false,
    // with the stored password unchanged, when no hash can be made.
    bool Set(const CString& password);
    void Clear();

    // Reads the value through the key's read order (per-user copy first).
    void Load(CRegistryKey& key, const char* valueName);
    // Writes the hashed form as a string, or "" without a password. A value
    // that could not be read is left as it is stored.
    void Save(CRegistryKey& key, const char* valueName);

    // The hashed text (or, for an older form, the password itself).
    const CString& StoredText() const { return text_; }

private:
    void TakeLegacyText(const CString& text);
    bool UpgradeLegacy();

    Form form_ = Form::None;
    CString text_;
};
