/*
 * Wraps a Win32 file handle and reports failures in two ways: Open fills an optional exception
 * object and returns FALSE, while the other operations throw. An object is open exactly when
 * m_hFile is not INVALID_HANDLE_VALUE, and RequireOpen guards each operation that needs a handle.
 * Reset returns the object to the closed state, so it can be opened again after a close or a
 * failed Open.
 */
#include "File64.h"

IMPLEMENT_DYNAMIC(CFile64, CObject)

CFile64::CFile64() : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE) {}

// A handle is closed here only if Open set m_bCloseOnDelete. The result of CloseHandle is ignored,
// since a destructor must not throw.
CFile64::~CFile64() {
    if (IsOpen() && m_bCloseOnDelete) {
        CloseHandle(m_hFile);
    }
    Reset();
}

void CFile64::Reset() {
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

void CFile64::ThrowError(DWORD osError) const {
    CFileException::ThrowOsError(static_cast<LONG>(osError), m_strFileName);
}

void CFile64::FillError(CFileException* error, DWORD osError, const CString& fileName) {
    if (error) {
        error->m_lOsError = static_cast<LONG>(osError);
        error->m_cause = CFileException::OsErrorToException(static_cast<LONG>(osError));
        error->m_strFileName = fileName;
    }
}

// Using a closed object throws ERROR_INVALID_HANDLE instead of passing a bad handle to the system.
void CFile64::RequireOpen() const {
    if (!IsOpen()) {
        ThrowError(ERROR_INVALID_HANDLE);
    }
}

BOOL CFile64::Open(const char* fileName, DWORD access, DWORD shareMode, DWORD creationDisposition,
                   CFileException* error, LPSECURITY_ATTRIBUTES security,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
    // The file held before is let go first, so that a new open of the same
    // file does not meet its own old handle.
    if (IsOpen()) {
        const BOOL closed = m_bCloseOnDelete ? CloseHandle(m_hFile) : TRUE;
        // The error code and the old name are saved before Reset, which empties the name and could
        // disturb the last error.
        const DWORD osError = closed ? ERROR_SUCCESS : GetLastError();
        const CString oldName = m_strFileName;
        Reset();
        if (!closed) {
            FillError(error, osError, oldName);
            return FALSE;
        }
    }
    const HANDLE handle = CreateFileA(fileName, access, shareMode, security, creationDisposition,
                                      flagsAndAttributes, templateFile);
    if (handle == INVALID_HANDLE_VALUE) {
        FillError(error, GetLastError(), fileName);
        return FALSE;
    }
    // Members are set only after success, so a failed Open leaves the object closed and without a
    // name.
    m_hFile = handle;
    m_strFileName = fileName;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// Returns the bytes actually read, which may be fewer than count near the end of the file and 0 at
// the end.
UINT CFile64::Read(void* buffer, UINT count) {
    RequireOpen();
    DWORD read = 0;
    if (!ReadFile(m_hFile, buffer, count, &read, nullptr)) {
        ThrowError(GetLastError());
    }
    return read;
}

// Works out an absolute target and then moves from the start of the file. With a length of 1000,
// origin 2, offset 100 and forward FALSE, the target is 900. Origin 0 ignores forward. A target
// before the start makes SetFilePointerEx fail, which throws.
ULONGLONG CFile64::Seek(const ULONGLONG& offset, UINT origin, BOOL forward) {
    RequireOpen();
    LONGLONG base = 0;
    switch (origin) {
    case 0:
        break;
    case 1:
        base = static_cast<LONGLONG>(GetPosition());
        break;
    case 2:
        base = static_cast<LONGLONG>(GetLength());
        break;
    default:
        ThrowError(ERROR_INVALID_PARAMETER);
    }
    const LONGLONG delta = static_cast<LONGLONG>(offset);
    LARGE_INTEGER target;
    target.QuadPart = origin == 0 ? delta : (forward ? base + delta : base - delta);
    LARGE_INTEGER position;
    if (!SetFilePointerEx(m_hFile, target, &position, FILE_BEGIN)) {
        ThrowError(GetLastError());
    }
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile64::GetLength() const {
    RequireOpen();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size)) {
        ThrowError(GetLastError());
    }
    return static_cast<ULONGLONG>(size.QuadPart);
}

ULONGLONG CFile64::GetPosition() const {
    RequireOpen();
    LARGE_INTEGER zero = {};
    LARGE_INTEGER position;
    // Moving by zero from the current position leaves the pointer in place and reports where it
    // is.
    if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT)) {
        ThrowError(GetLastError());
    }
    return static_cast<ULONGLONG>(position.QuadPart);
}

// Does nothing when already closed. Unlike Open and the destructor, it closes the handle whatever
// m_bCloseOnDelete says.
void CFile64::Close() {
    if (!IsOpen()) {
        return;
    }
    const BOOL closed = CloseHandle(m_hFile);
    const DWORD osError = closed ? ERROR_SUCCESS : GetLastError();
    const CString name = m_strFileName;
    // Resetting before the throw keeps the destructor from closing the same handle again.
    Reset();
    if (!closed) {
        CFileException::ThrowOsError(static_cast<LONG>(osError), name);
    }
}
