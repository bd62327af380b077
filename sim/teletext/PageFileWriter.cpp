/*
 * Puts completed pages on disk and remembers, for each page and sub-page, the bytes last put in
 * place. Write refuses numbers out of range, returns early if the bytes match that memory, and
 * otherwise goes through the file system. Only a full success updates the memory, so a page that
 * failed is tried again the next time it comes, even unchanged.
 */
#include "sim/teletext/PageFileWriter.h"

#include "framework/PortableSystem.h"

namespace sim {

CPageFileWriter::CPageFileWriter(std::string folder) : m_folder(std::move(folder)) {
    if (!m_folder.empty() && m_folder.back() != '\\' && m_folder.back() != '/')
        m_folder += '\\';
}

bool CPageFileWriter::Write(const CompletedPage& page) {
    if (!lumarq::ttx::IsPageNumber(page.page) || page.subPage < 0 || page.subPage > lumarq::ttx::kLastSubPage)
        return false;
    const int key = 100 * page.page + page.subPage;
    const auto last = m_last.find(key);
    if (last != m_last.end() && last->second == page.bytes)
        return true;

    const std::string name = lumarq::ttx::PageFileName(page.page, page.subPage);
    const std::string path = m_folder + name;
    // The first six characters are the "PPP_SS" part, so 100_05.dat is prepared as 100_05.tmp.
    // Being in the same folder, it can be put in place by a mere rename.
    const std::string temporary = m_folder + name.substr(0, 6) + ".tmp";
    const HANDLE file =
        CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ++m_failures;
        return false;
    }
    DWORD written = 0;
    // WriteFile can succeed and still report fewer bytes, so the count is checked as well.
    const bool wrote = WriteFile(file, page.bytes.data(), static_cast<DWORD>(page.bytes.size()), &written, nullptr) &&
                       written == page.bytes.size();
    const bool closed = CloseHandle(file) != FALSE;
    if (!wrote || !closed || !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(temporary.c_str());
        ++m_failures;
        return false;
    }
    m_last[key] = page.bytes;
    ++m_written;
    return true;
}

}  // namespace sim
