// The saved guide store "RecordEpgFile.txt": per service (channel) the guide
// events last seen for it, so that the guide can show channels that are not
// tuned now. Each window keeps its own copy and reloads the file before it
// changes it; the file is the state they share.
//
// File (little-endian, no padding): int32 service count, then per service a
// block of char[256] name (NUL-terminated), int32 channel number, int32
// event count N and N 584-byte events. The count is the number of blocks
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lumarq/EpgEvent.h"

inline constexpr std::size_t kEpgNameSize = 256;
inline constexpr std::size_t kEpgBlockHeaderSize = kEpgNameSize + 8;
inline constexpr std::size_t kEpgEventSize = 584;

struct EpgServiceEntry {
    std::string name;  // at most 255 characters
    int32_t channelNumber = 0;
    std::vector<EpgEvent> events;  // empty: the entry is not written
};

// What a load met in the file.
struct EpgLoadReport {
    bool missing = false;      // there was no file
    bool opened = false;
    int32_t headerCount = 0;   // the service count the file claims
    int entriesRead = 0;       // whole blocks read
    bool truncated = false;    // the file ended inside a block, or before the claimed count
};

class EpgRecordStore {
public:
    // Replaces the store by the file's whole blocks; a block the file ends
    // inside and everything after it are left out. False, with an empty
    // store, when the file is missing or unreadable.
    bool LoadEpgRecordFile(const std::string& path);
    // Writes every entry that has events. False when the file cannot be
    // written whole.
    bool SaveEpgRecordFile(const std::string& path) const;
    // Replaces the events of the same service (equal channel number, name
    // equal without regard to case) in place, or appends the service. False,
    // and nothing changes, without events.
    bool StoreEpgService(const std::string& name, int32_t channelNumber, const EpgEvent* events, int32_t count);

    // The main window's step for the channel being watched: the file is
    // loaded, the service's events stored and the whole store saved; a
    // missing file is made with this one service. A file that is there but
    // cannot be read is left alone (false).
    bool StoreCurrentEpgEvents(const std::string& path, const std::string& name, int32_t channelNumber,
                               const EpgEvent* events, int32_t count);

    const std::vector<EpgServiceEntry>& Entries() const { return entries_; }
    const EpgLoadReport& LastLoad() const { return lastLoad_; }
    void Clear() { entries_.clear(); }

    // The file's bytes for a list of entries, and the entries of a file's
    // bytes (whole blocks only), for the load and save above.
    static std::vector<uint8_t> Encode(const std::vector<EpgServiceEntry>& entries);
    static std::vector<EpgServiceEntry> Decode(const uint8_t* data, std::size_t size, EpgLoadReport& report);

private:
    std::vector<EpgServiceEntry> entries_;
    EpgLoadReport lastLoad_;
};
