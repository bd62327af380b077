// The country channel database: any text gives at most 1,024 countries,
// counts that match the lists, table entries that never hold channel 0,
// and text fields that stay terminated.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "native/fuzz/ScratchFile.h"
#include "scan/stores/CountryList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFolder::Get().Path("QVDB_NEW.txt");
    fuzz::WriteScratch(path, data, size);
    CCountryList reader;
    CountryEntry* countries = reader.LoadDatabase(path.c_str());
    int32_t listed = 0;
    for (const CountryEntry* c = countries; c; c = c->next, ++listed)
        if (std::strlen(c->name) >= sizeof c->name || std::strlen(c->dtvTable) >= sizeof c->dtvTable)
            std::abort();
    if (listed != reader.GetCountryCount() || listed > CCountryList::kMaxCountries)
        std::abort();
    int32_t tables = 0;
    for (const FrequencyTable* t = reader.GetFrequencyTables(); t; t = t->next, ++tables) {
        int32_t entries = 0;
        for (const FrequencyTableEntry* e = t->firstEntry; e; e = e->next, ++entries)
            if (e->channel == 0)
                std::abort();
        if (entries != t->entryCount)
            std::abort();
    }
    if (tables != reader.GetTableCount())
        std::abort();
    reader.FreeCountries(countries);
    reader.FreeFrequencyTables(reader.GetFrequencyTables());
    return 0;
}
