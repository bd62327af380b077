// Files of the class library: binary files on a Win32 handle, text files on a
// C stream, and the file exception both throw (by value).
#pragma once

#include "framework/PortableSystem.h"

#include <cstdio>

#include "framework/Object.h"
#include "framework/String.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    ~CException() override = default;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr);
    ~CFileException() override = default;

    // Maps a Win32 error code to the cause above.
    static int OsErrorToException(LONG osError);
    [[noreturn]] static void ThrowOsError(LONG osError, const char* fileName = nullptr);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    static const HANDLE hFileNull;

    CFile();
    CFile(const char* fileName, UINT openFlags);  // throws CFileException
    ~CFile() override;                            // closes without throwing
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, filling *error when given.
    virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual LONG Seek(LONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
    virtual DWORD GetLength() const;
    virtual void SetLength(DWORD newLength);
    virtual DWORD GetPosition() const;
    virtual void Flush();
    virtual void Close();
    virtual void Abort();                          // closes, ignoring errors

    bool IsOpen() const { return m_hFile != hFileNull; }
    CString GetFileName() const;                   // name with extension, no folder
    CString GetFilePath() const { return m_strFileName; }

    static void Remove(const char* fileName);      // throws CFileException
    static void Rename(const char* oldName, const char* newName);

    HANDLE m_hFile;

protected:
    CString m_strFileName;
};

#ifdef _WIN32
// Text or binary file on a C stream; in text mode CR LF reads as LF. Windows
// only: its text mode is the C runtime's, which POSIX does not have.
class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile();
    CStdioFile(const char* fileName, UINT openFlags);  // throws CFileException
    ~CStdioFile() override;

    BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    LONG Seek(LONG offset, UINT from) override;
    DWORD GetLength() const override;
    void SetLength(DWORD newLength) override;
    DWORD GetPosition() const override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    // One line without its line feed (and, in text mode, without the carriage
    // return before it); FALSE at the end of the file with nothing read.
    BOOL ReadString(CString& line);
    // Up to maxCount-1 characters, the line feed kept; null at the end.
    char* ReadString(char* buffer, UINT maxCount);
    void WriteString(const char* text);

    FILE* m_pStream;
};
#endif  // _WIN32
