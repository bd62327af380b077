#include "app/RecordFiles.h"

BOOL CRecordFileCatalog::Load(const char*) { return FALSE; }
BOOL CRecordFileCatalog::Save(const char*) const { return FALSE; }
BOOL CRecordTaskList::Load(const char*) { return FALSE; }
BOOL CRecordTaskList::Save(const char*) const { return FALSE; }
