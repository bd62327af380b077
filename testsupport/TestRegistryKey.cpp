/*
 * Joins name, process id and a counter shared by all names, so the second key made in process 1234
 * ends in "_1234_2".
 */
#include "testsupport/TestRegistryKey.h"

#include <atomic>

namespace lumarq::test {

TestRegistryKey::TestRegistryKey(HKEY root, const std::string& name) : m_root(root) {
    static std::atomic<int> counter{0};
    m_path = "Software\\LumarqTests\\" + name + "_" + std::to_string(GetCurrentProcessId()) + "_" +
             std::to_string(++counter);
    if (RegCreateKeyExA(root, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_handle, nullptr) !=
        ERROR_SUCCESS)
        m_handle = nullptr;
}

TestRegistryKey::~TestRegistryKey() {
    // The key's own handle is closed before the tree is deleted.
    if (m_handle)
        RegCloseKey(m_handle);
    RegDeleteTreeA(m_root, m_path.c_str());
}

}  // namespace lumarq::test
