/*
 * Reads the country database into two linked lists, countries and frequency tables, and copies a
 * chosen table into the auto-tune keys. LoadDatabase splits the file into lines, indexes its
 * sections once in DatabaseText, then adds a country per line and loads the tables that country
 * names. LoadFrequencyTable finds each table through that index and keeps one copy per name. The
 * lists are raw pointers that callers walk directly and release through the two Free methods. The
 * name lookups below translate text from the file into numeric codes.
 */
#include "scan/stores/CountryList.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "scan/stores/StoreFile.h"
#include "scan/stores/StoreText.h"
#include "scan/stores/TextLines.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// SplitFromRight must return this many fields, since LoadDatabase indexes them from 0 to 8.
constexpr int kCountryFields = 9;

struct NamedCode {
    const char* name;
    int32_t code;
};

// Each standard has its own bit, with the values of DirectShow's AnalogVideoStandard enumeration.
constexpr NamedCode kStandards[] = {
    {"AnalogVideo_NTSC_M", 0x1},       {"AnalogVideo_NTSC_M_J", 0x2},      {"AnalogVideo_NTSC_433", 0x4},
    {"AnalogVideo_PAL_B", 0x10},       {"AnalogVideo_PAL_D", 0x20},        {"AnalogVideo_PAL_G", 0x40},
    {"AnalogVideo_PAL_H", 0x80},       {"AnalogVideo_PAL_I", 0x100},       {"AnalogVideo_PAL_M", 0x200},
    {"AnalogVideo_PAL_N", 0x400},      {"AnalogVideo_PAL_60", 0x800},      {"AnalogVideo_SECAM_B", 0x1000},
    {"AnalogVideo_SECAM_D", 0x2000},   {"AnalogVideo_SECAM_G", 0x4000},    {"AnalogVideo_SECAM_H", 0x8000},
    {"AnalogVideo_SECAM_K", 0x10000},  {"AnalogVideo_SECAM_K1", 0x20000},  {"AnalogVideo_SECAM_L", 0x40000},
    {"AnalogVideo_SECAM_L1", 0x80000}, {"AnalogVideo_PAL_N_COMBO", 0x100000},
};
// The cable, broadcast and digital lists share no code, so a code alone tells which list it came
// from.
constexpr NamedCode kCableTables[] = {
    {"F_USA_CABLE", 0x100}, {"F_UNI_CABLE", 0x200},  {"F_RUS_CABLE", 0x400},
    {"F_JAP_CABLE", 0x1000}, {"F_CHN_CABLE", 0x2000},
};
constexpr NamedCode kBroadcastTables[] = {
    {"F_USA_BROAD", 0x10000},   {"F_WEU_BROAD", 0x20000},   {"F_FIX_BROAD", 0x40000},  {"F_FOT_BROAD", 0x100000},
    {"F_ITA_BROAD", 0x200000},  {"F_CZE_BROAD", 0x400000},  {"F_UK__BROAD", 0x800000}, {"F_OZ__BROAD", 0x1000000},
    {"F_EEU_BROAD", 0x2000000}, {"F_CHN_BROAD", 0x4000000},
};
constexpr NamedCode kDtvTables[] = {
    {"F_DTV_6M", 0x1}, {"F_DTV_7M", 0x2}, {"F_DTV_8M", 0x4}, {"F_DTV_7&8M", 0x10}, {"F_ATSC_6", 0x20},
};

// Case counts here, unlike in the table lookup by name. The result 0 can mean "unknown" because no
// row uses it.
template <std::size_t N>
int32_t ExactCode(const NamedCode (&table)[N], const char* name) {
    for (const NamedCode& row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.code;
    return 0;
}

bool StartsWith(const std::string& line, const char* word) {
    return line.compare(0, std::strlen(word), word) == 0;
}

// Commas and blanks at both ends go.
std::string TrimField(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ',' || text[begin] == ' '))
        ++begin;
    while (end > begin && (text[end - 1] == ',' || text[end - 1] == ' '))
        --end;
    return text.substr(begin, end - begin);
}

// Fields taken from the right; when the commas run out, the remaining text
// is every further field on the left.
std::vector<std::string> SplitFromRight(const std::string& line, int count) {
    // With count 2, "55250, 2" gives "55250" and "2". With count 3, "a,b" gives "a", "a", "b",
    // because rest is not shortened once no comma is left. Surplus text on the left is dropped:
    // "x,y,z" with count 2 gives "y" and "z".
    std::string rest = TrimField(line);
    std::vector<std::string> fields(static_cast<std::size_t>(count));
    for (int i = count - 1; i >= 0; --i) {
        const std::size_t comma = rest.rfind(',');
        if (comma == std::string::npos) {
            fields[static_cast<std::size_t>(i)] = TrimField(rest);
        } else {
            fields[static_cast<std::size_t>(i)] = TrimField(rest.substr(comma + 1));
            rest.resize(comma);
        }
    }
    return fields;
}

// The ampersand belongs here because of names such as "F_DTV_7&8M"; without it that name would
// split into two words and its section would not be found.
bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '&';
}

// The lines of the country section, "COUNTRYLIST" through "END", as
// [first, end) line indexes; first == end when there is none.
struct Section {
    std::size_t header = 0;  // the "COUNTRYLIST" line
    std::size_t first = 0;   // the first country line
    std::size_t end = 0;     // the "END" line or the line count
    bool found = false;
};

Section FindCountrySection(const std::vector<std::string>& lines) {
    Section section;
    // Written as i + 1 < size so that an empty file does not wrap around, and so that lines[i + 1]
    // exists.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!StartsWith(lines[i], "COUNTRYLIST"))
            continue;
        if (!StartsWith(lines[i + 1], "BEGIN")) {
            ++i;  // that other line is not searched again
            continue;
        }
        section.found = true;
        section.header = i;
        section.first = i + 2;
        section.end = section.first;
        // Without an "END" line the section runs to the end of the file, and end equals the line
        // count.
        while (section.end < lines.size() && !StartsWith(lines[section.end], "END"))
            ++section.end;
        return section;
    }
    return section;
}

// The database is small; anything past this is not one.
constexpr std::size_t kMaxDatabaseSize = 4u << 20;

bool ReadDatabase(const std::string& path, std::vector<uint8_t>& bytes) {
    return stores::ReadWholeFile(path, bytes, kMaxDatabaseSize);
}

// The file of the same name in the Windows system folder.
std::string SystemFolderCopy(const char* path) {
#ifdef _WIN32
    char windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    // The call returns 0 on failure and the needed size when the buffer is too small, so both
    // cases mean there is no usable folder.
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::string name = path;
    // Both kinds of slash count, so "data/QVDB_NEW.txt" and "data\QVDB_NEW.txt" both leave
    // "QVDB_NEW.txt".
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    return std::string(windows) + "\\system32\\" + name;
#else
    (void)path;
    // An empty path tells LoadDatabase that there is no second place to look.
    return {};
#endif
}

void FreeTableEntries(FrequencyTableEntry* entry) {
    while (entry) {
        FrequencyTableEntry* next = entry->next;
        delete entry;
        entry = next;
    }
}

bool IsName(const std::string& name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (!IsNameCharacter(c))
            return false;
    return true;
}

}  // namespace

// The lines of the file, its country section and, for every word made of
// name characters, the line of the first table section it opens: one pass
// over the file for all the tables of a load. A word stands whole, so
// "F_DTV_8M" does not open the section of "F_DTV_8M_OLD", and country lines
// name tables without opening them.
struct CCountryList::DatabaseText {
    // The members are initialised in declaration order, so lines must stay declared before
    // section, which is computed from it.
    explicit DatabaseText(const std::vector<uint8_t>& bytes)
        : lines(stores::TextLines::All(bytes)), section(FindCountrySection(lines)) {
        std::unordered_map<std::string, std::size_t> skipTo;  // a header line without BEGIN after it
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (InSection(i))
                continue;
            const std::string& line = lines[i];
            for (std::size_t at = 0; at < line.size();) {
                if (!IsNameCharacter(line[at])) {
                    ++at;
                    continue;
                }
                std::size_t end = at;
                while (end < line.size() && IsNameCharacter(line[end]))
                    ++end;
                const std::string word = line.substr(at, end - at);
                at = end;
                // The first header found for a word wins; later sections of the same name are
                // ignored.
                if (headers.count(word) || (skipTo.count(word) && i < skipTo[word]))
                    continue;
                // BEGIN may stand anywhere in the next line here, while the country section needs
                // it at the start.
                if (i + 1 < lines.size() && lines[i + 1].find("BEGIN") != std::string::npos)
                    headers.emplace(word, i);
                else
                    skipTo[word] = i + 2;
            }
        }
    }

    bool InSection(std::size_t line) const {
        // The header and END lines count as inside. When END is absent, end is the line count, so
        // every line from the header on is inside.
        return section.found && line >= section.header && line <= section.end;
    }

    // The line of the section's header; lines.size() when there is none.
    // Table names are made of name characters; any other finds no section.
    std::size_t FindHeader(const char* name) const {
        // Rejects the empty name too, which a country line with a blank table field produces.
        if (!IsName(name))
            return lines.size();
        const auto found = headers.find(name);
        return found == headers.end() ? lines.size() : found->second;
    }

    std::vector<std::string> lines;
    Section section;
    std::unordered_map<std::string, std::size_t> headers;
};

CCountryList::CCountryList(AutoTuneKeys* keys) : m_keys(keys) {}

// Defined here because destroying m_text needs the full DatabaseText, which the header only
// declares. The country and table lists are not released by it.
CCountryList::~CCountryList() = default;

// Gives the indexed file, reading it again from m_path if no text is held. A failed read is not
// remembered, so the next call tries again.
const CCountryList::DatabaseText* CCountryList::Text() {
    if (!m_text) {
        std::vector<uint8_t> bytes;
        if (!ReadDatabase(m_path, bytes))
            return nullptr;
        m_text = std::make_unique<DatabaseText>(bytes);
    }
    return m_text.get();
}

int32_t AnalogStandardCode(const char* name) {
    return ExactCode(kStandards, name);
}

int32_t CableTableCode(const char* name) {
    return ExactCode(kCableTables, name);
}

int32_t BroadcastTableCode(const char* name) {
    return ExactCode(kBroadcastTables, name);
}

// Matches by prefix, unlike the other lookups: "F_DTV_8M_OLD" still gives 0x4. No row is a prefix
// of another, so their order does not affect the result.
int32_t DtvTableCode(const char* name) {
    for (const NamedCode& row : kDtvTables)
        if (std::strncmp(name, row.name, std::strlen(row.name)) == 0)
            return row.code;
    return 0;
}

CountryEntry* CCountryList::LoadDatabase(const char* path) {
    std::vector<uint8_t> bytes;
    m_path = path ? path : "";
    // Drops the previous file's index first, so that a failed load cannot leave tables being read
    // from the old text.
    m_text.reset();
    if (!ReadDatabase(m_path, bytes)) {
        // m_path moves to the system folder copy, so a later read by Text uses the file that was
        // actually loaded.
        m_path = SystemFolderCopy(m_path.c_str());
        if (m_path.empty() || !ReadDatabase(m_path, bytes))
            return nullptr;
    }
    // Must be in place before the loop, as LoadFrequencyTable gets its lines through Text and
    // would otherwise read the file again.
    m_text = std::make_unique<DatabaseText>(bytes);
    const std::vector<std::string>& lines = m_text->lines;
    const Section& section = m_text->section;
    // The index is kept even so, and LoadFrequencyTable can still load tables from this file by
    // name.
    if (!section.found)
        return nullptr;

    // tail points at the link to fill next, which appends in file order without a special case for
    // the first country.
    CountryEntry** tail = &m_countries;
    for (std::size_t i = section.first; i < section.end && m_countryCount < kMaxCountries; ++i) {
        const std::vector<std::string> fields = SplitFromRight(lines[i], kCountryFields);
        CountryEntry* entry = new CountryEntry{};
        entry->countryCode = stores::ParseDecimal(fields[0].c_str());
        stores::CopyText(entry->cableTable, sizeof entry->cableTable, fields[1].c_str());
        stores::CopyText(entry->standardA, sizeof entry->standardA, fields[2].c_str());
        stores::CopyText(entry->broadcastTable, sizeof entry->broadcastTable, fields[3].c_str());
        stores::CopyText(entry->standardB, sizeof entry->standardB, fields[4].c_str());
        stores::CopyText(entry->dtvTable, sizeof entry->dtvTable, fields[5].c_str());
        std::string name = fields[6];
        // TrimField removes only commas and blanks, so tabs and line ends are taken off here.
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r' ||
                                 name.back() == '\n'))
            name.pop_back();
        stores::CopyText(entry->name, sizeof entry->name, name.c_str());
        entry->offCentre = stores::ParseDecimal(fields[7].c_str());
        entry->lcn = stores::ParseDecimal(fields[8].c_str());
        entry->standardACode = AnalogStandardCode(entry->standardA);
        entry->standardBCode = AnalogStandardCode(entry->standardB);
        entry->cableTableCode = CableTableCode(entry->cableTable);
        entry->broadcastTableCode = BroadcastTableCode(entry->broadcastTable);
        entry->dtvTableCode = DtvTableCode(entry->dtvTable);
        *tail = entry;
        tail = &entry->next;
        ++m_countryCount;
        // Many countries may name the same table; after the first, these calls return without
        // adding anything.
        LoadFrequencyTable(entry->broadcastTable, kTableBroadcast);
        LoadFrequencyTable(entry->cableTable, kTableCable);
        LoadFrequencyTable(entry->dtvTable, kTableDigital);
    }
    return m_countries;
}

void CCountryList::LoadFrequencyTable(const char* name, int32_t kind) {
    if (!name)
        return;
    FrequencyTable** tail = &m_tables;
    // Ends with tail at the last empty link, where a new table is attached. The comparison ignores
    // kind, so a name already loaded as one kind keeps that kind.
    for (; *tail; tail = &(*tail)->next)
        if (stores::EqualNoCase((*tail)->name, name))
            return;
    FrequencyTable* table = new FrequencyTable{};
    table->kind = kind;
    stores::CopyText(table->name, sizeof table->name, name);
    *tail = table;
    // The table is listed before its rows are read, so one without a section stays as an empty
    // table and is not searched for again.
    ++m_tableCount;

    const DatabaseText* text = Text();
    if (!text)
        return;
    const std::vector<std::string>& lines = text->lines;
    FrequencyTableEntry** entries = &table->firstEntry;
    // Adding 2 steps over the header and its BEGIN line. For a missing section FindHeader gives
    // the line count, so the loop does not run.
    for (std::size_t j = text->FindHeader(table->name) + 2;
         j < lines.size() && lines[j].find("END") == std::string::npos; ++j) {
        const std::vector<std::string> fields = SplitFromRight(lines[j], 2);
        // The channel is the rightmost field and the frequency the one before it: "55250, 2" is
        // channel 2 at 55250 kHz.
        const int32_t channel = stores::ParseDecimal(fields[1].c_str());
        if (channel == 0)
            break;  // a blank or foreign line ends the table
        *entries = new FrequencyTableEntry{channel, stores::ParseDecimal(fields[0].c_str()), 0, 0, nullptr};
        entries = &(*entries)->next;
        ++table->entryCount;
    }
}

FrequencyTableEntry* CCountryList::GetChannelTable(FrequencyTable* tables, const char* name, int input,
                                                   bool* rewritten) {
    FrequencyTableEntry* entries = nullptr;
    for (FrequencyTable* table = tables; table; table = table->next)
        if (stores::EqualNoCase(table->name, name ? name : "")) {
            entries = table->firstEntry;
            break;
        }
    bool done = false;
    // The chosen input gets the entries and the other gets null, which RewriteAutoTune takes as
    // "leave that key alone". An unknown table name gives null for both, so no key is deleted.
    if (input == 1)
        done = RewriteAutoTune(entries, nullptr);
    else if (input == 0)
        done = RewriteAutoTune(nullptr, entries);
    if (rewritten)
        *rewritten = done;
    return entries;
}

bool CCountryList::RewriteAutoTune(const FrequencyTableEntry* input1, const FrequencyTableEntry* input0) {
    // Opening both keys first means that a refusal on either one returns before any old value is
    // deleted.
    if (!m_keys || !m_keys->Open(kKeyInput1) || !m_keys->Open(kKeyInput0))
        return false;
    const struct {
        const char* key;
        const FrequencyTableEntry* entries;
    } lists[] = {{kKeyInput1, input1}, {kKeyInput0, input0}};
    for (const auto& list : lists) {
        if (!list.entries)
            continue;
        // Deleting and reopening leaves the key empty, so channels of the previous table do not
        // linger beside the new ones.
        if (!m_keys->Delete(list.key) || !m_keys->Open(list.key))
            return false;
        for (const FrequencyTableEntry* entry = list.entries; entry; entry = entry->next) {
            const std::string valueName = std::to_string(entry->channel);
            // The table holds kHz and the key takes Hz: 55250 becomes 55250000. The product fits
            // 32 bits up to 4294967 kHz.
            const uint32_t hertz = static_cast<uint32_t>(entry->frequency) * 1000u;
            if (!m_keys->SetDword(list.key, valueName.c_str(), hertz))
                return false;
        }
    }
    return true;
}

// Pass the head of this object's own list: m_tables is cleared whatever was given. Entry pointers
// handed out by GetChannelTable are dead afterwards.
void CCountryList::FreeFrequencyTables(FrequencyTable* tables) {
    while (tables) {
        // The link is read before the delete, since the node is gone after it.
        FrequencyTable* next = tables->next;
        FreeTableEntries(tables->firstEntry);
        delete tables;
        tables = next;
    }
    m_tables = nullptr;
}

// Clears m_countries for any argument, so the head from LoadDatabase is the one to pass. The
// frequency tables are separate and stay loaded.
void CCountryList::FreeCountries(CountryEntry* countries) {
    while (countries) {
        CountryEntry* next = countries->next;
        delete countries;
        countries = next;
    }
    m_countries = nullptr;
}

// Both code and name must match, which tells apart areas that share one country code. A null name
// matches only an entry whose name is empty.
CountryEntry* FindCountry(CountryEntry* countries, const char* name, int32_t code) {
    for (; countries; countries = countries->next) {
        std::string own = countries->name;
        while (!own.empty() && (own.back() == ' ' || own.back() == '\t' || own.back() == '\r' || own.back() == '\n'))
            own.pop_back();
        if (countries->countryCode == code && stores::EqualNoCase(own.c_str(), name ? name : ""))
            return countries;
    }
    return nullptr;
}

// Returns the first entry in file order when several share the code.
CountryEntry* FindCountryByCode(CountryEntry* countries, int32_t code) {
    for (; countries; countries = countries->next)
        if (countries->countryCode == code)
            return countries;
    return nullptr;
}
