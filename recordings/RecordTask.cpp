#include "recordings/RecordTask.h"

#include <algorithm>

void CRecordTask::Serialize(CIniFile&, CString) {}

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

void CRecordTaskList::Serialize(CIniFile&) {}

int CRecordTaskList::SaveOrLoad(CString, int) { return 0; }

CRecordTask* CRecordTaskList::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return *std::next(tasks_.begin(), index);
}

int CRecordTaskList::Add(CRecordTask* task) {
    if (task == nullptr || Contains(task))
        return 0;
    tasks_.push_back(task);
    return 1;
}

int CRecordTaskList::Contains(CRecordTask* task) const {
    return task == nullptr || std::find(tasks_.begin(), tasks_.end(), task) != tasks_.end();
}

void CRecordTaskList::Remove(CRecordTask* task) {
    auto it = std::find(tasks_.begin(), tasks_.end(), task);
    if (it == tasks_.end() || task == nullptr)
        return;
    tasks_.erase(it);
    delete task;
}

void CRecordTaskList::RemoveAll() {
    for (CRecordTask* task : tasks_)
        delete task;
    tasks_.clear();
}
