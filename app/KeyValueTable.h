// In-memory table of keys, each with its own named values.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/String.h"

class CKeyValueTable {
public:
    // Index of the key with exactly this name, -1 when there is none.
    int FindKey(const char* key) const;
    // Index of the value name within the key's values; -1 when there is none
    // or the key index names no key.
    int FindValue(int keyIndex, const char* valueName) const;

    // FALSE when the key or the value is missing; see GetLastError.
    BOOL GetValue(const char* key, const char* valueName, CString& out);
    // With create, a missing key or value name is added at the end; without
    // it, a missing one fails and the table is unchanged.
    BOOL SetValue(const char* key, const char* valueName, const char* value, BOOL create);

    // Text of the last failed lookup.
    const CString& GetLastError() const { return lastError_; }

private:
    struct KeyValues {
        CStringArray names;
        CStringArray values;
    };

    // Index of the key, or -1 with the last error set.
    int LocateKey(const char* key);
    // Index of the value in the key, or -1 with the last error set.
    int LocateValue(int keyIndex, const char* valueName);

    CStringArray keys_;
    std::vector<KeyValues> keyValues_;
    CString lastError_;
};
