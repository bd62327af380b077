/*
 * Decodes raw subtitle blocks into lists of entries and packs a DVB entry into one selection word.
 * Both readers limit the stored count first, then step through entries of fixed size. The DVB
 * block has its entries at the start and its count at an offset, while the teletext block begins
 * with the count.
 */
#include "app/SubtitleInfo.h"

#include <cstring>

namespace {

// Joins the bytes low first, so neither alignment nor the host's byte order matters: 0x34, 0x12
// reads as 0x1234.
uint32_t U16At(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

int32_t I32At(const uint8_t* p) {
    return static_cast<int32_t>(U16At(p) | U16At(p + 2) << 16);
}

std::size_t EntryCount(int32_t count) {
    if (count <= 0) {
        return 0;
    }
    return static_cast<std::size_t>(count) < kSubtitleBlockEntries ? static_cast<std::size_t>(count)
                                                                    : kSubtitleBlockEntries;
}

// Takes at most three characters and stops at a zero byte, so the field needs no terminator.
std::string Language(const uint8_t* entry) {
    const char* text = reinterpret_cast<const char*>(entry);
    return std::string(text, strnlen(text, 3));
}

}  // namespace

std::vector<DvbSubtitleEntry> ReadDvbSubtitleInfo(const uint8_t (&block)[kDvbSubtitleBlockSize]) {
    std::vector<DvbSubtitleEntry> entries;
    const std::size_t count = EntryCount(I32At(block + kDvbSubtitleCountOffset));
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* entry = block + i * kDvbSubtitleEntrySize;
        entries.push_back({Language(entry), static_cast<int>(U16At(entry + 4)), static_cast<int>(U16At(entry + 6)),
                           static_cast<int>(U16At(entry + 8))});
    }
    return entries;
}

std::vector<TeletextSubtitleEntry> ReadTeletextSubtitleInfo(const uint8_t (&block)[kTeletextSubtitleBlockSize]) {
    std::vector<TeletextSubtitleEntry> entries;
    const std::size_t count = EntryCount(I32At(block));
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* entry = block + 4 + i * kTeletextSubtitleEntrySize;
        // The low three bits alone count: 0x0B gives magazine 3, and with page byte 0x01 the page
        // is 0x301.
        const int magazine = (entry[4] & 7) == 0 ? 8 : entry[4] & 7;
        entries.push_back({magazine << 8 | entry[5], Language(entry)});
    }
    return entries;
}

int DvbSubtitleSelection(const DvbSubtitleEntry& entry) {
    // The mask keeps a PID wider than 16 bits out of the page half. Page 1 with PID 0x1F gives
    // 0x1001F.
    return static_cast<int>(static_cast<uint32_t>(entry.compositionPage) << 16 |
                            (static_cast<uint32_t>(entry.pid) & 0xFFFF));
}
