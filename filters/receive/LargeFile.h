// A recording opened through a Win32 handle with 64-bit positions, so that
// files beyond 4 GiB can be sized, sought and read. No buffering of its own.
#pragma once

#include "framework/PortableSystem.h"

class CLargeFile {
public:
    CLargeFile() = default;
    ~CLargeFile() { CloseIfOpen(); }
    CLargeFile(const CLargeFile&) = delete;
    CLargeFile& operator=(const CLargeFile&) = delete;

    // CreateFileA with these arguments; 1 when the file is open, else 0.
    int Open(const char* name, DWORD access, DWORD shareMode, DWORD creation,
             LPSECURITY_ATTRIBUTES security = nullptr, DWORD flags = FILE_ATTRIBUTE_NORMAL,
             HANDLE templateFile = nullptr);
    void Close();
    // Closes only a handle this object opened.
    void CloseIfOpen();
    BOOL IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

    // ReadFile; FALSE on failure (GetLastError tells why). *read is the count
    // read, 0 on failure; fewer than asked at the end of the file.
    BOOL Read(void* buffer, DWORD count, DWORD* read);
    // The size now, or -1 when it cannot be taken.
    LONGLONG GetLength() const;
    LONGLONG GetPosition() const;

    enum Origin { FromBegin = 0, FromCurrent = 1, FromEnd = 2 };
    // FromBegin takes distance as the position; the other origins add it
    // (forward non-zero) or subtract it. Returns the new position, or -1
    // when it cannot be set.
    LONGLONG Seek(LONGLONG distance, int origin, int forward);

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    BOOL m_owned = FALSE;
};
