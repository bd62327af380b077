// Store files built byte by byte from their layouts, for the stores' tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"

namespace storetest {

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);

void PutI32(Bytes& bytes, int32_t value);
// The text's first size bytes, zero-padded.
void PutField(Bytes& bytes, const std::string& text, std::size_t size);

struct SatRecordValues {
    int32_t frequency;
    int32_t rate;
    int32_t polarisation;
    int32_t satModulation;
    int32_t handAdded;  // the word at offset 12
};
struct SatelliteFixture {
    std::string listFileName;  // up to 20 bytes, no terminator when 20
    std::string secondText;
    std::vector<SatRecordValues> records;
};
struct SatGroupFixture {
    std::string name;
    std::vector<SatelliteFixture> satellites;
};
// A satellite database; every record's link word holds linkWord (a reader
// must not care; the writer writes 0).
Bytes SatelliteDatabase(const std::vector<SatGroupFixture>& groups, uint32_t linkWord = 0);

struct EntryFixture {
    int32_t frequency;
    int32_t bandwidth;
    int32_t modulation;
    int32_t symbolRate;
    std::string provider;
};
struct AreaFixture {
    std::string name;
    std::vector<EntryFixture> entries;
};
struct CountryFixture {
    std::string name;
    std::vector<AreaFixture> areas;
};
Bytes ScanSettingFile(const std::vector<CountryFixture>& countries, const char* header = "Solvanp scan setting DTT");

// "xmlfile.dlt": areas of entries as the page holds them (step, inversion as given).
struct CacheEntryFixture {
    int32_t frequency, bandwidth, step, inversion, symbolRate, modulation;
    std::string provider;
};
struct CacheAreaFixture {
    std::string name;
    std::vector<CacheEntryFixture> entries;
};
Bytes XmlCache(const std::vector<CacheAreaFixture>& areas, uint32_t linkWord = 0);

}  // namespace storetest
