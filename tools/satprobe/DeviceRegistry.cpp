/*
 * Takes a device's model name and type out of a raw reply and stores them as two values under a
 * key of the current user. KeySecurity builds the key's access list step by step from three
 * identities and owns all the memory behind it. When a step fails, the key is still made, with the
 * default security. The reply must hold at least 36 bytes, as no length is passed.
 */
#include "tools/satprobe/DeviceRegistry.h"

#include <windows.h>
#include <aclapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The name fills bytes 0 to 31 of the reply and the type bytes 32 to 35.
constexpr size_t kTypeOffset = 32;
constexpr size_t kModelNameSize = 32;

// The identifiers, access list and descriptor of the key, freed together.
class KeySecurity {
public:
    // Build can stop after any step, so each pointer is tested. SIDs from AllocateAndInitializeSid
    // need FreeSid; the list and the descriptor come from the local heap and need LocalFree.
    ~KeySecurity() {
        if (m_everyone)
            FreeSid(m_everyone);
        if (m_administrators)
            FreeSid(m_administrators);
        if (m_acl)
            LocalFree(m_acl);
        if (m_descriptor)
            LocalFree(m_descriptor);
    }

    // Null when a step failed; the step's message is printed.
    PSECURITY_DESCRIPTOR Build() {
        // Call this once per object, since another call would overwrite pointers still to be
        // freed. The descriptor returned points to m_acl instead of holding a copy, so it is valid
        // only while this object lives.
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &m_everyone)) {
            printf("AllocateAndInitializeSid Error %u\n", static_cast<unsigned>(GetLastError()));
            return nullptr;
        }
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                      0, &m_administrators)) {
            printf("AllocateAndInitializeSid Error %u\n", static_cast<unsigned>(GetLastError()));
            return nullptr;
        }
        if (!ReadCurrentUser())
            return nullptr;
        // Zeroed because Grant leaves the multiple-trustee fields alone, and these must be empty.
        EXPLICIT_ACCESSA entries[3] = {};
        Grant(entries[0], m_administrators, KEY_ALL_ACCESS, TRUSTEE_IS_GROUP);
        Grant(entries[1], m_user.data(), KEY_ALL_ACCESS, TRUSTEE_IS_USER);
        // Everyone may read what the probe found; nobody but the user and
        // the administrators may change it.
        Grant(entries[2], m_everyone, KEY_READ, TRUSTEE_IS_WELL_KNOWN_GROUP);
        // With no old list to merge, the new one holds just these three entries. The error is the
        // return value, so GetLastError is not asked here.
        const DWORD result = SetEntriesInAclA(3, entries, nullptr, &m_acl);
        if (result != ERROR_SUCCESS) {
            printf("SetEntriesInAcl Error %u\n", static_cast<unsigned>(result));
            return nullptr;
        }
        m_descriptor = LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
        if (!m_descriptor) {
            printf("LocalAlloc Error %u\n", static_cast<unsigned>(GetLastError()));
            return nullptr;
        }
        if (!InitializeSecurityDescriptor(m_descriptor, SECURITY_DESCRIPTOR_REVISION)) {
            printf("InitializeSecurityDescriptor Error %u\n", static_cast<unsigned>(GetLastError()));
            return nullptr;
        }
        // TRUE says that a list is present. A null list would then open the key to everybody, so
        // this step must come after m_acl was made.
        if (!SetSecurityDescriptorDacl(m_descriptor, TRUE, m_acl, FALSE)) {
            printf("SetSecurityDescriptorDacl Error %u\n", static_cast<unsigned>(GetLastError()));
            return nullptr;
        }
        return m_descriptor;
    }

private:
    // With TRUSTEE_IS_SID the name field carries the SID pointer itself, not text, so the SID has
    // to stay in place until SetEntriesInAclA has read it. NO_INHERITANCE keeps the entry from
    // passing to subkeys.
    static void Grant(EXPLICIT_ACCESSA& entry, PSID sid, DWORD rights, TRUSTEE_TYPE type) {
        entry.grfAccessPermissions = rights;
        entry.grfAccessMode = SET_ACCESS;
        entry.grfInheritance = NO_INHERITANCE;
        entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        entry.Trustee.TrusteeType = type;
        entry.Trustee.ptstrName = static_cast<LPSTR>(sid);
    }

    bool ReadCurrentUser() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            printf("OpenProcessToken Error %u\n", static_cast<unsigned>(GetLastError()));
            return false;
        }
        DWORD size = 0;
        // This call is expected to fail; it only reports the size needed, and a size still at 0
        // counts as a failed read below.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<BYTE> user(size);
        const bool read = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
        // Printed before CloseHandle, which could replace the last error.
        if (!read)
            printf("GetTokenInformation Error %u\n", static_cast<unsigned>(GetLastError()));
        CloseHandle(token);
        if (!read)
            return false;
        const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
        // The SID lies inside the local buffer, which ends with this function, so it is copied to
        // m_user for Build to point at.
        m_user.resize(GetLengthSid(sid));
        return CopySid(static_cast<DWORD>(m_user.size()), m_user.data(), sid) != FALSE;
    }

    PSID m_everyone = nullptr;
    PSID m_administrators = nullptr;
    std::vector<BYTE> m_user;
    PACL m_acl = nullptr;
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
};

}  // namespace

void WriteDeviceRegistry(const uint8_t* reply) {
    DWORD type = 0;
    // Copied bytewise, as the reply need not be aligned for a DWORD; bytes 02 00 00 00 give type
    // 2.
    memcpy(&type, reply + kTypeOffset, sizeof(type));
    // The name ends at its zero, and never past its field.
    char name[kModelNameSize + 1] = {};
    // The array has one byte more than the field and starts zeroed, so a name that fills all 32
    // bytes still ends in a zero.
    memcpy(name, reply, kModelNameSize);

    // Declared ahead of the attributes and alive to the end of the function, because both the
    // creation and RegSetKeySecurity read its descriptor.
    KeySecurity security;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), security.Build(), FALSE};
    HKEY key = nullptr;
    DWORD disposition = 0;
    const LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, kDriversKeyPath, 0, const_cast<char*>(""),
                                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                        attributes.lpSecurityDescriptor ? &attributes : nullptr, &key, &disposition);
    if (result == ERROR_SUCCESS) {
        // A key made earlier keeps its old access list unless it is set here.
        if (attributes.lpSecurityDescriptor)
            RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, attributes.lpSecurityDescriptor);
        RegSetValueExA(key, "Device_Type", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), sizeof(type));
        // The size of a REG_SZ value includes the closing zero, so "ABC" is stored as 4 bytes.
        RegSetValueExA(key, "Device_Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                       static_cast<DWORD>(strlen(name) + 1));
        RegCloseKey(key);
    }
    // Printed on success too, where the result is 0.
    printf("RegCreateKeyEx result %u\n", static_cast<unsigned>(result));
}
