/*
 * Keeps two levels of names in parallel arrays and searches them from the front. A key's index in
 * keys_ is also its index in keyValues_, and within a key a name and its value share an index, so
 * additions must touch both sides. GetValue and SetValue go through the Locate functions, which
 * record the error text that the plain Find functions leave alone.
 */
#include "KeyValueTable.h"

namespace {

const char kKeyNotFound[] = "Unable to locate specified key.";
const char kValueNotFound[] = "Unable to locate specified value.";

// Case counts, and the first match wins.
int IndexOf(const CStringArray& names, const char* name) {
    for (int i = 0; i < names.GetSize(); ++i) {
        if (names.GetAt(i).Compare(name) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

int CKeyValueTable::FindKey(const char* key) const { return IndexOf(keys_, key); }

int CKeyValueTable::FindValue(int keyIndex, const char* valueName) const {
    if (keyIndex < 0 || keyIndex >= static_cast<int>(keyValues_.size())) {
        return -1;
    }
    return IndexOf(keyValues_[keyIndex].names, valueName);
}

int CKeyValueTable::LocateKey(const char* key) {
    const int index = FindKey(key);
    if (index < 0) {
        // A success does not clear the text, and a creating SetValue sets it too when it adds
        // something. The return value tells success, not this text.
        lastError_ = kKeyNotFound;
    }
    return index;
}

int CKeyValueTable::LocateValue(int keyIndex, const char* valueName) {
    const int index = FindValue(keyIndex, valueName);
    if (index < 0) {
        lastError_ = kValueNotFound;
    }
    return index;
}

BOOL CKeyValueTable::GetValue(const char* key, const char* valueName, CString& out) {
    const int keyIndex = LocateKey(key);
    if (keyIndex < 0) {
        return FALSE;
    }
    const int valueIndex = LocateValue(keyIndex, valueName);
    if (valueIndex < 0) {
        return FALSE;
    }
    out = keyValues_[keyIndex].values.GetAt(valueIndex);
    return TRUE;
}

BOOL CKeyValueTable::SetValue(const char* key, const char* valueName, const char* value,
                              BOOL create) {
    int keyIndex = LocateKey(key);
    if (keyIndex < 0) {
        if (!create) {
            return FALSE;
        }
        keyIndex = keys_.Add(key);
        keyValues_.emplace_back();
    }
    // Taken after emplace_back, which may move the vector's elements and would leave an earlier
    // reference dangling.
    KeyValues& values = keyValues_[keyIndex];
    int valueIndex = LocateValue(keyIndex, valueName);
    if (valueIndex < 0) {
        if (!create) {
            return FALSE;
        }
        valueIndex = values.names.Add(valueName);
        // Keeps values as long as names, so that SetAt below has an element to replace.
        values.values.Add("");
    }
    values.values.SetAt(valueIndex, value);
    return TRUE;
}
