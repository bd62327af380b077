// What the record list page decides apart from its window: the texts it
// shows, the names it gives files, and where a recording's picture is made.
#pragma once

#include "framework/String.h"

// "%d:%02d:%02d" of a play length in seconds.
CString PlayLengthText(int seconds);

// The details of a recording: each label with its value, one a line.
struct RecordDetails {
    CString name, created, kind, path;
    int lengthSeconds = 0;
};
// labels: the language texts of name, creation time, length, kind and path.
CString RecordDetailsText(const CString (&labels)[5], const RecordDetails& details);

// Imports refuse paths of the network, which begin with a backslash.
bool IsNetworkPath(const CString& path);

enum class RenameVerdict {
    kRename,
    kUnchanged,  // the new path is the old one
    kBadName,    // "/" or "\\" in the name ("String85")
};
struct RenamePlan {
    RenameVerdict verdict = RenameVerdict::kRename;
    CString newPath;
    CString probePath;  // created and deleted to learn the name is allowed
};
// The recording at oldPath renamed to newName in folder (with its trailing
// backslash); the file keeps its extension.
RenamePlan PlanRename(const CString& oldPath, const CString& folder, const CString& newName);

// A play list saved under the chosen path: one trailing ".rfl" (in any case)
// is taken off and ".rfl" put on.
CString PlayListFilePath(const CString& chosen);

// Where a recording's picture is written before it is loaded: the temporary
// folder (with its trailing backslash) and the recording's file title.
CString PictureTempPath(const CString& tempFolder, const CString& recordingPath);
