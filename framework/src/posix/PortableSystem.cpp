// The native build's system calls over POSIX (see PortableSystem.h). Each
// call reports failure as its Win32 twin does: a failure value and a system
// error code for GetLastError, mapped from errno.

#include "framework/PortableSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// One value for each thread, so a failure on one thread cannot overwrite the code another is about
// to read. Most calls here set it only on failure; CreateFileA also sets it on success.
thread_local DWORD g_lastError = 0;

// A handle is the descriptor plus one, so that neither a null handle nor
// INVALID_HANDLE_VALUE names a descriptor.
HANDLE HandleOf(int descriptor)
{
    // Descriptor 0 becomes handle 1, and descriptor 3 becomes handle 4.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(descriptor) + 1);
}

int DescriptorOf(HANDLE handle)
{
    // A null handle comes out as -1, as does anything out of range. Callers may pass that on
    // unchecked: the system call refuses it with EBADF, which is reported as ERROR_INVALID_HANDLE.
    const intptr_t value = reinterpret_cast<intptr_t>(handle) - 1;
    return value < 0 || value > INT32_MAX ? -1 : static_cast<int>(value);
}

// A null name becomes an empty path, so callers need no null check of their own before the system
// call.
std::string NativePath(const char* name)
{
    std::string path = name ? name : "";
    for (char& ch : path) {
        if (ch == '\\')
            ch = '/';
    }
    return path;
}

// Looks at the parent of path: "a/b/c.txt" asks for "a/b", and "/c.txt" asks for "/".
bool FolderExists(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return true;  // the current folder
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The system error code for errno after a call on path (empty: none).
DWORD ErrorOf(int error, const std::string& path = std::string())
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        // POSIX uses ENOENT both for a missing file and for a missing folder on the way to it,
        // while Win32 tells them apart. Looking for the parent folder decides which it was.
        return path.empty() || FolderExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// Returns FALSE so that a BOOL call can record the error and leave in one statement. Calls with
// another failure value ignore the result and return their own.
BOOL Fail(DWORD error)
{
    g_lastError = error;
    return FALSE;
}

// Has to come straight after the failed call, before anything else can change errno.
BOOL FailWithErrno(const std::string& path = std::string())
{
    return Fail(ErrorOf(errno, path));
}

int OpenFlagsFor(DWORD access)
{
    const bool read = (access & GENERIC_READ) != 0;
    const bool write = (access & GENERIC_WRITE) != 0;
    if (read && write)
        return O_RDWR;
    // A request with neither access bit opens for reading, as POSIX has no mode without both.
    return write ? O_WRONLY : O_RDONLY;
}

// Starts again when a signal interrupts the open. The mode 0666 counts only when flags hold
// O_CREAT, and the process's umask still narrows it.
int OpenDescriptor(const std::string& path, int flags)
{
    int descriptor;
    do {
        descriptor = open(path.c_str(), flags, 0666);
    } while (descriptor == -1 && errno == EINTR);
    return descriptor;
}

// Serves both pointer calls. It sets the last error itself, and position is written only on
// success.
bool Seek(int descriptor, LONGLONG distance, DWORD method, LONGLONG* position)
{
    int whence;
    switch (method) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        g_lastError = ERROR_INVALID_PARAMETER;
        return false;
    }
    const off_t result = lseek(descriptor, static_cast<off_t>(distance), whence);
    if (result == static_cast<off_t>(-1)) {
        // lseek refuses a position before the start with EINVAL.
        g_lastError = errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorOf(errno);
        return false;
    }
    *position = static_cast<LONGLONG>(result);
    return true;
}

// Asks fstat rather than seeking to the end, so the file position stays where it is.
bool SizeOf(int descriptor, LONGLONG* size)
{
    struct stat info;
    if (fstat(descriptor, &info) != 0) {
        g_lastError = ErrorOf(errno);
        return false;
    }
    *size = static_cast<LONGLONG>(info.st_size);
    return true;
}

// A rename is an entry in a folder, so it is the folder that must be flushed for the new name to
// survive a crash. A bare name such as "x.txt" flushes ".".
bool SyncFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int descriptor = OpenDescriptor(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor == -1)
        return false;
    const bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}

bool Exists(const std::string& path)
{
    struct stat info;
    // lstat also counts a symbolic link whose target is gone, which fits rename, as that acts on
    // the link itself.
    return lstat(path.c_str(), &info) == 0;
}

// Reading a handle opened for writing only (or the other way round) is
// refused by Windows as access denied; POSIX calls it a bad descriptor.
DWORD DirectionError(int descriptor, int wrongMode)
{
    // The caller passes the one mode that would explain its failure: O_WRONLY when reading,
    // O_RDONLY when writing. If the descriptor is not open at all, fcntl fails too and the handle
    // is reported as invalid.
    const int flags = fcntl(descriptor, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) == wrongMode ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE;
}

// The share modes of the files this process holds open. POSIX has no such
// lock, so they hold among the handles of one process only.
class ShareTable {
public:
    static ShareTable& Get()
    {
        // Built on first use; C++ makes that initialization happen once even when several threads
        // arrive together.
        static ShareTable table;
        return table;
    }

    // Whether a new handle with this access and share mode may join the
    // handles open on the file; if so it is added.
    bool Add(int descriptor, const struct stat& file, DWORD access, DWORD share)
    {
        // Held over both the check and the insertion, so two threads cannot each pass the check
        // and then both add conflicting handles.
        std::lock_guard<std::mutex> lock(m_lock);
        const Key key = KeyOf(file);
        for (const Open& open : m_files[key]) {
            // Checked both ways: the new access against what each holder shares, and each holder's
            // access against what the newcomer shares. If a holder reads and shares only
            // FILE_SHARE_READ, a newcomer asking for GENERIC_WRITE is refused, even one that
            // shares everything.
            if (Conflicts(access, open.share) || Conflicts(open.access, share))
                return false;
        }
        m_files[key].push_back({descriptor, access, share});
        return true;
    }

    // Must run before the descriptor is closed: afterwards another thread's open may get the same
    // number, and its entry would be the one removed. A descriptor that is not listed is ignored.
    void Remove(int descriptor)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto file = m_files.begin(); file != m_files.end(); ++file) {
            std::vector<Open>& opens = file->second;
            for (auto open = opens.begin(); open != opens.end(); ++open) {
                if (open->descriptor == descriptor) {
                    opens.erase(open);
                    // Drops the file with its last handle, so the map holds only open files and a
                    // reused inode number does not meet old entries. The return that follows is
                    // needed because the erase calls end the life of the iterators.
                    if (opens.empty())
                        m_files.erase(file);
                    return;
                }
            }
        }
    }

    // Whether every handle open on the file lets it be deleted or renamed.
    bool AllowsDelete(const std::string& path)
    {
        struct stat file;
        // When the file cannot be examined the answer is yes, which leaves it to the unlink or
        // rename that follows to fail with the real error.
        if (stat(path.c_str(), &file) != 0)
            return true;
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_files.find(KeyOf(file));
        if (found == m_files.end())
            return true;
        for (const Open& open : found->second) {
            if (!(open.share & FILE_SHARE_DELETE))
                return false;
        }
        return true;
    }

private:
    using Key = std::pair<dev_t, ino_t>;
    // One open handle, with the access and share mode it was created with.
    struct Open {
        int descriptor;
        DWORD access;
        DWORD share;
    };

    // Device and inode identify the file itself, so handles opened through different paths or hard
    // links meet in the same entry.
    static Key KeyOf(const struct stat& file) { return {file.st_dev, file.st_ino}; }
    static bool Conflicts(DWORD access, DWORD share)
    {
        // Covers reading and writing only; FILE_SHARE_DELETE is judged in AllowsDelete.
        return ((access & GENERIC_READ) && !(share & FILE_SHARE_READ)) ||
               ((access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE));
    }

    // Guards m_files.
    std::mutex m_lock;
    std::map<Key, std::vector<Open>> m_files;
};

}  // namespace

// Opens the descriptor first and then tests what was opened: it must not be a folder, it must fit
// the share modes in ShareTable, and only then is it emptied if the disposition asks for that. A
// failed test closes the descriptor again, so an error leaves no handle behind.
HANDLE CreateFileA(const char* fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    if (templateFile) {
        Fail(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = NativePath(fileName);
    int flags = OpenFlagsFor(access);
    // Without a request for inheritance the descriptor is closed when the process executes another
    // program.
    if (!security || !security->bInheritHandle)
        flags |= O_CLOEXEC;
    // With O_DSYNC each write returns only after its data has reached the storage.
    if (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH)
        flags |= O_DSYNC;

    // An existing file is truncated only once the share modes let it open.
    int descriptor = -1;
    bool existed = false;
    bool truncate = false;
    switch (creationDisposition) {
    case CREATE_NEW:
        descriptor = OpenDescriptor(path, flags | O_CREAT | O_EXCL);
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        // Told apart so that the caller learns whether the file was there.
        descriptor = OpenDescriptor(path, flags | O_CREAT | O_EXCL);
        // The exclusive open failed because the name is taken, so this one leaves out O_CREAT. If
        // the file vanishes between the two, the call fails as not found.
        if (descriptor == -1 && errno == EEXIST) {
            existed = true;
            truncate = creationDisposition == CREATE_ALWAYS;
            descriptor = OpenDescriptor(path, flags);
        }
        break;
    case OPEN_EXISTING:
        descriptor = OpenDescriptor(path, flags);
        break;
    case TRUNCATE_EXISTING:
        truncate = true;
        descriptor = OpenDescriptor(path, flags);
        break;
    default:
        Fail(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (descriptor == -1) {
        FailWithErrno(path);
        return INVALID_HANDLE_VALUE;
    }
    struct stat info;
    DWORD error = ERROR_SUCCESS;
    // The order of this chain matters: fstat fills info, Add needs it for the file's identity, and
    // ftruncate runs only once Add has agreed.
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode))
        error = ERROR_ACCESS_DENIED;  // a folder is no file
    else if (!ShareTable::Get().Add(descriptor, info, access, shareMode))
        error = ERROR_SHARING_VIOLATION;
    else if (truncate && ftruncate(descriptor, 0) != 0) {
        // errno is read before Remove and close, which may change it. This is the only failure
        // after Add, hence the only one that must take the entry out again.
        error = ErrorOf(errno);
        ShareTable::Get().Remove(descriptor);
    }
    if (error != ERROR_SUCCESS) {
        close(descriptor);
        Fail(error);
        return INVALID_HANDLE_VALUE;
    }
    // With CREATE_ALWAYS and OPEN_ALWAYS a success can carry ERROR_ALREADY_EXISTS, so the return
    // value, not the last error, tells whether the open worked.
    g_lastError = existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    return HandleOf(descriptor);
}

// Keeps reading until count bytes have come or the file ends, since one read may deliver fewer.
// Reaching the end is a success: with 10 bytes left and a count of 100 it returns TRUE and sets
// *read to 10, and the next call sets it to 0. Callers loop until that 0.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped)
{
    if (read)
        *read = 0;
    if (overlapped)
        return Fail(ERROR_NOT_SUPPORTED);
    const int descriptor = DescriptorOf(file);
    DWORD done = 0;
    while (done < count) {
        const ssize_t got = ::read(descriptor, static_cast<char*>(buffer) + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EBADF)
                return Fail(DirectionError(descriptor, O_WRONLY));
            return Fail(errno == EIO ? ERROR_READ_FAULT : ErrorOf(errno));
        }
        if (got == 0)
            break;  // the end of the file
        done += static_cast<DWORD>(got);
        // Kept up to date in the loop, so after a later failure it still tells how many bytes
        // arrived.
        if (read)
            *read = done;
    }
    return TRUE;
}

// Goes on after a partial write until all bytes are out, so TRUE means the full count was taken.
// On failure *written holds what went out before it.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, OVERLAPPED* overlapped)
{
    if (written)
        *written = 0;
    if (overlapped)
        return Fail(ERROR_NOT_SUPPORTED);
    const int descriptor = DescriptorOf(file);
    DWORD done = 0;
    while (done < count) {
        const ssize_t put = ::write(descriptor, static_cast<const char*>(buffer) + done, count - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EBADF)
                return Fail(DirectionError(descriptor, O_RDONLY));
            return Fail(errno == EIO ? ERROR_WRITE_FAULT : ErrorOf(errno));
        }
        done += static_cast<DWORD>(put);
        if (written)
            *written = done;
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    const int descriptor = DescriptorOf(handle);
    // Tests that the descriptor is open before the share table is touched.
    if (descriptor < 0 || fcntl(descriptor, F_GETFD) == -1)
        return Fail(ERROR_INVALID_HANDLE);
    ShareTable::Get().Remove(descriptor);
    // Linux frees the descriptor even when close reports an error: no retry.
    if (close(descriptor) != 0 && errno != EINTR)
        return FailWithErrno();
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method)
{
    // The two halves form one signed 64-bit distance: a high part of 1 and a low part of 0 move by
    // 4294967296. The low part goes through DWORD first, or a negative one would spread its sign
    // over the high half. Without distanceHigh the distance keeps its own sign, so -1 moves back
    // one byte.
    const LONGLONG move = distanceHigh
                              ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                      static_cast<DWORD>(distance))
                              : static_cast<LONGLONG>(distance);
    LONGLONG position = 0;
    if (!Seek(DescriptorOf(file), move, method, &position))
        return INVALID_SET_FILE_POINTER;
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(position >> 32);
    else if (position > static_cast<LONGLONG>(0xFFFFFFFEu)) {
        // The position does not fit the one value that could tell it.
        g_lastError = ERROR_INVALID_PARAMETER;
        return INVALID_SET_FILE_POINTER;
    }
    return static_cast<DWORD>(position);
}

// Takes and returns the full 64-bit position, so it needs none of the splitting that
// SetFilePointer does.
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method)
{
    LONGLONG position = 0;
    if (!Seek(DescriptorOf(file), distance.QuadPart, method, &position))
        return FALSE;
    if (newPosition)
        newPosition->QuadPart = position;
    return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh)
{
    LONGLONG size = 0;
    if (!SizeOf(DescriptorOf(file), &size))
        return INVALID_FILE_SIZE;
    // A size of 5368709120 gives a high part of 1 and returns 1073741824. With a null sizeHigh the
    // caller gets the low half alone.
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(size) >> 32);
    return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size)
{
    LONGLONG value = 0;
    if (!SizeOf(DescriptorOf(file), &value))
        return FALSE;
    size->QuadPart = value;
    return TRUE;
}

// Makes the current position the file's end. A position beyond the old end lengthens the file, and
// the added part reads as zeros.
BOOL SetEndOfFile(HANDLE file)
{
    const int descriptor = DescriptorOf(file);
    const off_t position = lseek(descriptor, 0, SEEK_CUR);
    if (position == static_cast<off_t>(-1) || ftruncate(descriptor, position) != 0)
        return FailWithErrno();
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    if (fsync(DescriptorOf(file)) != 0)
        return FailWithErrno();
    return TRUE;
}

BOOL DeleteFileA(const char* fileName)
{
    const std::string path = NativePath(fileName);
    // Asked first because unlink succeeds on POSIX even while handles are open.
    if (!ShareTable::Get().AllowsDelete(path))
        return Fail(ERROR_SHARING_VIOLATION);
    if (unlink(path.c_str()) != 0)
        return FailWithErrno(path);
    return TRUE;
}

BOOL MoveFileExA(const char* existingName, const char* newName, DWORD flags)
{
    // Any other flag is refused rather than ignored, so a caller cannot take it for honoured.
    if (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Fail(ERROR_INVALID_PARAMETER);
    const std::string from = NativePath(existingName);
    const std::string to = NativePath(newName);
    // Tested ahead of the rename so that a missing source is reported against its own path; errors
    // from rename are mapped against the target's.
    if (!Exists(from))
        return Fail(ErrorOf(ENOENT, from));
    if (!ShareTable::Get().AllowsDelete(from))
        return Fail(ERROR_SHARING_VIOLATION);
    // rename replaces silently; without the flag an existing target stays,
    // and a target held open without delete sharing cannot be replaced.
    if (Exists(to)) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING))
            return Fail(ERROR_ALREADY_EXISTS);
        if (!ShareTable::Get().AllowsDelete(to))
            return Fail(ERROR_ACCESS_DENIED);
    }
    if (rename(from.c_str(), to.c_str()) != 0)
        return FailWithErrno(to);
    if ((flags & MOVEFILE_WRITE_THROUGH) && !SyncFolderOf(to))
        return FailWithErrno();
    return TRUE;
}

BOOL MoveFileA(const char* existingName, const char* newName)
{
    // With no flags an existing target makes the move fail with ERROR_ALREADY_EXISTS.
    return MoveFileExA(existingName, newName, 0);
}

BOOL CopyFileA(const char* existingName, const char* newName, BOOL failIfExists)
{
    const std::string from = NativePath(existingName);
    const std::string to = NativePath(newName);
    const int source = OpenDescriptor(from, O_RDONLY | O_CLOEXEC);
    if (source == -1)
        return FailWithErrno(from);
    struct stat info;
    if (fstat(source, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(source);
        return Fail(ERROR_ACCESS_DENIED);
    }
    // O_EXCL makes the test for an existing target and its creation one step; otherwise an
    // existing target is emptied here.
    const int target = OpenDescriptor(to, O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC));
    if (target == -1) {
        // Taken before close, which may change errno.
        const DWORD error = ErrorOf(errno, to);
        close(source);
        return Fail(error);
    }
    char buffer[64 * 1024];
    DWORD error = ERROR_SUCCESS;
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got < 0)
                error = ErrorOf(errno);
            break;
        }
        // A write may take only part of the block: if 40000 of 65536 bytes go out, the next round
        // sends the other 25536 from buffer + 40000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(target, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                error = ErrorOf(errno);
                break;
            }
            done += put;
        }
        // The break on a failed write leaves only the inner loop; this one ends the copy.
        if (error != ERROR_SUCCESS)
            break;
    }
    close(source);
    // Some file systems report a write error only at close, so its result counts too, unless an
    // earlier error is already held.
    if (close(target) != 0 && error == ERROR_SUCCESS)
        error = ErrorOf(errno);
    if (error != ERROR_SUCCESS) {
        // A failed copy leaves no half-written target behind.
        unlink(to.c_str());
        return Fail(error);
    }
    return TRUE;
}

UINT GetTempFileNameA(const char* folder, const char* prefix, UINT unique, char* tempFileName)
{
    std::string base = NativePath(folder);
    if (!base.empty() && base.back() != '/')
        base += '/';
    // The prefix gives at most three characters: the folder "/tmp", the prefix "abcdef" and the
    // number 0x1A2B make "/tmp/abc1A2B.tmp".
    base += std::string(prefix ? prefix : "").substr(0, 3);
    auto nameOf = [&base](UINT number) {
        // The mask leaves at most four hex digits, which fit here with their terminator.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
        return base + hex + ".tmp";
    };
    auto give = [tempFileName](const std::string& name) -> bool {
        // The caller's buffer is taken to hold MAX_PATH characters, terminator included, so a name
        // of exactly that length is already too long.
        if (name.size() >= MAX_PATH) {
            Fail(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        std::memcpy(tempFileName, name.c_str(), name.size() + 1);
        return true;
    };
    // A number given by the caller only forms the name; no file is created or looked for.
    if (unique != 0)
        return give(nameOf(unique)) ? (unique & 0xFFFFu) : 0;
    // Numbers from a start of this process and moment on, until a name is free.
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    UINT start = static_cast<UINT>((static_cast<unsigned long long>(now) ^ static_cast<UINT>(getpid())) & 0xFFFFu);
    for (UINT attempt = 0; attempt < 0x10000u; ++attempt) {
        // Wraps within 16 bits and puts 1 in place of 0, because a return of 0 means failure.
        const UINT number = ((start + attempt) & 0xFFFFu) == 0 ? 1 : ((start + attempt) & 0xFFFFu);
        const std::string name = nameOf(number);
        // O_EXCL claims the name in one step, so two processes cannot be given the same one. The
        // empty file stays to hold the name.
        const int descriptor = OpenDescriptor(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
        if (descriptor != -1) {
            close(descriptor);
            if (!give(name)) {
                unlink(name.c_str());
                return 0;
            }
            return number;
        }
        // Only a taken name is worth another number; an error such as a missing folder would come
        // back each time.
        if (errno != EEXIST) {
            FailWithErrno(name);
            return 0;
        }
    }
    Fail(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetFullPathNameA(const char* fileName, DWORD bufferLength, char* buffer, char** filePart)
{
    std::string path = NativePath(fileName);
    if (path.empty()) {
        Fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (path[0] != '/') {
        char folder[4096];
        if (!getcwd(folder, sizeof folder)) {
            FailWithErrno();
            return 0;
        }
        path = std::string(folder) + "/" + path;
    }
    // A short buffer is not written; the return is then the size needed with the terminator, while
    // success returns the length without it. A path of 10 characters gives 11 for a buffer of 10,
    // and 10 for a buffer of 11.
    if (path.size() + 1 > bufferLength)
        return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    if (filePart) {
        // The path is absolute by now, so a slash is found. A path that ends in one has no file
        // part, and the caller gets null.
        const size_t slash = path.find_last_of('/');
        *filePart = slash + 1 < path.size() ? buffer + slash + 1 : nullptr;
    }
    return static_cast<DWORD>(path.size());
}

namespace {

// '*' and '?' as a Windows file search reads them, without regard to case.
bool MatchesWildcard(const char* pattern, const char* name)
{
    if (*pattern == '\0')
        return *name == '\0';
    if (*pattern == '*') {
        // Tries the rest of the pattern on each tail of the name, the empty one included. "*.ini"
        // on "a.ini" fails at "a.ini" and matches at ".ini".
        for (const char* rest = name;; ++rest) {
            if (MatchesWildcard(pattern + 1, rest))
                return true;
            if (*rest == '\0')
                return false;
        }
    }
    if (*name == '\0')
        return false;
    if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                               std::tolower(static_cast<unsigned char>(*name)))
        return false;
    return MatchesWildcard(pattern + 1, name + 1);
}

// A search under way: the matches gathered by FindFirstFileA and the index of the next one to give
// out. Its address serves as the search handle, and FindClose frees it.
struct FileSearch {
    std::vector<std::pair<std::string, DWORD>> entries;
    size_t next = 0;
};

bool TakeNextEntry(FileSearch& search, WIN32_FIND_DATAA* found)
{
    if (search.next >= search.entries.size())
        return false;
    const auto& entry = search.entries[search.next++];
    found->dwFileAttributes = entry.second;
    // Cuts a name too long for the field and still terminates it.
    std::snprintf(found->cFileName, sizeof found->cFileName, "%s", entry.first.c_str());
    return true;
}

}  // namespace

DWORD GetFileAttributesA(const char* fileName)
{
    const std::string path = NativePath(fileName);
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        FailWithErrno(path);
        return INVALID_FILE_ATTRIBUTES;
    }
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL GetFileAttributesExA(const char* fileName, GET_FILEEX_INFO_LEVELS level, void* information)
{
    if (level != GetFileExInfoStandard || information == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::string path = NativePath(fileName);
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return FailWithErrno(path);
    // 100-nanosecond steps since 1601.
    const uint64_t ticks = (static_cast<uint64_t>(info.st_mtim.tv_sec) + 11644473600ULL) * 10000000ULL +
                           static_cast<uint64_t>(info.st_mtim.tv_nsec) / 100;
    // FILETIME takes the low 32 bits first, then the high ones.
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
    data->dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // The time of the last change stands in for all three times.
    data->ftCreationTime = data->ftLastAccessTime = data->ftLastWriteTime = time;
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    return TRUE;
}

BOOL CreateDirectoryA(const char* pathName, LPSECURITY_ATTRIBUTES security)
{
    if (security)
        return Fail(ERROR_NOT_SUPPORTED);
    std::string path = NativePath(pathName);
    // Without this, an error for "a/b/" would look for "a/b" as the parent instead of "a". A lone
    // "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (mkdir(path.c_str(), 0777) != 0)
        return errno == EEXIST ? Fail(ERROR_ALREADY_EXISTS) : FailWithErrno(path);
    return TRUE;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found)
{
    const std::string path = NativePath(pattern);
    const size_t slash = path.find_last_of('/');
    // "data\*.txt" splits into "data" and "*.txt", "/x*" searches "/", and a bare pattern searches
    // ".". Only the last part may hold wildcards, as the folder is opened by its literal name.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string namePattern = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        FailWithErrno(path);
        return INVALID_HANDLE_VALUE;
    }
    // All matches are collected now, so files that come or go later do not disturb FindNextFileA.
    // They keep the order of readdir, which is not sorted, and "." and ".." are among them when
    // the pattern fits.
    auto* search = new FileSearch;
    while (const dirent* entry = readdir(dir)) {
        if (!MatchesWildcard(namePattern.c_str(), entry->d_name))
            continue;
        struct stat info;
        // stat follows links, so a link to a folder counts as a folder. An entry that cannot be
        // examined is listed as a normal file.
        const bool isFolder = stat((folder + "/" + entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        search->entries.emplace_back(entry->d_name, isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
    }
    closedir(dir);
    // The caller gets no handle when nothing matched, so the search must be freed here.
    if (!TakeNextEntry(*search, found)) {
        delete search;
        Fail(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<HANDLE>(search);
}

// The handle is the address of a FileSearch, not a descriptor plus one, so only one from
// FindFirstFileA will do, and file calls cannot take it.
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found)
{
    if (!search || search == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    // Running out of entries is reported as a failure with ERROR_NO_MORE_FILES, which is how a
    // caller tells the normal end from a bad handle.
    if (!TakeNextEntry(*reinterpret_cast<FileSearch*>(search), found))
        return Fail(ERROR_NO_MORE_FILES);
    return TRUE;
}

BOOL FindClose(HANDLE search)
{
    if (!search || search == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    // The handle must not be used after this, since it points to the freed search.
    delete reinterpret_cast<FileSearch*>(search);
    return TRUE;
}

DWORD GetLastError()
{
    return g_lastError;
}

void SetLastError(DWORD error)
{
    g_lastError = error;
}

void Sleep(DWORD milliseconds)
{
    // Zero gives up the processor to other ready threads without a timed wait.
    if (milliseconds == 0)
        sched_yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void OutputDebugStringA(const char* text)
{
    std::fputs(text ? text : "", stderr);
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte)
{
    switch (codePage) {
    case 932:  // Japanese (Shift JIS)
        // The gap between the ranges holds single-byte characters: 0x82 starts a pair, while 0xB1
        // is a character by itself.
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:  // Simplified Chinese (GBK)
    case 949:  // Korean
    case 950:  // Traditional Chinese (Big5)
        return byte >= 0x81 && byte <= 0xFE;
    default:
        // The native ANSI code page and the other known ones are single-byte.
        return FALSE;
    }
}

BOOL IsDBCSLeadByte(BYTE byte)
{
    // CP_ACP falls to the default case, so the answer here is FALSE for every byte.
    return IsDBCSLeadByteEx(CP_ACP, byte);
}
