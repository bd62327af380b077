/*
 * Keeps scan settings as a three-level tree, countries holding areas holding entries, and reads,
 * writes, searches and edits it. LoadFile builds the tree from nested byte blocks and
 * EncodeScanSettingFile turns it back into them. Nothing is kept between calls: the caller holds
 * the head pointer and passes its address where the head may change. Names are compared without
 * regard to letter case, and the ByValues forms differ from the plain ones by an EntryKey that
 * also compares frequency and modulation. Deletes and moves also remove an area or country that
 * they have emptied.
 */
#include "scan/stores/ScanSettingList.h"

#include <cstring>
#include <string>

#include "scan/stores/StoreFile.h"
#include "scan/stores/StoreText.h"

namespace {

constexpr std::size_t kHeaderSize = 30;
// Only these 24 of the 30 header bytes are compared; the other 6 are skipped.
constexpr std::size_t kHeaderTextSize = 24;
constexpr std::size_t kNameSize = 32;
// A country and an area both start with a 32-byte name and the 4-byte length of what follows.
constexpr std::size_t kLevelHeader = kNameSize + 4;
// Four 4-byte numbers and 32 bytes of provider text.
constexpr std::size_t kEntrySize = 48;

bool Empty(const char* text) {
    return !text || text[0] == '\0';
}

// The field's size is passed along because the text may fill the field without a terminator.
std::string ProviderText(const ScanSettingEntry& entry) {
    return stores::FieldText(entry.provider, sizeof entry.provider);
}

bool SameProvider(const ScanSettingEntry& entry, const char* text) {
    return stores::EqualNoCase(ProviderText(entry).c_str(), text ? text : "");
}

// Adds one node, not a chain: its old link is dropped. The walk starts at head itself, so an empty
// list needs no special case.
template <typename Node>
void Append(Node*& head, Node* node) {
    node->next = nullptr;
    Node** tail = &head;
    while (*tail)
        tail = &(*tail)->next;
    *tail = node;
}

// Clearing the link lets the node be freed or appended elsewhere without its old followers;
// RemoveProvider relies on this. A node that is not in the list changes nothing.
template <typename Node>
void Unlink(Node*& head, Node* node) {
    for (Node** link = &head; *link; link = &(*link)->next)
        if (*link == node) {
            *link = node->next;
            node->next = nullptr;
            return;
        }
}

template <typename Node>
int32_t Length(const Node* node) {
    int32_t length = 0;
    for (; node; node = node->next)
        ++length;
    return length;
}

void FreeEntries(ScanSettingEntry* entry) {
    while (entry) {
        ScanSettingEntry* next = entry->next;
        delete entry;
        entry = next;
    }
}

// The file's name fields: at most 32 bytes, terminated in memory.
void ReadName(stores::ByteCursor& in, char* name) {
    in.ReadBytes(name, kNameSize);
    // The buffer needs 33 bytes, as a name may use all 32 of the file's field.
    name[kNameSize] = '\0';
}

// One area of a country's bytes; false when the area does not fit them.
bool ReadArea(stores::ByteCursor& in, ScanSettingProvider*& area) {
    uint32_t bytes = 0;
    // Allocated before the checks, so the caller has an area to free on failure too.
    area = new ScanSettingProvider{};
    if (in.Left() < kLevelHeader)
        return false;
    ReadName(in, area->name);
    in.ReadUInt32(bytes);
    // 96 bytes are two entries; 100 are no whole number of them and count as damage. Past this
    // check the reads below cannot run out of data, so their results are not tested.
    if (bytes % kEntrySize != 0 || bytes > in.Left())
        return false;
    ScanSettingEntry** tail = &area->firstEntry;
    for (uint32_t i = 0; i < bytes / kEntrySize; ++i) {
        // The file has no place for step and inversion, so loading does not bring them back.
        ScanSettingEntry* entry = new ScanSettingEntry{};
        in.ReadInt32(entry->frequency);
        in.ReadInt32(entry->bandwidth);
        in.ReadInt32(entry->modulation);
        in.ReadInt32(entry->symbolRate);
        in.ReadBytes(entry->provider, sizeof entry->provider);
        *tail = entry;
        tail = &entry->next;
        ++area->entryCount;
    }
    return true;
}

// One country; false on damage, which keeps the areas read whole before it.
bool ReadCountry(stores::ByteCursor& in, ScanSettingGroup& country) {
    uint32_t bytes = 0;
    stores::ByteCursor areas(nullptr, 0);
    if (in.Left() < kLevelHeader)
        return false;
    ReadName(in, country.name);
    in.ReadUInt32(bytes);
    // Gives the country's bytes a cursor of their own, so a damaged area length cannot reach into
    // the next country.
    if (!in.Take(bytes, areas))
        return false;
    ScanSettingProvider** tail = &country.firstProvider;
    while (!areas.AtEnd()) {
        ScanSettingProvider* area = nullptr;
        const bool whole = ReadArea(areas, area);
        if (!whole) {
            // This area is not linked yet, so it must be freed here; the areas before it stay with
            // the country.
            FreeEntries(area->firstEntry);
            delete area;
            return false;
        }
        *tail = area;
        tail = &area->next;
        ++country.providerCount;
    }
    return true;
}

// The order must match ReadArea, with modulation before symbolRate.
void WriteEntry(stores::ByteWriter& out, const ScanSettingEntry& entry) {
    out.Int32(entry.frequency);
    out.Int32(entry.bandwidth);
    out.Int32(entry.modulation);
    out.Int32(entry.symbolRate);
    out.Raw(entry.provider, sizeof entry.provider);
}

}  // namespace

ScanSettingGroup* CScanSettingList::LoadFile(const char* path, ScanSettingLoad* result) {
    ScanSettingLoad dummy;
    // Lets the code below set the outcome whether or not the caller asked for it.
    ScanSettingLoad& outcome = result ? *result : dummy;
    stores::Bytes bytes;
    if (!path || !stores::ReadWholeFile(path, bytes)) {
        outcome = ScanSettingLoad::missing;
        return nullptr;
    }
    // A file of no bytes is told apart from one too short for the header, which counts as foreign.
    if (bytes.empty()) {
        outcome = ScanSettingLoad::empty;
        return nullptr;
    }
    if (bytes.size() < kHeaderSize || (std::memcmp(bytes.data(), kHeaderDtt, kHeaderTextSize) != 0 &&
                                       std::memcmp(bytes.data(), kHeaderDct, kHeaderTextSize) != 0)) {
        outcome = ScanSettingLoad::foreign;
        return nullptr;
    }
    stores::ByteCursor in(bytes);
    in.Skip(kHeaderSize);
    ScanSettingGroup* head = nullptr;
    ScanSettingGroup** tail = &head;
    // A file of just the header keeps this outcome with a null list, so null alone does not mean
    // failure.
    outcome = ScanSettingLoad::loaded;
    while (!in.AtEnd()) {
        ScanSettingGroup* country = new ScanSettingGroup{};
        const bool whole = ReadCountry(in, *country);
        // A damaged country is kept if at least one of its areas was read whole, an undamaged one
        // even without areas.
        if (whole || country->firstProvider) {
            *tail = country;
            tail = &country->next;
        } else {
            // No area hangs on the country here, so deleting the node alone is enough.
            delete country;
        }
        // Reading stops at the first damage and returns what came before it. Saving such a list
        // writes only that part.
        if (!whole) {
            outcome = ScanSettingLoad::damaged;
            break;
        }
    }
    return head;
}

std::vector<uint8_t> EncodeScanSettingFile(const ScanSettingGroup* head) {
    stores::ByteWriter out;
    // This header is written whichever of the two the list was loaded under; LoadFile accepts
    // both.
    out.Text(CScanSettingList::kHeaderDtt, kHeaderSize);
    for (const ScanSettingGroup* country = head; country; country = country->next) {
        // The length stands before the content, so it is summed up first, from the lists and not
        // from entryCount. Two areas with 2 and 0 entries give 36 + 96 + 36 = 168.
        uint32_t bytes = 0;
        for (const ScanSettingProvider* area = country->firstProvider; area; area = area->next)
            bytes += kLevelHeader + kEntrySize * static_cast<uint32_t>(Length(area->firstEntry));
        out.Text(country->name, kNameSize);
        out.UInt32(bytes);
        for (const ScanSettingProvider* area = country->firstProvider; area; area = area->next) {
            out.Text(area->name, kNameSize);
            out.UInt32(kEntrySize * static_cast<uint32_t>(Length(area->firstEntry)));
            for (const ScanSettingEntry* entry = area->firstEntry; entry; entry = entry->next)
                WriteEntry(out, *entry);
        }
    }
    return out.Get();
}

int CScanSettingList::SaveFile(const ScanSettingGroup* head, const char* path) {
    // A null list is refused rather than written as a bare header, so an existing file is left as
    // it is.
    if (!head || Empty(path))
        return FALSE;
    return stores::WriteWholeFile(path, EncodeScanSettingFile(head)) ? TRUE : FALSE;
}

// Frees head and the areas behind it, so a single area must be unlinked first.
void CScanSettingList::FreeProviders(ScanSettingProvider* head) {
    while (head) {
        ScanSettingProvider* next = head->next;
        FreeEntries(head->firstEntry);
        delete head;
        head = next;
    }
}

void CScanSettingList::FreeGroups(ScanSettingGroup* head) {
    while (head) {
        ScanSettingGroup* next = head->next;
        FreeProviders(head->firstProvider);
        delete head;
        head = next;
    }
}

ScanSettingGroup* CScanSettingList::FindGroup(ScanSettingGroup* head, const char* name) {
    if (Empty(name))
        return nullptr;
    for (; head; head = head->next)
        if (stores::EqualNoCase(head->name, name))
            return head;
    return nullptr;
}

// Null is taken as an empty name, which an unnamed area matches; FindGroup finds nothing for
// either.
ScanSettingProvider* CScanSettingList::FindProviderInList(ScanSettingProvider* head, const char* name) {
    for (; head; head = head->next)
        if (stores::EqualNoCase(head->name, name ? name : ""))
            return head;
    return nullptr;
}

ScanSettingProvider* CScanSettingList::FindProvider(ScanSettingGroup* head, const char* country, const char* area) {
    if (Empty(area))
        return nullptr;
    ScanSettingGroup* group = FindGroup(head, country);
    return group ? FindProviderInList(group->firstProvider, area) : nullptr;
}

ScanSettingEntry* CScanSettingList::FindEntryInList(ScanSettingEntry* head, const char* provider) {
    // With byValues false the two zeros are not looked at.
    return FindKeyed(head, {provider, false, 0, 0});
}

ScanSettingEntry* CScanSettingList::FindEntryByValues(ScanSettingEntry* head, const char* provider,
                                                      int32_t frequency, int32_t modulation) {
    return FindKeyed(head, {provider, true, frequency, modulation});
}

// The first match wins, so a provider with several entries is found at its earliest one unless the
// values are compared too.
ScanSettingEntry* CScanSettingList::FindKeyed(ScanSettingEntry* head, const EntryKey& key) {
    for (; head; head = head->next)
        if (SameProvider(*head, key.provider) &&
            (!key.byValues || (head->frequency == key.frequency && head->modulation == key.modulation)))
            return head;
    return nullptr;
}

ScanSettingEntry* CScanSettingList::FindEntry(ScanSettingGroup* head, const char* country, const char* area,
                                              const char* provider) {
    if (Empty(provider))
        return nullptr;
    ScanSettingProvider* found = FindProvider(head, country, area);
    return found ? FindEntryInList(found->firstEntry, provider) : nullptr;
}

// Passes over the provider's entries on other frequencies, and does not look at the modulation.
ScanSettingEntry* CScanSettingList::FindEntryByFrequency(ScanSettingGroup* head, const char* country,
                                                         const char* area, const char* provider, int32_t frequency) {
    if (Empty(provider))
        return nullptr;
    ScanSettingProvider* found = FindProvider(head, country, area);
    for (ScanSettingEntry* entry = found ? found->firstEntry : nullptr; entry; entry = entry->next)
        if (SameProvider(*entry, provider) && entry->frequency == frequency)
            return entry;
    return nullptr;
}

// TRUE means that the country is in the list, not that node was taken; a caller that must free a
// refused node has to find out which.
int CScanSettingList::AddGroup(ScanSettingGroup** head, ScanSettingGroup* node) {
    if (!head || !node)
        return FALSE;
    if (*head && FindGroup(*head, node->name))
        return TRUE;  // the caller keeps the node
    Append(*head, node);
    return TRUE;
}

// name must not be empty: FindGroup never finds an empty name, so each call would add another
// unnamed country.
ScanSettingGroup* CScanSettingList::FindOrAddGroup(ScanSettingGroup** head, const char* name) {
    ScanSettingGroup* group = FindGroup(*head, name);
    if (!group) {
        group = new ScanSettingGroup{};
        stores::CopyText(group->name, sizeof group->name, name);
        Append(*head, group);
    }
    return group;
}

// The country is added even when node is null or its area exists already. An area that exists
// already leaves node with the caller, though the result is still TRUE; otherwise the list takes
// node with its entries.
int CScanSettingList::AddProvider(ScanSettingGroup** head, const char* country, ScanSettingProvider* node) {
    if (!head || Empty(country))
        return FALSE;
    ScanSettingGroup* group = FindOrAddGroup(head, country);
    if (node && !FindProviderInList(group->firstProvider, node->name)) {
        Append(group->firstProvider, node);
        ++group->providerCount;
    }
    return TRUE;
}

// Adds a copy, so entry stays the caller's. Null does not mean that nothing changed: the country
// is created before the area name is checked, and the area before entry is.
ScanSettingEntry* CScanSettingList::AddEntry(ScanSettingGroup** head, const char* country, const char* area,
                                             const ScanSettingEntry* entry) {
    if (!head || Empty(country))
        return nullptr;
    ScanSettingGroup* group = FindOrAddGroup(head, country);
    if (Empty(area))
        return nullptr;
    ScanSettingProvider* provider = FindProviderInList(group->firstProvider, area);
    if (!provider) {
        provider = new ScanSettingProvider{};
        stores::CopyText(provider->name, sizeof provider->name, area);
        Append(group->firstProvider, provider);
        ++group->providerCount;
    }
    if (!entry)
        return nullptr;
    const std::string text = ProviderText(*entry);
    // Provider, frequency and modulation make a duplicate; a different bandwidth or symbol rate
    // alone does not make a new entry.
    if (FindEntryByValues(provider->firstEntry, text.c_str(), entry->frequency, entry->modulation))
        return nullptr;
    // The copy brings entry's link along, which Append then clears.
    ScanSettingEntry* added = new ScanSettingEntry(*entry);
    Append(provider->firstEntry, added);
    ++provider->entryCount;
    return added;
}

// Unlink moves *head on when group is the first country, and to null when it is the only one.
void CScanSettingList::RemoveGroup(ScanSettingGroup** head, ScanSettingGroup* group) {
    Unlink(*head, group);
    FreeProviders(group->firstProvider);
    delete group;
}

void CScanSettingList::RemoveProvider(ScanSettingGroup** head, ScanSettingGroup* group, ScanSettingProvider* area) {
    // Must come before the freeing: it clears the area's link, without which FreeProviders would
    // also free the areas behind it.
    Unlink(group->firstProvider, area);
    FreeProviders(area);
    // The country goes with its last area, so callers must not use group after this.
    if (--group->providerCount <= 0 || !group->firstProvider)
        RemoveGroup(head, group);
}

int CScanSettingList::DeleteItem(ScanSettingGroup** head, const char* country, const char* area,
                                 const char* provider) {
    return Delete(head, country, area, {provider, false, 0, 0});
}

int CScanSettingList::DeleteItemByValues(ScanSettingGroup** head, const char* country, const char* area,
                                         const char* provider, int32_t frequency, int32_t modulation) {
    return Delete(head, country, area, {provider, true, frequency, modulation});
}

// The first empty name decides how much goes: without an area the whole country, without a
// provider the whole area, otherwise one entry.
int CScanSettingList::Delete(ScanSettingGroup** head, const char* country, const char* area, const EntryKey& key) {
    if (!head || !*head || Empty(country))
        return FALSE;
    ScanSettingGroup* group = FindGroup(*head, country);
    if (!group)
        return FALSE;
    if (Empty(area)) {
        RemoveGroup(head, group);
        return TRUE;
    }
    ScanSettingProvider* provider = FindProviderInList(group->firstProvider, area);
    if (!provider)
        return FALSE;
    if (Empty(key.provider)) {
        RemoveProvider(head, group, provider);
        return TRUE;
    }
    ScanSettingEntry* entry = FindKeyed(provider->firstEntry, key);
    if (!entry)
        return FALSE;
    Unlink(provider->firstEntry, entry);
    delete entry;
    // Deleting the only entry of a country's only area thus removes all three levels.
    if (--provider->entryCount <= 0 || !provider->firstEntry)
        RemoveProvider(head, group, provider);
    return TRUE;
}

int CScanSettingList::ModifyItem(ScanSettingGroup** head, const char* oldCountry, const char* newCountry,
                                 const char* oldArea, const ScanSettingProvider* newArea, const char* oldProvider,
                                 const ScanSettingEntry* newEntry) {
    return Modify(head, oldCountry, newCountry, oldArea, newArea, {oldProvider, false, 0, 0}, newEntry);
}

int CScanSettingList::ModifyItemByValues(ScanSettingGroup** head, const char* oldCountry, const char* newCountry,
                                         const char* oldArea, const ScanSettingProvider* newArea,
                                         const char* oldProvider, const ScanSettingEntry* newEntry,
                                         int32_t oldFrequency, int32_t oldModulation) {
    return Modify(head, oldCountry, newCountry, oldArea, newArea, {oldProvider, true, oldFrequency, oldModulation},
                  newEntry);
}

// The old names choose the level as in Delete: country, area or entry. Wherever FALSE is returned,
// the tree has not been changed yet.
int CScanSettingList::Modify(ScanSettingGroup** head, const char* oldCountry, const char* newCountry,
                             const char* oldArea, const ScanSettingProvider* newArea, const EntryKey& key,
                             const ScanSettingEntry* newEntry) {
    if (!head || !*head)
        return FALSE;
    ScanSettingGroup* country = FindGroup(*head, oldCountry);
    if (!country)
        return FALSE;
    // A new name that differs only in letter case is no change, so the stored spelling stays.
    const bool countryDiffers = newCountry && !stores::EqualNoCase(newCountry, oldCountry);

    if (Empty(oldArea)) {
        if (countryDiffers) {
            // FindGroup would never reach a second country of the same name, so a taken name is
            // refused.
            if (FindGroup(*head, newCountry))
                return FALSE;
            stores::CopyText(country->name, sizeof country->name, newCountry);
        }
        return TRUE;
    }
    ScanSettingProvider* area = FindProviderInList(country->firstProvider, oldArea);
    if (!area)
        return FALSE;
    const bool areaDiffers = newArea && !stores::EqualNoCase(newArea->name, oldArea);

    if (Empty(key.provider)) {
        ScanSettingGroup* target = country;
        if (countryDiffers) {
            target = FindGroup(*head, newCountry);
            if (!target) {
                // With no other area in the country, renaming both in place does the work of a
                // move and keeps the country's position in the list.
                if (country->firstProvider == area && !area->next) {
                    stores::CopyText(country->name, sizeof country->name, newCountry);
                    if (newArea)
                        stores::CopyText(area->name, sizeof area->name, newArea->name);
                    return TRUE;
                }
                target = FindOrAddGroup(head, newCountry);
            }
        }
        if (areaDiffers || countryDiffers) {
            // Copied out first, because without newArea the source is area->name, the very buffer
            // written below.
            const std::string name = newArea ? newArea->name : area->name;
            if (FindProviderInList(target->firstProvider, name.c_str()))
                return FALSE;
            stores::CopyText(area->name, sizeof area->name, name.c_str());
            if (target != country) {
                // The area moves as one node, so its entries and entryCount go with it and only
                // the two countries' counts change.
                Unlink(country->firstProvider, area);
                Append(target->firstProvider, area);
                ++target->providerCount;
                if (--country->providerCount <= 0 || !country->firstProvider)
                    RemoveGroup(head, country);
            }
        }
        return TRUE;
    }

    if (newCountry && newArea && newEntry) {
        ScanSettingProvider* taken = FindProvider(*head, newCountry, newArea->name);
        const std::string newText = ProviderText(*newEntry);
        // The new place must not already have this provider, on whatever frequency. The exception
        // is an edit that keeps all three names, which would otherwise find itself: changing A's
        // frequency passes, renaming A to an existing B does not.
        if (taken && FindEntryInList(taken->firstEntry, newText.c_str()) &&
            !(stores::EqualNoCase(oldCountry, newCountry) && stores::EqualNoCase(oldArea, newArea->name) &&
              stores::EqualNoCase(key.provider, newText.c_str())))
            return FALSE;
    }
    ScanSettingEntry* entry = FindKeyed(area->firstEntry, key);
    if (!entry)
        return FALSE;
    if (newEntry) {
        ScanSettingEntry* next = entry->next;
        // Taken before the field is cleared, so newEntry may be the stored entry itself.
        const std::string text = ProviderText(*newEntry);
        entry->frequency = newEntry->frequency;
        entry->bandwidth = newEntry->bandwidth;
        entry->step = newEntry->step;
        entry->inversion = newEntry->inversion;
        entry->symbolRate = newEntry->symbolRate;
        entry->modulation = newEntry->modulation;
        // WriteEntry saves the whole field, so clearing it keeps the tail of a longer old text out
        // of the file.
        std::memset(entry->provider, 0, sizeof entry->provider);
        std::memcpy(entry->provider, text.data(), text.size());
        entry->next = next;
    }
    ScanSettingGroup* target = country;
    if (countryDiffers) {
        target = FindGroup(*head, newCountry);
        if (!target) {
            // The entry is all that the country holds, so new names on the existing nodes replace
            // a move.
            if (country->firstProvider == area && !area->next && area->firstEntry == entry && !entry->next) {
                stores::CopyText(country->name, sizeof country->name, newCountry);
                if (newArea)
                    stores::CopyText(area->name, sizeof area->name, newArea->name);
                return TRUE;
            }
            target = FindOrAddGroup(head, newCountry);
        }
    }
    // The entry goes into an existing area of the new name, into a new area if others stay behind,
    // or along with its renamed old area. With A and B in one area, moving A to a new name creates
    // an area; moving B there as well finds that area and removes the emptied old one.
    if (newArea && (areaDiffers || countryDiffers)) {
        ScanSettingProvider* targetArea = FindProviderInList(target->firstProvider, newArea->name);
        if (targetArea) {
            // The entry must leave before RemoveProvider runs, which would free it with the area.
            Unlink(area->firstEntry, entry);
            Append(targetArea->firstEntry, entry);
            ++targetArea->entryCount;
            if (--area->entryCount <= 0 || !area->firstEntry)
                RemoveProvider(head, country, area);
        } else if (area->firstEntry != entry || entry->next) {
            // Unlink also clears the entry's link, so it can serve as the new area's whole list
            // with a count of 1.
            Unlink(area->firstEntry, entry);
            --area->entryCount;
            ScanSettingProvider* moved = new ScanSettingProvider{};
            stores::CopyText(moved->name, sizeof moved->name, newArea->name);
            moved->firstEntry = entry;
            moved->entryCount = 1;
            Append(target->firstProvider, moved);
            ++target->providerCount;
        } else {
            // The entry is alone in its area here and the new name is free in the target, so the
            // old node is reused.
            stores::CopyText(area->name, sizeof area->name, newArea->name);
            if (target != country) {
                Unlink(country->firstProvider, area);
                Append(target->firstProvider, area);
                ++target->providerCount;
                // Comes last, since RemoveGroup frees whatever is still linked to the country.
                if (--country->providerCount <= 0 || !country->firstProvider)
                    RemoveGroup(head, country);
            }
        }
    }
    return TRUE;
}
