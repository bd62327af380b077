/*
 * Loads a bitmap file through GDI, selects it into a memory device context and reads one pixel
 * there. The results are written only after the pixel was read, so a failure leaves the caller's
 * integers as they were.
 */
#include "setup/library/BitmapColour.h"

#include <windows.h>

namespace setup {

bool ReadTopLeftColour(const char* path, int* red, int* green, int* blue) {
    if (!path || !red || !green || !blue)
        return false;
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE));
    if (!bitmap)
        return false;
    bool read = false;
    BITMAP info = {};
    if (GetObjectA(bitmap, sizeof(info), &info) == sizeof(info) && info.bmWidth != 0 && info.bmHeight != 0) {
        HDC dc = CreateCompatibleDC(nullptr);
        if (dc) {
            HGDIOBJ previous = SelectObject(dc, bitmap);
            const COLORREF colour = GetPixel(dc, 0, 0);
            // A bitmap should not be deleted while selected into a device context, so the previous
            // one goes back first.
            SelectObject(dc, previous);
            DeleteDC(dc);
            if (colour != CLR_INVALID) {
                *red = GetRValue(colour);
                *green = GetGValue(colour);
                *blue = GetBValue(colour);
                read = true;
            }
        }
    }
    DeleteObject(bitmap);
    return read;
}

}  // namespace setup
