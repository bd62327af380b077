/*
 * Reads the satellite database into linked lists, answers lookups from it, edits it, and runs
 * satellite scans. Readers parse the file afresh, pass its satellites to a visitor and free the
 * lists before returning, so callers get copies. Editors load the tree into m_groups, change it in
 * place and end in SaveTree, which also releases it. For a scan, SetScanSettings comes first, then
 * ScanList or ScanWholeSatellite; AddFoundProgram collects the results, and once the dialogs have
 * run the job may no longer exist.
 */
#include "scan/stores/SatelliteFile.h"

#include <cstring>
#include <utility>

#include "device/ChannelList.h"
#include "scan/stores/StoreFile.h"
#include "scan/stores/StoreText.h"

namespace {

// On disk a group starts with a 20-byte name and a 4-byte count, a satellite with two 20-byte
// texts and a 4-byte count.
constexpr std::size_t kGroupHeader = 24;
constexpr std::size_t kSatelliteHeader = 44;

void FreeRecords(TransponderRecord* record) {
    while (record) {
        TransponderRecord* next = record->next;
        delete record;
        record = next;
    }
}

void FreeEntries(SatelliteEntry* entry) {
    while (entry) {
        SatelliteEntry* next = entry->next;
        FreeRecords(entry->firstRecord);
        delete entry;
        entry = next;
    }
}

// The lists are freed along their links, not by their counts, so a tree whose reading broke off
// half-way is released too; count is only the length of the array.
void FreeGroups(SatelliteGroup* groups, int32_t count) {
    if (!groups)
        return;
    for (int32_t i = 0; i < count; ++i)
        FreeEntries(groups[i].firstEntry);
    delete[] groups;
}

bool ReadRecord(stores::ByteCursor& in, TransponderRecord& record) {
    record = TransponderRecord{};
    // A record takes 15 words of 4 bytes, 60 bytes in all: six named values, eight reserved words
    // and the link.
    int32_t words[14];
    for (int32_t& word : words)
        if (!in.ReadInt32(word))
            return false;
    record.frequency = words[0];
    record.rate = words[1];
    record.modulation = words[2];
    record.reserved1 = words[3];
    record.reserved2 = words[4];
    record.satModulation = words[5];
    for (int i = 0; i < 8; ++i)
        record.reserved3[i] = words[6 + i];
    return in.Skip(4);  // the link word of the writer's memory
}

void WriteRecord(stores::ByteWriter& out, const TransponderRecord& record) {
    out.Int32(record.frequency);
    out.Int32(record.rate);
    out.Int32(record.modulation);
    out.Int32(record.reserved1);
    out.Int32(record.reserved2);
    out.Int32(record.satModulation);
    for (int32_t word : record.reserved3)
        out.Int32(word);
    // A link means nothing outside memory, so 0 takes its place to keep the record at 15 words;
    // ReadRecord skips it.
    out.UInt32(0);
}

// Reads one satellite; false when its count is negative or runs past the data.
bool ReadSatellite(stores::ByteCursor& in, SatelliteEntry& entry) {
    if (!in.ReadBytes(entry.listFileName, 20) || !in.ReadBytes(entry.secondText, 20) ||
        !in.ReadInt32(entry.transponderCount))
        return false;
    // Checked before the loop, so a damaged count cannot cause allocations that the data could
    // never fill.
    if (entry.transponderCount < 0 ||
        !in.Holds(static_cast<uint64_t>(entry.transponderCount), kTransponderRecordSize))
        return false;
    TransponderRecord** tail = &entry.firstRecord;
    for (int32_t i = 0; i < entry.transponderCount; ++i) {
        *tail = new TransponderRecord{};
        // The record is already linked when it is read, so after a failure FreeGroups still
        // reaches it.
        if (!ReadRecord(in, **tail))
            return false;
        tail = &(*tail)->next;
    }
    return true;
}

// The whole database, or false when any count does not fit the bytes or
// bytes are left over: a damaged file is not half read.
bool ParseDatabase(const stores::Bytes& bytes, SatelliteGroup*& groups, int32_t& count) {
    groups = nullptr;
    count = 0;
    stores::ByteCursor in(bytes);
    int32_t groupCount = 0;
    if (!in.ReadInt32(groupCount) || groupCount < 0 || !in.Holds(static_cast<uint64_t>(groupCount), kGroupHeader))
        return false;
    // Zero groups is a valid file of just the four count bytes; groups stays null, which LoadInto
    // reports as empty.
    if (groupCount == 0)
        return in.AtEnd();
    // The parentheses zero the array, so groups not reached before a failure have null lists and
    // can be freed.
    groups = new SatelliteGroup[groupCount]();
    count = groupCount;
    for (int32_t g = 0; g < groupCount; ++g) {
        SatelliteGroup& group = groups[g];
        if (!in.ReadBytes(group.name, 20) || !in.ReadInt32(group.satelliteCount) || group.satelliteCount < 0 ||
            !in.Holds(static_cast<uint64_t>(group.satelliteCount), kSatelliteHeader))
            break;
        SatelliteEntry** tail = &group.firstEntry;
        bool whole = true;
        for (int32_t s = 0; s < group.satelliteCount && whole; ++s) {
            *tail = new SatelliteEntry{};
            whole = ReadSatellite(in, **tail);
            tail = &(*tail)->next;
        }
        if (!whole)
            break;
        // With at least one group, this is the only way to success: the last group is read and no
        // bytes are left. Leaving the loop otherwise drops the tree.
        if (g + 1 == groupCount && in.AtEnd())
            return true;
    }
    FreeGroups(groups, count);
    groups = nullptr;
    count = 0;
    return false;
}

// A key longer than four characters is compared by its first four, letter case included; a shorter
// one never matches.
bool KeyEquals(const SatelliteKeySplit& split, const char* key) {
    return split.hasKey && std::strlen(key) >= 4 && std::memcmp(split.key, key, 4) == 0;
}

}  // namespace

// The counts are taken from the lists, not from satelliteCount or transponderCount, so the file
// agrees with what is written. One group with one satellite of two records gives 4 + 24 + 44 + 2 *
// 60 = 192 bytes.
std::vector<uint8_t> EncodeSatelliteDatabase(const SatelliteGroup* groups, int32_t count) {
    stores::ByteWriter out;
    out.Int32(count);
    for (int32_t g = 0; g < count; ++g) {
        const SatelliteGroup& group = groups[g];
        int32_t satellites = 0;
        for (const SatelliteEntry* entry = group.firstEntry; entry; entry = entry->next)
            ++satellites;
        out.Raw(group.name, 20);
        out.Int32(satellites);
        for (const SatelliteEntry* entry = group.firstEntry; entry; entry = entry->next) {
            int32_t records = 0;
            for (const TransponderRecord* record = entry->firstRecord; record; record = record->next)
                ++records;
            out.Raw(entry->listFileName, 20);
            out.Raw(entry->secondText, 20);
            out.Int32(records);
            for (const TransponderRecord* record = entry->firstRecord; record; record = record->next)
                WriteRecord(out, *record);
        }
    }
    return out.Get();
}

// Counts back from the extension: in "North-ab12.lst" the dot is at 10, the key at 6 to 9, and the
// name is the 5 characters before the separator at 5.
SatelliteKeySplit SplitListFileName(const char (&field)[20]) {
    SatelliteKeySplit split;
    const std::string text = stores::FieldText(field, sizeof field);
    // Without the final t the search also finds an extension cut short by the 20-byte field, as
    // happens with a name of 12 characters.
    const std::size_t dot = text.find(".ls");
    // A separator and four key characters need at least 5 places before the dot.
    if (dot == std::string::npos || dot < 5) {
        split.name = text;
        return split;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = text[dot - 4 + i];
        // The key also names a list file, so a character with a meaning in paths voids it.
        if (c == '.' || c == ':' || c == '\\' || c == '/') {
            // Drops the key characters already copied, so key is empty whenever hasKey is false.
            split = SatelliteKeySplit{};
            split.name = text;
            return split;
        }
        split.key[i] = c;
    }
    split.hasKey = true;
    split.name = text.substr(0, dot - 5);
    return split;
}

CSatelliteFile::CSatelliteFile(std::string folder, MessageSink showMessage, SatelliteScanHost* host)
    : m_folder(std::move(folder)), m_showMessage(std::move(showMessage)), m_host(host) {}

CSatelliteFile::~CSatelliteFile() {
    ReleaseTree();
}

std::string CSatelliteFile::DatabasePath() const {
    return stores::JoinFolder(m_folder, kFileName);
}

void CSatelliteFile::Show(const char* textKey) const {
    if (m_showMessage)
        m_showMessage(textKey);
}

// A damaged file counts as missing, as ParseDatabase keeps nothing of it. groups must be null on
// entry, since a failed file read leaves it untouched.
CSatelliteFile::Load CSatelliteFile::LoadInto(SatelliteGroup*& groups, int32_t& count) {
    stores::Bytes bytes;
    if (!stores::ReadWholeFile(DatabasePath(), bytes) || !ParseDatabase(bytes, groups, count))
        return Load::missing;
    return groups ? Load::tree : Load::empty;
}

// Visits satellites in file order until visit returns true. The result is false without a folder
// or a readable file, with a message only in the second case; a database without groups gives true
// and no visits.
template <typename Visit>
bool CSatelliteFile::ForEachSatellite(const char* missingText, Visit visit) {
    SatelliteGroup* groups = nullptr;
    int32_t count = 0;
    if (m_folder.empty())
        return false;
    if (LoadInto(groups, count) == Load::missing) {
        Show(missingText);
        return false;
    }
    bool stopped = false;
    for (int32_t g = 0; g < count && !stopped; ++g)
        for (SatelliteEntry* entry = groups[g].firstEntry; entry && !stopped; entry = entry->next)
            stopped = visit(*entry, SplitListFileName(entry->listFileName));
    // The entries end here, so a visitor must copy what it wants to keep.
    FreeGroups(groups, count);
    return true;
}

// Builds the whole map for one lookup, so a caller with many keys reads the file less often
// through SatelliteNamesByKey. An unknown key and an unreadable file both give an empty string.
std::string CSatelliteFile::GetSatelliteNameByKey(const char* key) {
    std::string lower = key;
    for (char& c : lower)
        c = stores::LowerAscii(c);
    const auto names = SatelliteNamesByKey();
    const auto found = names.find(lower);
    return found == names.end() ? std::string() : found->second;
}

std::map<std::string, std::string> CSatelliteFile::SatelliteNamesByKey() {
    std::map<std::string, std::string> names;
    ForEachSatellite("String64", [&](const SatelliteEntry&, const SatelliteKeySplit& split) {
        if (split.hasKey) {
            std::string key = split.key;
            for (char& c : key)
                c = stores::LowerAscii(c);
            // emplace leaves an existing key alone, which is what keeps the first satellite's
            // name.
            names.emplace(key, split.name);
        }
        return false;
    });
    return names;
}

std::vector<std::string> CSatelliteFile::SatelliteRows() {
    std::vector<std::string> rows;
    ForEachSatellite("String64", [&](const SatelliteEntry&, const SatelliteKeySplit& split) {
        // A satellite without a key gets its whole field as the name and empty brackets.
        rows.push_back(split.name + "  (" + split.key + ")");
        return false;
    });
    return rows;
}

// Null can mean no readable file, no such key or a satellite without records. The nodes belong to
// the caller, who frees them with FreeTransponderNodes.
SatTransponderNode* CSatelliteFile::ReadTransponderNodes(const char* key) {
    SatTransponderNode* head = nullptr;
    ForEachSatellite("String65", [&](const SatelliteEntry& entry, const SatelliteKeySplit& split) {
        if (!KeyEquals(split, key))
            return false;
        SatTransponderNode** tail = &head;
        for (const TransponderRecord* record = entry.firstRecord; record; record = record->next) {
            *tail = new SatTransponderNode{record->frequency, record->rate, record->modulation, record->satModulation,
                                           nullptr};
            tail = &(*tail)->next;
        }
        return true;
    });
    return head;
}

TransponderRecord* CSatelliteFile::ReadTransponderRecords(const char* key) {
    TransponderRecord* head = nullptr;
    ForEachSatellite("String65", [&](const SatelliteEntry& entry, const SatelliteKeySplit& split) {
        if (!KeyEquals(split, key))
            return false;
        TransponderRecord** tail = &head;
        // The link of a copy is cleared because it would still point into the tree that
        // ForEachSatellite frees.
        for (const TransponderRecord* record = entry.firstRecord; record; record = record->next) {
            *tail = new TransponderRecord(*record);
            (*tail)->next = nullptr;
            tail = &(*tail)->next;
            ++m_transponderCount;
        }
        return true;
    });
    return head;
}

// Drops a tree loaded earlier together with its unsaved edits, so pointers into that tree end
// here.
SatelliteGroup* CSatelliteFile::LoadTree() {
    ReleaseTree();
    if (m_folder.empty())
        return nullptr;
    // A file with zero groups returns null as well, but without the message.
    if (LoadInto(m_groups, m_groupCount) == Load::missing)
        Show("String65");
    return m_groups;
}

// The tree is gone afterwards whether or not writing worked: entries from FindForEdit are no
// longer valid, and edits that could not be written are lost.
bool CSatelliteFile::SaveTree() {
    if (m_folder.empty() || !m_groups)
        return false;
    const bool written = stores::WriteWholeFile(DatabasePath(), EncodeSatelliteDatabase(m_groups, m_groupCount));
    if (!written)
        Show("String66");
    ReleaseTree();
    return written;
}

// Resetting both fields makes a second call harmless, such as the destructor's after SaveTree.
void CSatelliteFile::ReleaseTree() {
    FreeGroups(m_groups, m_groupCount);
    m_groups = nullptr;
    m_groupCount = 0;
}

// Leaves the tree in m_groups even when the key is not found. Callers therefore test m_groups to
// learn whether a tree is loaded, and the result to learn whether there is a satellite to change.
SatelliteEntry* CSatelliteFile::FindForEdit(const char* key) {
    if (m_folder.empty() || !key || key[0] == '\0' || !LoadTree())
        return nullptr;
    for (int32_t g = 0; g < m_groupCount; ++g)
        for (SatelliteEntry* entry = m_groups[g].firstEntry; entry; entry = entry->next)
            if (KeyEquals(SplitListFileName(entry->listFileName), key))
                return entry;
    return nullptr;
}

namespace {

// satModulation is not compared, so records that differ only there count as the same transponder.
// The polarisation is kept in the record's modulation field.
bool SameTransponder(const TransponderRecord& record, const SatTransponderValues& values) {
    return record.frequency == values.frequency && record.rate == values.rate &&
           record.modulation == values.polarisation;
}

void SetValues(TransponderRecord& record, const SatTransponderValues& values) {
    record.frequency = values.frequency;
    record.rate = values.rate;
    record.modulation = values.polarisation;
    record.satModulation = values.satModulation;
}

}  // namespace

void CSatelliteFile::AddTransponder(const char* key, const SatTransponderValues& values) {
    SatelliteEntry* entry = FindForEdit(key);
    if (!m_groups)
        return;
    if (entry) {
        // Walks to the null link at the end, so the new record goes last; in an empty list that
        // link is firstRecord itself.
        TransponderRecord** tail = &entry->firstRecord;
        while (*tail)
            tail = &(*tail)->next;
        *tail = new TransponderRecord{};
        SetValues(**tail, values);
        (*tail)->reserved1 = 1;  // added by hand, not by an import
        ++entry->transponderCount;
    }
    // Also reached when the key was not found: the satellites are then written back unchanged and
    // the tree is released.
    SaveTree();
}

void CSatelliteFile::ModifyTransponder(const char* key, const SatTransponderValues& oldValues,
                                       const SatTransponderValues& newValues) {
    SatelliteEntry* entry = FindForEdit(key);
    if (!m_groups)
        return;
    // There is no stop at the first match: every record of this satellite with the old values gets
    // the new ones.
    if (entry)
        for (TransponderRecord* record = entry->firstRecord; record; record = record->next)
            if (SameTransponder(*record, oldValues))
                SetValues(*record, newValues);
    SaveTree();
}

void CSatelliteFile::DeleteTransponder(const char* key, const SatTransponderValues& oldValues) {
    // FindForEdit would give only the first satellite of the key, so the search below goes through
    // the tree itself.
    if (m_folder.empty() || !key || key[0] == '\0' || !LoadTree())
        return;
    // A satellite of the key without the record does not end the search.
    bool done = false;
    for (int32_t g = 0; g < m_groupCount && !done; ++g)
        for (SatelliteEntry* entry = m_groups[g].firstEntry; entry && !done; entry = entry->next) {
            if (!KeyEquals(SplitListFileName(entry->listFileName), key))
                continue;
            // link is the pointer that leads to the record, so removing the first one needs no
            // special case.
            for (TransponderRecord** link = &entry->firstRecord; *link; link = &(*link)->next)
                if (SameTransponder(**link, oldValues)) {
                    TransponderRecord* gone = *link;
                    *link = gone->next;
                    delete gone;
                    --entry->transponderCount;
                    done = true;
                    // Going on would step over the record that has just moved up, or through a
                    // null link after the last one.
                    break;
                }
        }
    SaveTree();
}

// Replaces the satellite's whole list rather than adding to it. A null list returns at once, so it
// does not clear a satellite.
void CSatelliteFile::InsertTransponders(const char* key, const SatTransponderNode* nodes) {
    if (!nodes)
        return;
    SatelliteEntry* entry = FindForEdit(key);
    if (!m_groups)
        return;
    if (entry) {
        FreeRecords(entry->firstRecord);
        entry->firstRecord = nullptr;
        entry->transponderCount = 0;
        TransponderRecord** tail = &entry->firstRecord;
        for (const SatTransponderNode* node = nodes; node; node = node->next) {
            *tail = new TransponderRecord{};
            SetValues(**tail, {node->frequency, node->rate, node->polarisation, node->satModulation});
            tail = &(*tail)->next;
            ++entry->transponderCount;
        }
    }
    SaveTree();
}

void CSatelliteFile::FreeTransponderNodes(SatTransponderNode* nodes) {
    while (nodes) {
        SatTransponderNode* next = nodes->next;
        delete nodes;
        nodes = next;
    }
}

// Clears the pointer, so a second call does nothing; m_transponderCount is not changed.
void CSatelliteFile::FreeTransponderList() {
    FreeRecords(m_transponderList);
    m_transponderList = nullptr;
}

void CSatelliteFile::SetScanSettings(const SatScanSettings& settings) {
    // m_key holds four characters and the terminator, the form in which KeyEquals takes a key.
    stores::CopyText(m_key, sizeof m_key, settings.key.c_str());
    m_name = settings.name.substr(0, 66);
    m_simpleA = settings.simpleA;
    m_tone22k = settings.tone22k;
    m_simpleB = settings.simpleB;
    m_switchPort = settings.switchPort;
    m_lnbType = settings.lnbType;
    m_lof1 = settings.lof1;
    m_lof2 = settings.lof2;
    m_power = settings.power;
}

ScanParamBlock CSatelliteFile::ScanBlock(int positionerSatellite) const {
    ScanParamBlock block{};
    // Only satellites 1 to 5 are passed on: 3 gives step 3, while 0 and 6 both give step 0.
    block.step = positionerSatellite >= 1 && positionerSatellite <= 5 ? positionerSatellite : 0;
    block.lnbType = m_lnbType;
    block.lof1 = m_lof1;
    block.lof2 = m_lof2;
    block.tone22k = m_tone22k;
    block.simpleA = m_simpleA;
    block.simpleB = m_simpleB;
    block.switchPort = m_switchPort;
    block.power = m_power ? 1 : 0;
    return block;
}

bool CSatelliteFile::ScanList(TransponderRecord* list, OwnerWindow owner) {
    // Stored before the checks, so after a failed start the creator can still free the list with
    // FreeTransponderList.
    m_transponderList = list;
    SatelliteScanHost* host = m_host;
    if (!host)
        return false;
    if (!host->HasDeviceManager()) {
        host->ForgetJob(this);
        return false;
    }
    host->SetSatelliteSelector(m_power);
    const ScanParamBlock block = ScanBlock(host->PositionerSatellite());
    // Set before the start, as the dialogs run inside the last call and this object may not
    // outlive them.
    m_owner = owner;
    host->SetScanType(ScanTypes::kScanSatelliteList);
    return StartAndRunDialogs(*host, block, true);  // the job may be gone now
}

bool CSatelliteFile::ScanWholeSatellite() {
    SatelliteScanHost* host = m_host;
    if (!host)
        return false;
    if (!host->HasDeviceManager()) {
        host->ForgetJob(this);
        return false;
    }
    host->SetSatelliteSelector(m_power);
    // Passing 0 leaves step at 0 even while the frame uses a positioner.
    const ScanParamBlock block = ScanBlock(0);
    host->SetScanType(ScanTypes::kScanSatellite);
    // Needs the key from SetScanSettings, and adds the number of records to m_transponderCount
    // before the scan starts.
    m_transponderList = ReadTransponderRecords(m_key);
    return StartAndRunDialogs(*host, block, false);  // the job may be gone now
}

// host is handed in rather than read from m_host, because RunScanDialogs may release this object;
// no member may be used after that call.
bool CSatelliteFile::StartAndRunDialogs(SatelliteScanHost& host, const ScanParamBlock& block, bool compactProgress) {
    if (!host.StartScan(block, m_transponderList)) {
        host.ForgetJob(this);
        return false;
    }
    // Must come before RunScanDialogs, which opens the progress dialog.
    if (compactProgress)
        host.ClearProgressLayoutFlag();
    return host.RunScanDialogs();
}

void CSatelliteFile::AddFoundProgram(ChannelRecord* chain, int32_t count) {
    if (!m_host)
        return;
    // Made on the first call even when chain is null, so a transponder without programs still
    // leaves a result with the satellite's name and key.
    if (!m_result)
        m_result = new SatelliteListNode{CString(m_name.c_str()), CString(m_key), nullptr, nullptr};
    m_lastFound = chain;
    if (!chain)
        return;
    // Counts the transponders that had programs, not the programs.
    ++m_resultCount;
    TransponderGroup* group = new TransponderGroup{static_cast<uint32_t>(count), chain->tuning.frequency,
                                                   chain->tuning.rate, chain->tuning.modulation, chain, nullptr};
    // m_lastGroup saves walking the list; it is null only before the first group, which becomes
    // the head.
    if (m_lastGroup)
        m_lastGroup->next = group;
    else
        m_result->groups = group;
    m_lastGroup = group;
}
