// One scheduled recording and the schedule that holds them. The frame owns
// one list; its one-second tick asks it for the task that is due.
#pragma once

#include "framework/PortableSystem.h"

#include <list>

#include "framework/String.h"
#include "framework/Time.h"

class CIniFile;

class CRecordTask {
public:
    enum Mode { kOnce = 0, kDaily = 1, kWeekly = 2 };
    enum Range { kInfinite = 0, kRepeat = 1, kUntilEndDate = 2 };

    CRecordTask() = default;
    virtual ~CRecordTask() = default;

    // Reads the task's keys from the section when the file reads, else
    // writes them there.
    virtual void Serialize(CIniFile& ini, CString section);
    void Read(CIniFile& ini, const CString& section);
    // False when a key could not be written.
    bool Write(CIniFile& ini, const CString& section);

    // Sets the name when one is given and returns the current one.
    CString ChannelName(const CString* newName = nullptr);
    CString ProgramName(const CString* newName = nullptr);

    CTime GetStartTime() const { return start_; }
    void SetStartTime(CTime time) { start_ = time; }
    CTime GetEndTime() const { return end_; }
    void SetEndTime(CTime time) { end_ = time; }

    // Each sets its field from *v when v is given and returns the field.
    int RecordMode(const int* v = nullptr) { return Field(recordMode_, v); }
    int WeekMask(const int* v = nullptr) { return Field(weekMask_, v); }
    int LoopRange(const int* v = nullptr) { return Field(loopRange_, v); }
    int LoopTimes(const int* v = nullptr) { return Field(loopTimes_, v); }
    int StartWeekDay(const int* v = nullptr) { return Field(startWeekDay_, v); }
    int Frequency(const int* v = nullptr) { return Field(frequency_, v); }
    int SymbolRate(const int* v = nullptr) { return Field(symbolRate_, v); }
    int Apid(const int* v = nullptr) { return Field(apid_, v); }
    int Polarization(const int* v = nullptr) { return Field(polarization_, v); }

private:
    static int Field(int& field, const int* v) {
        if (v != nullptr)
            field = *v;
        return field;
    }

    CString channelName_;
    CString programName_;
    CTime start_;
    CTime end_;
    int recordMode_ = kOnce;
    int weekMask_ = 0;
    int loopRange_ = kInfinite;
    int loopTimes_ = 0;
    int startWeekDay_ = 0;
    int frequency_ = 0;
    int symbolRate_ = 0;
    int apid_ = 0;
    int polarization_ = 0;
};

// The schedule: tasks in insertion order, owned by the list.
class CRecordTaskList {
public:
    CRecordTaskList() = default;
    virtual ~CRecordTaskList() { RemoveAll(); }
    CRecordTaskList(const CRecordTaskList&) = delete;
    CRecordTaskList& operator=(const CRecordTaskList&) = delete;

    // Reading appends the file's tasks to those held (at most
    // kMaxStoreElements); writing writes the count and every task.
    virtual void Serialize(CIniFile& ini);
    // Loading gives 0 only for a count of -1, which changes nothing; a
    // missing file loads no task. Saving replaces the file only once the new
    // one is whole and gives 0 when it could not, the old file kept. An
    // empty path gives 0.
    virtual int SaveOrLoad(CString path, int save);

    int GetCount() const { return static_cast<int>(tasks_.size()); }
    // Null at or past the count.
    CRecordTask* GetAt(int index) const;
    // Appends and takes the task; 0 for null or a task already held.
    int Add(CRecordTask* task);
    // 1 for a task held, and for null.
    int Contains(CRecordTask* task) const;
    // Deletes the task when the list holds it.
    void Remove(CRecordTask* task);
    void RemoveAll();

private:
    void Read(CIniFile& ini);
    bool Write(CIniFile& ini);

    std::list<CRecordTask*> tasks_;
};
