// The renderer's canvas on a Win32 drawing context: cell backgrounds as
// filled rectangles, runs as lines of a one-pixel solid pen (the previous
// pen is restored after each run).
#pragma once

#include <windows.h>

#include "teletext/GlyphCanvas.h"

namespace teletext {

class CDcCanvas : public CGlyphCanvas {
public:
    explicit CDcCanvas(HDC dc) : m_dc(dc) {}
    void FillRect(int left, int top, int width, int height, Rgb colour) override;
    void DrawRun(int x0, int x1, int y, Rgb colour) override;

private:
    HDC m_dc;
};

}  // namespace teletext
