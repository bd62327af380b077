// The frame's shape and the places of the picture-in-picture insets, as plain
// arithmetic over rectangles: the frame keeps 4:3 or 16:9, the insets follow
// the "PIP Radio" table, and a moved inset is written back into it.
#pragma once

#include <array>
#include <string>

#include "framework/PortableTypes.h"

// Frame aspect: 0 free, 1 keeps 4:3, 2 keeps 16:9.
constexpr int kFrameAspectFree = 0;
constexpr int kFrameAspect4x3 = 1;
constexpr int kFrameAspect16x9 = 2;

// The frame's rectangle at its aspect: left, top and height kept, the right
// edge computed; a free aspect keeps the rectangle.
RECT FitFrameToAspect(const RECT& frame, int frameAspect);

// The rectangle a drag proposes, made to keep the frame's aspect: dragging the
// top or bottom edge (sizing codes 3 and 6) moves the right edge, any other
// edge or corner moves the bottom.
RECT SizeFrameToAspect(const RECT& proposed, int sizingEdge, int frameAspect);

// One inset's place as fractions of the client area.
struct PipRecord {
    int xn = 0, xd = 1;  // left
    int yn = 0, yd = 1;  // top
    int wn = 1, wd = 1;  // width
    int hn = 1, hd = 1;  // height, used when the source's aspect is unknown
};

constexpr int kPipRecords = 4;
using PipTable = std::array<int, 32>;  // "PIP Radio": 4 records of 8 values

// Record k (0-3) of the table, or of the last record for k outside it.
PipRecord PipRecordAt(const PipTable& table, int k);

// Inset k's rectangle in a client area. The height follows the width for a
// 4:3 (aspect code 2) or 16:9 (code 3) source, else the table. A fraction
// with a denominator of 0 or less adds nothing.
RECT PipRect(const PipRecord& record, const RECT& client, int aspectCode);

// The table record of an inset that the user placed (pixels over the client
// size). False, and the table untouched, for a client area without size.
bool RememberPipRect(PipTable& table, int k, const RECT& inset, const RECT& client);

// A frame or sub window title numbered for the active window: the text after
// the last "#" becomes the number; a title without "#" past its first
// character gets " #" and the number.
std::string NumberedTitle(const std::string& title, int number);
