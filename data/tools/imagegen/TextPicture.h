// Pictures kept as text: a palette of one-character names and rows of those
// characters. The build turns them into the icons and cursors the package
// ships, so no binary picture is kept in the repository.
//
//   # comment
//   kind icon            (or: kind cursor <hotspot x> <hotspot y>)
//   colour . 00000000    (name, then RRGGBBAA in hex; 00 alpha is transparent)
//   colour k 101820FF
//   image 16 16          (width height, then exactly `height` row lines)
//   row ................
//
// Every image of a file shares the palette and the kind.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace imagegen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct TextImage {
    int width = 0;
    int height = 0;
    // Top row first, width * height pixels.
    std::vector<Rgba> pixels;
};

struct TextPicture {
    bool isCursor = false;
    int hotspotX = 0;
    int hotspotY = 0;
    std::vector<TextImage> images;
};

// Reads a picture; throws std::runtime_error naming the line of the first
// fault (unknown colour, short row, missing rows, size out of 1..256).
TextPicture ReadTextPicture(std::istream& in);

}  // namespace imagegen
