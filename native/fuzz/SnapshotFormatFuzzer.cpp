// What a renderer or decoder hands over for a snapshot: an accepted DIB or
// file is never larger than the bytes given plus the file header.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "device/SnapshotFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> fromDib = snapshot::FileFromPackedDib(data, size);
    if (!fromDib.empty() && fromDib.size() > size + snapshot::kFileHeaderBytes)
        std::abort();
    const std::vector<uint8_t> file = snapshot::CheckedBitmapFile(data, size);
    if (file.size() > size)
        std::abort();
    return 0;
}
