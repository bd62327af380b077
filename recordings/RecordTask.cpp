/*
 * Keeps the recording schedule in memory and stores it in an INI file. One section holds the
 * number of tasks, and each task has a numbered section of its own. SaveOrLoad opens the file and
 * hands it to the list's Read or Write, which pass it on to the same method of each task. The list
 * owns its tasks through raw pointers, so a pointer obtained from GetAt is dead once Remove or
 * RemoveAll has deleted the task.
 */
#include "recordings/RecordTask.h"

#include <algorithm>
#include <cstdint>

#include "app/IniFile.h"
#include "recordings/ProfileStore.h"

namespace {

constexpr char kCountSection[] = "RECORD_NUM";
constexpr char kCountKey[] = "Number";

// Times stand in the file as 32-bit "%u": read back unsigned, they reach
// past 2038.
CTime ReadTime(CIniFile& ini, const char* section, const char* key) {
    unsigned value = 0;
    ini.ReadDword(section, key, value);
    return CTime(static_cast<int64_t>(value));
}

bool WriteTime(CIniFile& ini, const char* section, const char* key, CTime time) {
    // Keeps the low 32 bits of the 64-bit time, which is enough until the year 2106.
    const unsigned value = static_cast<unsigned>(static_cast<uint32_t>(time.GetTime()));
    return ini.WriteDword(section, key, value) != FALSE;
}

int ReadNumber(CIniFile& ini, const char* section, const char* key) {
    long value = 0;
    ini.ReadLong(section, key, value);
    return static_cast<int>(value);
}

int ReadUnsigned(CIniFile& ini, const char* section, const char* key) {
    unsigned value = 0;
    ini.ReadDword(section, key, value);
    return static_cast<int>(value);
}

// A negative value survives the round trip: -1 is written as 4294967295, and ReadUnsigned casts it
// back to -1.
bool WriteUnsigned(CIniFile& ini, const char* section, const char* key, int value) {
    const unsigned text = static_cast<unsigned>(value);
    return ini.WriteDword(section, key, text) != FALSE;
}

// Numbers run from 0 in list order, so a task's section can change from one save to the next after
// a removal.
CString SectionOf(int index) {
    CString section;
    section.Format("Record_%d", index);
    return section;
}

}  // namespace

void CRecordTask::Serialize(CIniFile& ini, CString section) {
    // The flag is the one given when the file was opened: SaveOrLoad passes 1 for reading and 0
    // for writing.
    if (ini.GetFlag() != 0)
        Read(ini, section);
    else
        Write(ini, section);
}

void CRecordTask::Read(CIniFile& ini, const CString& section) {
    ini.ReadString(section, "ChannelName", channelName_);
    // The key must be spelled the same here, in Write and in files already stored. Changing it
    // would lose the program names saved so far.
    ini.ReadString(section, "ProgarmName", programName_);
    start_ = ReadTime(ini, section, "StartTime");
    end_ = ReadTime(ini, section, "EndTime");
    recordMode_ = ReadNumber(ini, section, "RecordMode");
    weekMask_ = ReadNumber(ini, section, "Weekly");
    loopRange_ = ReadNumber(ini, section, "LoopRange");
    ini.ReadInt(section, "LoopTimes", loopTimes_);
    ini.ReadInt(section, "StartWeekDay", startWeekDay_);
    frequency_ = ReadUnsigned(ini, section, "Frequency");
    symbolRate_ = ReadUnsigned(ini, section, "SymbolRate");
    apid_ = ReadUnsigned(ini, section, "APID");
    ini.ReadInt(section, "Polarization", polarization_);
}

// The chain stops at the first key that fails and leaves the section incomplete. SaveOrLoad
// therefore writes to a temporary file first.
bool CRecordTask::Write(CIniFile& ini, const CString& section) {
    return ini.WriteString(section, "ChannelName", channelName_) &&
           ini.WriteString(section, "ProgarmName", programName_) &&
           WriteTime(ini, section, "StartTime", start_) && WriteTime(ini, section, "EndTime", end_) &&
           WriteUnsigned(ini, section, "RecordMode", recordMode_) &&
           WriteUnsigned(ini, section, "Weekly", weekMask_) &&
           WriteUnsigned(ini, section, "LoopRange", loopRange_) &&
           ini.WriteInt(section, "LoopTimes", loopTimes_) &&
           ini.WriteInt(section, "StartWeekDay", startWeekDay_) &&
           WriteUnsigned(ini, section, "Frequency", frequency_) &&
           WriteUnsigned(ini, section, "SymbolRate", symbolRate_) &&
           WriteUnsigned(ini, section, "APID", apid_) && ini.WriteInt(section, "Polarization", polarization_);
}

CString CRecordTask::ChannelName(const CString* newName) {
    if (newName != nullptr)
        channelName_ = *newName;
    return channelName_;
}

CString CRecordTask::ProgramName(const CString* newName) {
    if (newName != nullptr)
        programName_ = *newName;
    return programName_;
}

void CRecordTaskList::Serialize(CIniFile& ini) {
    if (ini.GetFlag() != 0)
        Read(ini);
    else
        Write(ini);
}

void CRecordTaskList::Read(CIniFile& ini) {
    int count = 0;
    ini.ReadInt(kCountSection, kCountKey, count);
    // Bounds the allocations when the file names a huge count. A negative count passes through and
    // the loop does not run.
    count = std::min(count, kMaxStoreElements);
    for (int i = 0; i < count; ++i) {
        auto* task = new CRecordTask;
        // The list holds the task before it is read, so an exception while reading does not leak
        // it.
        tasks_.push_back(task);
        task->Read(ini, SectionOf(i));
    }
}

bool CRecordTaskList::Write(CIniFile& ini) {
    const int count = GetCount();
    // The count must equal the number of sections that follow, since Read relies on it alone to
    // know how many to fetch.
    if (!ini.WriteInt(kCountSection, kCountKey, count))
        return false;
    int index = 0;
    for (CRecordTask* task : tasks_) {
        if (!task->Write(ini, SectionOf(index++)))
            return false;
    }
    return true;
}

int CRecordTaskList::SaveOrLoad(CString path, int save) {
    if (path.IsEmpty())
        return 0;
    if (save != 0) {
        // The CIniFile lives inside the lambda and is destroyed when it returns, before
        // ReplaceStoreFile goes on with the finished temporary file.
        return ReplaceStoreFile(path, [this](const CString& temp) {
            CIniFile ini(temp, 0);
            return Write(ini);
        }) ? 1 : 0;
    }
    CIniFile ini(path, 1);
    int count = 0;
    ini.ReadInt(kCountSection, kCountKey, count);
    if (count == -1)
        return 0;
    // Read appends, so loading twice into one list holds the tasks twice. Call RemoveAll first to
    // replace them.
    Read(ini);
    return 1;
}

CRecordTask* CRecordTaskList::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    // Walks the linked list from the front, so the cost grows with the index.
    return *std::next(tasks_.begin(), index);
}

int CRecordTaskList::Add(CRecordTask* task) {
    // A pointer held twice would be deleted twice by RemoveAll. On 0 the caller keeps ownership,
    // which the setup dialog uses to free a refused new task.
    if (task == nullptr || Contains(task))
        return 0;
    tasks_.push_back(task);
    return 1;
}

// Compares addresses, so a separate task with identical fields does not count as held.
int CRecordTaskList::Contains(CRecordTask* task) const {
    return task == nullptr || std::find(tasks_.begin(), tasks_.end(), task) != tasks_.end();
}

void CRecordTaskList::Remove(CRecordTask* task) {
    // The search looks at addresses alone, and a pointer that the list does not hold is neither
    // read nor deleted.
    auto it = std::find(tasks_.begin(), tasks_.end(), task);
    if (it == tasks_.end() || task == nullptr)
        return;
    tasks_.erase(it);
    delete task;
}

void CRecordTaskList::RemoveAll() {
    for (CRecordTask* task : tasks_)
        delete task;
    // Drops the pointers just deleted, so the list can be filled again, and a second call, such as
    // the destructor's, finds nothing to delete.
    tasks_.clear();
}
