// The folder recordings and time-shift parts go to, and making sure it is
// there before anything is written into it.
#pragma once

#include "framework/PortableSystem.h"

#include "framework/String.h"

// The record folder with a trailing backslash: the "Record Directory"
// setting (given its backslash in the setting itself when it lacks one), or
// "Gallery\\" in the program folder when the setting is empty.
CString RecordFolderOf(CString& recordDirectory, const CString& programFolder);

// True when a search for path + "*" finds anything or the path itself has
// attributes.
bool FolderPathExists(const CString& path);

// Creates every missing level of a folder path that ends in a backslash and
// starts, after an optional drive, with one. False for a relative path, a
// level made of blanks, or a level that cannot be created (the levels made
// before it stay).
bool CreateFolderPath(const CString& path);
