// The saved guide store as the windows load it: any file gives whole blocks
// only, the load from disk matches the load from bytes, and what is saved
// loads back the same and saves the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "guide/EpgRecordStore.h"
#include "native/fuzz/ScratchFile.h"

namespace {

// Decodes the input in memory, then takes it through a file: load, save, load again. Entries are
// compared after each load, and the encoded bytes at the end. Services without events drop out on
// saving, so the second load is compared with a filtered copy of the first result.
bool SameEntries(const std::vector<EpgServiceEntry>& a, const std::vector<EpgServiceEntry>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].channelNumber != b[i].channelNumber ||
            a[i].events.size() != b[i].events.size() ||
            (!a[i].events.empty() &&
             std::memcmp(a[i].events.data(), b[i].events.data(), a[i].events.size() * sizeof(EpgEvent)) != 0))
            return false;
    }
    return true;
}

// Gives the entries expected after a save, in their original order.
std::vector<EpgServiceEntry> WithEvents(const std::vector<EpgServiceEntry>& entries) {
    std::vector<EpgServiceEntry> kept;
    for (const EpgServiceEntry& entry : entries) {
        if (!entry.events.empty())
            kept.push_back(entry);
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EpgLoadReport report;
    const std::vector<EpgServiceEntry> decoded = EpgRecordStore::Decode(data, size, report);
    // The sign is tested before the cast, which would turn a negative count into a huge one.
    if (report.entriesRead < 0 || static_cast<std::size_t>(report.entriesRead) != decoded.size())
        std::abort();
    // Adds up the least input that could hold the result: entries with 2 and 1 events need 4
    // bytes, two block headers and three events.
    std::size_t wholeBytes = 4;
    for (const EpgServiceEntry& entry : decoded) {
        if (entry.name.size() >= kEpgNameSize)
            std::abort();
        wholeBytes += kEpgBlockHeaderSize + entry.events.size() * kEpgEventSize;
    }
    // An empty result is exempt, since an input shorter than 4 bytes is allowed and would fail the
    // size test.
    if (!decoded.empty() && wholeBytes > size)
        std::abort();

    const std::string path = fuzz::ScratchFolder::Get().Path("RecordEpgFile.txt");
    fuzz::WriteScratch(path, data, size);
    EpgRecordStore store;
    if (!store.LoadEpgRecordFile(path) || !SameEntries(decoded, store.Entries()))
        std::abort();

    if (!store.SaveEpgRecordFile(path))
        std::abort();
    EpgRecordStore again;
    // The input itself may end inside a block, but a file written by the store must load without
    // being cut.
    if (!again.LoadEpgRecordFile(path) || again.LastLoad().truncated || !SameEntries(WithEvents(decoded), again.Entries()))
        std::abort();
    if (EpgRecordStore::Encode(again.Entries()) != EpgRecordStore::Encode(decoded))
        std::abort();
    return 0;
}
