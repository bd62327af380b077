// A registry key of one test's own, so that test programs running side by
// side never share one.
#pragma once

#include <windows.h>

#include <string>

namespace lumarq::test {

// "Software\LumarqTests\<name>_<process id>_<n>" under root, made open for
// all access; removed with everything under it at the end.
class TestRegistryKey {
public:
    TestRegistryKey(HKEY root, const std::string& name);
    ~TestRegistryKey();
    TestRegistryKey(const TestRegistryKey&) = delete;
    TestRegistryKey& operator=(const TestRegistryKey&) = delete;

    HKEY Root() const { return m_root; }
    // Null when the key could not be made.
    HKEY Handle() const { return m_handle; }
    const std::string& Path() const { return m_path; }
    std::wstring WidePath() const { return std::wstring(m_path.begin(), m_path.end()); }

private:
    HKEY m_root;
    std::string m_path;
    HKEY m_handle = nullptr;
};

}  // namespace lumarq::test
