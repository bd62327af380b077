// The receive filter's recorder over a transport stream file, as the remux
// benches run it: the PES packets of two PIDs through the packet splitter
// into the program-stream writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "filters/receive/PesPacketSplitter.h"
#include "filters/receive/ProgramStreamWriter.h"
#include "filters/receive/tests/TsPesExtractor.h"

namespace bench {

// Reads `in` to its end and writes the program stream to `output`; true when
// it was read and written whole.
inline bool RemuxWithRecorder(FILE* in, const char* output, uint16_t videoPid, uint16_t audioPid) {
    constexpr size_t kReadBlock = 1 << 20;
    ProgramStreamWriter writer;
    PesPacketSplitter splitter;
    rcvtest::TsPesExtractor extractor({videoPid, audioPid});
    bool ok = writer.Open(output, 0) == 0;
    std::vector<uint8_t> block(kReadBlock);
    std::vector<uint8_t> pes;
    pes.reserve(2 * kReadBlock);
    while (ok) {
        const size_t got = std::fread(block.data(), 1, block.size(), in);
        if (got == 0)
            break;
        pes.clear();
        extractor.Feed(block.data(), got, pes);
        ok = splitter.Feed(pes.data(), pes.size(), writer);
    }
    ok = ok && !std::ferror(in);
    pes.clear();
    extractor.Finish(pes);
    ok = ok && splitter.Feed(pes.data(), pes.size(), writer) && splitter.Flush(writer);
    ok = writer.Close() == 0 && ok && writer.GetFailure() == ProgramStreamWriter::Failure::None;
    return ok;
}

}  // namespace bench
