// What the frame's recording asks of the file system: free space, the kind
// of volume, sizes, renames and deletes. The system's answers, or a test's.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/String.h"

class IRecordFileSystem {
public:
    virtual ~IRecordFileSystem() = default;
    // Total bytes and the bytes free to this caller on the folder's volume;
    // false when the volume cannot be asked.
    virtual bool GetDiskSpace(const CString& folder, uint64_t& totalBytes, uint64_t& freeBytes) = 0;
    // The file system's name of a root such as "C:\\"; "" when unknown.
    virtual CString GetFileSystemName(const CString& root) = 0;
    // False when there is no such file (or it cannot be opened).
    virtual bool GetFileSize(const CString& path, uint64_t& size) = 0;
    virtual bool FileExists(const CString& path) = 0;
    // False when the file system refuses the new name.
    virtual bool Rename(const CString& from, const CString& to) = 0;
    virtual bool Remove(const CString& path) = 0;
};

class SystemRecordFileSystem : public IRecordFileSystem {
public:
    bool GetDiskSpace(const CString& folder, uint64_t& totalBytes, uint64_t& freeBytes) override;
    CString GetFileSystemName(const CString& root) override;
    bool GetFileSize(const CString& path, uint64_t& size) override;
    bool FileExists(const CString& path) override;
    bool Rename(const CString& from, const CString& to) override;
    bool Remove(const CString& path) override;
};
