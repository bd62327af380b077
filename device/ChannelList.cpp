/*
 * Keeps a singly linked chain of channel records and moves it between memory and list files.
 * Loading checks the header first, then reads records one by one through ReadAfter, which hangs
 * each behind the tail by way of LinkAfter. Saving counts the chain, writes it out and commits at
 * the end. The methods share head_; count_ is refreshed only by CountRecords and Clear, so it can
 * lag behind appends and loads. The free functions at the end compare records and trim text
 * without splitting double-byte characters.
 */
#include "device/ChannelList.h"

#include <cstring>
#include <new>
#include <string_view>

#include "device/ProgramListFile.h"

namespace {

// Bytes taken by the character at text: 2 for a lead byte of the code page
// with a byte after it, else 1.
std::size_t CharLength(const char* text, UINT codePage) {
    // The test for a following byte keeps a lead byte cut off at the end of the text from counting
    // as 2, which would carry a scan past the terminator.
    return IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[0])) && text[1] != '\0' ? 2 : 1;
}

// Copies a text field into another of the same size; a source without a
// terminator inside its field is cut so that the target stays terminated.
template <std::size_t N>
void CopyTextField(char (&target)[N], const char (&source)[N]) {
    // Stopping at N - 1 leaves room for the terminator: a full 8-byte field without one gives
    // length 7, and the zero goes to index 7.
    const std::size_t length = strnlen(source, N - 1);
    std::memcpy(target, source, length);
    target[length] = '\0';
}

// The view ends at the terminator or at the field's size, whichever comes first, so a completely
// filled field can still be searched.
std::string_view TextOf(const char* field, std::size_t size) {
    return std::string_view(field, strnlen(field, size));
}

}  // namespace

void CChannelList::Clear() {
    ChannelRecord* record = head_;
    while (record != nullptr) {
        // The link has to be read before the delete, since it lives inside the record.
        ChannelRecord* next = record->next;
        delete record;
        record = next;
    }
    head_ = nullptr;
    count_ = 0;
}

ChannelRecord* CChannelList::LastRecord() const {
    ChannelRecord* last = head_;
    while (last != nullptr && last->next != nullptr) {
        last = last->next;
    }
    return last;
}

ChannelRecord* CChannelList::LinkAfter(ChannelRecord* tail, ChannelRecord* record) {
    // A record copied by Append still carries its source's link; without this reset the chain
    // would run on into the source's chain.
    record->next = nullptr;
    if (tail != nullptr) {
        tail->next = record;
    } else {
        head_ = record;
    }
    return record;
}

ChannelRecord* CChannelList::ReadAfter(ProgramListReader& reader, ChannelRecord* tail) {
    ChannelRecord* record = new (std::nothrow) ChannelRecord;
    if (record == nullptr) {
        return nullptr;
    }
    // The record is linked only after it was read whole, so a failed read leaves the chain as it
    // was.
    if (!reader.ReadRecord(*record)) {
        delete record;
        return nullptr;
    }
    return LinkAfter(tail, record);
}

ChannelRecord* CChannelList::Append(const ChannelRecord* source) {
    if (source == nullptr) {
        return nullptr;
    }
    ChannelRecord* record = new (std::nothrow) ChannelRecord(*source);
    if (record == nullptr) {
        return nullptr;
    }
    return LinkAfter(LastRecord(), record);
}

uint32_t CChannelList::CountRecords() {
    uint32_t count = 0;
    for (const ChannelRecord* record = head_; record != nullptr; record = record->next) {
        ++count;
    }
    count_ = count;
    return count;
}

ChannelRecord* CChannelList::FindChannel(char* name, int32_t frequency, int32_t symbolRate,
                                         int32_t polarization) {
    if (name == nullptr) {
        return nullptr;
    }
    // The leading trim only moves the pointer, while the trailing trim writes a terminator into
    // the caller's buffer, which must therefore be writable. A name of blanks becomes empty and is
    // found in every program name, leaving the three tuning values to decide.
    char* trimmed = TrimLeadingChar(name, ' ');
    TrimTrailingChar(trimmed, ' ');
    const std::string_view wanted(trimmed);
    for (ChannelRecord* record = head_; record != nullptr; record = record->next) {
        const std::string_view programName =
            TextOf(record->service1.programName, sizeof record->service1.programName);
        if (programName.find(wanted) != std::string_view::npos &&
            record->tuning.frequency == frequency && record->tuning.rate == symbolRate &&
            record->tuning.modulation == polarization) {
            return record;
        }
    }
    return nullptr;
}

int CChannelList::UpdateChannel(uint32_t oldNumber, const ChannelRecord* source) {
    if (source == nullptr || head_ == nullptr) {
        return 0;
    }
    ChannelRecord* target = nullptr;
    for (ChannelRecord* record = head_; record != nullptr; record = record->next) {
        if (record->channelNumber == oldNumber) {
            target = record;
        }
    }
    if (target == nullptr) {
        return 0;
    }
    // Channel numbers stay unique in the chain.
    for (const ChannelRecord* record = head_; record != nullptr; record = record->next) {
        // The target itself is skipped so that an update may keep its number. The check runs
        // before the first assignment, so a refused update changes nothing.
        if (record != target && record->channelNumber == source->channelNumber) {
            return 0;
        }
    }
    // The fields are copied one by one because assigning the whole record would also overwrite the
    // target's next link and break the chain.
    target->channelNumber = source->channelNumber;
    target->sourceType = source->sourceType;
    target->shown = source->shown;
    target->parentalLock = source->parentalLock;
    CopyTextField(target->secondName, source->secondName);
    CopyTextField(target->label, source->label);
    target->tuning = source->tuning;
    target->service1 = source->service1;
    target->part1Link = source->part1Link;
    target->service2 = source->service2;
    target->part2Link = source->part2Link;
    return 1;
}

int CChannelList::LoadFile(const char* path, BOOL keep, uint32_t kind) {
    ProgramListReader reader;
    ProgramListFile::Header header;
    if (!reader.Open(path) || !reader.ReadHeader(header) ||
        !ProgramListFile::AcceptsHeader(kind, header)) {
        return 0;
    }
    // Clearing waits for an accepted header, so an unreadable or foreign file leaves the list
    // intact. A file whose count is missing or 0 comes later and returns 0 with the list already
    // emptied.
    if (!keep) {
        Clear();
    }
    uint32_t count = 0;
    if (!reader.ReadCount(count) || count < 1) {
        return 0;
    }
    // Following the tail here saves a walk along the whole chain for each record. It is null for
    // an empty list, and the first record then becomes the head.
    ChannelRecord* tail = LastRecord();
    int appended = 0;
    for (uint32_t i = 0; i < count; ++i) {
        ChannelRecord* added = ReadAfter(reader, tail);
        if (added == nullptr) {
            break;
        }
        tail = added;
        ++appended;
    }
    return appended;
}

TransponderGroup* CChannelList::LoadFavoriteFile(const char* path, BOOL keep) {
    ProgramListReader reader;
    if (!reader.Open(path)) {
        OutputDebugStringA("*** 11-2 open favorite list file fail ***");
        return nullptr;
    }
    ProgramListFile::Header header;
    if (!reader.ReadHeader(header) || !ProgramListFile::AcceptsHeader(kListSatellite, header)) {
        return nullptr;
    }
    if (!keep) {
        Clear();
    }
    TransponderGroup* first = nullptr;
    // Points at the place where the next group's address belongs: first to begin with, then the
    // next field of the group added last. The groups thus stay in file order without a special
    // case for the first.
    TransponderGroup** link = &first;
    uint32_t count = 0;
    while (reader.ReadCount(count) && count >= 1) {
        TransponderGroup* group = new (std::nothrow) TransponderGroup{};
        if (group == nullptr) {
            break;
        }
        // With head_ and tail both null, LinkAfter starts a new chain for this group. The former
        // chain is let go without being freed; earlier groups keep theirs through their records
        // field.
        head_ = nullptr;
        ChannelRecord* tail = nullptr;
        uint32_t read = 0;
        while (read < count) {
            ChannelRecord* added = ReadAfter(reader, tail);
            if (added == nullptr) {
                break;
            }
            tail = added;
            ++read;
        }
        // An empty group is dropped here, which also guarantees that tail is set when the tuning
        // values are taken from it below. With a count of 5 and only 3 whole records, the group is
        // kept with count 3 and reading ends.
        if (read == 0) {
            delete group;
            break;
        }
        // A group cut short keeps what was read, counted as it is.
        group->count = read;
        group->frequency = tail->tuning.frequency;
        group->symbolRate = tail->tuning.rate;
        group->polarization = tail->tuning.modulation;
        group->records = head_;
        *link = group;
        link = &group->next;
        if (read < count) {
            break;
        }
    }
    return first;
}

int CChannelList::SaveFile(const char* path, uint32_t kind, BOOL append) {
    ProgramListWriter writer;
    if (!writer.Begin(path, append ? ProgramListWriter::Mode::Append
                                   : ProgramListWriter::Mode::Create)) {
        OutputDebugStringA("#### 11-2 create/open file fail ****");
        return 0;
    }
    if (!append) {
        if (!writer.WriteHeader(kind) || !writer.WriteCount(CountRecords())) {
            OutputDebugStringA("#### 11-2 create/write file fail ****");
            return 0;
        }
    } else if (kind == kListSatellite) {
        // A further count followed by its records is the layout LoadFavoriteFile loops over, so
        // each append in this kind adds one group.
        if (!writer.WriteCount(CountRecords())) {
            OutputDebugStringA("#### 11-2 open write file fail ****");
            return 0;
        }
    }
    for (const ChannelRecord* record = head_; record != nullptr; record = record->next) {
        if (!writer.WriteRecord(*record)) {
            return 0;
        }
    }
    // Commit is reached only when all records were written; the early returns skip it.
    return writer.Commit() ? 1 : 0;
}

// The result is 1 for a match, not 0 as with strcmp. Names and channel numbers play no part, so
// differently named records can match.
int CompareChannelRecords(const ChannelRecord* a, const ChannelRecord* b) {
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    if (a->tuning.frequency != b->tuning.frequency || a->tuning.rate != b->tuning.rate ||
        a->tuning.modulation != b->tuning.modulation ||
        a->service2.streamKind != b->service2.streamKind) {
        return 0;
    }
    for (int i = 0; i < 5; ++i) {
        if (a->service1.audioPids[i] != b->service1.audioPids[i]) {
            return 0;
        }
    }
    return 1;
}

// The result points into the caller's text, which is unchanged; it is not a new string to free.
char* TrimLeadingChar(char* text, char ch, UINT codePage) {
    if (text == nullptr) {
        return nullptr;
    }
    char* position = text;
    while (*position != '\0' && CharLength(position, codePage) == 1 && *position == ch) {
        ++position;
    }
    return position;
}

// The scan runs forward because a trail byte can have the same value as ch, such as the backslash
// in code page 932, and cannot be told apart from the end. In "ab  c  " the run begun at index 2
// is dropped at c; the one begun at index 5 is cut, giving "ab  c".
void TrimTrailingChar(char* text, char ch, UINT codePage) {
    if (text == nullptr) {
        return;
    }
    char* runStart = nullptr;
    for (char* position = text; *position != '\0';) {
        const std::size_t length = CharLength(position, codePage);
        if (length == 1 && *position == ch) {
            if (runStart == nullptr) {
                runStart = position;
            }
        } else {
            runStart = nullptr;
        }
        position += length;
    }
    if (runStart != nullptr) {
        *runStart = '\0';
    }
}
