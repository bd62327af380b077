// The schedule store as the frame loads and saves it: any file loads at most
// the cut count of tasks, and what is saved loads back with the same count,
// times and numbers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "native/fuzz/ScratchFile.h"
#include "recordings/ProfileStore.h"
#include "recordings/RecordTask.h"

namespace {

bool SameNumbers(CRecordTask& a, CRecordTask& b) {
    return a.GetStartTime().GetTime() == b.GetStartTime().GetTime() &&
           a.GetEndTime().GetTime() == b.GetEndTime().GetTime() && a.RecordMode() == b.RecordMode() &&
           a.WeekMask() == b.WeekMask() && a.LoopRange() == b.LoopRange() && a.LoopTimes() == b.LoopTimes() &&
           a.StartWeekDay() == b.StartWeekDay() && a.Frequency() == b.Frequency() &&
           a.SymbolRate() == b.SymbolRate() && a.Apid() == b.Apid() && a.Polarization() == b.Polarization() &&
           a.ChannelName().GetLength() <= 255 && a.ProgramName().GetLength() <= 255;
}

}  // namespace

constexpr long long kMaxFuzzedCount = 64;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFolder::Get().Path("Schedule.sch");
    const std::string saved = fuzz::ScratchFolder::Get().Path("Saved.sch");
    fuzz::WriteScratch(path, data, size);
    // The native profile calls read and write the whole file at each call:
    // large counts take minutes here and are the unit tests' to cover.
    char count[32] = {};
    GetPrivateProfileStringA("RECORD_NUM", "Number", "", count, sizeof count, path.c_str());
    if (static_cast<int>(static_cast<uint32_t>(std::strtoll(count, nullptr, 10))) > kMaxFuzzedCount)
        return 0;

    CRecordTaskList loaded;
    const int result = loaded.SaveOrLoad(path.c_str(), 0);
    if ((result != 0 && result != 1) || loaded.GetCount() > kMaxStoreElements || (result == 0 && loaded.GetCount() != 0))
        std::abort();
    if (loaded.SaveOrLoad(saved.c_str(), 1) != 1)
        std::abort();
    CRecordTaskList again;
    if (again.SaveOrLoad(saved.c_str(), 0) != 1 || again.GetCount() != loaded.GetCount())
        std::abort();
    for (int i = 0; i < loaded.GetCount(); ++i) {
        if (!SameNumbers(*loaded.GetAt(i), *again.GetAt(i)))
            std::abort();
    }
    return 0;
}
