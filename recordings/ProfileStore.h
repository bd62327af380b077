// The recordings' stores are INI files rewritten whole. A save writes the new
// text to a file beside the store and only then puts it in the store's
// place, so a save that fails or is cut off leaves the old store as it was.
#pragma once

#include "framework/PortableSystem.h"

#include <functional>

#include "framework/String.h"

// Stores read at most this many elements, whatever count the file claims.
constexpr int kMaxStoreElements = 10000;

// The file the new text goes to before it replaces the store.
CString StoreTempPath(const CString& path);

// Empties the temporary file, hands it to write and, when write succeeded,
// flushes the profile cache and moves the file over path (write-through).
// False when any step failed; the temporary file is then removed.
bool ReplaceStoreFile(const CString& path, const std::function<bool(const CString& tempPath)>& write);

// Whether the frame may write the store at path when it closes: the file is
// missing or holds the count key of its kind. Any other file was not read
// as a store and is kept as it is.
bool IsStoreOrMissing(const CString& path, const char* countSection);
