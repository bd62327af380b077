// A saved collection of pages (".ttx", little-endian): kind (1 sub-page,
// 2 page, 3 magazine), number of records, then records of page, sub-page
// and the first 971 bytes of the page file.
#pragma once

#include <cstdint>
#include <vector>

namespace teletext {

constexpr int kTtxKindSubPage = 1;
constexpr int kTtxKindPage = 2;
constexpr int kTtxKindMagazine = 3;
constexpr int kTtxHeaderBytes = 8;
constexpr int kTtxRecordDataBytes = 971;
constexpr int kTtxRecordBytes = 8 + kTtxRecordDataBytes;

struct TtxRecord {
    int32_t page = 0;
    int32_t subPage = 0;
    uint8_t data[kTtxRecordDataBytes] = {};
};

struct TtxHeader {
    int32_t kind = 0;
    int32_t count = 0;  // whole records present, never more than the file holds
};

std::vector<uint8_t> EncodeTtx(int32_t kind, const std::vector<TtxRecord>& records);

// Header of collection bytes; false when fewer than 8 bytes. A count past
// the end, or negative, is cut to the whole records present.
bool DecodeTtxHeader(const uint8_t* data, std::size_t size, TtxHeader& header);
// Record index of collection bytes; false when it is not wholly there.
bool DecodeTtxRecord(const uint8_t* data, std::size_t size, int index, TtxRecord& record);

bool WriteTtxFile(const char* path, int32_t kind, const std::vector<TtxRecord>& records);
bool ReadTtxHeader(const char* path, TtxHeader& header);
bool ReadTtxRecord(const char* path, int index, TtxRecord& record);

}  // namespace teletext
