// The record file catalogue: recorded MPEG files with their name, path, play
// length, kind and creation time. The frame holds two, the record list
// ("Record.rcd") and the play list ("RecordFile.rcd"); play lists are also
// saved as ".rfl" files of the same format.
#pragma once

#include "framework/PortableSystem.h"

#include <list>

#include "framework/String.h"
#include "framework/Time.h"

class CIniFile;

class CRecordFileInfo {
public:
    CRecordFileInfo() = default;
    virtual ~CRecordFileInfo() = default;

    // Each sets its value when one is given and returns the current one.
    virtual CString FilePath(const CString* newPath = nullptr);
    // Reads the entry's keys from the section when the file reads, else
    // writes them there, with the kind and creation time found afresh.
    virtual void Serialize(CIniFile& ini, CString section);

    CString FileName(const CString* newName = nullptr);
    CString GetPath() const { return path_; }

    int GetLength() const { return length_; }
    void SetLength(int seconds) { length_ = seconds; }
    CTime GetCreateTime() const { return createTime_; }
    // "TV" or "RADIO".
    CString GetFileType() const { return kind_; }

    // The creation time of the file at the path, "%m/%d/%y %I:%M:%S %p";
    // "?" when there is no such file.
    CString GetCreateTimeText() const;
    // The creation time of the file at the path; 0 when there is none.
    CTime ReadCreationTime() const;
    // Sets the kind from the file's content and returns it; "" (the kind
    // kept) when the file cannot be read.
    CString DetectFileType();
    // The play length of the file at path in seconds, or the probe's
    // negative code; a null path gives the stored length.
    int ProbePlayLength(const CString* path = nullptr) const;
    // The folder of the existing file at path (null: the entry's) with a
    // trailing backslash, as the file system spells it; "" when there is
    // no such file.
    CString GetFolderPath(const CString* path = nullptr) const;

    void Read(CIniFile& ini, const CString& section);
    // False when a key could not be written.
    bool Write(CIniFile& ini, const CString& section);

private:
    int length_ = 0;
    CTime createTime_;
    CString path_;
    CString name_;
    CString kind_;
};

// Entries in insertion order, owned by the catalogue.
class CRecordFileCatalog {
public:
    CRecordFileCatalog() = default;
    virtual ~CRecordFileCatalog() { RemoveAll(); }
    CRecordFileCatalog(const CRecordFileCatalog&) = delete;
    CRecordFileCatalog& operator=(const CRecordFileCatalog&) = delete;

    // Reading appends the file's entries (at most kMaxStoreElements);
    // writing writes the count and every entry.
    virtual void Serialize(CIniFile& ini);
    // As CRecordTaskList::SaveOrLoad: a count of -1 loads nothing and gives
    // 0; a save that cannot replace the file whole keeps it and gives 0.
    virtual int SaveOrLoad(CString path, int save);

    int GetCount() const { return static_cast<int>(entries_.size()); }
    // Null at or past the count.
    CRecordFileInfo* GetAt(int index) const;
    // Appends and takes the entry; 0 for null or an entry Contains finds.
    int Add(CRecordFileInfo* entry);
    // 1 for an entry held or one with the same path in any case; 1 for null.
    int Contains(CRecordFileInfo* entry) const;
    // Deletes the entry when the catalogue holds it.
    void Remove(CRecordFileInfo* entry);
    void RemoveAll();

    // Changes name until no entry has it: "<name before the last _>_<n>".
    void MakeUniqueName(CString& name) const;
    void MakeUniqueNameFrom(CString& name, int n) const;
    // The name before its last "_"; the whole name when it has none.
    static CString StripNameSuffix(const CString& name);

private:
    void Read(CIniFile& ini);
    bool Write(CIniFile& ini);

    std::list<CRecordFileInfo*> entries_;
};
