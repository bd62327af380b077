// Pagora's saved collections: the count read is never more than the whole
// records present, and each of them reads.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "teletext/TtxCollection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    teletext::TtxHeader header;
    if (!teletext::DecodeTtxHeader(data, size, header)) {
        if (size >= teletext::kTtxHeaderBytes)
            std::abort();
        return 0;
    }
    if (header.count < 0 ||
        teletext::kTtxHeaderBytes + static_cast<size_t>(header.count) * teletext::kTtxRecordBytes > size)
        std::abort();
    teletext::TtxRecord record;
    for (int index = 0; index < header.count; ++index) {
        if (!teletext::DecodeTtxRecord(data, size, index, record))
            std::abort();
    }
    return 0;
}
