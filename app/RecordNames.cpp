/*
 * Holds the naming and size rules of recordings as functions without state; the one question about
 * existing files goes through the exists callback. FitRecordName only shortens, so a raw program
 * name has to pass through CleanRecordName first.
 */
#include "app/RecordNames.h"

#include <cstring>

namespace {

constexpr int kMaxPathChars = 259;   // MAX_PATH less the terminating zero

bool IsForbiddenInName(unsigned char c) {
    return c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|^+%,", c) != nullptr;
}

}  // namespace

bool IsRecordSpaceTooLow(uint64_t freeBytes) { return freeBytes <= kRecordMinFreeBytes; }

bool ShouldSplitRecording(uint64_t fileSize, const char* fileSystemName) {
    // An unknown file system, null or "", is split as well.
    return fileSize >= kRecordSplitBytes && std::strcmp(fileSystemName != nullptr ? fileSystemName : "", "NTFS") != 0;
}

CString RecordTempPath(const CString& folder, CTime start, int slot) {
    CString path = folder + start.Format("(%d%m%y%H%M%S)");
    if (slot >= 0) {
        CString suffix;
        suffix.Format("_%d", slot);
        path += suffix;
    }
    return path + ".tmp";
}

CString CleanRecordName(const char* name) {
    CString clean;
    for (const char* c = name; c != nullptr && *c != '\0'; ++c) {
        if (!IsForbiddenInName(static_cast<unsigned char>(*c)))
            clean += *c;
    }
    // Trimming comes last, since removing a character can expose a blank or dot: "News. ?" becomes
    // "News. " and then "News".
    clean.TrimRight(". ");
    return clean;
}

CString RecordTimeStamp(CTime time) { return time.Format("(%d-%m-%y %H-%M-%S)"); }

CString FmRecordName(int32_t frequencyHz, CTime start) {
    CString name;
    // 101700000 Hz gives 101 and 700000 / 10000 = 70, so "101.70"; smaller digits are dropped, not
    // rounded.
    name.Format("FM Radio%d.%02d ", frequencyHz / 1000000, frequencyHz % 1000000 / 10000);
    return name + RecordTimeStamp(start);
}

CString FitRecordName(const CString& folder, const CString& name, int reserve) {
    // The 4 is for ".mpg". A folder of 20 characters and a reserve of 10 leave 259 - 20 - 10 - 4 =
    // 225 characters.
    const int room = kMaxPathChars - folder.GetLength() - reserve - 4;
    if (room <= 0)
        return CString();
    if (name.GetLength() <= room)
        return name;
    CString cut = name.Left(room);
    // The cut can end just behind a blank or dot, so the name is trimmed again.
    cut.TrimRight(". ");
    return cut;
}

CString VolumePartName(const CString& base, int part) {
    CString name;
    name.Format("%s.-volume-%02d", static_cast<const char*>(base), part);
    return name;
}

CString FreeVolumePartPath(const CString& folder, const CString& volume,
                           const std::function<bool(const CString&)>& exists) {
    CString path = folder + volume + ".mpg";
    // exists has to answer false at some point, as nothing else ends the loop.
    for (int n = 2; exists(path); ++n) {
        CString taken;
        taken.Format("(%d)", n);
        path = folder + volume + taken + ".mpg";
    }
    return path;
}

CString RecordFolderOfPath(const CString& path) {
    const int last = path.ReverseFind('\\');
    return last > 0 ? path.Left(last + 1) : CString();
}
