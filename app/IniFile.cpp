/*
 * Turns typed values into INI text and back through the Windows private-profile calls. Reads meet
 * in ReadString and writes in WriteString, so the section and key prefixes, the file path and the
 * length limit are applied in one place. The numeric readers fetch text first and convert it with
 * Parse32, while the writers format first and then store. Nothing is cached: a prefix change takes
 * effect with the next call.
 */
#include "IniFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Profile values are read through a buffer of this many characters.
constexpr DWORD kValueBufferSize = 256;

// Decimal text as a 32-bit number, the way it was written: "%u" of a negative
// long ("4294967291") reads back as the same negative value. Leading blanks
// and a sign are accepted; text that does not start with a number gives 0.
std::uint32_t Parse32(const char* text) {
    // Parsed in 64 bits so that both "-5" and "4294967291" end as the same 32 bits. Larger numbers
    // keep their low 32 bits: "4294967296" gives 0.
    return static_cast<std::uint32_t>(std::strtoll(text, nullptr, 10));
}

}  // namespace

CIniFile::CIniFile(const CString& path, int flag) : flag_(flag), path_(path) {}

// Returns the prefix it replaces, so a caller can put it back when done.
CString CIniFile::SetSectionPrefix(const CString& prefix) {
    CString previous = sectionPrefix_;
    sectionPrefix_ = prefix;
    return previous;
}

CString CIniFile::SetKeyPrefix(const CString& prefix) {
    CString previous = keyPrefix_;
    keyPrefix_ = prefix;
    return previous;
}

CString CIniFile::SectionName(const char* section) const { return sectionPrefix_ + section; }

CString CIniFile::KeyName(const char* key) const { return keyPrefix_ + key; }

// Returns the number of characters read, which the typed readers pass on.
int CIniFile::ReadString(const char* section, const char* key, CString& out) {
    char buffer[kValueBufferSize] = {};
    const DWORD read = GetPrivateProfileStringA(SectionName(section), KeyName(key), "", buffer,
                                                kValueBufferSize, path_);
    out = CString(buffer, static_cast<int>(read));
    return static_cast<int>(read);
}

// The result counts characters and does not vouch for a number: "abc" returns 3 with value 0.
int CIniFile::ReadInt(const char* section, const char* key, int& value) {
    CString text;
    const int read = ReadString(section, key, text);
    value = static_cast<int>(Parse32(text));
    return read;
}

int CIniFile::ReadLong(const char* section, const char* key, long& value) {
    CString text;
    const int read = ReadString(section, key, text);
    value = static_cast<long>(static_cast<std::int32_t>(Parse32(text)));
    return read;
}

int CIniFile::ReadDword(const char* section, const char* key, unsigned& value) {
    CString text;
    const int read = ReadString(section, key, text);
    value = Parse32(text);
    return read;
}

int CIniFile::ReadNamedRect(const char* section, const char* key, NamedRect& value) {
    CString text;
    const int read = ReadString(section, key, text);

    // Traced for "Main[10,20,300,400]": the bracket is at 4, the name is "Main" and the rest
    // "10,20,300,400]". Without a bracket the position is -1, so the name is empty and Mid(0)
    // takes the whole text as numbers.
    const int open = text.Find('[');
    value.name = open >= 0 ? text.Left(open) : CString();
    CString rest = text.Mid(open + 1);

    LONG* const fields[] = {&value.rect.left, &value.rect.top, &value.rect.right,
                            &value.rect.bottom};
    const char terminators[] = {',', ',', ',', ']'};
    for (int i = 0; i < 4; ++i) {
        const int end = rest.Find(terminators[i]);
        const CString number = end >= 0 ? rest.Left(end) : rest;
        *fields[i] = static_cast<LONG>(static_cast<std::int32_t>(Parse32(number)));
        // Once a terminator is missing, the current field takes all that is left and the later
        // ones parse an empty rest.
        rest = end >= 0 ? rest.Mid(end + 1) : CString();
    }
    return read;
}

// A null text makes Windows delete the key.
BOOL CIniFile::WriteString(const char* section, const char* key, const char* text) {
    return WritePrivateProfileStringA(SectionName(section), KeyName(key), text, path_);
}

BOOL CIniFile::WriteInt(const char* section, const char* key, const int& value) {
    CString text;
    text.Format("%d", value);
    return WriteString(section, key, text);
}

BOOL CIniFile::WriteLong(const char* section, const char* key, const long& value) {
    CString text;
    // Written unsigned: -5 becomes "4294967291", which ReadLong turns back into -5.
    text.Format("%u", static_cast<unsigned>(value));
    return WriteString(section, key, text);
}

BOOL CIniFile::WriteDword(const char* section, const char* key, const unsigned& value) {
    CString text;
    text.Format("%u", value);
    return WriteString(section, key, text);
}

BOOL CIniFile::WriteNamedRect(const char* section, const char* key, const NamedRect& value) {
    CString text;
    text.Format("%s[%d,%d,%d,%d]", static_cast<const char*>(value.name),
                static_cast<int>(value.rect.left), static_cast<int>(value.rect.top),
                static_cast<int>(value.rect.right), static_cast<int>(value.rect.bottom));
    return WriteString(section, key, text);
}
