/*
 * Parses two line-based text formats into linked trees, stopping at the first bad statement with
 * an error that names its line. Both parsers take their input from Statements, which drops
 * comments but keeps the line numbers, and report through Fail. The cable parser grows its tree
 * through CScanSettingList and hands it to the caller, who must release it with FreeGroups. The
 * satellite parser links records that live only during the call, so it encodes them to bytes
 * before it returns.
 */
#include "StoreSources.h"

#include <cstring>
#include <deque>
#include <sstream>

#include "scan/stores/SatelliteFile.h"

namespace storegen {

namespace {

// The lines without comments and surrounding blanks, with their numbers.
std::vector<std::pair<int, std::string>> Statements(const std::string& text) {
    // Skipped lines still advance the number, so errors point at the line as seen in an editor.
    // The carriage return counts as a blank, which lets sources with CRLF line ends parse the
    // same.
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t hash = line.find('#');
        // The cut is made at the first '#' wherever it stands, so no name or provider text can
        // contain one.
        if (hash != std::string::npos)
            line.resize(hash);
        const std::size_t begin = line.find_first_not_of(" \t\r");
        if (begin == std::string::npos)
            continue;
        const std::size_t end = line.find_last_not_of(" \t\r");
        lines.emplace_back(number, line.substr(begin, end - begin + 1));
    }
    return lines;
}

// The rest of the statement after its keyword.
std::string Rest(const std::string& line, const char* keyword) {
    // Unlike reading with >>, this keeps spaces inside a name. The keyword must be followed by a
    // space or the end of the line; otherwise the result is empty, which the callers treat as a
    // missing name.
    const std::size_t length = std::strlen(keyword);
    if (line.compare(0, length, keyword) != 0 || (line.size() > length && line[length] != ' '))
        return {};
    const std::size_t begin = line.find_first_not_of(' ', length);
    return begin == std::string::npos ? std::string() : line.substr(begin);
}

bool Fail(std::string& error, int line, const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return false;
}

bool AddEntry(ScanSettingGroup*& head, const std::string& country, const std::string& area, int32_t frequency,
              int32_t symbolRate, int32_t qam, const std::string& provider) {
    // Value initialisation zeroes the fields that aren't set below.
    ScanSettingEntry entry{};
    entry.frequency = frequency;
    entry.symbolRate = symbolRate;
    entry.modulation = qam;
    std::strncpy(entry.provider, provider.c_str(), sizeof entry.provider);
    // The list object is only a temporary; the tree hangs on head, which the first added entry
    // sets. A null result means the entry was refused, and the callers turn that into a line
    // error.
    return CScanSettingList().AddEntry(&head, country.c_str(), area.c_str(), &entry) != nullptr;
}

// Names match exactly, including case. 0 is none of the codes, so the caller uses it to recognise
// an unknown name.
int32_t ModulationCode(const std::string& name) {
    if (name == "QPSK")
        return 20;
    if (name == "32APSK")
        return 22;
    if (name == "8PSK")
        return 23;
    if (name == "16APSK")
        return 24;
    return 0;
}

}  // namespace

ScanSettingGroup* ParseCableSource(const std::string& text, std::string& error) {
    ScanSettingGroup* head = nullptr;
    std::string country, area;
    bool ok = true;
    for (const auto& [number, line] : Statements(text)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "country") {
            country = Rest(line, "country");
            // An area belongs to its country, so entries after a new country line are refused
            // until an area follows.
            area.clear();
            ok = !country.empty() && country.size() <= 31 ? true : Fail(error, number, "country name of 1-31 characters");
        } else if (keyword == "area") {
            area = Rest(line, "area");
            ok = !area.empty() && area.size() <= 31 && !country.empty()
                     ? true
                     : Fail(error, number, "area name of 1-31 characters after a country");
        } else if (keyword == "entry") {
            int32_t frequency = 0, rate = 0, qam = -1;
            std::string provider;
            words >> frequency >> rate >> qam >> provider;
            // The order of the conditions matters: AddEntry changes the tree, so it runs only
            // after the fields, the area and the provider length have passed. A missing fourth
            // field sets the stream's fail state.
            ok = !words.fail() && !area.empty() && provider.size() <= 31 &&
                         AddEntry(head, country, area, frequency, rate, qam, provider)
                     ? true
                     : Fail(error, number, "entry <kHz> <ksps> <QAM> <provider> in an area, not repeated");
        } else if (keyword == "channels") {
            std::string prefix;
            int32_t first = 0, last = -1, frequency = 0, step = 0, rate = 0, qam = -1;
            words >> prefix >> first >> last >> frequency >> step >> rate >> qam;
            ok = !words.fail() && !area.empty() && first <= last;
            // "S 21 22 306000 8000 6900 0" adds S21 at 306000 and S22 at 314000. The loop stops at
            // the first refused entry, and the statement then fails as a whole.
            for (int32_t channel = first; ok && channel <= last; ++channel, frequency += step)
                ok = AddEntry(head, country, area, frequency, rate, qam, prefix + std::to_string(channel));
            if (!ok)
                Fail(error, number, "channels <prefix> <first> <last> <kHz> <step kHz> <ksps> <QAM> in an area");
        } else {
            ok = Fail(error, number, "unknown statement '" + keyword + "'");
        }
        if (!ok)
            break;
    }
    // Country and area lines alone create no tree, so a source with only those is refused too.
    if (ok && !head)
        ok = Fail(error, 0, "no entries");
    // Entries added before the fault are released here, so a caller that gets null has nothing to
    // free.
    if (!ok) {
        CScanSettingList().FreeGroups(head);
        return nullptr;
    }
    return head;
}

bool BuildSatelliteDatabase(const std::string& text, std::vector<uint8_t>& bytes, std::string& error) {
    // Records point at each other, and a deque doesn't move its elements on push_back; a vector
    // could, leaving those pointers dangling. Groups may sit in a vector because no pointer into
    // it is kept across statements, and the encoder needs them contiguous.
    std::deque<SatelliteEntry> entries;
    std::deque<TransponderRecord> records;
    std::vector<SatelliteGroup> groups;
    SatelliteEntry** nextEntry = nullptr;
    TransponderRecord** nextRecord = nullptr;
    for (const auto& [number, line] : Statements(text)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "group") {
            const std::string name = Rest(line, "group");
            if (name.empty() || name.size() > 20)
                return Fail(error, number, "group name of 1-20 characters");
            groups.push_back(SatelliteGroup{});
            std::strncpy(groups.back().name, name.c_str(), sizeof groups.back().name);
            // Clearing both links makes the next satellite start this group's own list and refuses
            // transponders until a satellite has been given.
            nextEntry = nullptr;
            nextRecord = nullptr;
        } else if (keyword == "satellite") {
            const std::string rest = Rest(line, "satellite");
            const std::size_t bar = rest.find('|');
            // Without a bar, find gives npos and substr takes the whole rest as the name, leaving
            // the second text empty.
            const std::string name = rest.substr(0, bar);
            const std::string second = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
            if (groups.empty() || name.size() > 20 || second.size() > 20)
                return Fail(error, number, "satellite <list-file name>|<second text> in a group, 20 bytes each");
            entries.push_back(SatelliteEntry{});
            SatelliteEntry& entry = entries.back();
            std::strncpy(entry.listFileName, name.c_str(), sizeof entry.listFileName);
            std::strncpy(entry.secondText, second.c_str(), sizeof entry.secondText);
            if (!SplitListFileName(entry.listFileName).hasKey)
                return Fail(error, number, "list-file name without a key");
            // A null nextEntry means the group has no satellite yet, so the entry is hung on
            // firstEntry; later ones go on the previous entry's next. This keeps source order.
            SatelliteGroup& group = groups.back();
            *(nextEntry ? nextEntry : &group.firstEntry) = &entry;
            nextEntry = &entry.next;
            nextRecord = &entry.firstRecord;
            ++group.satelliteCount;
        } else {
            int32_t frequency = 0, rate = 0;
            std::string polarisation, modulation;
            // The first word has already been taken from words, so the line is read afresh. Any
            // line without a known keyword ends up here, and a misspelt one gets the transponder
            // message.
            std::istringstream values(line);
            values >> frequency >> polarisation >> rate >> modulation;
            if (values.fail() || !nextRecord || (polarisation != "H" && polarisation != "V") ||
                ModulationCode(modulation) == 0 || frequency < 1000 || frequency > 30000)
                return Fail(error, number, "<MHz> <H|V> <ksps> <QPSK|8PSK|16APSK|32APSK> after a satellite");
            records.push_back(TransponderRecord{});
            TransponderRecord& record = records.back();
            record.frequency = frequency;
            record.rate = rate;
            // This field holds the polarisation, 1 for H and 0 for V; the modulation code goes
            // into satModulation.
            record.modulation = polarisation == "H" ? 1 : 0;
            record.satModulation = ModulationCode(modulation);
            *nextRecord = &record;
            nextRecord = &record.next;
            // A non-null nextRecord was set by the latest satellite, so entries.back() is the one
            // this record belongs to.
            ++entries.back().transponderCount;
        }
    }
    if (groups.empty())
        return Fail(error, 0, "no groups");
    bytes = EncodeSatelliteDatabase(groups.data(), static_cast<int32_t>(groups.size()));
    return true;
}

}  // namespace storegen
