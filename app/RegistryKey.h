// A registry key with a per-user mirror: on the Windows versions that keep
// programs from writing machine-wide keys, values written under
// HKEY_LOCAL_MACHINE go to the same path under HKEY_CURRENT_USER, and reads
// prefer that copy and fall back to the machine-wide value.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/String.h"

class CRegistryKey {
public:
    CRegistryKey();
    virtual ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Opening a key that does not exist creates it (outside the mirror case).
    virtual LONG Open(HKEY root, const char* subKey, REGSAM access);
    virtual LONG Close();
    virtual LONG Create(HKEY root, const char* subKey, char* className = nullptr, DWORD options = 0,
                        REGSAM access = KEY_WRITE, LPSECURITY_ATTRIBUTES security = nullptr,
                        LPDWORD disposition = nullptr);

    // Reads leave the output unchanged when neither key has the value.
    LONG ReadDword(const char* valueName, void* out);
    // At most outSize bytes including the terminating zero; a longer value
    // fails with ERROR_MORE_DATA and leaves out unchanged.
    LONG ReadString(const char* valueName, char* out, DWORD outSize);
    // The whole value, whatever its length.
    LONG ReadString(const char* valueName, CString& out);
    // The whole value and its type, whatever the type.
    LONG ReadValue(const char* valueName, DWORD& type, std::vector<BYTE>& data);
    LONG WriteDword(const char* valueName, DWORD value);
    LONG WriteString(const char* valueName, const char* text);

    // 2 Win32s, 3 95, 4 98, 5 ME, 6 NT 3.x, 7 NT 4, 8 2000, 9 XP, 10 Server
    // 2003, 20 Vista and every later version, 0 when unknown.
    static int GetOsVersionCode();
    // The code of one platform and version as GetVersionEx reports them.
    static int VersionCodeOf(DWORD platformId, DWORD major, DWORD minor);
    // The versions on which the per-user mirror is used.
    static bool UsesUserMirror(int versionCode);

    HKEY MainKey() const { return main_; }
    HKEY MirrorKey() const { return mirror_; }

private:
    // The key reads try first: the mirror when open, then the main key.
    template <typename Query>
    LONG ReadFirstFound(Query query) const;
    // The key writes go to: the mirror when open, else the main key.
    HKEY WriteTarget() const { return mirror_ ? mirror_ : main_; }

    HKEY main_;
    HKEY mirror_;
};
