/*
 * Keeps recordings as owned heap entries and moves them to and from INI files. SaveOrLoad is the
 * way in for whole files: a save goes through ReplaceStoreFile and Write, a load through Read, and
 * both leave the keys of a section to the entry itself. Facts about the recording on disk, such as
 * its kind and creation time, are looked up again from the entry's path whenever it is written.
 * Loading appends, so a caller that wants to replace the contents calls RemoveAll first.
 */
#include "recordings/RecordFileCatalog.h"

#include <algorithm>
#include <cstdint>

#include "app/IniFile.h"
#include "recordings/ProfileStore.h"
#include "recordings/RecordFileProbe.h"

namespace {

constexpr char kCountSection[] = "FILE_NUM";
constexpr char kCountKey[] = "Number";

CString SectionOf(int index) {
    CString section;
    section.Format("File_%d", index);
    return section;
}

// An empty path, a missing file and a folder all count as no file, which gives the callers one
// failure case.
bool FileAttributes(const CString& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return !path.IsEmpty() && ::GetFileAttributesExA(path, GetFileExInfoStandard, &data) &&
           !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

CString CRecordFileInfo::FilePath(const CString* newPath) {
    if (newPath != nullptr)
        path_ = *newPath;
    return path_;
}

CString CRecordFileInfo::FileName(const CString* newName) {
    if (newName != nullptr)
        name_ = *newName;
    return name_;
}

CTime CRecordFileInfo::ReadCreationTime() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!FileAttributes(path_, data))
        return CTime(0);
    return CTime(data.ftCreationTime);
}

CString CRecordFileInfo::GetCreateTimeText() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!FileAttributes(path_, data))
        return "?";
    return CTime(data.ftCreationTime).Format("%m/%d/%y %I:%M:%S %p");
}

CString CRecordFileInfo::DetectFileType() {
    const CString kind = ::DetectFileType(path_);
    if (!kind.IsEmpty())
        kind_ = kind;
    // Returns the fresh result, not kind_: after a failed detection the caller sees "" while the
    // entry still holds its earlier kind.
    return kind;
}

int CRecordFileInfo::ProbePlayLength(const CString* path) const {
    return path == nullptr ? length_ : ::ProbePlayLength(*path);
}

CString CRecordFileInfo::GetFolderPath(const CString* path) const {
    const CString file = path != nullptr ? *path : path_;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!FileAttributes(file, data))
        return CString();
    char full[MAX_PATH] = {};
    const DWORD length = ::GetFullPathNameA(file, MAX_PATH, full, nullptr);
    // A result of MAX_PATH or more is the size the buffer would have needed, so the text in it
    // cannot be used.
    if (length == 0 || length >= MAX_PATH)
        return CString();
    const CString fullPath(full);
    // Keeps the backslash: in "C:\rec\a.mpg" the last one is at 6, and Left(7) gives "C:\rec\".
    return fullPath.Left(fullPath.ReverseFind('\\') + 1);
}

void CRecordFileInfo::Serialize(CIniFile& ini, CString section) {
    if (ini.GetFlag() != 0)
        Read(ini, section);
    else
        Write(ini, section);
}

void CRecordFileInfo::Read(CIniFile& ini, const CString& section) {
    ini.ReadString(section, "FileName", name_);
    ini.ReadString(section, "FilePath", path_);
    ini.ReadInt(section, "FileLength", length_);
    ini.ReadString(section, "FileType", kind_);
    // "%u" on disk: read back unsigned, past 2038.
    unsigned created = 0;
    ini.ReadDword(section, "CreateTime", created);
    // Widening from unsigned keeps the number positive: 2147483648 stays a date in 2038 rather
    // than turning into one before 1970.
    createTime_ = CTime(static_cast<int64_t>(created));
}

bool CRecordFileInfo::Write(CIniFile& ini, const CString& section) {
    if (!ini.WriteString(section, "FileName", name_) || !ini.WriteString(section, "FilePath", path_) ||
        !ini.WriteInt(section, "FileLength", length_))
        return false;
    // Writing also changes the entry, since kind and creation time are refreshed on the way. If
    // the recording is gone, the old kind is written again but the creation time becomes 0.
    DetectFileType();
    if (!ini.WriteString(section, "FileType", kind_))
        return false;
    createTime_ = ReadCreationTime();
    const unsigned created = static_cast<unsigned>(static_cast<uint32_t>(createTime_.GetTime()));
    return ini.WriteDword(section, "CreateTime", created) != FALSE;
}

void CRecordFileCatalog::Serialize(CIniFile& ini) {
    if (ini.GetFlag() != 0)
        Read(ini);
    else
        Write(ini);
}

void CRecordFileCatalog::Read(CIniFile& ini) {
    int count = 0;
    ini.ReadInt(kCountSection, kCountKey, count);
    // The cap bounds the loop whatever the file claims; a count of zero or less reads nothing.
    count = std::min(count, kMaxStoreElements);
    for (int i = 0; i < count; ++i) {
        auto* entry = new CRecordFileInfo;
        // Listed before it is read, so the catalogue owns the entry from then on.
        entries_.push_back(entry);
        entry->Read(ini, SectionOf(i));
    }
}

bool CRecordFileCatalog::Write(CIniFile& ini) {
    const int count = GetCount();
    if (!ini.WriteInt(kCountSection, kCountKey, count))
        return false;
    int index = 0;
    for (CRecordFileInfo* entry : entries_) {
        if (!entry->Write(ini, SectionOf(index++)))
            return false;
    }
    return true;
}

int CRecordFileCatalog::SaveOrLoad(CString path, int save) {
    if (path.IsEmpty())
        return 0;
    if (save != 0) {
        return ReplaceStoreFile(path, [this](const CString& temp) {
            CIniFile ini(temp, 0);
            return Write(ini);
        }) ? 1 : 0;
    }
    CIniFile ini(path, 1);
    int count = 0;
    ini.ReadInt(kCountSection, kCountKey, count);
    // Tested before Read, so a refused file leaves the held entries alone.
    if (count == -1)
        return 0;
    Read(ini);
    return 1;
}

CRecordFileInfo* CRecordFileCatalog::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return *std::next(entries_.begin(), index);
}

int CRecordFileCatalog::Add(CRecordFileInfo* entry) {
    if (entry == nullptr || Contains(entry))
        return 0;
    entries_.push_back(entry);
    return 1;
}

int CRecordFileCatalog::Contains(CRecordFileInfo* entry) const {
    if (entry == nullptr)
        return 1;
    const CString path = entry->GetPath();
    return std::any_of(entries_.begin(), entries_.end(), [&](CRecordFileInfo* held) {
        // The path decides, not the name, so two different entries with empty paths also count as
        // duplicates.
        return held == entry || held->GetPath().CompareNoCase(path) == 0;
    });
}

void CRecordFileCatalog::Remove(CRecordFileInfo* entry) {
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it == entries_.end() || entry == nullptr)
        return;
    entries_.erase(it);
    // Pointers to the entry kept elsewhere, such as in list rows, are dead after this.
    delete entry;
}

void CRecordFileCatalog::RemoveAll() {
    for (CRecordFileInfo* entry : entries_)
        delete entry;
    entries_.clear();
}

CString CRecordFileCatalog::StripNameSuffix(const CString& name) {
    const int underscore = name.ReverseFind('_');
    return underscore < 0 ? name : name.Left(underscore);
}

void CRecordFileCatalog::MakeUniqueName(CString& name) const { MakeUniqueNameFrom(name, 0); }

// Each clash takes the next number and starts the visit again with the new
// name, until a whole visit meets no clash.
void CRecordFileCatalog::MakeUniqueNameFrom(CString& name, int n) const {
    bool clashed = true;
    while (clashed) {
        clashed = false;
        for (CRecordFileInfo* entry : entries_) {
            if (entry->FileName().CompareNoCase(name) != 0)
                continue;
            CString candidate;
            // The old suffix goes before the new number is added, and n keeps rising across
            // restarts. With "News" and "News_0" held, "News" from 0 becomes "News_0", clashes
            // again and ends as "News_1".
            candidate.Format("%s_%d", static_cast<const char*>(StripNameSuffix(name)), n++);
            name = candidate;
            clashed = true;
            break;
        }
    }
}
