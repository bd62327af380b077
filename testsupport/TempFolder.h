// Temporary folders of tests, made and removed with the standard library, so
// that the same tests build for Windows and natively.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace lumarq::test {

// What separates folders in the paths tests build.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

inline std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder + kPathSeparator + name;
}

// A new, empty folder under the system's temporary folder whose name starts
// with prefix; test programs running side by side each get their own.
inline std::string MakeTempFolder(const std::string& prefix) {
    static std::mt19937_64 numbers{std::random_device{}()};
    std::error_code error;
    std::string base = std::filesystem::temp_directory_path(error).string();
    while (!base.empty() && (base.back() == '\\' || base.back() == '/'))
        base.pop_back();
    for (;;) {
        const std::string folder = JoinPath(base, prefix + std::to_string(numbers() % 1000000000000ULL));
        if (std::filesystem::create_directory(folder, error))
            return folder;
        if (error)
            return folder;  // the test's own file operations report it
    }
}

// Removes the folder with everything in it; nothing when it is gone.
inline void RemoveTree(const std::string& folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

}  // namespace lumarq::test
