/*
 * Wraps registry access behind one object that can hold two handles: the key that was asked for
 * and, for machine-wide keys on Windows 2000 and later, a mirror of the same path under
 * HKEY_CURRENT_USER. Open and Create close earlier handles before they fill new ones, and a handle
 * that could not be obtained is left null. Reads go through ReadFirstFound, which asks the mirror
 * first, so a per-user value hides the machine-wide one. Reads and writes return the Windows error
 * code, which callers must check before they use an output.
 */
#include "RegistryKey.h"

#include <cstring>

namespace {

bool IsMachineRoot(HKEY root) { return root == HKEY_LOCAL_MACHINE; }

LONG CloseKey(HKEY& key, LONG previous) {
    // A null key passes the earlier result through, and a successful close clears the handle, so
    // closing twice does no harm.
    if (!key) {
        return previous;
    }
    const LONG result = RegCloseKey(key);
    if (result == ERROR_SUCCESS) {
        key = nullptr;
    }
    return result;
}

// The whole value; the size may change between the two queries, hence the loop.
LONG QueryWholeValue(HKEY key, const char* valueName, DWORD& type, std::vector<BYTE>& data) {
    for (;;) {
        DWORD size = 0;
        LONG result = RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size);
        if (result != ERROR_SUCCESS) {
            return result;
        }
        // The extra byte keeps the buffer from being empty: for an empty value data() could be
        // null, and a null buffer asks only for the size. resize drops the byte again.
        std::vector<BYTE> buffer(size + 1);
        result = RegQueryValueExA(key, valueName, nullptr, &type, buffer.data(), &size);
        if (result == ERROR_MORE_DATA) {
            continue;
        }
        if (result == ERROR_SUCCESS) {
            buffer.resize(size);
            data.swap(buffer);
        }
        return result;
    }
}

// A string of at most outSize bytes with its terminating zero, copied to out
// only when it fits whole.
LONG QueryBoundedString(HKEY key, const char* valueName, char* out, DWORD outSize) {
    if (outSize == 0) {
        return ERROR_MORE_DATA;
    }
    std::vector<char> buffer(outSize);
    DWORD size = outSize;
    const LONG result = RegQueryValueExA(key, valueName, nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    // Stored data need not end in a zero; there must be room to add one.
    if (size == 0 || buffer[size - 1] != '\0') {
        // With outSize 4, "abc" stored without its zero has size 3 and gets one at index 3; "abcd"
        // fills all 4 bytes and is refused.
        if (size == outSize) {
            return ERROR_MORE_DATA;
        }
        buffer[size] = '\0';
    }
    std::memcpy(out, buffer.data(), std::strlen(buffer.data()) + 1);
    return ERROR_SUCCESS;
}

}  // namespace

CRegistryKey::CRegistryKey() : main_(nullptr), mirror_(nullptr) {}

CRegistryKey::~CRegistryKey() { Close(); }

LONG CRegistryKey::Open(HKEY root, const char* subKey, REGSAM access) {
    // A key object may be opened again; stale handles would answer reads.
    Close();
    if (IsMachineRoot(root) && UsesUserMirror(GetOsVersionCode())) {
        const LONG result = RegOpenKeyExA(root, subKey, 0, access, &main_);
        if (result != ERROR_SUCCESS) {
            main_ = nullptr;
        }
        // Only exactly KEY_WRITE creates the mirror and lets its result decide, so Open can
        // succeed for a user who may not write the machine-wide key. Any other access opens a
        // mirror that already exists and returns the machine key's result.
        if (access == KEY_WRITE) {
            const LONG mirrorResult = RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr, 0,
                                                      access, nullptr, &mirror_, nullptr);
            if (mirrorResult != ERROR_SUCCESS) {
                mirror_ = nullptr;
            }
            return mirrorResult;
        }
        // The mirror is optional here; without it reads fall back to main_.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, access, &mirror_) != ERROR_SUCCESS) {
            mirror_ = nullptr;
        }
        return result;
    }
    if (RegOpenKeyExA(root, subKey, 0, access, &main_) == ERROR_SUCCESS) {
        return ERROR_SUCCESS;
    }
    main_ = nullptr;
    // A missing key is created; it must still serve the access asked for, or a
    // key opened for reading would refuse every read.
    return Create(root, subKey, nullptr, 0, KEY_WRITE | access, nullptr, nullptr);
}

LONG CRegistryKey::Create(HKEY root, const char* subKey, char* className, DWORD options,
                          REGSAM access, LPSECURITY_ATTRIBUTES security, LPDWORD disposition) {
    Close();
    if (IsMachineRoot(root) && UsesUserMirror(GetOsVersionCode())) {
        // The machine key is opened for reading only, so that its values still answer where the
        // mirror has none. It is not created, and its absence is no error.
        if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &main_) != ERROR_SUCCESS) {
            main_ = nullptr;
        }
        const LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, access,
                                            nullptr, &mirror_, nullptr);
        if (result != ERROR_SUCCESS) {
            mirror_ = nullptr;
        }
        return result;
    }
    const LONG result = RegCreateKeyExA(root, subKey, 0, className, options, access, security,
                                        &main_, disposition);
    if (result != ERROR_SUCCESS) {
        main_ = nullptr;
    }
    return result;
}

LONG CRegistryKey::Close() {
    LONG result = CloseKey(main_, ERROR_SUCCESS);
    result = CloseKey(mirror_, result);
    return result;
}

template <typename Query>
LONG CRegistryKey::ReadFirstFound(Query query) const {
    // This is the answer when neither handle is open. If both queries fail, the error from main_
    // is returned.
    LONG result = ERROR_INVALID_HANDLE;
    if (mirror_) {
        result = query(mirror_);
        if (result == ERROR_SUCCESS) {
            return result;
        }
    }
    if (main_) {
        result = query(main_);
    }
    return result;
}

LONG CRegistryKey::ReadDword(const char* valueName, void* out) {
    return ReadFirstFound([&](HKEY key) {
        // Values longer than four bytes fail with ERROR_MORE_DATA before out is touched; the
        // stored type is not checked.
        BYTE value[sizeof(DWORD)];
        DWORD size = sizeof(value);
        const LONG result = RegQueryValueExA(key, valueName, nullptr, nullptr, value, &size);
        if (result == ERROR_SUCCESS) {
            std::memcpy(out, value, size);
        }
        return result;
    });
}

LONG CRegistryKey::ReadString(const char* valueName, char* out, DWORD outSize) {
    return ReadFirstFound(
        [&](HKEY key) { return QueryBoundedString(key, valueName, out, outSize); });
}

LONG CRegistryKey::ReadString(const char* valueName, CString& out) {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    const LONG result = ReadValue(valueName, type, data);
    if (result == ERROR_SUCCESS) {
        const char* text = reinterpret_cast<const char*>(data.data());
        // Stored strings may lack their terminating zero, so strnlen keeps the length within the
        // data.
        out = CString(text, static_cast<int>(strnlen(text, data.size())));
    }
    return result;
}

LONG CRegistryKey::ReadValue(const char* valueName, DWORD& type, std::vector<BYTE>& data) {
    return ReadFirstFound(
        [&](HKEY key) { return QueryWholeValue(key, valueName, type, data); });
}

LONG CRegistryKey::WriteDword(const char* valueName, DWORD value) {
    return RegSetValueExA(WriteTarget(), valueName, 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// text must not be null, since its length is measured here; the + 1 stores the terminating zero
// that belongs to REG_SZ data.
LONG CRegistryKey::WriteString(const char* valueName, const char* text) {
    return RegSetValueExA(WriteTarget(), valueName, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
}

int CRegistryKey::GetOsVersionCode() {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    // Code 0 means no mirror, so after a failed query Open and Create work on the requested key
    // alone.
    if (!GetVersionExA(&info)) {
        return 0;
    }
    return VersionCodeOf(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}

int CRegistryKey::VersionCodeOf(DWORD platformId, DWORD major, DWORD minor) {
    switch (platformId) {
    case VER_PLATFORM_WIN32s:
        return 2;
    case VER_PLATFORM_WIN32_WINDOWS:
        if (minor == 0) {
            return 3;
        }
        return minor <= 10 ? 4 : 5;
    case VER_PLATFORM_WIN32_NT:
        if (major >= 6) {
            return 20;
        }
        if (major == 3) {
            return 6;
        }
        if (major == 4) {
            return 7;
        }
        if (major == 5 && minor <= 2) {
            // Versions 5.0, 5.1 and 5.2 become 8, 9 and 10. UsesUserMirror lists these numbers
            // together with 20, so the two methods have to change together.
            return 8 + static_cast<int>(minor);
        }
        return 0;
    default:
        return 0;
    }
}

bool CRegistryKey::UsesUserMirror(int versionCode) {
    return versionCode == 8 || versionCode == 9 || versionCode == 10 || versionCode == 20;
}
