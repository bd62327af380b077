// The satellite database "satellite.dlt": satellites grouped under names,
// each with its transponder records. Readers fill the LNB dialogs' combo
// boxes and the scan lists; editors load the whole file into a tree, change
// one satellite and write the tree back. A file whose counts do not add up
// exactly reads as missing, so an editor never writes back half a database.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lumarq/TransponderRecord.h"

// One listed transponder of the satellite scan dialog and the XML import.
struct SatTransponderNode {
    int32_t frequency;      // MHz
    int32_t rate;           // ksps
    int32_t polarisation;   // non-zero = horizontal
    int32_t satModulation;  // 20 QPSK, 22 32APSK, 23 8PSK, 24 16APSK
    SatTransponderNode* next;
};

// The values the transponder editors take, in this order.
struct SatTransponderValues {
    int32_t frequency;
    int32_t rate;
    int32_t polarisation;
    int32_t satModulation;
};

struct SatelliteEntry {
    char listFileName[20];  // display name, separator, key, ".lst"; may fill the field
    char secondText[20];    // kept unchanged
    int32_t transponderCount;
    TransponderRecord* firstRecord;
    SatelliteEntry* next;
};

struct SatelliteGroup {
    char name[20];
    int32_t satelliteCount;
    SatelliteEntry* firstEntry;
};

// The key and the display name read from a list-file name field.
struct SatelliteKeySplit {
    bool hasKey = false;
    char key[5] = {};
    std::string name;  // the whole field when there is no key
};
SatelliteKeySplit SplitListFileName(const char (&field)[20]);

// The file's bytes for a tree of count groups; the link words are written 0.
std::vector<uint8_t> EncodeSatelliteDatabase(const SatelliteGroup* groups, int32_t count);

class CSatelliteFile {
public:
    // Shows one of the package's message texts ("String64" and so on) to the user.
    using MessageSink = std::function<void(const char* textKey)>;

    // folder: the program folder; an empty one makes every operation a no-op.
    explicit CSatelliteFile(std::string folder, MessageSink showMessage = {});
    ~CSatelliteFile();
    CSatelliteFile(const CSatelliteFile&) = delete;
    CSatelliteFile& operator=(const CSatelliteFile&) = delete;

    static constexpr const char* kFileName = "satellite.dlt";
    std::string DatabasePath() const;

    // Readers. The name lookup ignores letter case; the others need the
    // exact four key bytes.
    std::string GetSatelliteNameByKey(const char* key);
    // One "name  (key)" row per satellite, in file order.
    std::vector<std::string> SatelliteRows();
    SatTransponderNode* ReadTransponderNodes(const char* key);
    // A copy of the satellite's records; the transponder count grows by their number.
    TransponderRecord* ReadTransponderRecords(const char* key);

    // The whole tree; null when the file is missing, damaged or holds no group.
    SatelliteGroup* LoadTree();
    // Writes the loaded tree through a new file and releases it; false (and
    // "String66") when the file cannot be written, which leaves it unchanged.
    bool SaveTree();
    int32_t GetGroupCount() const { return m_groupCount; }

    // Editors: each loads, changes the first satellite of the key and saves.
    void AddTransponder(const char* key, const SatTransponderValues& values);
    void ModifyTransponder(const char* key, const SatTransponderValues& oldValues, const SatTransponderValues& newValues);
    void DeleteTransponder(const char* key, const SatTransponderValues& oldValues);
    void InsertTransponders(const char* key, const SatTransponderNode* nodes);

    static void FreeTransponderNodes(SatTransponderNode* nodes);

    // Records handed out by ReadTransponderRecords, counted for a scan of them.
    int32_t GetTransponderCount() const { return m_transponderCount; }

private:
    enum class Load { tree, missing, empty };
    Load LoadInto(SatelliteGroup*& groups, int32_t& count);
    template <typename Visit>
    bool ForEachSatellite(const char* missingText, Visit visit);
    SatelliteEntry* FindForEdit(const char* key);
    void ReleaseTree();
    void Show(const char* textKey) const;

    std::string m_folder;
    MessageSink m_showMessage;
    int32_t m_groupCount = 0;
    SatelliteGroup* m_groups = nullptr;
    int32_t m_transponderCount = 0;
};
