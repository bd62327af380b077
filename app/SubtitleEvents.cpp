/*
 * Connects the splitter's callbacks to waitable events, one pair for each slot. A callback
 * receives no slot number, so a template makes a separate function for each slot and
 * RenderCallbackOf picks it from a table. Creating, closing, signalling and looking up events all
 * take the same lock, so a callback never signals a handle that is being closed here.
 */
#include "app/SubtitleEvents.h"

#include <mutex>
#include <utility>

namespace subtitles {

namespace {

// Guards the handles against a callback that runs on the splitter's thread
// while the window thread makes the events again.
std::mutex g_eventsLock;
HANDLE g_hSubtitleEvents[kSlotCount] = {};

// The slot is a compile-time constant, which ties each instance to one event. The splitter's own
// argument is ignored.
template <int slot>
int WINAPI SubtitleRenderCallback(int) {
    std::lock_guard<std::mutex> lock(g_eventsLock);
    if (g_hSubtitleEvents[slot] != nullptr) {
        ::SetEvent(g_hSubtitleEvents[slot]);
    }
    return 0;
}

template <int... slots>
constexpr SplitterSubtitleCallback kCallbacks[] = {&SubtitleRenderCallback<slots>...};

template <std::size_t... slots>
constexpr const SplitterSubtitleCallback* CallbacksFor(std::index_sequence<slots...>) {
    return kCallbacks<int(slots)...>;
}

void CloseLocked() {
    for (HANDLE& event : g_hSubtitleEvents) {
        if (event != nullptr) {
            ::CloseHandle(event);
            // Cleared so that a late callback finds null and does nothing, and a second close
            // skips the slot.
            event = nullptr;
        }
    }
}

}  // namespace

BOOL CreateRenderEvents() {
    std::lock_guard<std::mutex> lock(g_eventsLock);
    CloseLocked();
    BOOL made = TRUE;
    for (HANDLE& event : g_hSubtitleEvents) {
        // Manual reset: once set, the event stays signalled until it is reset explicitly.
        event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        made = made && event != nullptr;
    }
    return made;
}

void CloseRenderEvents() {
    std::lock_guard<std::mutex> lock(g_eventsLock);
    CloseLocked();
}

HANDLE GetRenderEvent(int slot) {
    if (slot < 0 || slot >= kSlotCount) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_eventsLock);
    // The lock covers the lookup alone. The handle stays owned here and becomes invalid at the
    // next create or close.
    return g_hSubtitleEvents[slot];
}

SplitterSubtitleCallback RenderCallbackOf(int slot) {
    if (slot < 0 || slot >= kSlotCount) {
        return nullptr;
    }
    return CallbacksFor(std::make_index_sequence<kSlotCount>())[slot];
}

}  // namespace subtitles
