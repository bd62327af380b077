// Raw-input records as the frame decodes them: any bytes, announced size and
// header size give a code only from a HID record whose reports lie inside it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/RemoteInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const std::size_t headerSize = data[0] % 32;
    const bool announcedRight = data[1] % 8 != 0;
    const uint8_t* record = data + 2;
    const std::size_t recordSize = size - 2;
    const std::optional<uint32_t> code =
        RemoteCodeFromRawInput(record, recordSize, announcedRight ? recordSize : recordSize + 1 + data[1], headerSize);
    if (!code)
        return 0;
    uint32_t type, reportSize, reportCount;
    if (!announcedRight || recordSize < headerSize + 8)
        std::abort();
    std::memcpy(&type, record, 4);
    std::memcpy(&reportSize, record + headerSize, 4);
    std::memcpy(&reportCount, record + headerSize + 4, 4);
    if (type != kRawInputHid || reportSize < 2 || reportCount < 1 ||
        static_cast<uint64_t>(reportSize) * reportCount > recordSize - headerSize - 8)
        std::abort();
    const uint8_t* report = record + headerSize + 8;
    if ((*code & 0xFFFF) != static_cast<uint32_t>(report[0] | report[1] << 8))
        std::abort();
    return 0;
}
