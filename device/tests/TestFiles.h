// Whole-file reads and writes, and list-file fixtures built from the file
// layout byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lumarq/ChannelRecord.h"
#include "testsupport/TempFolder.h"

using Bytes = std::vector<uint8_t>;

using lumarq::test::TempFolder;

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);

void PutU32(Bytes& bytes, std::size_t offset, uint32_t value);
void PutText(Bytes& bytes, std::size_t offset, const char* text);
void Append(Bytes& bytes, const Bytes& more);

// The 24 header bytes of a list kind, as the file layout gives them.
Bytes HeaderBytes(const char* text);
Bytes CountBytes(uint32_t count);

struct FixtureValues {
    uint32_t number;
    const char* name;
    int32_t frequency;
    int32_t rate;
    int32_t polarization;
};

// A 992-byte record: every byte holds a pattern (carried unchanged through a
// load and a save), the named fields are set at their offsets and the three
// pointer fields are zero.
Bytes FixtureRecord(const FixtureValues& values);

// Whether the record holds exactly the fixture's bytes (pointer fields
// aside) and null links.
bool RecordMatches(const ChannelRecord& record, const Bytes& fixture);

// A record made through the struct, for in-memory tests.
ChannelRecord MakeRecord(uint32_t number, const char* name, int32_t frequency = 11778,
                         int32_t rate = 27500, int32_t polarization = 0);
