// The colour of the top-left pixel of a bitmap file, which the installer
// takes for the background of its screens.
#pragma once

namespace setup {

// Stores the red, green and blue bytes of pixel (0, 0) of the bitmap file;
// false, storing nothing, when the file cannot be loaded as a bitmap or has
// no pixels, or a pointer is null.
bool ReadTopLeftColour(const char* path, int* red, int* green, int* blue);

}  // namespace setup
