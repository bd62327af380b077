// Writes completed teletext pages into a data folder as "PPP_SS.dat". Each
// file is written whole under a temporary name and then put in place, so a
// reader never sees half a page; a page whose bytes did not change since
// its last writing is not written again.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "sim/teletext/TeletextPageCollector.h"

namespace sim {

class CPageFileWriter {
public:
    // The folder's path, with or without its final backslash.
    explicit CPageFileWriter(std::string folder);

    // False when the file could not be written or put in place.
    bool Write(const CompletedPage& page);
    uint64_t FilesWritten() const { return m_written; }
    uint64_t WriteFailures() const { return m_failures; }

private:
    std::string m_folder;
    std::map<int, std::array<uint8_t, lumarq::ttx::kPageFileSize>> m_last;  // by 100 x page + sub-page
    uint64_t m_written = 0;
    uint64_t m_failures = 0;
};

}  // namespace sim
