// The subtitle render events: one per device slot, set by that slot's
// splitter callback when a subtitle page is ready, waited on by the
// subtitle drawing. The splitter's callback carries no context, so each slot
// has a callback of its own and the events are process-wide.
#pragma once

#include <windows.h>

#include "lumarq/SplitterInterfaces.h"

namespace subtitles {

constexpr int kSlotCount = 5;

// Closes the events made before, then makes one unnamed manual-reset event
// per slot, not signalled. FALSE when an event could not be made (the slot
// then has none).
BOOL CreateRenderEvents();
// Closes every slot's event.
void CloseRenderEvents();
// The slot's event; null outside the slots or when it has none.
HANDLE GetRenderEvent(int slot);

// The callback for the splitter of the slot: sets that slot's event only.
// Null outside the slots.
SplitterSubtitleCallback RenderCallbackOf(int slot);

}  // namespace subtitles
