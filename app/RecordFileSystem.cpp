/*
 * Answers the recording's file questions by passing each one to the Win32 ANSI calls for it, with
 * no state of its own. Failures come back as false or an empty string without the error code, and
 * output arguments are written only on success.
 */
#include "app/RecordFileSystem.h"

bool SystemRecordFileSystem::GetDiskSpace(const CString& folder, uint64_t& totalBytes, uint64_t& freeBytes) {
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    ULARGE_INTEGER totalFree{};
    if (!::GetDiskFreeSpaceExA(folder, &available, &total, &totalFree))
        return false;
    totalBytes = total.QuadPart;
    // available honours a disk quota of the calling user, which totalFree does not, so it is the
    // figure that limits what a recording can write.
    freeBytes = available.QuadPart;
    return true;
}

CString SystemRecordFileSystem::GetFileSystemName(const CString& root) {
    char name[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, name, sizeof name))
        return CString();
    return CString(name);
}

bool SystemRecordFileSystem::GetFileSize(const CString& path, uint64_t& size) {
    // Shared for writing: the source filter still writes the file.
    const HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER length{};
    const BOOL known = ::GetFileSizeEx(file, &length);
    ::CloseHandle(file);
    if (!known)
        return false;
    size = static_cast<uint64_t>(length.QuadPart);
    return true;
}

bool SystemRecordFileSystem::FileExists(const CString& path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    // A directory of that name does not count as a file.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool SystemRecordFileSystem::Rename(const CString& from, const CString& to) {
    // MoveFileA does not replace an existing file, so a target name that is taken gives false.
    return ::MoveFileA(from, to) != FALSE;
}

bool SystemRecordFileSystem::Remove(const CString& path) { return ::DeleteFileA(path) != FALSE; }
