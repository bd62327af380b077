// comctl32's flat scroll bars. The import library lacks them, so they are
// looked up in comctl32 by name on first use; where comctl32 has none, every
// call fails (FALSE, 0, E_NOTIMPL) and the window keeps its plain bars.
#pragma once

#include <windows.h>

namespace fw {

// Whether comctl32 offers the flat scroll bars at all.
bool HasFlatScrollBars();

BOOL InitializeFlatSB(HWND window);
HRESULT UninitializeFlatSB(HWND window);
// bar: SB_HORZ, SB_VERT or SB_BOTH; arrows: ESB_ flags.
BOOL FlatSB_EnableScrollBar(HWND window, int bar, UINT arrows);
BOOL FlatSB_ShowScrollBar(HWND window, int bar, BOOL show);
BOOL FlatSB_SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw);
BOOL FlatSB_GetScrollRange(HWND window, int bar, int* minPos, int* maxPos);
// The previous position; 0 on failure.
int FlatSB_SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
int FlatSB_GetScrollPos(HWND window, int bar);

}  // namespace fw
