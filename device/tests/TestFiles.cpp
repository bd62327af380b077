/*
 * Reads and writes whole files as byte vectors and builds list-file fixtures in such vectors.
 * HeaderBytes, CountBytes and FixtureRecord each return one piece of a file, and Append joins
 * pieces in the order of the calls. PutU32 and PutText write over bytes that exist already and do
 * not grow the vector, so it must have its size first. RecordMatches compares a record struct with
 * a fixture, while MakeRecord fills a struct without going through bytes.
 */
#include "device/tests/TestFiles.h"

#include <cstring>
#include <fstream>
#include <iterator>

// A file that cannot be opened gives an empty vector, the same as an empty file.
Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Low byte first whatever the machine: 0x0102 is stored as 02 01 00 00. The four bytes from offset
// on must exist.
void PutU32(Bytes& bytes, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Copies the ending zero too, so "LBL" takes four bytes and the pattern behind it stays.
void PutText(Bytes& bytes, std::size_t offset, const char* text) {
    std::memcpy(bytes.data() + offset, text, std::strlen(text) + 1);
}

void Append(Bytes& bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

Bytes HeaderBytes(const char* text) {
    Bytes header(24, 0);
    if (text != nullptr) {
        // Copies 24 bytes regardless of any zero among them, so text must have that many. A null
        // text leaves the header all zero.
        std::memcpy(header.data(), text, 24);
    }
    return header;
}

Bytes CountBytes(uint32_t count) {
    Bytes bytes(4);
    PutU32(bytes, 0, count);
    return bytes;
}

Bytes FixtureRecord(const FixtureValues& values) {
    Bytes record(992);
    for (std::size_t i = 0; i < record.size(); ++i) {
        // Wraps at 256: with number 3, byte 37 is 259 + 3 = 262, stored as 6. The number shifts
        // the pattern, so records differ outside the named fields too.
        record[i] = static_cast<uint8_t>(i * 7 + values.number);
    }
    PutText(record, 0, "LBL");
    PutText(record, 10, "Second");
    PutU32(record, 60, 1);
    PutU32(record, 64, values.number);
    PutU32(record, 68, 1);
    PutU32(record, 72, 0);
    PutU32(record, 76, 2);
    PutU32(record, 80, 1);
    PutU32(record, 112, static_cast<uint32_t>(values.frequency));
    PutU32(record, 116, static_cast<uint32_t>(values.rate));
    PutU32(record, 120, static_cast<uint32_t>(values.polarization));
    PutU32(record, 180, 0x100 + values.number);
    PutU32(record, 184, 0x200 + values.number);
    PutText(record, 253, values.name);
    PutText(record, 509, "Provider");
    PutU32(record, 768, 0);
    PutU32(record, 840, 0x300 + values.number);
    PutU32(record, 860, 1);
    record[868] = 0;
    PutU32(record, 984, 0);
    PutU32(record, 988, 0);
    return record;
}

bool RecordMatches(const ChannelRecord& record, const Bytes& fixture) {
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&record);
    // Bytes 768 to 771 hold a pointer field and are skipped. The second part is taken by its
    // member address and need not lie at offset 772 in memory.
    return std::memcmp(raw, fixture.data(), 768) == 0 &&
           std::memcmp(&record.service2, fixture.data() + 772, sizeof record.service2) == 0 &&
           record.part1Link == nullptr && record.part2Link == nullptr;
}

ChannelRecord MakeRecord(uint32_t number, const char* name, int32_t frequency, int32_t rate,
                         int32_t polarization) {
    ChannelRecord record{};
    record.channelNumber = number;
    record.sourceType = 1;
    record.shown = 1;
    // The name must fit programName together with its ending zero.
    std::strcpy(record.service1.programName, name);
    record.tuning.frequency = frequency;
    record.tuning.rate = rate;
    // The polarization is kept in the modulation field.
    record.tuning.modulation = polarization;
    record.service2.streamKind = 1;
    record.service1.audioPids[0] = 0x101;
    return record;
}
