// A file of the fuzzer's own that each input is written to, for the classes
// that read files. It lives in a folder of this process on a memory file
// system when the run script finds one (TMPDIR), and goes with it at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testsupport/TempFolder.h"

namespace fuzz {

class ScratchFolder {
public:
    static const ScratchFolder& Get() {
        static const ScratchFolder folder;
        return folder;
    }
    std::string Path(const char* name) const { return lumarq::test::JoinPath(m_path, name); }

private:
    ScratchFolder() : m_path(lumarq::test::MakeTempFolder("lumarq_fuzz_")) {}
    ~ScratchFolder() { lumarq::test::RemoveTree(m_path); }

    std::string m_path;
};

// Writes the bytes as the whole file; a failure ends the run, since every
// later input would be judged on a stale file.
inline void WriteScratch(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

}  // namespace fuzz
