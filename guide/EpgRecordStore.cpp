/*
 * Keeps programme guide events per service in memory and moves them to and from a binary file. A
 * store call loads the file into entries_, replaces or appends one service, and writes everything
 * back through Encode; loading goes through Decode. Both sides must agree byte for byte: a count
 * of blocks, then for each block a fixed-width name, channel number, event count and the events.
 * Each load also fills lastLoad_, which tells a missing file from one that could not be read, and
 * the store call depends on that difference.
 */
#include "guide/EpgRecordStore.h"

#include <algorithm>
#include <cstring>

#include "framework/File.h"
#include "framework/String.h"

namespace {

// Writes the lowest byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
// Shifting the unsigned copy keeps negative values well defined.
void PutI32(std::vector<uint8_t>& bytes, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

template <std::size_t N>
void PutField(std::vector<uint8_t>& bytes, const char (&field)[N]) {
    // Writes the whole array, including what follows a terminating NUL, so the field has the same
    // width in every record.
    bytes.insert(bytes.end(), field, field + N);
}

template <std::size_t N>
const uint8_t* GetField(const uint8_t* p, char (&field)[N]) {
    // Returns the position after the field, so calls can be chained in file order. The caller must
    // have made sure that N bytes are there.
    std::memcpy(field, p, N);
    return p + N;
}

// Goes field by field, so no padding of the structure reaches the file. The order must stay the
// same as in GetEvent, and the total must equal kEpgEventSize, by which Decode steps.
void PutEvent(std::vector<uint8_t>& bytes, const EpgEvent& event) {
    PutField(bytes, event.startText);
    PutField(bytes, event.durationText);
    PutField(bytes, event.title);
    PutField(bytes, event.description);
    bytes.push_back(event.flag);
    bytes.insert(bytes.end(), event.reserved, event.reserved + sizeof event.reserved);
}

EpgEvent GetEvent(const uint8_t* p) {
    EpgEvent event;
    p = GetField(p, event.startText);
    p = GetField(p, event.durationText);
    p = GetField(p, event.title);
    p = GetField(p, event.description);
    event.flag = *p++;
    std::memcpy(event.reserved, p, sizeof event.reserved);
    return event;
}

bool SameService(const EpgServiceEntry& entry, const std::string& name, int32_t channelNumber) {
    // A service is the same only if number and name both match; upper and lower case in the name
    // do not count.
    return entry.channelNumber == channelNumber && CString(entry.name.c_str()).CompareNoCase(name.c_str()) == 0;
}

std::string BoundedName(const std::string& name) {
    // Cuts at the first NUL, or at one byte less than the field, so at least one zero byte always
    // follows the name in the file. Without a NUL, find gives the largest value and the size limit
    // decides.
    const std::size_t end = name.find('\0');
    return name.substr(0, std::min(end, kEpgNameSize - 1));
}

}  // namespace

std::vector<uint8_t> EpgRecordStore::Encode(const std::vector<EpgServiceEntry>& entries) {
    // Services without events are not written, so they must be left out of the count too, or a
    // reader would look for blocks that are not there.
    int32_t written = 0;
    for (const EpgServiceEntry& entry : entries) {
        written += entry.events.empty() ? 0 : 1;
    }
    std::vector<uint8_t> bytes;
    PutI32(bytes, written);
    for (const EpgServiceEntry& entry : entries) {
        if (entry.events.empty()) {
            continue;
        }
        const std::string name = BoundedName(entry.name);
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.insert(bytes.end(), kEpgNameSize - name.size(), 0);
        PutI32(bytes, entry.channelNumber);
        PutI32(bytes, static_cast<int32_t>(entry.events.size()));
        for (const EpgEvent& event : entry.events) {
            PutEvent(bytes, event);
        }
    }
    return bytes;
}

std::vector<EpgServiceEntry> EpgRecordStore::Decode(const uint8_t* data, std::size_t size, EpgLoadReport& report) {
    std::vector<EpgServiceEntry> entries;
    report.headerCount = 0;
    report.entriesRead = 0;
    report.truncated = false;
    if (!data || size < 4) {
        // An empty input is not called truncated; one to three bytes are, as they cannot hold the
        // count.
        report.truncated = size > 0;
        return entries;
    }
    report.headerCount = GetI32(data);
    std::size_t at = 4;
    for (int32_t block = 0; block < report.headerCount; ++block) {
        // Written as a subtraction because at never passes size, so it cannot wrap. A header count
        // that is too high ends here, with the blocks read so far kept.
        if (size - at < kEpgBlockHeaderSize) {
            report.truncated = true;
            break;
        }
        EpgServiceEntry entry;
        const char* name = reinterpret_cast<const char*>(data + at);
        // Reads at most one byte less than the field, so a name without a terminator cannot run on
        // into the channel number.
        entry.name.assign(name, strnlen(name, kEpgNameSize - 1));
        entry.channelNumber = GetI32(data + at + kEpgNameSize);
        const int32_t count = GetI32(data + at + kEpgNameSize + 4);
        at += kEpgBlockHeaderSize;
        // A count of zero or less gives an entry without events, and the next block follows
        // directly after the header.
        if (count > 0) {
            // The bytes must be there before anything is made for them.
            if ((size - at) / kEpgEventSize < static_cast<std::size_t>(count)) {
                report.truncated = true;
                break;
            }
            // Dividing in the check above avoids a product that could overflow. With room for 10
            // events and a count of 11, the whole block is dropped, not filled in part.
            entry.events.reserve(static_cast<std::size_t>(count));
            for (int32_t i = 0; i < count; ++i, at += kEpgEventSize) {
                entry.events.push_back(GetEvent(data + at));
            }
        }
        entries.push_back(std::move(entry));
        ++report.entriesRead;
    }
    return entries;
}

bool EpgRecordStore::LoadEpgRecordFile(const std::string& path) {
    // Cleared before the file is opened, so after a failed load the store is empty and does not
    // hold the entries of an earlier file.
    entries_.clear();
    lastLoad_ = EpgLoadReport{};
    CFile file;
    CFileException error;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        // Only a file or folder that does not exist counts as missing. Any other cause, such as a
        // file locked by someone else, leaves this false, and StoreCurrentEpgEvents then refuses
        // to write.
        lastLoad_.missing = error.m_cause == CFileException::fileNotFound || error.m_cause == CFileException::badPath;
        return false;
    }
    lastLoad_.opened = true;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(file.GetLength());
        const UINT read = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        // A read may deliver less than the length promised, and Decode must see only the bytes
        // that really arrived.
        bytes.resize(read);
    } catch (const CFileException&) {
        return false;
    }
    // Decode fills in the counts and the truncated flag and leaves opened as set above. A
    // truncated file still loads with true, holding the blocks before the cut.
    entries_ = Decode(bytes.data(), bytes.size(), lastLoad_);
    return true;
}

bool EpgRecordStore::SaveEpgRecordFile(const std::string& path) const {
    const std::vector<uint8_t> bytes = Encode(entries_);
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) {
        return false;
    }
    try {
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Flush();
        // Closed inside the try block, so an error that shows up only while flushing or closing
        // also makes the save fail.
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        return false;
    }
    return true;
}

bool EpgRecordStore::StoreEpgService(const std::string& name, int32_t channelNumber, const EpgEvent* events,
                                     int32_t count) {
    if (!events || count <= 0) {
        return false;
    }
    // Copied before the search, so the entry owns its events and the caller's array is free again
    // after the call.
    std::vector<EpgEvent> copy(events, events + count);
    for (EpgServiceEntry& entry : entries_) {
        if (SameService(entry, name, channelNumber)) {
            // The new events replace the old ones entirely; nothing is merged. The name keeps the
            // spelling it was first stored with.
            entry.events = std::move(copy);
            return true;
        }
    }
    entries_.push_back({BoundedName(name), channelNumber, std::move(copy)});
    return true;
}

bool EpgRecordStore::StoreCurrentEpgEvents(const std::string& path, const std::string& name, int32_t channelNumber,
                                           const EpgEvent* events, int32_t count) {
    // Checked before loading, so a call without events touches neither the file nor the entries in
    // memory.
    if (!events || count <= 0) {
        return false;
    }
    // A file that is there but cannot be read is kept as it is, not
    // replaced by this one service.
    if (!LoadEpgRecordFile(path) && !lastLoad_.missing) {
        return false;
    }
    // If the file was missing, the load has left the store empty, and the save below creates a
    // file with just this service.
    StoreEpgService(name, channelNumber, events, count);
    return SaveEpgRecordFile(path);
}
