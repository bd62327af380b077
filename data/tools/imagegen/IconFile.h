// Writes a picture as a Windows icon or cursor file: a directory of images,
// each a 32-bit bottom-up DIB followed by its 1-bit AND mask, every field
// written in little-endian order.
#pragma once

#include <cstdint>
#include <vector>

#include "TextPicture.h"

namespace imagegen {

std::vector<uint8_t> MakeIconFile(const TextPicture& picture);

}  // namespace imagegen
