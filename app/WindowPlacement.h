// Stored window positions ("PlayWindowPos", "PanelPos", "EpgWindowPos") and
// where the frame goes from one: plain rules, no window involved.
#pragma once

#include "framework/PortableTypes.h"
#include "framework/String.h"

// Position texts: top, bottom, left, right and a flag, separated by commas.
// False when one of the first four values is not followed by a comma at a
// position above 0; the rectangle is then partly filled.
BOOL ParseWindowPos(const char* text, RECT& rect, int& flag);
CString FormatWindowPos(const RECT& rect, int flag);

struct DesktopSize {
    int width;
    int height;
};

// A stored rectangle may be used as it is when it is not empty and lies on
// the desktop: top below bottom, left below right, top at least -19 and
// below the desktop height minus 30, bottom above 0, left below the desktop
// width, right above 0, width and height below the desktop's.
bool IsPlaceableOnDesktop(const RECT& rect, const DesktopSize& desktop);

struct FramePlacement {
    enum class Kind { Centre, Move, Maximise };
    Kind kind = Kind::Centre;
    RECT rect = {};   // Move: where; Maximise: the normal rectangle
};

// The frame from "PlayWindowPos": a flag of 1 or more maximises, keeping the
// rectangle as the normal one; a parsed, placeable rectangle moves the
// frame; anything else centres it.
FramePlacement ChooseFramePlacement(const char* text, const DesktopSize& desktop);
