// Writes the first image of a picture as a Windows bitmap file: 24 bits a
// pixel, bottom-up, rows padded to four bytes, alpha dropped, every field
// written in little-endian order.
#pragma once

#include <cstdint>
#include <vector>

#include "TextPicture.h"

namespace imagegen {

std::vector<uint8_t> MakeBmpFile(const TextPicture& picture);

}  // namespace imagegen
