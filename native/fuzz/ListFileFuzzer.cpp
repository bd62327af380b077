// Channel-list files as the viewer loads them: every list kind, the grouped
// satellite kind, and a list that loaded saved again must load back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "device/ChannelList.h"
#include "device/ProgramListFile.h"
#include "native/fuzz/ScratchFile.h"

namespace {

constexpr uint32_t kKinds[] = {kListFavorite, kListSatellite, kListCable,  kListTerrestrial,
                               kListFm,       kListAnalog,    kListFmScan, kListAllAnalog};

// Takes ownership of the whole chain and leaves the caller's pointer dangling; a null group does
// nothing.
void FreeGroups(TransponderGroup* group) {
    while (group) {
        // Read before the delete, since the link lies inside the group.
        TransponderGroup* next = group->next;
        CChannelList records;
        // The records hang off the group as a bare chain, so a temporary list takes them over for
        // Clear.
        records.SetHead(group->records);
        records.Clear();
        delete group;
        group = next;
    }
}

// Joins the records in file form, so two lists compare by content and order and not by their link
// pointers; a null head gives no bytes.
std::vector<uint8_t> Encoded(const ChannelRecord* head) {
    std::vector<uint8_t> bytes;
    for (const ChannelRecord* record = head; record; record = record->next) {
        uint8_t encoded[ProgramListFile::kRecordSize];
        ProgramListFile::EncodeRecord(*record, encoded);
        bytes.insert(bytes.end(), encoded, encoded + sizeof encoded);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFolder::Get().Path("in.lst");
    const std::string saved = fuzz::ScratchFolder::Get().Path("saved.lst");
    fuzz::WriteScratch(path, data, size);

    for (uint32_t kind : kKinds) {
        CChannelList list;
        const int loaded = list.LoadFile(path.c_str(), FALSE, kind);
        // The sign is tested first because the cast would turn -1 into 4294967295.
        if (loaded < 0 || static_cast<uint32_t>(loaded) != list.CountRecords())
            std::abort();
        if (loaded > 0) {
            // Goes to a second file, so that the next kind still reads the untouched input.
            if (!list.SaveFile(saved.c_str(), kind, FALSE))
                std::abort();
            CChannelList again;
            // The count is compared first, then every encoded byte.
            if (again.LoadFile(saved.c_str(), FALSE, kind) != loaded || Encoded(again.GetHead()) != Encoded(list.GetHead()))
                std::abort();
            again.Clear();
        }
        list.Clear();
    }

    CChannelList list;
    FreeGroups(list.LoadFavoriteFile(path.c_str(), FALSE));
    return 0;
}
