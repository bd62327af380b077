// What the screen shows of a window: its pixels for tests to look at, or a
// 24-bit BMP file, the pictures window tests leave in the build tree.
#pragma once

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace lumarq::test {

// The screen's pixels under a window, row by row from the top; empty when
// the window has no area or the screen cannot be read.
struct ScreenPixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> colours;

    COLORREF At(int x, int y) const { return colours[static_cast<size_t>(y) * width + x]; }
    size_t Count(COLORREF colour) const {
        size_t count = 0;
        for (COLORREF c : colours) {
            count += c == colour;
        }
        return count;
    }
};

inline ScreenPixels CaptureScreenOf(HWND window) {
    ScreenPixels pixels;
    RECT r{};
    if (!GetWindowRect(window, &r) || r.right <= r.left || r.bottom <= r.top)
        return pixels;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP shot = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = -h;   // top row first
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    std::vector<DWORD> bits(static_cast<size_t>(w) * h);
    if (GetDIBits(memory, shot, 0, static_cast<UINT>(h), bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                  DIB_RGB_COLORS) == h) {
        pixels.width = w;
        pixels.height = h;
        pixels.colours.reserve(bits.size());
        for (DWORD bgr : bits)
            pixels.colours.push_back(RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF));
    }
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// False when the window has no area, the screen cannot be read or the file
// cannot be written.
inline bool SaveWindowShot(HWND window, const std::string& path) {
    const ScreenPixels pixels = CaptureScreenOf(window);
    if (pixels.colours.empty())
        return false;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = pixels.width;
    info.biHeight = pixels.height;   // bottom row first
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const size_t rowBytes = (static_cast<size_t>(pixels.width) * 3 + 3) & ~size_t{3};
    std::vector<char> bits(rowBytes * static_cast<size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        char* row = bits.data() + rowBytes * static_cast<size_t>(pixels.height - 1 - y);
        for (int x = 0; x < pixels.width; ++x) {
            const COLORREF c = pixels.At(x, y);
            row[x * 3] = static_cast<char>(GetBValue(c));
            row[x * 3 + 1] = static_cast<char>(GetGValue(c));
            row[x * 3 + 2] = static_cast<char>(GetRValue(c));
        }
    }
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(bits.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(bits.data(), static_cast<std::streamsize>(bits.size()));
    return static_cast<bool>(out);
}

}  // namespace lumarq::test
