// The satellite database as the viewer reads it: a file loads whole, with
// counts that account for every byte, or not at all, and then an editor
// leaves it exactly as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "native/fuzz/ScratchFile.h"
#include "scan/stores/SatelliteFile.h"
#include "scan/stores/StoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFolder::Get().Path("satellite.dlt");
    fuzz::WriteScratch(path, data, size);
    const std::string folder = path.substr(0, path.size() - sizeof "satellite.dlt");

    CSatelliteFile database(folder);
    const SatelliteGroup* groups = database.LoadTree();
    if (groups) {
        if (EncodeSatelliteDatabase(groups, database.GetGroupCount()).size() != size)
            std::abort();
        return 0;
    }
    database.AddTransponder("0192", {11954, 27500, 1, 20});
    stores::Bytes after;
    if (!stores::ReadWholeFile(path, after) || after != std::vector<uint8_t>(data, data + size))
        std::abort();
    CSatelliteFile::FreeTransponderNodes(database.ReadTransponderNodes("0192"));
    return 0;
}
