// The rules of a recording's files that need no window: the temporary and
// final names, the split and the free-space limit.
#pragma once

#include "framework/PortableSystem.h"

#include <cstdint>
#include <functional>

#include "framework/String.h"
#include "framework/Time.h"

// A recording neither starts nor goes on with this many free bytes or fewer.
constexpr uint64_t kRecordMinFreeBytes = 838860800ULL;   // 800 MiB
// Files reaching this size are split where the file system is not NTFS.
constexpr uint64_t kRecordSplitBytes = 4194304000ULL;    // 4,000 MiB

bool IsRecordSpaceTooLow(uint64_t freeBytes);
// The file system name is compared exactly: only "NTFS" takes files past
// the split size.
bool ShouldSplitRecording(uint64_t fileSize, const char* fileSystemName);

// folder + "(ddmmyyHHMMSS).tmp" of the local start time; a slot of 0 or
// more goes before the extension as "_<slot>", for a name already taken.
CString RecordTempPath(const CString& folder, CTime start, int slot = -1);

// A program name as a file name: without "^", "+", "%", ",", any character
// Windows forbids in file names (\ / : * ? " < > |) or control character,
// and without trailing dots and blanks.
CString CleanRecordName(const char* name);
// "(dd-mm-yy HH-MM-SS)" of the local time.
CString RecordTimeStamp(CTime time);
// "FM Radio<MHz>.<two decimals> " followed by the time stamp.
CString FmRecordName(int32_t frequencyHz, CTime start);
// The name cut so that folder + name + reserve + ".mpg" fits a Windows path
// (MAX_PATH with its terminating zero); the reserve keeps room for the
// suffixes a clash or a part adds.
CString FitRecordName(const CString& folder, const CString& name, int reserve);
// base + ".-volume-<part, two digits>".
CString VolumePartName(const CString& base, int part);
// The path of a split part: folder + volume + ".mpg", or when that is taken
// the first of "(2)", "(3)", ... that is free.
CString FreeVolumePartPath(const CString& folder, const CString& volume,
                           const std::function<bool(const CString&)>& exists);
// Everything up to and including the last backslash; "" when there is none
// or it is the first character.
CString RecordFolderOfPath(const CString& path);
