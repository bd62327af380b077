// "Cable.dlt" as the cable pages read it: what loads is whole (written
// again it loads back without damage, byte for byte), a clean load accounts
// for every byte, and a damaged one keeps less than the file held.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "native/fuzz/ScratchFile.h"
#include "scan/stores/ScanSettingList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFolder::Get().Path("Cable.dlt");
    fuzz::WriteScratch(path, data, size);
    CScanSettingList list;
    ScanSettingLoad result{};
    ScanSettingGroup* head = list.LoadFile(path.c_str(), &result);
    if (!head)
        return 0;
    const std::vector<uint8_t> encoded = EncodeScanSettingFile(head);
    if ((result == ScanSettingLoad::loaded && encoded.size() != size) ||
        (result == ScanSettingLoad::damaged && encoded.size() >= size))
        std::abort();
    fuzz::WriteScratch(path, encoded.data(), encoded.size());
    ScanSettingLoad again{};
    ScanSettingGroup* reloaded = list.LoadFile(path.c_str(), &again);
    if (again != ScanSettingLoad::loaded || EncodeScanSettingFile(reloaded) != encoded)
        std::abort();
    list.FreeGroups(reloaded);
    list.FreeGroups(head);
    return 0;
}
