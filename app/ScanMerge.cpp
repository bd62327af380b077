/*
 * Merges freshly scanned program chains into the stored satellite, cable and terrestrial lists,
 * and builds copies and new records for other lists. All merges share a counter holding the last
 * number given out, so it has to start at the highest stored number before the first merge. The
 * merges relink the found records themselves rather than copying them, and delete the stored ones
 * they replace. A found pointer therefore belongs to the list, or is gone, once a merge returns.
 * Only BuildFavoriteList and MakeAnalogScanRecord allocate records, and both report exhausted
 * memory with null.
 */
#include "app/ScanMerge.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_set>

#include "app/ChannelListFiles.h"

namespace scanmerge {

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool EqualsNoNameIgnoringCase(const char* text, std::size_t length) {
    static constexpr char kNoName[] = "no name";
    if (length != sizeof kNoName - 1) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        // Only the text is folded to lower case, so kNoName has to stay in lower case.
        if (std::tolower(static_cast<unsigned char>(text[i])) != kNoName[i]) {
            return false;
        }
    }
    return true;
}

// The name field up to its terminator or its end.
std::size_t NameLength(const char* name, std::size_t field) {
    const void* end = std::memchr(name, '\0', field);
    return end ? static_cast<const char*>(end) - name : field;
}

// Empty or "No Name" once the blanks are trimmed (leading only, or both ends).
bool IsNameless(const char (&name)[256], bool trimTrailing) {
    std::size_t begin = 0;
    std::size_t end = NameLength(name, sizeof name);
    while (begin < end && IsBlank(name[begin]))
        ++begin;
    // With trimTrailing false a name such as "No Name " keeps its last blank, is eight characters
    // long and counts as a real name. NameNewProgram works that way, while MergeCableList trims
    // both ends.
    while (trimTrailing && end > begin && IsBlank(name[end - 1]))
        --end;
    return begin == end || EqualsNoNameIgnoringCase(name + begin, end - begin);
}

// Clearing both fields first and copying at most size - 1 characters leaves each one terminated,
// with no remains of a longer old name behind the new one.
void SetName(ChannelRecord& record, const char* text) {
    std::memset(record.service1.programName, 0, sizeof record.service1.programName);
    std::memset(record.service2.nameCopy, 0, sizeof record.service2.nameCopy);
    std::strncpy(record.service1.programName, text, sizeof record.service1.programName - 1);
    std::strncpy(record.service2.nameCopy, text, sizeof record.service2.nameCopy - 1);
}

void NameChain(ChannelRecord* chain, uint32_t& counter) {
    for (; chain; chain = chain->next)
        NameNewProgram(*chain, counter);
}

void NameNode(SatelliteListNode& node, uint32_t& counter) {
    for (TransponderGroup* group = node.groups; group; group = group->next)
        NameChain(group->records, counter);
}

// The group's own next link is not followed, so the caller must have taken the group out of its
// list before this call.
void FreeGroup(TransponderGroup* group) {
    FreeProgramList(group->records);
    delete group;
}

uint32_t HighestOf(const ChannelRecord* list, uint32_t highest) {
    for (; list; list = list->next) {
        if (list->channelNumber > highest)
            highest = list->channelNumber;
    }
    return highest;
}

ChannelRecord* LastOf(ChannelRecord* list) {
    while (list && list->next)
        list = list->next;
    return list;
}

// Appends a copy of every record of the chain after tail; false when memory ran out.
bool AppendCopies(const ChannelRecord* source, ChannelRecord*& head, ChannelRecord*& tail) {
    // head and tail are both null for an empty result and carry on from one call to the next,
    // which lets several sources form one chain. On failure the copies made so far stay reachable
    // from head for the caller to free.
    for (; source; source = source->next) {
        ChannelRecord* copy = new (std::nothrow) ChannelRecord(*source);
        if (!copy)
            return false;
        // The copy constructor also took over the source's next link; left in place, it would tie
        // the new chain to the stored list.
        copy->next = nullptr;
        (tail ? tail->next : head) = copy;
        tail = copy;
    }
    return true;
}

}  // namespace

// Lists whose highest numbers are 12, 40 and 7 give 40, and the next new program becomes 41. Empty
// lists give 0, so numbering starts at 1.
uint32_t HighestProgramNumber(const SatelliteListNode* satellites, const ChannelRecord* cable,
                              const ChannelRecord* terrestrial) {
    uint32_t highest = 0;
    for (; satellites; satellites = satellites->next) {
        for (const TransponderGroup* group = satellites->groups; group; group = group->next)
            highest = HighestOf(group->records, highest);
    }
    return HighestOf(terrestrial, HighestOf(cable, highest));
}

void NameNewProgram(ChannelRecord& record, uint32_t& counter) {
    record.channelNumber = ++counter;
    if (IsNameless(record.service1.programName, false)) {
        // The longest result, "TV 4294967295", needs 14 bytes with its terminator.
        char name[16];
        std::snprintf(name, sizeof name, "TV %u", static_cast<unsigned>(record.channelNumber));
        SetName(record, name);
    }
}

// The search starts at the head of the stored group for each found record and uses no partner up,
// so two found records that both match one stored record get the same number.
void RenumberGroupPrograms(const TransponderGroup& stored, TransponderGroup& found, uint32_t& counter) {
    for (ChannelRecord* record = found.records; record; record = record->next) {
        const ChannelRecord* partner = stored.records;
        while (partner && !CompareChannelRecords(partner, record))
            partner = partner->next;
        record->channelNumber = partner ? partner->channelNumber : ++counter;
    }
}

int MergeSatelliteList(SatelliteListNode*& lists, SatelliteListNode* found, uint32_t& counter) {
    if (!found)
        return 0;
    // The node may become the end of the stored list, so its old link must not drag the rest of
    // the scan result along. MergeSatelliteNodes saves that link before calling.
    found->next = nullptr;
    SatelliteListNode* stored = lists;
    SatelliteListNode* last = nullptr;
    for (; stored; last = stored, stored = stored->next) {
        if (stored->listName.CompareNoCase(found->listName) == 0)
            break;
    }
    if (!stored) {
        NameNode(*found, counter);
        (last ? last->next : lists) = found;
        return 1;
    }
    // Leaving here when there are no groups also guarantees the loop below at least one stored
    // group. Replacements are one for one, so the list never becomes empty and previous is set
    // whenever no match is found.
    if (!stored->groups) {
        FreeSatelliteNodes(found);
        return 0;
    }
    for (TransponderGroup* group = found->groups; group;) {
        // Both branches rewrite group->next, so the way to the next found group is saved first.
        TransponderGroup* const nextFound = group->next;
        TransponderGroup* previous = nullptr;
        TransponderGroup* match = stored->groups;
        while (match && !IsSameTransponder(match, group)) {
            previous = match;
            match = match->next;
        }
        if (match) {
            // The numbers and the next link are read from the stored group, so FreeGroup has to
            // come last.
            RenumberGroupPrograms(*match, *group, counter);
            group->next = match->next;
            (previous ? previous->next : stored->groups) = group;
            FreeGroup(match);
        } else {
            NameChain(group->records, counter);
            group->next = nullptr;
            previous->next = group;  // previous is the last stored group here
        }
        group = nextFound;
    }
    // The groups now hang on the stored node; only the emptied found node is deleted.
    found->groups = nullptr;
    delete found;
    return 1;
}

int MergeSatelliteNodes(SatelliteListNode*& lists, SatelliteListNode* found, uint32_t& counter) {
    int merged = 0;
    while (found) {
        // The call may link the node elsewhere or delete it, so its successor is read beforehand.
        // One merged node is enough to make the result 1.
        SatelliteListNode* const next = found->next;
        merged |= MergeSatelliteList(lists, found, counter);
        found = next;
    }
    return merged;
}

// With stored programs 1, 2, 3 and counter 3, a scan that finds program 2 and a new one leaves 1,
// the found 2, 3, and the new one as 4. Stored programs the scan did not find stay.
int MergeCableList(ChannelRecord*& list, ChannelRecord* found, uint32_t& counter) {
    if (!found)
        return 0;
    if (!list) {
        NameChain(found, counter);
        list = found;
        return 1;
    }
    // A program found twice in one scan must not replace its own first copy.
    std::unordered_set<const ChannelRecord*> placed;
    // The list is not empty here, so tail is never null and can be appended to directly.
    ChannelRecord* tail = LastOf(list);
    while (found) {
        ChannelRecord* const record = found;
        found = found->next;
        record->next = nullptr;
        ChannelRecord* previous = nullptr;
        ChannelRecord* match = list;
        for (; match; previous = match, match = match->next) {
            // Records already placed by this scan are passed over, so a second find of the same
            // program is appended with its own number.
            if (!placed.count(match) && match->tuning.frequency == record->tuning.frequency &&
                CompareChannelRecords(match, record))
                break;
        }
        if (match) {
            record->channelNumber = match->channelNumber;
            if (IsNameless(record->service1.programName, true)) {
                // The name fields have one size and are copied whole, but the copy field has its
                // own size: it is cleared and filled with at most size - 1 characters to stay
                // terminated.
                std::memcpy(record->service1.programName, match->service1.programName,
                            sizeof record->service1.programName);
                std::memset(record->service2.nameCopy, 0, sizeof record->service2.nameCopy);
                std::memcpy(record->service2.nameCopy, match->service1.programName,
                            strnlen(match->service1.programName, sizeof record->service2.nameCopy - 1));
            }
            record->next = match->next;
            (previous ? previous->next : list) = record;
            // When the last record is replaced, tail must move to its successor in the list, or
            // the next append would write through a deleted record.
            if (tail == match)
                tail = record;
            delete match;
        } else {
            NameNewProgram(*record, counter);
            tail->next = record;
            tail = record;
        }
        placed.insert(record);
    }
    return 1;
}

int MergeTerrestrialList(ChannelRecord*& list, ChannelRecord* found, uint32_t& counter) {
    if (!found)
        return 0;
    // The frequencies are collected before anything is removed, so each stored record needs one
    // lookup instead of a walk through the found chain.
    std::unordered_set<int32_t> frequencies;
    for (const ChannelRecord* record = found; record; record = record->next)
        frequencies.insert(record->tuning.frequency);
    // link is the address of the pointer that leads to the current record, so removing the first
    // record needs no special case. After the loop it is the end of the surviving chain, or list
    // itself when nothing survived, and the found chain is hung there.
    ChannelRecord** link = &list;
    while (*link) {
        ChannelRecord* const record = *link;
        if (frequencies.count(record->tuning.frequency)) {
            *link = record->next;
            delete record;
        } else {
            link = &record->next;
        }
    }
    // Numbers of deleted programs are not reused: with the counter at 40 the first found program
    // becomes 41, even if 40 was just removed.
    NameChain(found, counter);
    *link = found;
    return 1;
}

ChannelRecord* BuildFavoriteList(const SatelliteListNode* satellites, const ChannelRecord* cable,
                                 const ChannelRecord* terrestrial) {
    ChannelRecord* head = nullptr;
    ChannelRecord* tail = nullptr;
    bool copied = true;
    for (; copied && satellites; satellites = satellites->next) {
        for (const TransponderGroup* group = satellites->groups; copied && group; group = group->next)
            copied = AppendCopies(group->records, head, tail);
    }
    copied = copied && AppendCopies(cable, head, tail) && AppendCopies(terrestrial, head, tail);
    // A partial copy is never handed out: it is freed, so null can also mean that memory ran out.
    if (!copied) {
        FreeProgramList(head);
        return nullptr;
    }
    return head;
}

void CountFoundPrograms(const ChannelRecord* chain, int32_t count, ProgramTally& tally) {
    // Whichever ends first stops the count, the chain or count; a count of zero or less adds
    // nothing. The tally is added to, not reset, so it can run over several transponders.
    for (; chain && count > 0; chain = chain->next, --count) {
        if (chain->service1.videoPid != 0)
            ++tally.tv;
        else
            ++tally.radio;
    }
}

ChannelRecord* MakeAnalogScanRecord(int channel, const ScanTuneBlock& block, const ChannelRecord& found,
                                    const int32_t* table, std::size_t tableSize) {
    ChannelRecord* record = new (std::nothrow) ChannelRecord{};
    if (!record)
        return nullptr;
    record->sourceType = 4;
    record->channelNumber = static_cast<uint32_t>(channel);
    record->service1.inputCode = static_cast<uint32_t>(channel);
    char text[32];
    std::snprintf(text, sizeof text, "TV %d", channel);
    SetName(*record, text);
    std::snprintf(text, sizeof text, "Provider%d", channel);
    std::strncpy(record->service1.provider, text, sizeof record->service1.provider - 1);
    record->tuning = block;
    // Nonzero, so CountFoundPrograms would count this record as TV.
    record->service1.videoPid = 1;
    record->service2.streamKind = 1;
    record->deviceSlot = found.deviceSlot;
    record->tunerInput = found.tunerInput;
    // Channel 1 uses entry 0. The lower bound is tested before the cast, where a negative index
    // would turn into a huge unsigned one. The entry is written after the whole tuning block was
    // copied, which would otherwise overwrite it.
    if (table && channel >= 1 && static_cast<std::size_t>(channel - 1) < tableSize)
        record->tuning.lof1 = table[channel - 1];
    return record;
}

}  // namespace scanmerge
