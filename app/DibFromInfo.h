// A bitmap of the frame's own from a picture's header, colour table and
// pixels, as the preview cells hand them over.
#pragma once

#include <windows.h>

// Pictures larger than this on either side are refused.
constexpr LONG kDibMaxSide = 4096;

// A DIB section with the header and the 256-entry colour table of info and
// the pixels of bits, whose size the header gives (rows padded to 4 bytes).
// Null for a null pointer, and for a header whose sizes are not a picture's:
// width or height 0, negative width, a side above kDibMaxSide, a bit count
// other than 1, 4, 8, 16, 24 or 32, compression other than BI_RGB, or more
// than 256 colours used.
HBITMAP CreateDibFromInfo(const BITMAPINFO* info, const void* bits);
