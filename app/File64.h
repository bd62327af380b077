// A file handle with 64-bit positions, for recordings larger than 4 GB.
#pragma once

#include "framework/PortableSystem.h"

#include "framework/File.h"
#include "framework/Object.h"
#include "framework/String.h"

class CFile64 : public CObject {
    DECLARE_DYNAMIC(CFile64)
public:
    CFile64();
    // Closes an owned handle; never throws.
    ~CFile64() override;
    CFile64(const CFile64&) = delete;
    CFile64& operator=(const CFile64&) = delete;

    // CreateFileA with these values. FALSE on failure, filling *error (OS
    // error, cause, file name) when given. A file already open is closed
    // first; when that close fails, Open fails with its error and the name
    // of the old file.
    BOOL Open(const char* fileName, DWORD access, DWORD shareMode, DWORD creationDisposition,
              CFileException* error = nullptr, LPSECURITY_ATTRIBUTES security = nullptr,
              DWORD flagsAndAttributes = FILE_ATTRIBUTE_NORMAL, HANDLE templateFile = nullptr);

    // The following throw CFileException with the OS error on failure.
    UINT Read(void* buffer, UINT count);
    // Origin 0 from the start, 1 from the current position, 2 from the end;
    // for 1 and 2 the offset is added when forward, else subtracted.
    // Returns the new position from the start.
    ULONGLONG Seek(const ULONGLONG& offset, UINT origin, BOOL forward);
    ULONGLONG GetLength() const;
    ULONGLONG GetPosition() const;
    void Close();

    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    const CString& GetFilePath() const { return m_strFileName; }

    HANDLE m_hFile;

protected:
    BOOL m_bCloseOnDelete;
    CString m_strFileName;

private:
    static void FillError(CFileException* error, DWORD osError, const CString& fileName);
    [[noreturn]] void ThrowError(DWORD osError) const;
    void RequireOpen() const;
    void Reset();
};
