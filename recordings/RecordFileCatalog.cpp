#include "recordings/RecordFileCatalog.h"

#include <algorithm>
#include <cstdint>

#include "app/IniFile.h"
#include "recordings/RecordFileProbe.h"

namespace {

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
    if (length == 0 || length >= MAX_PATH)
        return CString();
    const CString fullPath(full);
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
    createTime_ = CTime(static_cast<int64_t>(created));
}

bool CRecordFileInfo::Write(CIniFile& ini, const CString& section) {
    if (!ini.WriteString(section, "FileName", name_) || !ini.WriteString(section, "FilePath", path_) ||
        !ini.WriteInt(section, "FileLength", length_))
        return false;
    DetectFileType();
    if (!ini.WriteString(section, "FileType", kind_))
        return false;
    createTime_ = ReadCreationTime();
    const unsigned created = static_cast<unsigned>(static_cast<uint32_t>(createTime_.GetTime()));
    return ini.WriteDword(section, "CreateTime", created) != FALSE;
}

void CRecordFileCatalog::Serialize(CIniFile& ini) { entries_.Serialize(ini); }

int CRecordFileCatalog::SaveOrLoad(CString path, int save) { return entries_.SaveOrLoad(path, save); }

int CRecordFileCatalog::Add(CRecordFileInfo* entry) {
    if (entry == nullptr || Contains(entry))
        return 0;
    entries_.Append(entry);
    return 1;
}

int CRecordFileCatalog::Contains(CRecordFileInfo* entry) const {
    if (entry == nullptr)
        return 1;
    const CString path = entry->GetPath();
    const auto& entries = entries_.Elements();
    return std::any_of(entries.begin(), entries.end(), [&](CRecordFileInfo* held) {
        return held == entry || held->GetPath().CompareNoCase(path) == 0;
    });
}

void CRecordFileCatalog::Remove(CRecordFileInfo* entry) { entries_.Remove(entry); }

void CRecordFileCatalog::RemoveAll() { entries_.RemoveAll(); }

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
        for (CRecordFileInfo* entry : entries_.Elements()) {
            if (entry->FileName().CompareNoCase(name) != 0)
                continue;
            CString candidate;
            candidate.Format("%s_%d", static_cast<const char*>(StripNameSuffix(name)), n++);
            name = candidate;
            clashed = true;
            break;
        }
    }
}
