/*
 * Builds skin file paths, finds a description file and turns bitmaps into pixels and regions. The
 * path functions share SkinFolderPath, which must be set before they are used. Failures show in
 * the result, as an empty path or empty pixels, and not as an error code.
 */
#include "skin/SkinFolder.h"

#include <algorithm>
#include <memory>

CString SkinFolderPath;

CString SkinPicturePath(const CString& name, const char* suffix) {
    if (!IsSafePictureName(name))
        return CString();
    // The folder already ends in a backslash, so the path has a run of separators, as in
    // "C:\Skin\//ok.bmp", which Windows treats as one.
    return SkinFolderPath + "//" + name + suffix;
}

CString SkinFilePath(const CString& prefix, const char* suffix) {
    if (!IsSafePictureName(prefix))
        return CString();
    return SkinFolderPath + prefix + suffix;
}

CString FirstSkinDescription(const CString& folder) {
    CString base = folder;
    // "D:\Skin" becomes "D:\Skin\" so that the pattern looks inside the folder.
    if (!base.IsEmpty() && base[base.GetLength() - 1] != '\\')
        base += '\\';
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(base + "*.SKN", &found);
    if (search == INVALID_HANDLE_VALUE)
        return CString();
    std::vector<CString> names;
    do {
        // A directory can also match the pattern and is skipped.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    if (names.empty())
        return CString();
    // The search returns names in an order that depends on the file system; sorting makes the
    // choice repeatable.
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    return base + names.front();
}

SkinPixels ReadSkinPixels(HBITMAP bitmap) {
    SkinPixels pixels;
    BITMAP info = {};
    // The size limit comes before the buffer is allocated: 8192 by 8192 pixels of 4 bytes are
    // already 256 MB.
    if (!bitmap || !::GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0 ||
        info.bmWidth > kMaxSkinPictureSide || info.bmHeight > kMaxSkinPictureSide)
        return pixels;
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = -info.bmHeight;  // top-down
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> bgra(size_t(info.bmWidth) * info.bmHeight);
    HDC screen = ::GetDC(nullptr);
    const int lines = ::GetDIBits(screen, bitmap, 0, info.bmHeight, bgra.data(), &header, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    // A partial read counts as a failure. Width and height are set only after this, so they are
    // never set without pixels.
    if (lines != info.bmHeight)
        return pixels;
    pixels.width = info.bmWidth;
    pixels.height = info.bmHeight;
    pixels.colours.resize(bgra.size());
    for (size_t i = 0; i < bgra.size(); ++i) {
        const uint32_t p = bgra[i];
        // Swaps red and blue and drops the top byte: 0x00112233 becomes 0x00332211.
        pixels.colours[i] = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    }
    return pixels;
}

// Puts all the runs into one region and subtracts it in a single step, instead of combining once
// per run. Returns null if the rectangle cannot be created, and the whole rectangle if there are
// no runs.
HRGN RegionWithoutRuns(int W, int H, const std::vector<SkinRect>& runs) {
    HRGN region = ::CreateRectRgn(0, 0, W, H);
    if (runs.empty() || !region)
        return region;
    // The rectangles follow the header directly: 3 runs need 32 + 3 * 16 = 80 bytes.
    const size_t size = sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT);
    std::unique_ptr<char[]> buffer(new char[size]);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.get());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(runs.size());
    data->rdh.nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
    data->rdh.rcBound = RECT{0, 0, W, H};
    auto* rects = reinterpret_cast<RECT*>(data->Buffer);
    for (size_t i = 0; i < runs.size(); ++i)
        rects[i] = ToRect(runs[i]);
    HRGN cut = ::ExtCreateRegion(nullptr, static_cast<DWORD>(size), data);
    // If the run region cannot be made, the full rectangle is returned uncut.
    if (cut) {
        ::CombineRgn(region, region, cut, RGN_DIFF);
        ::DeleteObject(cut);
    }
    return region;
}
