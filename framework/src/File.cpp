/*
 * Wraps Win32 file handles, and C streams laid over them, in objects that report failure as a
 * CFileException holding a cause, the raw system code and a file name. CFile::Open obtains the
 * handle, which the other methods use until Close, Abort or the destructor gives it up.
 * CStdioFile::Open calls CFile::Open first, then builds a descriptor and a stream on that handle;
 * from then on the stream owns it, and closing m_hFile separately would close it twice. Open
 * returns FALSE and fills an optional error record, which the constructors throw instead.
 */
#include "framework/File.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdlib>
#include <cstring>

#include "MbcsText.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CFile, CObject)
#ifdef _WIN32
IMPLEMENT_DYNAMIC(CStdioFile, CFile)
#endif

CFileException::CFileException(int cause, LONG osError, const char* fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
{
}

// Several system codes can share one cause, and a code not listed becomes genericException. The
// mapping loses detail, so callers store the raw code in m_lOsError beside the cause.
int CFileException::OsErrorToException(LONG osError)
{
    switch (osError) {
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
        return removeCurrentDir;
    case ERROR_CANNOT_MAKE:
        return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

void CFileException::ThrowOsError(LONG osError, const char* fileName)
{
    throw CFileException(OsErrorToException(osError), osError, fileName);
}

namespace {

// Reads the thread's last error, so it must be called straight after the failed Win32 call;
// another API call in between could replace the code.
[[noreturn]] void ThrowLastError(const CString& fileName)
{
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), fileName);
}

// The access mode is a value in the low two bits, not a set of independent flags, so it is
// compared as a whole. Anything but the two writing modes opens for reading.
DWORD AccessFor(UINT flags)
{
    switch (flags & 3) {
    case CFile::modeWrite:
        return GENERIC_WRITE;
    case CFile::modeReadWrite:
        return GENERIC_READ | GENERIC_WRITE;
    default:
        return GENERIC_READ;
    }
}

// The flags name what others are denied, while CreateFileA wants what they are allowed, so the
// sense is reversed: shareDenyWrite yields FILE_SHARE_READ. With no listed mode the result is 0,
// and the file cannot be opened again until this handle closes.
DWORD ShareFor(UINT flags)
{
    switch (flags & 0x70) {
    case CFile::shareDenyWrite:
        return FILE_SHARE_READ;
    case CFile::shareDenyRead:
        return FILE_SHARE_WRITE;
    case CFile::shareDenyNone:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default:
        return 0;
    }
}

DWORD DispositionFor(UINT flags)
{
    // CREATE_ALWAYS empties an existing file, OPEN_ALWAYS keeps its contents. Without modeCreate
    // the file must already exist, and modeNoTruncate has no effect.
    if (flags & CFile::modeCreate)
        return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    return OPEN_EXISTING;
}

CString FullPath(const char* fileName)
{
    char buffer[MAX_PATH];
    const DWORD length = GetFullPathNameA(fileName, MAX_PATH, buffer, nullptr);
    // On success the length excludes the terminator; when the buffer is too small it is the size
    // needed, including the terminator. With MAX_PATH 260, a 259-character path fits and returns
    // 259, while a 260-character one returns 261 and the name is kept as given.
    if (length == 0 || length >= MAX_PATH)
        return CString(fileName);
    return CString(buffer, static_cast<int>(length));
}

}  // namespace

// The same value CreateFileA returns on failure, so a single comparison tells whether a file is
// open.
const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(const char* fileName, UINT openFlags) : m_hFile(hFileNull)
{
    CFileException error;
    if (!CFile::Open(fileName, openFlags, &error))
        throw error;
}

CFile::~CFile()
{
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
}

// Closes whatever was open before trying the new file, so a failed Open leaves the object closed
// and not on its old file. The error record is written on failure only and carries the name as
// passed, not the full path.
BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    Abort();
    const char* name = fileName ? fileName : "";
    // The handle is inheritable by child processes unless modeNoInherit is given.
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, (openFlags & modeNoInherit) ? FALSE : TRUE};
    const HANDLE file = CreateFileA(name, AccessFor(openFlags), ShareFor(openFlags), &security,
                                    DispositionFor(openFlags), FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const LONG osError = static_cast<LONG>(GetLastError());
        if (error) {
            error->m_cause = CFileException::OsErrorToException(osError);
            error->m_lOsError = osError;
            error->m_strFileName = name;
        }
        return FALSE;
    }
    m_hFile = file;
    // The full path is stored so that the name in later exceptions does not depend on the current
    // directory.
    m_strFileName = FullPath(name);
    return TRUE;
}

// May return fewer bytes than asked for, and 0 at the end of the file; neither is an error.
UINT CFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    DWORD read = 0;
    if (!ReadFile(m_hFile, buffer, count, &read, nullptr))
        ThrowLastError(m_strFileName);
    return read;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    DWORD written = 0;
    if (!WriteFile(m_hFile, buffer, count, &written, nullptr))
        ThrowLastError(m_strFileName);
    // WriteFile can succeed with a short count. That is treated as a full disk, so a normal return
    // means all the bytes were accepted.
    if (written < count)
        throw CFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

LONG CFile::Seek(LONG offset, UINT from)
{
    // INVALID_SET_FILE_POINTER (0xFFFFFFFF) can also be a genuine position. The last error is
    // cleared first because a successful call need not reset it, and a stale code would then look
    // like a failure.
    SetLastError(NO_ERROR);
    const DWORD position = SetFilePointer(m_hFile, offset, nullptr, from);
    if (position == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        ThrowLastError(m_strFileName);
    return static_cast<LONG>(position);
}

DWORD CFile::GetLength() const
{
    // INVALID_FILE_SIZE is ambiguous in the same way as the result in Seek, hence the same
    // clearing and double check.
    SetLastError(NO_ERROR);
    const DWORD length = GetFileSize(m_hFile, nullptr);
    if (length == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        ThrowLastError(m_strFileName);
    return length;
}

// SetEndOfFile cuts or extends the file at the current position, so the pointer is moved there
// first and stays at the new end afterwards.
void CFile::SetLength(DWORD newLength)
{
    Seek(static_cast<LONG>(newLength), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError(m_strFileName);
}

DWORD CFile::GetPosition() const
{
    SetLastError(NO_ERROR);
    // Moving by 0 from the current place reports the position without changing it.
    const DWORD position = SetFilePointer(m_hFile, 0, nullptr, FILE_CURRENT);
    if (position == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        ThrowLastError(m_strFileName);
    return position;
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    if (!FlushFileBuffers(m_hFile))
        ThrowLastError(m_strFileName);
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    // The error code and name are saved and the members reset before anything is thrown. The
    // object is therefore closed even when Close fails, and the destructor does not close the
    // handle again.
    const bool closed = CloseHandle(m_hFile) != FALSE;
    const LONG osError = closed ? 0 : static_cast<LONG>(GetLastError());
    const CString name = m_strFileName;
    m_hFile = hFileNull;
    m_strFileName.Empty();
    if (!closed)
        CFileException::ThrowOsError(osError, name);
}

// Unlike Close, ignores a failure to close and throws nothing for it, which lets Open use it to
// start from a clean state.
void CFile::Abort()
{
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_strFileName.Empty();
}

CString CFile::GetFileName() const
{
    // Walked by character: a trail byte of a double-byte name may equal '\\'.
    const size_t separator = mbcs::FindLast(
        m_strFileName.str(), [](unsigned char byte) { return byte == '\\' || byte == '/' || byte == ':'; },
        mbcs::IsAnsiLeadByte);
    // For "C:\dir\a.txt" the last separator is at index 6, so the result starts at 7: "a.txt". A
    // name without a separator is returned whole.
    return separator == std::string::npos ? m_strFileName : m_strFileName.Mid(static_cast<int>(separator) + 1);
}

void CFile::Remove(const char* fileName)
{
    if (!DeleteFileA(fileName ? fileName : ""))
        ThrowLastError(fileName);
}

// MoveFileA fails when the new name already exists. The exception carries the old name, even if
// the new one caused the failure.
void CFile::Rename(const char* oldName, const char* newName)
{
    if (!MoveFileA(oldName ? oldName : "", newName ? newName : ""))
        ThrowLastError(oldName);
}

#ifdef _WIN32

namespace {

// The handle already has its position and contents (CreateFileA did the
// creating and truncating), so the stream only needs direction and type.
std::string StreamModeFor(UINT flags)
{
    std::string mode;
    if (flags & CFile::modeReadWrite)
        mode = "r+";
    else if (flags & CFile::modeWrite)
        mode = "w";
    else
        mode = "r";
    mode += (flags & CFile::typeBinary) ? 'b' : 't';
    return mode;
}

// Must choose the same direction and text or binary type as StreamModeFor, since both describe one
// file. Text is the default when typeBinary is absent.
int DescriptorFlagsFor(UINT flags)
{
    int descriptorFlags = _O_RDONLY;
    if (flags & CFile::modeReadWrite)
        descriptorFlags = _O_RDWR;
    else if (flags & CFile::modeWrite)
        descriptorFlags = _O_WRONLY;
    return descriptorFlags | ((flags & CFile::typeBinary) ? _O_BINARY : _O_TEXT);
}

// The C runtime keeps the system code behind its last failure in _doserrno; the stream methods use
// it where CFile uses GetLastError.
LONG StreamOsError()
{
    return static_cast<LONG>(_doserrno);
}

}  // namespace

CStdioFile::CStdioFile() : m_pStream(nullptr) {}

CStdioFile::CStdioFile(const char* fileName, UINT openFlags) : m_pStream(nullptr)
{
    CFileException error;
    if (!CStdioFile::Open(fileName, openFlags, &error))
        throw error;
}

CStdioFile::~CStdioFile()
{
    // fclose also closes the descriptor and the handle beneath it. m_hFile is then reset because
    // ~CFile runs next and would close the handle a second time.
    if (m_pStream)
        std::fclose(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
}

BOOL CStdioFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    Abort();
    // The type flags concern the stream alone, so they are removed here and applied from openFlags
    // below.
    if (!CFile::Open(fileName, openFlags & ~(typeText | typeBinary), error))
        return FALSE;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(m_hFile), DescriptorFlagsFor(openFlags));
    FILE* stream = descriptor == -1 ? nullptr : _fdopen(descriptor, StreamModeFor(openFlags).c_str());
    // What to close depends on how far ownership has moved: once _open_osfhandle succeeds, the
    // descriptor owns the handle and _close releases both; before that the handle is still ours.
    if (!stream) {
        if (descriptor != -1)
            _close(descriptor);
        else
            CloseHandle(m_hFile);
        if (error) {
            error->m_cause = CFileException::genericException;
            error->m_lOsError = StreamOsError();
            error->m_strFileName = fileName;
        }
        // Already closed above; left set, it would be closed again by the next CFile::Abort or
        // ~CFile.
        m_hFile = hFileNull;
        m_strFileName.Empty();
        return FALSE;
    }
    m_pStream = stream;
    return TRUE;
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    const size_t read = std::fread(buffer, 1, count, m_pStream);
    // A short count means either end of file or an error, and ferror tells them apart. The
    // indicator is cleared because it persists, and a later short read at the end of the file
    // would otherwise throw too.
    if (read < count && std::ferror(m_pStream)) {
        std::clearerr(m_pStream);
        throw CFileException(CFileException::genericException, StreamOsError(), m_strFileName);
    }
    return static_cast<UINT>(read);
}

void CStdioFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    if (std::fwrite(buffer, 1, count, m_pStream) != count)
        throw CFileException(CFileException::diskFull, StreamOsError(), m_strFileName);
}

LONG CStdioFile::Seek(LONG offset, UINT from)
{
    // The same origin values serve both classes, because FILE_BEGIN, FILE_CURRENT and FILE_END
    // equal SEEK_SET, SEEK_CUR and SEEK_END (0, 1, 2).
    if (std::fseek(m_pStream, offset, static_cast<int>(from)) != 0)
        throw CFileException(CFileException::badSeek, StreamOsError(), m_strFileName);
    return std::ftell(m_pStream);
}

DWORD CStdioFile::GetLength() const
{
    // Measured through the stream so that buffered writes count.
    const long position = std::ftell(m_pStream);
    if (position < 0 || std::fseek(m_pStream, 0, SEEK_END) != 0)
        throw CFileException(CFileException::genericException, StreamOsError(), m_strFileName);
    const long length = std::ftell(m_pStream);
    // Returns to the saved position, so asking for the length does not disturb the next read or
    // write.
    if (length < 0 || std::fseek(m_pStream, position, SEEK_SET) != 0)
        throw CFileException(CFileException::genericException, StreamOsError(), m_strFileName);
    return static_cast<DWORD>(length);
}

void CStdioFile::SetLength(DWORD newLength)
{
    // Buffered bytes are written out before the size changes; flushed later, they could extend the
    // file again.
    if (std::fflush(m_pStream) != 0 || _chsize(_fileno(m_pStream), static_cast<long>(newLength)) != 0)
        throw CFileException(CFileException::genericException, StreamOsError(), m_strFileName);
}

DWORD CStdioFile::GetPosition() const
{
    const long position = std::ftell(m_pStream);
    if (position < 0)
        throw CFileException(CFileException::genericException, StreamOsError(), m_strFileName);
    return static_cast<DWORD>(position);
}

// Hands buffered data to the system but, unlike CFile::Flush, does not call FlushFileBuffers. Does
// nothing when no stream is open.
void CStdioFile::Flush()
{
    if (m_pStream && std::fflush(m_pStream) != 0)
        throw CFileException(CFileException::diskFull, StreamOsError(), m_strFileName);
}

void CStdioFile::Close()
{
    if (!m_pStream)
        return;
    // fclose writes out the remaining buffer, so a write error may first appear here. As in
    // CFile::Close, the members are reset before throwing, since the stream is gone either way.
    const bool closed = std::fclose(m_pStream) == 0;
    const LONG osError = closed ? 0 : StreamOsError();
    const CString name = m_strFileName;
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_strFileName.Empty();
    if (!closed)
        throw CFileException(CFileException::diskFull, osError, name);
}

// Buffered data is still written by fclose, but a failure to do so goes unreported.
void CStdioFile::Abort()
{
    if (m_pStream)
        std::fclose(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_strFileName.Empty();
}

// Returns the line without its line feed. The result separates an empty line (TRUE, empty text)
// from the end of the file (FALSE).
BOOL CStdioFile::ReadString(CString& line)
{
    line.Empty();
    // Lines have no length limit: read in chunks until the line feed. A zero
    // byte inside a line ends the chunk early; the rest comes as the next line.
    const int chunk = 256;
    bool readAny = false;
    for (;;) {
        const int had = line.GetLength();
        char* buffer = line.GetBuffer(had + chunk) + had;
        buffer[0] = '\0';
        // Reads up to 256 characters plus the terminator, appended at had. A line of 300
        // characters takes two passes: 256, then 44 and the line feed, a length of 45 that ends
        // the loop.
        const char* got = std::fgets(buffer, chunk + 1, m_pStream);
        const int length = got ? static_cast<int>(std::strlen(buffer)) : 0;
        line.ReleaseBuffer(had + length);
        if (!got) {
            if (std::ferror(m_pStream)) {
                std::clearerr(m_pStream);
                throw CFileException(CFileException::genericException, StreamOsError(), m_strFileName);
            }
            // End of file. Text from earlier passes stands, so a last line without a line feed is
            // still returned.
            break;
        }
        readAny = true;
        // The length test comes first and also covers length 0, where buffer[length - 1] would lie
        // before the chunk.
        if (length < chunk || buffer[length - 1] == '\n')
            break;
    }
    if (!line.IsEmpty() && line[line.GetLength() - 1] == '\n')
        line.Delete(line.GetLength() - 1);
    return readAny ? TRUE : FALSE;
}

// Unlike the CString overload, keeps the line feed and stops after maxCount - 1 characters; the
// rest of a longer line comes with the next call. Null means end of file or an unusable buffer.
char* CStdioFile::ReadString(char* buffer, UINT maxCount)
{
    if (!buffer || maxCount == 0)
        return nullptr;
    char* got = std::fgets(buffer, static_cast<int>(maxCount), m_pStream);
    if (!got && std::ferror(m_pStream)) {
        std::clearerr(m_pStream);
        throw CFileException(CFileException::genericException, StreamOsError(), m_strFileName);
    }
    return got;
}

// Adds no line feed of its own; a null text writes nothing.
void CStdioFile::WriteString(const char* text)
{
    if (std::fputs(text ? text : "", m_pStream) == EOF)
        throw CFileException(CFileException::diskFull, StreamOsError(), m_strFileName);
}

#endif  // _WIN32
