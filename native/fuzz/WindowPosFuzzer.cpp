// Stored window positions as the viewer reads them: any text gives a
// placement, and only a placeable rectangle moves a window.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/WindowPlacement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const DesktopSize desktop{1280, 1024};
    const FramePlacement placement = ChooseFramePlacement(text.c_str(), desktop);
    if (placement.kind == FramePlacement::Kind::Move && !IsPlaceableOnDesktop(placement.rect, desktop))
        std::abort();
    return 0;
}
