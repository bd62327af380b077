// The country channel database "QVDB_NEW.txt": countries and areas with the
// frequency tables and options that apply to them, and the tables
// themselves. Handing out an analog table rewrites the system's analog
// auto-tune frequency overrides through AutoTuneKeys.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct CountryEntry {
    int32_t countryCode;
    char cableTable[50];
    char standardA[50];
    char broadcastTable[50];
    char standardB[50];
    char dtvTable[50];
    char name[50];
    int32_t standardACode;
    int32_t standardBCode;
    int32_t cableTableCode;
    int32_t broadcastTableCode;
    int32_t dtvTableCode;
    int32_t offCentre;  // 1 = on
    int32_t lcn;        // 1 = on
    CountryEntry* next;
};

struct FrequencyTableEntry {
    int32_t channel;
    int32_t frequency;  // kHz
    int32_t reserved1;
    int32_t reserved2;
    FrequencyTableEntry* next;
};

enum FrequencyTableKind { kTableDigital = 0, kTableCable = 1, kTableBroadcast = 2 };

struct FrequencyTable {
    int32_t kind;
    int32_t entryCount;
    char name[52];
    FrequencyTableEntry* firstEntry;
    FrequencyTable* next;
};

// The two registry keys of the analog auto-tune overrides, "TS0-0" and
// "TS0-1" under the TV auto-tune key of the machine. Implemented over the
// registry by the viewer; tests give their own.
class AutoTuneKeys {
public:
    virtual ~AutoTuneKeys() = default;
    // Opens the key for writing, creating it when it is missing.
    virtual bool Open(const char* key) = 0;
    // Deletes the key with its values.
    virtual bool Delete(const char* key) = 0;
    virtual bool SetDword(const char* key, const char* valueName, uint32_t value) = 0;
};

class CCountryList {
public:
    static constexpr const char* kFileName = "QVDB_NEW.txt";
    static constexpr const char* kKeyInput1 = "TS0-0";
    static constexpr const char* kKeyInput0 = "TS0-1";
    static constexpr int kMaxCountries = 1024;

    // keys: where GetChannelTable writes the overrides; none leaves them alone.
    explicit CCountryList(AutoTuneKeys* keys = nullptr);
    virtual ~CCountryList();
    CCountryList(const CCountryList&) = delete;
    CCountryList& operator=(const CCountryList&) = delete;

    // The countries in file order (none when the file cannot be opened or
    // has no country section); every table they name is loaded too.
    CountryEntry* LoadDatabase(const char* path);
    FrequencyTable* GetFrequencyTables() const { return m_tables; }
    void LoadFrequencyTable(const char* name, int32_t kind);
    int32_t GetCountryCount() const { return m_countryCount; }
    int32_t GetTableCount() const { return m_tableCount; }

    // The entries of the named table (none when not loaded); input 1 rewrites
    // "TS0-0", input 0 "TS0-1", any other input leaves the registry alone.
    // rewritten, when given, tells whether the rewrite succeeded.
    FrequencyTableEntry* GetChannelTable(FrequencyTable* tables, const char* name, int input,
                                         bool* rewritten = nullptr);
    // Checks both keys can be written before deleting anything; false on any failure.
    bool RewriteAutoTune(const FrequencyTableEntry* input1, const FrequencyTableEntry* input0);

    void FreeFrequencyTables(FrequencyTable* tables);
    void FreeCountries(CountryEntry* countries);

private:
    struct DatabaseText;
    const DatabaseText* Text();

    std::string m_path;
    std::unique_ptr<DatabaseText> m_text;  // the file as the last load read it
    int32_t m_countryCount = 0;
    int32_t m_tableCount = 0;
    CountryEntry* m_countries = nullptr;
    FrequencyTable* m_tables = nullptr;
    AutoTuneKeys* m_keys;
};

CountryEntry* FindCountry(CountryEntry* countries, const char* name, int32_t code);
CountryEntry* FindCountryByCode(CountryEntry* countries, int32_t code);

// The code of an analog standard or table name; 0 for any other text.
int32_t AnalogStandardCode(const char* name);
int32_t CableTableCode(const char* name);
int32_t BroadcastTableCode(const char* name);
int32_t DtvTableCode(const char* name);
