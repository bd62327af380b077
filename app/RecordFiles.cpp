/*
 * Load and Save leave the given path untouched and answer FALSE.
 */
#include "app/RecordFiles.h"

BOOL CRecordFileCatalog::Load(const char*) { return FALSE; }
BOOL CRecordFileCatalog::Save(const char*) const { return FALSE; }
