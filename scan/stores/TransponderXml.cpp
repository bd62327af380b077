/*
 * Imports transponder lists from XML text and keeps imported areas in a binary cache file. The
 * import is a line scan, not an XML parse: a line is recognised by a fixed piece of text, and its
 * quoted values are taken by position, whatever their attribute names. Cable and terrestrial files
 * become one area with entries, satellite files a plain list of nodes. XmlCacheFile reads and
 * writes a list of areas, and its Read and Encode must agree on field order and sizes. Returned
 * lists are newly allocated and pass to the caller.
 */
#include "scan/stores/TransponderXml.h"

#include <string>
#include <vector>

#include "scan/stores/StoreFile.h"
#include "scan/stores/StoreText.h"
#include "scan/stores/TextLines.h"

namespace {

constexpr int kValues = 5;
constexpr int32_t kKhzFrom = 1000000;
constexpr int32_t kLowestMhz = 1000;
constexpr int32_t kHighestMhz = 30000;

// The texts between successive pairs of quotes; a quote left open gives nothing.
std::vector<std::string> QuotedValues(const std::string& line) {
    // The result has five strings even when the line has fewer pairs, so callers can index it
    // without checking. For a="1" b="2 it holds "1" and four empty strings.
    std::vector<std::string> values(kValues);
    std::size_t at = 0;
    for (int i = 0; i < kValues; ++i) {
        const std::size_t open = line.find('"', at);
        if (open == std::string::npos)
            break;
        const std::size_t close = line.find('"', open + 1);
        if (close == std::string::npos)
            break;
        values[static_cast<std::size_t>(i)] = line.substr(open + 1, close - open - 1);
        at = close + 1;
    }
    return values;
}

// Positions count from 1 and must stay within 1 to kValues. A missing value is an empty string,
// which parses as 0.
int32_t Value(const std::vector<std::string>& values, int number) {
    return stores::ParseDecimal(values[static_cast<std::size_t>(number - 1)].c_str());
}

bool IsTransponderLine(const std::string& line) {
    return line.find("transponder frequency") != std::string::npos;
}

// Codes other than 4 and 5, including the 0 of a missing value, give 64.
int32_t QamSize(int32_t code) {
    return code == 4 ? 128 : code == 5 ? 256 : 64;
}

// Returns null only when the file can't be read; a file without transponder lines still gives an
// area, with no entries. Fields not set here stay zero from the value initialisation.
ScanSettingProvider* ImportArea(const char* path, bool cable) {
    stores::Bytes bytes;
    if (!path || !stores::ReadWholeFile(path, bytes))
        return nullptr;
    ScanSettingProvider* area = new ScanSettingProvider{};
    // Points at the link to fill next, so entries keep file order without a special case for the
    // first.
    ScanSettingEntry** tail = &area->firstEntry;
    bool named = false;
    stores::TextLines lines(bytes);
    std::string line;
    while (lines.Next(line)) {
        // Only the first line containing "name" names the area. There is no continue, so that same
        // line can also supply an entry.
        if (!named && line.find("name") != std::string::npos) {
            named = true;
            stores::CopyText(area->name, 80, QuotedValues(line)[0].c_str());
        }
        if (!IsTransponderLine(line))
            continue;
        const std::vector<std::string> values = QuotedValues(line);
        ScanSettingEntry* entry = new ScanSettingEntry{};
        entry->frequency = Value(values, 1);
        entry->symbolRate = Value(values, 2);
        entry->modulation = cable ? QamSize(Value(values, 4)) : 0;
        stores::CopyText(entry->provider, sizeof entry->provider, "n/a");
        *tail = entry;
        tail = &entry->next;
        ++area->entryCount;
    }
    return area;
}

}  // namespace

ScanSettingProvider* ImportTransponderXmlFile(const char* path) {
    return ImportArea(path, true);
}

ScanSettingProvider* ImportTerrTransponderXmlFile(const char* path) {
    return ImportArea(path, false);
}

SatTransponderNode* ImportSatTransponderXmlFile(const char* path) {
    stores::Bytes bytes;
    if (!path || !stores::ReadWholeFile(path, bytes))
        return nullptr;
    SatTransponderNode* head = nullptr;
    SatTransponderNode** tail = &head;
    stores::TextLines lines(bytes);
    std::string line;
    while (lines.Next(line)) {
        if (!IsTransponderLine(line))
            continue;
        const std::vector<std::string> values = QuotedValues(line);
        int32_t frequency = Value(values, 1);
        // 10700000 becomes 10700, while 10700 is left alone. The division must come before the
        // range test, which is in MHz.
        if (frequency >= kKhzFrom)
            frequency /= 1000;
        // Lines out of range are dropped, among them those whose frequency is missing and so reads
        // as 0. A file with no usable line gives null, the same result as an unreadable one.
        if (frequency < kLowestMhz || frequency > kHighestMhz)
            continue;
        *tail = new SatTransponderNode{frequency, Value(values, 2), Value(values, 3), Value(values, 5), nullptr};
        tail = &(*tail)->next;
    }
    return head;
}

ScanSettingProvider* XmlCacheFile::Read(const char* path, int32_t& count) {
    count = 0;
    stores::Bytes bytes;
    if (!path || !stores::ReadWholeFile(path, bytes))
        return nullptr;
    stores::ByteCursor in(bytes);
    int32_t areas = 0;
    // The area count is checked against the bytes left, at the least each area needs, before
    // anything is allocated for it.
    if (!in.ReadInt32(areas) || areas < 0 || !in.Holds(static_cast<uint64_t>(areas), kNameSize + 4))
        return nullptr;
    ScanSettingProvider* head = nullptr;
    ScanSettingProvider** tail = &head;
    bool whole = true;
    for (int32_t a = 0; a < areas && whole; ++a) {
        ScanSettingProvider* area = new ScanSettingProvider{};
        *tail = area;
        tail = &area->next;
        int32_t entries = 0;
        // The && chain stops at the first failure, and the cleared flag then ends both loops.
        whole = in.ReadBytes(area->name, kNameSize) && in.ReadInt32(entries) && entries >= 0 &&
                in.Holds(static_cast<uint64_t>(entries), kEntrySize);
        // The name is copied raw and may fill its field, so it is terminated here.
        area->name[kNameSize - 1] = '\0';
        ScanSettingEntry** entryTail = &area->firstEntry;
        for (int32_t e = 0; e < entries && whole; ++e) {
            ScanSettingEntry* entry = new ScanSettingEntry{};
            *entryTail = entry;
            entryTail = &entry->next;
            ++area->entryCount;
            // These results go unchecked because Holds has already tested the room for all
            // entries. The order must match Encode, and one record takes 24 + 32 + 48 + 4 = 108
            // bytes.
            in.ReadInt32(entry->frequency);
            in.ReadInt32(entry->bandwidth);
            in.ReadInt32(entry->step);
            in.ReadInt32(entry->inversion);
            in.ReadInt32(entry->symbolRate);
            in.ReadInt32(entry->modulation);
            in.ReadBytes(entry->provider, sizeof entry->provider);
            in.ReadBytes(entry->reserved, sizeof entry->reserved);
            in.Skip(4);  // the writer's link
        }
    }
    // Bytes left over reject the file just as a short one does; no partial list is returned. Nodes
    // are linked in before they are filled, so freeing from the head reaches the unfinished one
    // too.
    if (!whole || !in.AtEnd()) {
        CScanSettingList().FreeProviders(head);
        return nullptr;
    }
    // Set only on success. A valid file with zero areas also returns null with a count of 0.
    count = areas;
    return head;
}

std::vector<uint8_t> XmlCacheFile::Encode(const ScanSettingProvider* areas, int32_t count) {
    stores::ByteWriter out;
    int32_t written = 0;
    // The stored count is the smaller of count and the list's length: a count of 5 with three
    // areas writes 3. Read depends on this number being exact.
    for (const ScanSettingProvider* area = areas; area && written < count; area = area->next)
        ++written;
    out.Int32(written);
    for (const ScanSettingProvider* area = areas; area && written > 0; area = area->next, --written) {
        char name[kNameSize];
        // CopyText zeroes the rest of the local buffer, so no stray stack bytes reach the file.
        stores::CopyText(name, sizeof name, area->name);
        out.Raw(name, sizeof name);
        int32_t entries = 0;
        // Counted from the links rather than taken from entryCount, so the number always matches
        // the records that follow.
        for (const ScanSettingEntry* entry = area->firstEntry; entry; entry = entry->next)
            ++entries;
        out.Int32(entries);
        for (const ScanSettingEntry* entry = area->firstEntry; entry; entry = entry->next) {
            out.Int32(entry->frequency);
            out.Int32(entry->bandwidth);
            out.Int32(entry->step);
            out.Int32(entry->inversion);
            out.Int32(entry->symbolRate);
            out.Int32(entry->modulation);
            out.Raw(entry->provider, sizeof entry->provider);
            out.Raw(entry->reserved, sizeof entry->reserved);
            // Fills the four bytes that Read skips.
            out.UInt32(0);
        }
    }
    return out.Get();
}

bool XmlCacheFile::Write(const char* path, const ScanSettingProvider* areas, int32_t count) {
    // An empty list is refused, so an existing cache file is not replaced by one without areas.
    if (!path || !areas || count <= 0)
        return false;
    return stores::WriteWholeFile(path, Encode(areas, count));
}
