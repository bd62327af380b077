// Saved collections: byte-exact layout of each kind, and files cut short or
// claiming more records than they hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "teletext/TtxCollection.h"
#include "testsupport/TempFolder.h"

namespace {

using namespace teletext;

// The bytes count up from `fill` and wrap after 255, so data shifted by one byte, or taken from a
// record with another fill, does not compare equal.
TtxRecord Record(int page, int subPage, uint8_t fill) {
    TtxRecord record;
    record.page = page;
    record.subPage = subPage;
    for (int k = 0; k < kTtxRecordDataBytes; ++k) {
        record.data[k] = static_cast<uint8_t>(fill + k);
    }
    return record;
}

// The layout written out by hand: little-endian words, 979 bytes a record.
std::vector<uint8_t> Fixture(int kind, const std::vector<TtxRecord>& records) {
    // Kind and count are 32-bit words of which just the low byte is filled, so this works for up
    // to 255 records.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(kind), 0, 0, 0, static_cast<uint8_t>(records.size()), 0, 0, 0};
    for (const TtxRecord& record : records) {
        // The page number needs two bytes: 300 is 0x2C, 0x01. The subpage has to fit in one.
        const uint8_t head[8] = {static_cast<uint8_t>(record.page & 0xFF), static_cast<uint8_t>(record.page >> 8), 0,
                                 0, static_cast<uint8_t>(record.subPage), 0, 0, 0};
        bytes.insert(bytes.end(), head, head + 8);
        bytes.insert(bytes.end(), record.data, record.data + kTtxRecordDataBytes);
    }
    return bytes;
}

// Opened as binary so that no line-end translation changes the bytes. A file that cannot be opened
// gives an empty vector.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(TtxCollectionTest, EachKindRoundTripsByteForByte) {
    lumarq::test::TempFolder folder;
    // One collection for each kind, picked with kind - 1, so the order here has to follow the kind
    // values from 1 to 3.
    const std::vector<std::vector<TtxRecord>> collections{
        {Record(100, 1, 7)},
        {Record(150, 0, 1), Record(150, 1, 2), Record(150, 2, 3)},
        {Record(300, 0, 9), Record(301, 5, 10), Record(399, 39, 11)},
    };
    for (int kind = kTtxKindSubPage; kind <= kTtxKindMagazine; ++kind) {
        const std::vector<TtxRecord>& records = collections[kind - 1];
        const std::string path = folder.File("kind" + std::to_string(kind) + ".ttx");
        ASSERT_TRUE(WriteTtxFile(path.c_str(), kind, records));
        const std::vector<uint8_t> bytes = ReadAll(path);
        // Comparing with bytes built by hand, and not with the encoder's own output, catches a
        // mistake that writer and reader share. Comparing the whole file also catches extra bytes
        // at its end.
        EXPECT_EQ(Fixture(kind, records), bytes) << kind;

        TtxHeader header;
        ASSERT_TRUE(ReadTtxHeader(path.c_str(), header));
        EXPECT_EQ(kind, header.kind);
        EXPECT_EQ(static_cast<int>(records.size()), header.count);
        for (int index = 0; index < header.count; ++index) {
            TtxRecord back;
            ASSERT_TRUE(ReadTtxRecord(path.c_str(), index, back));
            EXPECT_EQ(records[index].page, back.page);
            EXPECT_EQ(records[index].subPage, back.subPage);
            EXPECT_EQ(0, std::memcmp(records[index].data, back.data, kTtxRecordDataBytes));
        }
        // The encoder in memory has to give the same bytes as the file.
        EXPECT_EQ(bytes, EncodeTtx(kind, records));
    }
}

TEST(TtxCollectionTest, OnlyWholeRecordsAreRead) {
    lumarq::test::TempFolder folder;
    // Three records take 8 + 3 * 979 = 2945 bytes. With one byte less, 2936 bytes follow the
    // header, which hold two whole records.
    std::vector<uint8_t> bytes = Fixture(2, {Record(100, 0, 1), Record(100, 1, 2), Record(100, 2, 3)});
    struct Case {
        const char* what;
        std::size_t size;
        uint8_t statedCount;
        int count;
        int present;  // whole records in the file
    } const cases[] = {
        {"whole", bytes.size(), 3, 3, 3},
        {"last record cut", bytes.size() - 1, 3, 2, 2},
        {"count past the end", bytes.size(), 200, 3, 3},
        {"header only", 8, 3, 0, 0},
        {"no records claimed", bytes.size(), 0, 0, 3},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file(bytes.begin(), bytes.begin() + c.size);
        // Byte 4 is the low byte of the count. The shortest case has 8 bytes, so it exists in each
        // of them.
        file[4] = c.statedCount;
        const std::string path = folder.File("cut.ttx");
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before it is read back.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        TtxHeader header;
        ASSERT_TRUE(ReadTtxHeader(path.c_str(), header)) << c.what;
        EXPECT_EQ(c.count, header.count) << c.what;
        TtxRecord record;
        // `present` is the index just past the last whole record, so the read has to fail there
        // whatever the count says.
        EXPECT_FALSE(ReadTtxRecord(path.c_str(), c.present, record)) << c.what;
        TtxHeader inMemory;
        // The decoders in memory follow the same limits as those that read the file.
        ASSERT_TRUE(DecodeTtxHeader(file.data(), file.size(), inMemory));
        EXPECT_EQ(c.count, inMemory.count) << c.what;
        EXPECT_FALSE(DecodeTtxRecord(file.data(), file.size(), c.present, record)) << c.what;
    }
    // A negative count reads as none; fewer than 8 bytes are no collection.
    bytes[7] = 0x80;
    TtxHeader header;
    // Byte 7 is the top byte of the count, which now reads 0x80000003, a negative number as a
    // signed 32-bit value.
    ASSERT_TRUE(DecodeTtxHeader(bytes.data(), bytes.size(), header));
    EXPECT_EQ(0, header.count);
    EXPECT_FALSE(DecodeTtxHeader(bytes.data(), 7, header));
    EXPECT_FALSE(ReadTtxHeader(folder.File("missing.ttx").c_str(), header));
}

}  // namespace
