#include "recordings/ProfileStore.h"

namespace {

bool CreateEmpty(const CString& path) {
    HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

}  // namespace

CString StoreTempPath(const CString& path) { return path + ".new"; }

bool ReplaceStoreFile(const CString& path, const std::function<bool(const CString& tempPath)>& write) {
    if (path.IsEmpty())
        return false;
    const CString temp = StoreTempPath(path);
    if (!CreateEmpty(temp))
        return false;
    const bool written = write(temp);
    // The profile functions may hold the text in a cache until it is
    // flushed; the flush call answers FALSE on some systems even when done.
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, temp);
    if (written && ::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    ::DeleteFileA(temp);
    return false;
}

bool IsStoreOrMissing(const CString& path, const char* countSection) {
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return true;
    char count[16] = {};
    return ::GetPrivateProfileStringA(countSection, "Number", "", count, sizeof count, path) > 0;
}
