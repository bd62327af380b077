// The shared temporary folder of one test, and small file helpers.
#pragma once

#include "framework/PortableTypes.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "testsupport/TempFolder.h"

namespace timeshift_test {

using lumarq::test::TempFolder;

// The error_code overload does not throw, so a missing file, a folder or a failed lookup all come
// back as false.
inline bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// A failed lookup gives -1, which no "size >= n" wait accepts and which differs from the 0 of an
// empty file.
inline LONGLONG FileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<LONGLONG>(size);
}

inline void WriteWholeFile(const std::string& path, const void* data, DWORD length) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data), length);
}

}  // namespace timeshift_test
