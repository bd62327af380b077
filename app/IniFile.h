// Private-profile (INI) file access with optional section and key prefixes.
#pragma once

#include "framework/PortableSystem.h"

#include "framework/String.h"

struct NamedRect {
    CString name;
    RECT rect;
};

class CIniFile {
public:
    CIniFile(const CString& path, int flag);
    virtual ~CIniFile() = default;

    CString SetSectionPrefix(const CString& prefix);
    CString SetKeyPrefix(const CString& prefix);
    const CString& GetPath() const { return path_; }
    // The flag given at construction; stores tell loading (1) from saving (0) by it.
    int GetFlag() const { return flag_; }

    // Values arrive through a 256-character buffer: at most 255 characters.
    int ReadString(const char* section, const char* key, CString& out);
    int ReadInt(const char* section, const char* key, int& value);
    int ReadLong(const char* section, const char* key, long& value);
    int ReadDword(const char* section, const char* key, unsigned& value);
    // name[left,top,right,bottom]; missing parts read as 0.
    int ReadNamedRect(const char* section, const char* key, NamedRect& value);

    BOOL WriteString(const char* section, const char* key, const char* text);
    BOOL WriteInt(const char* section, const char* key, const int& value);
    BOOL WriteLong(const char* section, const char* key, const long& value);
    BOOL WriteDword(const char* section, const char* key, const unsigned& value);
    BOOL WriteNamedRect(const char* section, const char* key, const NamedRect& value);

private:
    CString SectionName(const char* section) const;
    CString KeyName(const char* key) const;

    int flag_;
    CString keyPrefix_;
    CString sectionPrefix_;
    CString path_;
};
