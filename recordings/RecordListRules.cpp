/*
 * Pure string rules without window or disk access: callers pass in paths and values and get back
 * texts, new paths or a rename verdict. Paths are cut by two local helpers, one for the file name
 * and one for its extension.
 */
#include "recordings/RecordListRules.h"

#include <algorithm>

namespace {

// The file name of a path, after its last backslash or slash.
CString FileNameOf(const CString& path) {
    // ReverseFind gives -1 for a separator that is absent, so a bare name yields cut -1 and
    // Mid(0), the whole string.
    const int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return path.Mid(cut + 1);
}

// The extension with its dot, "" when the file name has none.
CString ExtensionOf(const CString& path) {
    // Searching only the file name keeps a dot in a folder from counting: "D:\a.b\film" has no
    // extension.
    const CString name = FileNameOf(path);
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot);
}

}  // namespace

CString PlayLengthText(int seconds) {
    if (seconds < 0)
        seconds = 0;
    CString text;
    // 3725 seconds give 1, 62 % 60 = 2 and 5, shown as "1:02:05"; hours are not limited to a day.
    text.Format("%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

CString RecordDetailsText(const CString (&labels)[5], const RecordDetails& details) {
    CString text;
    text.Format("%s: %s\n%s: %s\n%s: %s\n%s: %s\n%s: %s", static_cast<const char*>(labels[0]),
                static_cast<const char*>(details.name), static_cast<const char*>(labels[1]),
                static_cast<const char*>(details.created), static_cast<const char*>(labels[2]),
                static_cast<const char*>(PlayLengthText(details.lengthSeconds)), static_cast<const char*>(labels[3]),
                static_cast<const char*>(details.kind), static_cast<const char*>(labels[4]),
                static_cast<const char*>(details.path));
    return text;
}

bool IsNetworkPath(const CString& path) { return !path.IsEmpty() && path[0] == '\\'; }

RenamePlan PlanRename(const CString& oldPath, const CString& folder, const CString& newName) {
    RenamePlan plan;
    if (newName.Find('/') >= 0 || newName.Find('\\') >= 0) {
        plan.verdict = RenameVerdict::kBadName;
        return plan;
    }
    // With "D:\rec\a.mpg", folder "D:\rec\" and name "b", newPath is "D:\rec\b.mpg" and probePath
    // "D:\rec\b.abc".
    plan.newPath = folder + newName + ExtensionOf(oldPath);
    plan.probePath = folder + newName + ".abc";
    // A change of letter case alone counts as unchanged; both paths are filled in even then.
    if (plan.newPath.CompareNoCase(oldPath) == 0)
        plan.verdict = RenameVerdict::kUnchanged;
    return plan;
}

CString PlayListFilePath(const CString& chosen) {
    const int length = chosen.GetLength();
    if (length >= 4 && chosen.Right(4).CompareNoCase(".rfl") == 0)
        return chosen;
    return chosen + ".rfl";
}

CString PictureTempPath(const CString& tempFolder, const CString& recordingPath) {
    const CString name = FileNameOf(recordingPath);
    const int dot = name.ReverseFind('.');
    // Only the last extension is replaced, so "show.1.mpg" becomes "show.1.bmp"; recordings that
    // differ only in folder or extension share one picture path.
    return tempFolder + (dot < 0 ? name : name.Left(dot)) + ".bmp";
}
