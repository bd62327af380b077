// Stored frame rectangles of the viewer.
#include "ViewerLayout.h"

namespace teletext {

// Works from the rectangle's edge differences with strict comparisons, so on a desktop 1024 high a
// top of 993 still passes and 994 fails.
bool IsUsableFrameRect(const StoredRect& rect, int desktopWidth, int desktopHeight) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    return width > 0 && height > 0 && rect.top >= -19 && rect.top < desktopHeight - 30 && rect.bottom > 0 &&
           rect.left < desktopWidth && rect.right > 0 && width < desktopWidth && height < desktopHeight;
}

}  // namespace teletext
