// A folder of its own under the temporary path for one test, removed with
// everything in it at the end; and small file helpers.
#pragma once

#include "framework/PortableTypes.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "testsupport/TempFolder.h"

namespace timeshift_test {

class TempFolder {
public:
    TempFolder() : m_path(lumarq::test::MakeTempFolder("qvts_test_")) {}
    ~TempFolder() { lumarq::test::RemoveTree(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return lumarq::test::JoinPath(m_path, name); }

private:
    std::string m_path;
};

inline bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

inline LONGLONG FileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<LONGLONG>(size);
}

inline void WriteWholeFile(const std::string& path, const void* data, DWORD length) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data), length);
}

}  // namespace timeshift_test
