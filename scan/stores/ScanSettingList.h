// The scan-setting tree of the cable pages (countries, their areas, the
// frequency entries of each area) and its file "Cable.dlt". The class holds
// no data: the caller owns the tree and passes its head in.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/PortableTypes.h"

struct ScanSettingEntry {
    int32_t frequency;   // kHz
    int32_t bandwidth;   // terrestrial MHz; cable 0
    int32_t step;        // terrestrial step in kHz; not stored in the file
    int32_t inversion;   // terrestrial spectral inversion; not stored in the file
    int32_t symbolRate;  // ksps
    int32_t modulation;  // cable QAM size, terrestrial FFT mode
    char provider[32];   // may fill the field without a terminator
    uint8_t reserved[48];
    ScanSettingEntry* next;
};

struct ScanSettingProvider {
    char name[88];
    int32_t entryCount;
    ScanSettingEntry* firstEntry;
    ScanSettingProvider* next;
};

struct ScanSettingGroup {
    char name[80];
    int32_t providerCount;
    ScanSettingProvider* firstProvider;
    ScanSettingGroup* next;
};

// How a load went; a damaged file keeps the whole countries and areas that
// came before the damage.
enum class ScanSettingLoad { loaded, missing, empty, foreign, damaged };

// The file's bytes for a tree, with the header the writer always writes.
std::vector<uint8_t> EncodeScanSettingFile(const ScanSettingGroup* head);

class CScanSettingList {
public:
    static constexpr const char* kHeaderDtt = "Solvanp scan setting DTT";
    static constexpr const char* kHeaderDct = "Solvanp scan setting DCT";

    virtual ~CScanSettingList() = default;

    ScanSettingGroup* LoadFile(const char* path, ScanSettingLoad* result = nullptr);
    // Writes a new file and then replaces the old one; FALSE leaves it unchanged.
    int SaveFile(const ScanSettingGroup* head, const char* path);
    void FreeGroups(ScanSettingGroup* head);
    void FreeProviders(ScanSettingProvider* head);

    ScanSettingGroup* FindGroup(ScanSettingGroup* head, const char* name);
    ScanSettingProvider* FindProviderInList(ScanSettingProvider* head, const char* name);
    ScanSettingProvider* FindProvider(ScanSettingGroup* head, const char* country, const char* area);
    ScanSettingEntry* FindEntryInList(ScanSettingEntry* head, const char* provider);
    ScanSettingEntry* FindEntryByValues(ScanSettingEntry* head, const char* provider, int32_t frequency,
                                        int32_t modulation);
    ScanSettingEntry* FindEntry(ScanSettingGroup* head, const char* country, const char* area, const char* provider);
    ScanSettingEntry* FindEntryByFrequency(ScanSettingGroup* head, const char* country, const char* area,
                                           const char* provider, int32_t frequency);

    int AddGroup(ScanSettingGroup** head, ScanSettingGroup* node);
    int AddProvider(ScanSettingGroup** head, const char* country, ScanSettingProvider* node);
    ScanSettingEntry* AddEntry(ScanSettingGroup** head, const char* country, const char* area,
                               const ScanSettingEntry* entry);

    int DeleteItem(ScanSettingGroup** head, const char* country, const char* area, const char* provider);
    int DeleteItemByValues(ScanSettingGroup** head, const char* country, const char* area, const char* provider,
                           int32_t frequency, int32_t modulation);
    int ModifyItem(ScanSettingGroup** head, const char* oldCountry, const char* newCountry, const char* oldArea,
                   const ScanSettingProvider* newArea, const char* oldProvider, const ScanSettingEntry* newEntry);
    int ModifyItemByValues(ScanSettingGroup** head, const char* oldCountry, const char* newCountry,
                           const char* oldArea, const ScanSettingProvider* newArea, const char* oldProvider,
                           const ScanSettingEntry* newEntry, int32_t oldFrequency, int32_t oldModulation);

private:
    struct EntryKey {
        const char* provider;
        bool byValues;
        int32_t frequency;
        int32_t modulation;
    };
    ScanSettingEntry* FindKeyed(ScanSettingEntry* head, const EntryKey& key);
    int Delete(ScanSettingGroup** head, const char* country, const char* area, const EntryKey& key);
    int Modify(ScanSettingGroup** head, const char* oldCountry, const char* newCountry, const char* oldArea,
               const ScanSettingProvider* newArea, const EntryKey& key, const ScanSettingEntry* newEntry);
    void RemoveGroup(ScanSettingGroup** head, ScanSettingGroup* group);
    void RemoveProvider(ScanSettingGroup** head, ScanSettingGroup* group, ScanSettingProvider* area);
    ScanSettingGroup* FindOrAddGroup(ScanSettingGroup** head, const char* name);
};
