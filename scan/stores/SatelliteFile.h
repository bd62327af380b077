// The satellite database "satellite.dlt": satellites grouped under names,
// each with its transponder records. Readers fill the LNB dialogs' combo
// boxes and the scan lists; editors load the whole file into a tree, change
// one satellite and write the tree back. A file whose counts do not add up
// exactly reads as missing, so an editor never writes back half a database.
// The same class is the satellite scan job; it reaches the main frame and
// the device manager through SatelliteScanHost.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/Object.h"
#include "lumarq/ChannelRecord.h"
#include "lumarq/ScanTypes.h"
#include "lumarq/TransponderRecord.h"
#include "device/ChannelList.h"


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

// What a satellite scan needs besides the transponders.
struct SatScanSettings {
    std::string key;   // four characters
    std::string name;
    int32_t tone22k;   // 2: the 22 kHz input, 1: the 0 kHz input, 0: no tone dialog
    int32_t simpleB;
    int32_t switchPort;
    int32_t simpleA;
    int32_t lnbType;
    int32_t lof1;      // MHz
    int32_t lof2;      // MHz
    uint8_t power;     // 1: LNB power on
};

// What the satellite scan job asks of the main frame and its device manager.
class SatelliteScanHost {
public:
    virtual ~SatelliteScanHost() = default;
    // False while the frame has no device manager.
    virtual bool HasDeviceManager() = 0;
    // A job whose scan did not start is not the frame's to release.
    virtual void ForgetJob(const CObject* job) = 0;
    // The positioner's satellite number while the frame uses a positioner, else 0.
    virtual int PositionerSatellite() = 0;
    virtual void SetSatelliteSelector(int power) = 0;
    virtual void SetScanType(int mode) = 0;
    // False when the device layer did not start the scan.
    virtual bool StartScan(const ScanParamBlock& block, TransponderRecord* list) = 0;
    // The progress dialog then opens in its compact layout.
    virtual void ClearProgressLayoutFlag() = 0;
    // Runs the progress and summary dialogs; true when the scan found
    // programs. The frame releases the job inside this call.
    virtual bool RunScanDialogs() = 0;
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

class CSatelliteFile : public CObject {
public:
    // Shows one of the package's message texts ("String64" and so on) to the user.
    using MessageSink = std::function<void(const char* textKey)>;

    // Where the scan notices go; the frame's owner window.
    using OwnerWindow = void*;

    // folder: the program folder; an empty one makes every database
    // operation a no-op. host: none for a database use, which scans nothing.
    explicit CSatelliteFile(std::string folder, MessageSink showMessage = {}, SatelliteScanHost* host = nullptr);
    ~CSatelliteFile() override;
    CSatelliteFile(const CSatelliteFile&) = delete;
    CSatelliteFile& operator=(const CSatelliteFile&) = delete;

    static constexpr const char* kFileName = "satellite.dlt";
    std::string DatabasePath() const;

    // Readers. The name lookup ignores letter case; the others need the
    // exact four key bytes.
    std::string GetSatelliteNameByKey(const char* key);
    // Every satellite's name by its key in lower case, from one read of the
    // file; the first satellite of a key wins, as in the lookup above.
    std::map<std::string, std::string> SatelliteNamesByKey();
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

    // The scan job.
    void SetScanSettings(const SatScanSettings& settings);
    const std::string& GetSatelliteName() const { return m_name; }
    // Scans the list (mode 5); the caller has set the transponder count. False
    // when the scan did not start (no frame or device manager, refused by the
    // device layer), else whether it found programs. A job whose scan did not
    // start is its creator's again, with its list (free it with
    // FreeTransponderList); a started job may be gone when these return.
    bool ScanList(TransponderRecord* list, OwnerWindow owner);
    // Scans every stored transponder of the job's satellite (mode 4).
    bool ScanWholeSatellite();
    // One transponder's found programs (chain and count); a null chain adds nothing.
    void AddFoundProgram(ChannelRecord* chain, int32_t count);
    // The frame takes the result; the job does not free it.
    SatelliteListNode* GetResult() const { return m_result; }
    ChannelRecord* GetLastFoundPrograms() const { return m_lastFound; }
    int32_t GetResultCount() const { return m_resultCount; }
    TransponderRecord* GetTransponderList() const { return m_transponderList; }
    OwnerWindow GetOwnerWindow() const { return m_owner; }
    int32_t GetTransponderCount() const { return m_transponderCount; }
    void SetTransponderCount(int32_t count) { m_transponderCount = count; }
    void FreeTransponderList();

private:
    enum class Load { tree, missing, empty };
    Load LoadInto(SatelliteGroup*& groups, int32_t& count);
    template <typename Visit>
    bool ForEachSatellite(const char* missingText, Visit visit);
    SatelliteEntry* FindForEdit(const char* key);
    void ReleaseTree();
    void Show(const char* textKey) const;
    ScanParamBlock ScanBlock(int positionerSatellite) const;
    // A scan that does not start opens no dialog and leaves the frame.
    bool StartAndRunDialogs(SatelliteScanHost& host, const ScanParamBlock& block, bool compactProgress);

    std::string m_folder;
    MessageSink m_showMessage;
    int32_t m_groupCount = 0;
    SatelliteGroup* m_groups = nullptr;
    SatelliteScanHost* m_host;
    char m_key[5] = {};
    std::string m_name;
    int32_t m_simpleA = 0, m_tone22k = 0, m_simpleB = 0, m_switchPort = 0, m_lnbType = 0, m_lof1 = 0, m_lof2 = 0;
    uint8_t m_power = 0;
    int32_t m_resultCount = 0;
    SatelliteListNode* m_result = nullptr;
    TransponderGroup* m_lastGroup = nullptr;
    ChannelRecord* m_lastFound = nullptr;
    TransponderRecord* m_transponderList = nullptr;
    OwnerWindow m_owner = nullptr;
    int32_t m_transponderCount = 0;
};
