// The skin folder and what is read from it: picture paths, the description
// file, and the pixels and regions of skin bitmaps.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/String.h"
#include "skin/SkinMaths.h"

// The folder of the skin loaded last, ending in a backslash; every skin
// picture and cursor is read from it. Empty until a skin is loaded.
extern CString SkinFolderPath;

// "<folder>//<name><suffix>" ("%s//%s.bmp" for the default suffix); empty
// for a name that could leave the folder, so nothing is loaded.
CString SkinPicturePath(const CString& name, const char* suffix = ".bmp");
// "<folder><prefix><suffix>" (file names appended directly to the folder);
// empty for an unsafe prefix.
CString SkinFilePath(const CString& prefix, const char* suffix);

// The first "*.SKN" of the folder in name order (case ignored); empty when
// the folder has none.
CString FirstSkinDescription(const CString& folder);

// Pictures larger than this in either direction are refused.
constexpr int kMaxSkinPictureSide = 8192;

// A bitmap's pixels as COLORREF values; empty for a null or unreadable one.
SkinPixels ReadSkinPixels(HBITMAP bitmap);
// The rectangle (0, 0, W, H) without the given runs; the caller owns it.
HRGN RegionWithoutRuns(int W, int H, const std::vector<SkinRect>& runs);

inline RECT ToRect(const SkinRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
inline SkinRect ToSkinRect(const RECT& r) {
    return SkinRect{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                    static_cast<int>(r.bottom)};
}
