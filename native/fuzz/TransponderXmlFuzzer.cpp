// XML transponder lists through the three importers: counts match the
// lists, names stay within their fields, and satellite transponders lie
// in the 1-30 GHz band.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "native/fuzz/ScratchFile.h"
#include "scan/stores/TransponderXml.h"

namespace {

void CheckArea(ScanSettingProvider* area) {
    if (!area)
        std::abort();  // a readable file always gives an area
    int32_t entries = 0;
    for (const ScanSettingEntry* e = area->firstEntry; e; e = e->next, ++entries)
        if (std::strcmp(e->provider, "n/a") != 0)
            std::abort();
    if (entries != area->entryCount || std::strlen(area->name) > 79)
        std::abort();
    CScanSettingList().FreeProviders(area);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFolder::Get().Path("list.xml");
    fuzz::WriteScratch(path, data, size);
    CheckArea(ImportTransponderXmlFile(path.c_str()));
    CheckArea(ImportTerrTransponderXmlFile(path.c_str()));
    SatTransponderNode* nodes = ImportSatTransponderXmlFile(path.c_str());
    for (const SatTransponderNode* n = nodes; n; n = n->next)
        if (n->frequency < 1000 || n->frequency > 30000)
            std::abort();
    CSatelliteFile::FreeTransponderNodes(nodes);
    return 0;
}
