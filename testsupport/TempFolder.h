// Temporary folders of tests, made and removed with the standard library, so
// that the same tests build for Windows and natively.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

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

// A temporary folder of one test, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "lumarq_test_") : m_path(MakeTempFolder(prefix)) {}
    ~TempFolder() { RemoveTree(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The path of a file of that name in the folder.
    std::string File(const std::string& name) const { return JoinPath(m_path, name); }
    // Names of the files now in the folder, in no particular order.
    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_path, error)) {
            if (entry.is_regular_file(error))
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::string m_path;
};

}  // namespace lumarq::test
