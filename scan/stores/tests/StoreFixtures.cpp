/*
 * Builds the files that the store tests expect and moves byte vectors to and from disk. The
 * builders append to one vector through PutI32 and PutField, so the order and width of those calls
 * are the file layout. The bytes are made without the store classes, which gives tests something
 * independent to compare a saved file with.
 */
#include "scan/stores/tests/StoreFixtures.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace storetest {

Bytes ReadBytes(const std::string& path) {
    // A missing file reads as an empty vector, because the stream is at its end from the start.
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // This also catches a failed open, since writing to a failed stream leaves its error state
    // set.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, Bytes(text.begin(), text.end()));
}

void PutI32(Bytes& bytes, int32_t value) {
    // Shifting the unsigned value puts the low byte first whatever the machine's byte order: 264
    // becomes 08 01 00 00.
    const uint32_t word = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(word >> shift));
}

void PutField(Bytes& bytes, const std::string& text, std::size_t size) {
    // Longer text is cut at size and shorter text is padded with zeros. Text of exactly size bytes
    // gets no terminator.
    for (std::size_t i = 0; i < size; ++i)
        bytes.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

Bytes SatelliteDatabase(const std::vector<SatGroupFixture>& groups, uint32_t linkWord) {
    Bytes bytes;
    PutI32(bytes, static_cast<int32_t>(groups.size()));
    for (const SatGroupFixture& group : groups) {
        PutField(bytes, group.name, 20);
        PutI32(bytes, static_cast<int32_t>(group.satellites.size()));
        for (const SatelliteFixture& satellite : group.satellites) {
            PutField(bytes, satellite.listFileName, 20);
            PutField(bytes, satellite.secondText, 20);
            PutI32(bytes, static_cast<int32_t>(satellite.records.size()));
            // A record is 15 words, 60 bytes: the six written first, eight zeros and the link
            // word. handAdded comes before satModulation here, the reverse of their order in the
            // fixture values.
            for (const SatRecordValues& record : satellite.records) {
                PutI32(bytes, record.frequency);
                PutI32(bytes, record.rate);
                PutI32(bytes, record.polarisation);
                PutI32(bytes, record.handAdded);
                PutI32(bytes, 0);
                PutI32(bytes, record.satModulation);
                for (int i = 0; i < 8; ++i)
                    PutI32(bytes, 0);
                PutI32(bytes, static_cast<int32_t>(linkWord));
            }
        }
    }
    return bytes;
}

Bytes ScanSettingFile(const std::vector<CountryFixture>& countries, const char* header) {
    Bytes bytes;
    PutField(bytes, header, 30);
    for (const CountryFixture& country : countries) {
        // Summed in advance because it is written ahead of the areas, and without the country's
        // own 36 bytes. The number of countries is not stored, so the list simply runs to the end
        // of the file.
        int32_t total = 0;
        for (const AreaFixture& area : country.areas)
            total += 36 + 48 * static_cast<int32_t>(area.entries.size());
        PutField(bytes, country.name, 32);
        PutI32(bytes, total);
        for (const AreaFixture& area : country.areas) {
            PutField(bytes, area.name, 32);
            PutI32(bytes, 48 * static_cast<int32_t>(area.entries.size()));
            for (const EntryFixture& entry : area.entries) {
                PutI32(bytes, entry.frequency);
                PutI32(bytes, entry.bandwidth);
                PutI32(bytes, entry.modulation);
                PutI32(bytes, entry.symbolRate);
                PutField(bytes, entry.provider, 32);
            }
        }
    }
    return bytes;
}

// Unlike ScanSettingFile, this layout counts elements instead of bytes and does store step and
// inversion. An area header takes 84 bytes and an entry 6 * 4 + 32 + 48 + 4 = 108.
Bytes XmlCache(const std::vector<CacheAreaFixture>& areas, uint32_t linkWord) {
    Bytes bytes;
    PutI32(bytes, static_cast<int32_t>(areas.size()));
    for (const CacheAreaFixture& area : areas) {
        PutField(bytes, area.name, 80);
        PutI32(bytes, static_cast<int32_t>(area.entries.size()));
        for (const CacheEntryFixture& entry : area.entries) {
            for (int32_t word : {entry.frequency, entry.bandwidth, entry.step, entry.inversion, entry.symbolRate,
                                 entry.modulation})
                PutI32(bytes, word);
            PutField(bytes, entry.provider, 32);
            PutField(bytes, "", 48);
            PutI32(bytes, static_cast<int32_t>(linkWord));
        }
    }
    return bytes;
}

}  // namespace storetest
