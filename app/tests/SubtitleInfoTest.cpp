// The subtitle information blocks the device fills, read into entries.
#include "app/SubtitleInfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Lays out entry n as the reader expects it: three language letters without a terminator, byte 3
// left alone, then page, PID and ancillary page as 16-bit values, low byte first. PID 0x501
// becomes the bytes 01 05 at offsets 6 and 7.
void PutDvbEntry(uint8_t (&block)[kDvbSubtitleBlockSize], int n, const char* language, int page, int pid,
                 int ancillary) {
    // Nothing checks n here; it must stay below the five entries a block holds.
    uint8_t* entry = block + n * kDvbSubtitleEntrySize;
    std::memcpy(entry, language, 3);
    const int values[3] = {page, pid, ancillary};
    for (int i = 0; i < 3; ++i) {
        entry[4 + 2 * i] = static_cast<uint8_t>(values[i]);
        entry[5 + 2 * i] = static_cast<uint8_t>(values[i] >> 8);
    }
}

void PutCount(uint8_t* at, int32_t count) {
    // Shifting the unsigned value keeps negative counts well defined: -1 is written as four 0xFF
    // bytes.
    const auto value = static_cast<uint32_t>(count);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(SubtitleInfo, DvbEntriesAndTheirSelectionWord) {
    uint8_t block[kDvbSubtitleBlockSize] = {};
    PutDvbEntry(block, 0, "eng", 1, 0x501, 2);
    PutDvbEntry(block, 1, "deu", 3, 0x502, 4);
    PutCount(block + kDvbSubtitleCountOffset, 2);
    const auto entries = ReadDvbSubtitleInfo(block);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("eng", entries[0].language);
    EXPECT_EQ("deu", entries[1].language);
    EXPECT_EQ(4, entries[1].ancillaryPage);
    // The page goes in the high word and the PID in the low one: page 3 and PID 0x502 give
    // 0x00030502.
    EXPECT_EQ(0x00030502, DvbSubtitleSelection(entries[1]));
}

TEST(SubtitleInfo, CountsOutsideTheBlock) {
    // Counts below zero read as none and counts above five are capped, so a wild count cannot lead
    // the reader past the block.
    const struct {
        int32_t count;
        size_t entries;
    } cases[] = {{0, 0}, {-1, 0}, {INT32_MIN, 0}, {5, 5}, {6, 5}, {INT32_MAX, 5}};
    for (const auto& c : cases) {
        uint8_t dvb[kDvbSubtitleBlockSize];
        // With letters in each entry, the number of entries read depends on the count alone.
        std::memset(dvb, 'x', sizeof dvb);
        PutCount(dvb + kDvbSubtitleCountOffset, c.count);
        EXPECT_EQ(c.entries, ReadDvbSubtitleInfo(dvb).size()) << c.count;
        uint8_t teletext[kTeletextSubtitleBlockSize];
        std::memset(teletext, 'x', sizeof teletext);
        PutCount(teletext, c.count);
        EXPECT_EQ(c.entries, ReadTeletextSubtitleInfo(teletext).size()) << c.count;
    }
}

TEST(SubtitleInfo, TeletextPagesInHex) {
    uint8_t block[kTeletextSubtitleBlockSize] = {};
    PutCount(block, 2);
    // Entries start after the four count bytes and lie 8 apart; magazine 0x08 and page byte 0x88
    // join to 0x888.
    std::memcpy(block + 4, "eng\x02\x08\x88", 6);
    std::memcpy(block + 12, "nld\x02\x00\x77", 6);
    const auto entries = ReadTeletextSubtitleInfo(block);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(0x888, entries[0].page);
    EXPECT_EQ("eng", entries[0].language);
    EXPECT_EQ(0x877, entries[1].page);   // magazine 0 is 8
    // The entry at the selected index, 1, comes first and in brackets; pages are printed as hex
    // digits.
    EXPECT_EQ("Sub's : [877-nld],888-eng", FormatTeletextSubtitleLine(entries, 1, true));
}

}  // namespace
