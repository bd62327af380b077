/*
 * Checks a picture header, copies it with its colour table, and builds a DIB section filled with
 * the caller's pixels. The checks come first because the pixel byte count is computed from the
 * header fields. The caller owns the returned bitmap and frees it with DeleteObject.
 */
#include "app/DibFromInfo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kColourTableEntries = 256;

// BITMAPINFO with the whole colour table.
struct BitmapInfo256 {
    BITMAPINFOHEADER header;
    RGBQUAD colours[kColourTableEntries];
};

bool IsPictureHeader(const BITMAPINFOHEADER& header) {
    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    switch (header.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    return header.biWidth > 0 && header.biWidth <= kDibMaxSide && height > 0 && height <= kDibMaxSide &&
           header.biCompression == BI_RGB && header.biClrUsed <= kColourTableEntries;
}

}  // namespace

HBITMAP CreateDibFromInfo(const BITMAPINFO* info, const void* bits) {
    if (info == nullptr || bits == nullptr || !IsPictureHeader(info->bmiHeader)) {
        return nullptr;
    }
    BitmapInfo256 copy{};
    // Reads the full 1064 bytes (40 of header, 256 colours of 4) whatever biClrUsed says, so info
    // must be that large.
    std::memcpy(&copy, info, sizeof copy);
    copy.header.biSize = sizeof(BITMAPINFOHEADER);
    const BITMAPINFOHEADER& header = copy.header;
    // Rounds a row up to whole 32-bit units: 10 pixels at 24 bits are 240 bits, giving 8 units or
    // 32 bytes.
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    // A negative height marks a top-down picture; only its magnitude counts for the size.
    const std::size_t size = stride * static_cast<std::size_t>(std::labs(header.biHeight));
    void* pixels = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&copy), DIB_RGB_COLORS,
                                              &pixels, nullptr, 0);
    if (bitmap == nullptr || pixels == nullptr) {
        if (bitmap != nullptr) {
            ::DeleteObject(bitmap);
        }
        return nullptr;
    }
    std::memcpy(pixels, bits, size);
    ::GdiFlush();
    return bitmap;
}
