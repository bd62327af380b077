// The kind of Windows the setup library runs on, as its INF cleanup decides
// by it: 1 for Windows 98 and Me and for Windows Vista and later, 0 for
// Windows 95, 2 for NT up to 4, 3 for 2000, XP and Server 2003; 0 when the
// version cannot be read or the platform is unknown.
#pragma once

#include <windows.h>

namespace setup {

int OsKindOf(DWORD platformId, DWORD majorVersion, DWORD minorVersion);

// The kind of the running system (GetVersionEx).
int GetOsKind();

}  // namespace setup
