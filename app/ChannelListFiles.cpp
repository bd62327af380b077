// The channel-list files of the viewer; the file format itself is the list
// store's (device/ProgramListFile).
#include "app/ChannelListFiles.h"

#include <cstring>
#include <vector>

#include "device/ProgramListFile.h"

namespace {

constexpr const char* kSatellitePattern = "List\\*.lst";

// The list files that are never a satellite's, whatever their header.
constexpr const char* kFixedListNames[] = {"MyFavorite.lst", "Cable.lst", "Terrestrial.lst",
                                           "Analog.lst",     "AllAnalog.lst", "FM.lst"};

// A folder with the same name does not count as the file.
bool FileExists(const CString& path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The names of the files (not folders) the pattern finds, in search order.
std::vector<CString> FindFiles(const CString& pattern) {
    std::vector<CString> names;
    WIN32_FIND_DATAA found{};
    const HANDLE search = ::FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    // The first search call has already filled in an entry, so the body runs before the next one
    // is asked for.
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            names.emplace_back(found.cFileName);
        }
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return names;
}

// Case is ignored because Windows file names ignore it: "cable.lst" is the fixed cable list too.
bool IsFixedListName(const CString& name) {
    for (const char* fixed : kFixedListNames) {
        if (name.CompareNoCase(fixed) == 0) {
            return true;
        }
    }
    return false;
}

// Reads no further than the header; a file that cannot be opened or whose header cannot be read
// counts as not a satellite list.
bool HasSatelliteHeader(const CString& path) {
    ProgramListReader reader;
    ProgramListFile::Header header;
    return reader.Open(path) && reader.ReadHeader(header) &&
           ProgramListFile::AcceptsHeader(kListSatellite, header);
}

uint32_t CountOf(const ChannelRecord* list) {
    uint32_t count = 0;
    for (; list; list = list->next) {
        ++count;
    }
    return count;
}

// One satellite file: every group with records, as a count and its records,
// the first after the header.
bool WriteSatelliteFile(const CString& path, const TransponderGroup* groups) {
    ProgramListWriter writer;
    bool first = true;
    for (const TransponderGroup* group = groups; group; group = group->next) {
        if (group->count == 0 || !group->records) {
            continue;
        }
        // The file is begun only at the first group that has records. A node whose groups are all
        // empty therefore leaves the existing file alone instead of replacing it with an empty
        // one.
        if (first && (!writer.Begin(path, ProgramListWriter::Mode::Create) || !writer.WriteHeader(kListSatellite))) {
            return false;
        }
        first = false;
        // The count is taken from the chain itself, not from the group's count field, so it
        // matches the number of records written after it.
        if (!writer.WriteCount(CountOf(group->records))) {
            return false;
        }
        for (const ChannelRecord* record = group->records; record; record = record->next) {
            if (!writer.WriteRecord(*record)) {
                return false;
            }
        }
    }
    // If no group had records, nothing was begun and there is nothing to commit, which counts as
    // success.
    return first || writer.Commit();
}

// Owns a read handle for one scope, so every early return in LoadCurrentProgram closes it. Copying
// is deleted because two owners would close the same handle twice. Other programs may read the
// file meanwhile but not write it.
class OpenedFile {
public:
    explicit OpenedFile(const CString& path)
        : handle_(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr)) {}
    ~OpenedFile() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

// Lends the chain to a temporary list whose Clear deletes the records. The caller's pointer is
// stale afterwards and must be reset or dropped.
void FreeProgramList(ChannelRecord* list) {
    CChannelList chain;
    chain.SetHead(list);
    chain.Clear();
}

// The next node and the next group are fetched before each delete, since the link goes away with
// its object.
void FreeSatelliteNodes(SatelliteListNode* nodes) {
    while (nodes) {
        SatelliteListNode* nextNode = nodes->next;
        for (TransponderGroup* group = nodes->groups; group;) {
            TransponderGroup* nextGroup = group->next;
            FreeProgramList(group->records);
            delete group;
            group = nextGroup;
        }
        delete nodes;
        nodes = nextNode;
    }
}

// All three values must be equal. A null on either side gives 0, so two nulls are not the same
// transponder.
int IsSameTransponder(const TransponderGroup* a, const TransponderGroup* b) {
    return a && b && a->frequency == b->frequency && a->symbolRate == b->symbolRate &&
                   a->polarization == b->polarization
               ? 1
               : 0;
}

// With three records in the list, 998 gives 3 and 999 gives 4. Both are tested before the walk, so
// a record carrying one of those numbers is not looked up. A result of 0 means either the first
// record or no match, and callers cannot tell the two apart.
int AnalogProgramIndex(const ChannelRecord* analogList, uint32_t programNumber) {
    const int count = static_cast<int>(CountOf(analogList));
    if (programNumber == 998) {
        return count;
    }
    if (programNumber == 999) {
        return count + 1;
    }
    int index = 0;
    for (const ChannelRecord* record = analogList; record; record = record->next, ++index) {
        if (record->channelNumber == programNumber) {
            return index;
        }
    }
    return 0;
}

ChannelListFiles::ChannelListFiles(CChannelList* store, const CString& programFolder, const CString& secondFolder)
    : store_(store), programFolder_(programFolder), secondFolder_(secondFolder) {}

// Load and Save take an empty path as the sign to refuse the kind. Satellite lists fall under the
// default because they have one file per satellite and go through LoadSatellites and
// SaveSatellites.
CString ChannelListFiles::RelativePathOf(DWORD kind, bool favourite) {
    if (favourite) {
        return "Favorite List\\MyFavorite.lst";
    }
    switch (kind) {
    case kListFavorite:
        return "Favorite List\\MyFavorite.lst";
    case kListCable:
        return "List\\Cable.lst";
    case kListTerrestrial:
        return "List\\Terrestrial.lst";
    case kListFm:
        return "List\\FM.lst";
    case kListAnalog:
        return "List\\Analog.lst";
    case kListFmScan:
        return "List\\FMScan.lst";
    case kListAllAnalog:
        return "List\\AllAnalog.lst";
    default:
        return CString();
    }
}

CString ChannelListFiles::InProgramFolder(const CString& relativePath) const {
    return programFolder_ + "\\" + relativePath;
}

// When the file is in neither folder the program-folder path comes back, so a result does not
// prove that the file exists.
CString ChannelListFiles::ReadPathOf(const CString& relativePath) const {
    const CString own = InProgramFolder(relativePath);
    if (FileExists(own) || secondFolder_.IsEmpty()) {
        return own;
    }
    const CString copy = secondFolder_ + "\\" + relativePath;
    return FileExists(copy) ? copy : own;
}

ChannelRecord* ChannelListFiles::Load(DWORD kind, bool favourite) const {
    const CString relative = RelativePathOf(kind, favourite);
    if (!store_ || relative.IsEmpty()) {
        return nullptr;
    }
    // The shared store is only a workspace here. It starts with an empty chain so that earlier
    // records do not mix with those read.
    store_->SetHead(nullptr);
    store_->LoadFile(ReadPathOf(relative), TRUE, kind);
    ChannelRecord* list = store_->GetHead();
    // Detaches the records from the store; from here on the caller owns them and frees them with
    // FreeProgramList.
    store_->SetHead(nullptr);
    return list;
}

bool ChannelListFiles::Save(ChannelRecord* list, DWORD kind) const {
    const CString relative = RelativePathOf(kind, false);
    if (!store_ || relative.IsEmpty()) {
        return false;
    }
    return WriteListFile(InProgramFolder(relative), list, 1, kind);
}

bool ChannelListFiles::WriteListFile(const CString& path, ChannelRecord* list, int part, DWORD kind) const {
    if (!store_) {
        return false;
    }
    store_->SetHead(list);
    const int saved = store_->SaveFile(path, kind, part != 1);
    // The store only borrowed the chain. Detaching it leaves the records with the caller, whether
    // or not the save worked.
    store_->SetHead(nullptr);
    return saved != 0;
}

SatelliteListNode* ChannelListFiles::LoadSatellites(
    const std::function<CString(const CString&)>& satelliteName) const {
    if (!store_) {
        return nullptr;
    }
    CString folder = programFolder_ + "\\List\\";
    std::vector<CString> names = FindFiles(InProgramFolder(kSatellitePattern));
    // The second folder replaces the first one entirely, so satellites from both places are not
    // mixed. The folder variable has to change together with the names, as the paths are joined
    // from both below.
    if (names.empty() && !secondFolder_.IsEmpty()) {
        folder = secondFolder_ + "\\List\\";
        names = FindFiles(secondFolder_ + "\\" + kSatellitePattern);
    }
    SatelliteListNode* first = nullptr;
    // Points at the link to be filled next: first the head, then the last node's next field. This
    // keeps the search order without a special case for the first node.
    SatelliteListNode** link = &first;
    for (const CString& name : names) {
        store_->SetHead(nullptr);
        TransponderGroup* groups = store_->LoadFavoriteFile(folder + name, TRUE);
        store_->SetHead(nullptr);
        if (!groups) {
            continue;
        }
        auto* node = new SatelliteListNode;
        // Cuts at the last dot only, so "East.2.lst" gives the list name "East.2". SaveSatellites
        // adds ".lst" again to reach the same file name.
        const int dot = name.ReverseFind('.');
        node->listName = dot < 0 ? name : name.Left(dot);
        // Calling an empty std::function would throw, so without one the display name stays empty.
        node->displayName = satelliteName ? satelliteName(node->listName) : CString();
        node->groups = groups;
        *link = node;
        link = &node->next;
    }
    return first;
}

void ChannelListFiles::SaveSatellites(const SatelliteListNode* nodes) const {
    if (!store_) {
        return;
    }
    if (nodes) {
        for (const SatelliteListNode* node = nodes; node; node = node->next) {
            WriteSatelliteFile(InProgramFolder("List\\" + node->listName + ".lst"), node->groups);
        }
        return;
    }
    const CString folder = programFolder_ + "\\List\\";
    for (const CString& name : FindFiles(InProgramFolder(kSatellitePattern))) {
        const CString path = folder + name;
        // Both tests must pass before a file is emptied: the name check keeps the fixed lists even
        // if one carries a satellite header, and the header check keeps files of other kinds.
        if (!IsFixedListName(name) && HasSatelliteHeader(path)) {
            WriteListFile(path, nullptr, 1, kListSatellite);
        }
    }
}

// Tries the saved file, then the first favourite, then a zero record. Only the program folder is
// looked at, not the second folder that ReadPathOf would include.
ChannelListFiles::CurrentProgram ChannelListFiles::LoadCurrentProgram(ChannelRecord& record,
                                                                      const ChannelRecord* favorites,
                                                                      DWORD& readError) const {
    readError = ERROR_SUCCESS;
    const CString path = InProgramFolder(kCurrentProgramFile);
    if (FileExists(path)) {
        OpenedFile file(path);
        // The file exists but cannot be opened, for example while another program holds it
        // exclusively. The favourites are not tried, and readError stays at ERROR_SUCCESS.
        if (file.Get() == INVALID_HANDLE_VALUE) {
            return CurrentProgram::kNone;
        }
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(file.Get(), &size)) {
            readError = ::GetLastError();
            return CurrentProgram::kReadError;
        }
        // Anything but one whole record is no saved program: it counts as
        // missing rather than filling the record with whatever it holds.
        if (size.QuadPart == static_cast<LONGLONG>(ProgramListFile::kRecordSize)) {
            uint8_t bytes[ProgramListFile::kRecordSize];
            DWORD total = 0;
            // ReadFile may deliver fewer bytes than asked for, so the loop goes on until the whole
            // record is there. The record is decoded only afterwards, so a failed read leaves it
            // untouched.
            while (total < sizeof bytes) {
                DWORD got = 0;
                const BOOL read = ::ReadFile(file.Get(), bytes + total, static_cast<DWORD>(sizeof bytes - total),
                                             &got, nullptr);
                if (!read || got == 0) {
                    // A successful read of zero bytes means the file ended early. The system sets
                    // no error for that, so the end-of-file code is reported instead.
                    readError = read ? ERROR_HANDLE_EOF : ::GetLastError();
                    return CurrentProgram::kReadError;
                }
                total += got;
            }
            ProgramListFile::DecodeRecord(bytes, record);
            record.next = nullptr;
            return CurrentProgram::kRead;
        }
    }
    if (favorites) {
        record = *favorites;
        // The copy brought along the link into the favourites chain; cutting it keeps the record
        // from being walked or freed as part of that list.
        record.next = nullptr;
        return CurrentProgram::kFirstFavorite;
    }
    // Clearing the bytes also makes the link null. This holds only while ChannelRecord stays plain
    // data without constructors or owning members.
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.service1.programName, "0");
    return CurrentProgram::kDefault;
}

bool ChannelListFiles::SaveCurrentProgram(const ChannelRecord& current) const {
    ProgramListWriter writer;
    // The chain stops at the first failure, so Commit is not reached unless the record was
    // written.
    return writer.Begin(InProgramFolder(kCurrentProgramFile), ProgramListWriter::Mode::Create) &&
           writer.WriteRecord(current) && writer.Commit();
}
