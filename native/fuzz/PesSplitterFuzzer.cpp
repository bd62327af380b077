// The receive stream's recorder: a live program stream cut into blocks
// anywhere, split into PES packets and written raw or repacked as a DVD
// program stream (to the null device).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filters/receive/PesPacketSplitter.h"
#include "filters/receive/ProgramStreamWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int raw = input.ConsumeBool() ? 1 : 0;
    ProgramStreamWriter writer;
    if (writer.Open("/dev/null", raw) != 0)
        std::abort();
    PesPacketSplitter splitter;
    bool writing = true;
    while (writing && input.remaining_bytes() > 0) {
        const std::vector<uint8_t> block = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(1, 2048));
        writing = splitter.Feed(block.data(), block.size(), writer);
    }
    if (writing)
        writing = splitter.Flush(writer);
    const PesPacketSplitter::Counters& split = splitter.GetCounters();
    const ProgramStreamWriter::Counters& written = writer.GetCounters();
    // The null device takes everything: no packet may be lost to a failure,
    // and the writer sees no more packets than the splitter handed on.
    if (!writing || written.videoPackets > split.videoPackets || written.audioPackets > split.audioPackets)
        std::abort();
    writer.Close();
    return 0;
}
