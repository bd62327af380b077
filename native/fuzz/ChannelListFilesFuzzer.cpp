// The viewer's list folder as the frame loads it: any bytes as a satellite
// list file and as the last-played program file. What loads saves and loads
// back the same; a last-played file is taken only when it is one record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ChannelListFiles.h"
#include "device/ProgramListFile.h"
#include "native/fuzz/ScratchFile.h"

namespace {

// Feeds one input to both loaders through files in a scratch folder. The satellite list is loaded,
// saved and loaded again, and the record counts of its groups must stay equal. The same bytes are
// then read as the last-played program and compared with a direct decode. Any mismatch aborts,
// which is how the fuzzer learns of it.
std::vector<uint32_t> GroupSizes(const SatelliteListNode* node) {
    std::vector<uint32_t> sizes;
    for (; node; node = node->next) {
        for (const TransponderGroup* group = node->groups; group; group = group->next) {
            uint32_t counted = 0;
            for (const ChannelRecord* record = group->records; record; record = record->next)
                ++counted;
            // The stored count must match the records actually linked, and a group without records
            // must not be returned at all.
            if (counted != group->count || counted == 0)
                std::abort();
            sizes.push_back(counted);
        }
    }
    return sizes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The lambda runs once per process, at the first input; later inputs reuse the folder.
    static const std::string folder = [] {
        const std::string path = fuzz::ScratchFolder::Get().Path("program");
        std::filesystem::create_directories(path + "/List");
        return path;
    }();
    fuzz::WriteScratch(folder + "/List/Astra.lst", data, size);
    fuzz::WriteScratch(folder + "/CurPlayProFile.txt", data, size);

    CChannelList store;
    const ChannelListFiles files(&store, CString(folder.c_str()), CString());
    SatelliteListNode* nodes = files.LoadSatellites(nullptr);
    const std::vector<uint32_t> sizes = GroupSizes(nodes);
    if (nodes) {
        // The folder holds one list file, so there is at most one node, named after the file
        // without its extension.
        if (nodes->next || nodes->listName != "Astra")
            std::abort();
        files.SaveSatellites(nodes);
        SatelliteListNode* again = files.LoadSatellites(nullptr);
        // Only the group sizes are compared, in order: groups of 2 and 1 records must come back as
        // {2, 1}, not {3} or {1, 2}.
        if (GroupSizes(again) != sizes)
            std::abort();
        FreeSatelliteNodes(again);
    }
    // The second load made its own chain, freed above; this one is still owned here and is null
    // when nothing was loaded.
    FreeSatelliteNodes(nodes);

    ChannelRecord record{};
    DWORD error = 0;
    const auto result = files.LoadCurrentProgram(record, nullptr, error);
    const bool oneRecord = size == ProgramListFile::kRecordSize;
    // The test works both ways: a file of exactly kRecordSize bytes must be read, and one byte
    // more or less must not. The record must stay unlinked in either case.
    if ((result == ChannelListFiles::CurrentProgram::kRead) != oneRecord || record.next)
        std::abort();
    if (oneRecord) {
        ChannelRecord expected{};
        ProgramListFile::DecodeRecord(data, expected);
        uint8_t encoded[ProgramListFile::kRecordSize];
        uint8_t encodedExpected[ProgramListFile::kRecordSize];
        // The comparison is made on the encoded file form, not on the structs in memory.
        ProgramListFile::EncodeRecord(record, encoded);
        ProgramListFile::EncodeRecord(expected, encodedExpected);
        if (std::memcmp(encoded, encodedExpected, sizeof encoded) != 0)
            std::abort();
    }
    return 0;
}
