// Fast forward and reverse over a recording: the input is laid over a file of
// a size it chooses (up to a few blocks, past the point where reverse play
// stops), which is played forwards to its end and backwards to its start.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filters/receive/LargeFile.h"
#include "filters/receive/TrickPlayReader.h"
#include "native/fuzz/ScratchFile.h"

namespace {

constexpr size_t kMaxFileSize = 5 * CTrickPlayReader::kBlockSize + 0x1234;

std::vector<uint8_t> TiledFile(FuzzedDataProvider& input) {
    const size_t size = input.ConsumeIntegralInRange<size_t>(0, kMaxFileSize);
    const std::vector<uint8_t> pattern = input.ConsumeRemainingBytes<uint8_t>();
    std::vector<uint8_t> file(size);
    for (size_t i = 0; i < size && !pattern.empty(); ++i)
        file[i] = pattern[i % pattern.size()];
    return file;
}

// Reads until the run ends. Each read hands on count bytes of the file's
// pictures or ends the run, so a run over a file of fileSize bytes that
// takes many times fileSize / count reads never ends.
template <typename Read>
void PlayToTheEnd(size_t fileSize, LONG count, Read read) {
    std::vector<BYTE> out(static_cast<size_t>(count));
    const size_t callLimit = 64 + 8 * fileSize / static_cast<size_t>(count);
    for (size_t call = 0; call < callLimit; ++call) {
        LONG delivered = -1;
        bool end = false;
        const HRESULT hr = read(out.data(), count, &delivered, &end);
        if (delivered < 0 || delivered > count)
            std::abort();
        if (end || FAILED(hr))
            return;
    }
    std::abort();  // the run never ended
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const LONG count = input.ConsumeIntegralInRange<LONG>(0x100, 0x20000);
    const size_t rewindFrom = input.ConsumeIntegralInRange<size_t>(0, kMaxFileSize);
    const std::vector<uint8_t> bytes = TiledFile(input);
    const std::string path = fuzz::ScratchFolder::Get().Path("recording.mpg");
    fuzz::WriteScratch(path, bytes.data(), bytes.size());

    CLargeFile file;
    if (!file.Open(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING))
        std::abort();
    CTrickPlayReader reader;
    if (!reader.Start())
        return 0;
    LONGLONG position = 0;
    PlayToTheEnd(bytes.size(), count, [&](BYTE* out, LONG want, LONG* delivered, bool* end) {
        return reader.ReadForward(file, position, out, want, delivered, end);
    });

    if (!reader.Start())
        return 0;
    // Reverse play starts where playback stands.
    position = static_cast<LONGLONG>(std::min(rewindFrom, bytes.size()));
    if (file.Seek(position, CLargeFile::FromBegin, 1) != position)
        std::abort();
    PlayToTheEnd(bytes.size(), count, [&](BYTE* out, LONG want, LONG* delivered, bool* end) {
        return reader.ReadRewind(file, position, out, want, delivered, end);
    });
    reader.Stop();
    return 0;
}
