// The record catalogues ("Record.rcd", "RecordFile.rcd") and the schedule
// ("Schedule.sch") as the frame holds them.
#pragma once

#include "framework/PortableTypes.h"
#include "recordings/RecordTask.h"

// Missing: the catalogue's records and file format come with the recording
// dialogs; until then nothing is read and nothing is written, so a file of
// a later version stays as it is.
class CRecordFileCatalog {
public:
    // FALSE: the file was not read.
    BOOL Load(const char* path);
    // FALSE: nothing was written.
    BOOL Save(const char* path) const;
};
