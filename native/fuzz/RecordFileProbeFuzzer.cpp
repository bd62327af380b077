// A recorded file as the record list probes it: any bytes give a kind and a
// length within the PTS range, the classifier's verdict on the first block
// decides whether a length is measured at all, and no read goes past the
// data (the sanitiser sees the buffers).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "native/fuzz/ScratchFile.h"
#include "recordings/RecordFileProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that a read past it is seen.
    const size_t firstBlock = size < 0x80000 ? size : 0x80000;
    std::vector<unsigned char> exact(data, data + firstBlock);
    const int header = ClassifyPesHeader(exact.data(), static_cast<int>(exact.size()));
    if (header != 0 && header != 1 && header != 3)
        std::abort();

    const std::string path = fuzz::ScratchFolder::Get().Path("in.mpg");
    fuzz::WriteScratch(path, data, size);
    const CString kind = DetectFileType(CString(path.c_str()));
    if (kind != "TV" && kind != "RADIO")
        std::abort();

    const int length = ProbePlayLength(CString(path.c_str()));
    const int maxLength = static_cast<int>((uint64_t{1} << 33) / 90000);
    if (length < -1 || length > maxLength)
        std::abort();
    if ((header == 3) != (length == -1))
        std::abort();
    return 0;
}
