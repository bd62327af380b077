/*
 * Wraps one Win32 file handle, with INVALID_HANDLE_VALUE marking the closed state. Reads go on
 * from the handle's own file position, which Seek moves.
 */
#include "filters/receive/LargeFile.h"

int CLargeFile::Open(const char* name, DWORD access, DWORD shareMode, DWORD creation,
                     LPSECURITY_ATTRIBUTES security, DWORD flags, HANDLE templateFile) {
    // The earlier file is closed first, so a failed open leaves the object closed.
    CloseIfOpen();
    HANDLE handle = CreateFileA(name, access, shareMode, security, creation, flags, templateFile);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    m_handle = handle;
    m_owned = TRUE;
    return 1;
}

void CLargeFile::Close() {
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    m_owned = FALSE;
}

void CLargeFile::CloseIfOpen() {
    if (m_owned && m_handle != INVALID_HANDLE_VALUE)
        Close();
}

BOOL CLargeFile::Read(void* buffer, DWORD count, DWORD* read) {
    *read = 0;
    // At the end of the file ReadFile succeeds with a count of 0, so TRUE alone doesn't mean data
    // came.
    if (ReadFile(m_handle, buffer, count, read, nullptr))
        return TRUE;
    *read = 0;
    return FALSE;
}

LONGLONG CLargeFile::GetLength() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_handle, &size))
        return -1;
    return size.QuadPart;
}

LONGLONG CLargeFile::GetPosition() const {
    LARGE_INTEGER zero{}, position;
    // Moving by zero reports the position without changing it.
    if (!SetFilePointerEx(m_handle, zero, &position, FILE_CURRENT))
        return -1;
    return position.QuadPart;
}

LONGLONG CLargeFile::Seek(LONGLONG distance, int origin, int forward) {
    LONGLONG target = distance;
    if (origin == FromCurrent || origin == FromEnd) {
        const LONGLONG from = origin == FromCurrent ? GetPosition() : GetLength();
        if (from < 0)
            return -1;
        // With length 1000, FromEnd, distance 188 and forward 0 give 812.
        target = forward ? from + distance : from - distance;
    }
    LARGE_INTEGER to, position;
    to.QuadPart = target;
    // A target before the start is refused and the position stays; one past the end is accepted.
    if (target < 0 || !SetFilePointerEx(m_handle, to, &position, FILE_BEGIN))
        return -1;
    return position.QuadPart;
}
