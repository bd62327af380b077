// The record file catalogue as the frame and the record list load and save
// it: any file loads at most the cut count of entries with names of at most
// 255 characters, and what is saved loads back with the same count and
// lengths.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "native/fuzz/ScratchFile.h"
#include "recordings/ProfileStore.h"
#include "recordings/RecordFileCatalog.h"

constexpr long long kMaxFuzzedCount = 64;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFolder::Get().Path("Record.rcd");
    const std::string saved = fuzz::ScratchFolder::Get().Path("Saved.rcd");
    fuzz::WriteScratch(path, data, size);
    // The native profile calls read and write the whole file at each call:
    // large counts take minutes here and are the unit tests' to cover.
    char count[32] = {};
    GetPrivateProfileStringA("FILE_NUM", "Number", "", count, sizeof count, path.c_str());
    if (static_cast<int>(static_cast<uint32_t>(std::strtoll(count, nullptr, 10))) > kMaxFuzzedCount)
        return 0;

    CRecordFileCatalog loaded;
    const int result = loaded.SaveOrLoad(path.c_str(), 0);
    if ((result != 0 && result != 1) || loaded.GetCount() > kMaxStoreElements || (result == 0 && loaded.GetCount() != 0))
        std::abort();
    for (int i = 0; i < loaded.GetCount(); ++i) {
        if (loaded.GetAt(i)->FileName().GetLength() > 255 || loaded.GetAt(i)->GetPath().GetLength() > 255)
            std::abort();
    }
    if (loaded.SaveOrLoad(saved.c_str(), 1) != 1)
        std::abort();
    CRecordFileCatalog again;
    if (again.SaveOrLoad(saved.c_str(), 0) != 1 || again.GetCount() != loaded.GetCount())
        std::abort();
    for (int i = 0; i < loaded.GetCount(); ++i) {
        if (again.GetAt(i)->GetLength() != loaded.GetAt(i)->GetLength() ||
            again.GetAt(i)->GetCreateTime().GetTime() != loaded.GetAt(i)->GetCreateTime().GetTime())
            std::abort();
    }
    return 0;
}
