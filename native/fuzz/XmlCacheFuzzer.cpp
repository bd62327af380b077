// The terrestrial page's "xmlfile.dlt": read whole, accounting for every
// byte, or not at all.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "native/fuzz/ScratchFile.h"
#include "scan/stores/TransponderXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFolder::Get().Path("xmlfile.dlt");
    fuzz::WriteScratch(path, data, size);
    int32_t count = -1;
    ScanSettingProvider* areas = XmlCacheFile::Read(path.c_str(), count);
    if (!areas && count != 0)
        std::abort();
    if (areas && XmlCacheFile::Encode(areas, count).size() != size)
        std::abort();
    CScanSettingList().FreeProviders(areas);
    return 0;
}
