/*
 * Forwards flat scroll bar calls to comctl32.dll, whose functions are looked up by name at run
 * time rather than linked. The first call to a wrapper or to HasFlatScrollBars fills one shared
 * table, which stays unchanged afterwards. Each wrapper takes its pointer from that table and
 * returns a failure value or 0 if the function was not found. Callers can ask HasFlatScrollBars
 * first to learn whether the whole set is there.
 */
#include "framework/FlatScrollBar.h"

namespace fw {
namespace {

using InitializeFn = BOOL(WINAPI*)(HWND);
using UninitializeFn = HRESULT(WINAPI*)(HWND);
using EnableFn = BOOL(WINAPI*)(HWND, int, UINT);
using ShowFn = BOOL(WINAPI*)(HWND, int, BOOL);
using SetRangeFn = BOOL(WINAPI*)(HWND, int, int, int, BOOL);
using GetRangeFn = BOOL(WINAPI*)(HWND, int, int*, int*);
using SetPosFn = int(WINAPI*)(HWND, int, int, BOOL);
using GetPosFn = int(WINAPI*)(HWND, int);

// The null defaults matter: if the library cannot be loaded, the table is returned as it stands,
// and the wrappers test for null.
struct FlatScrollBarEntries {
    InitializeFn initialize = nullptr;
    UninitializeFn uninitialize = nullptr;
    EnableFn enable = nullptr;
    ShowFn show = nullptr;
    SetRangeFn setRange = nullptr;
    GetRangeFn getRange = nullptr;
    SetPosFn setPos = nullptr;
    GetPosFn getPos = nullptr;
};

template <typename Fn>
void Look(HMODULE library, const char* name, Fn& entry) {
    // The detour through void* avoids a direct cast between unlike function pointer types. A name
    // that is not found stores null.
    entry = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

const FlatScrollBarEntries& Entries() {
    // The program links comctl32, so the library stays loaded for its life.
    static const FlatScrollBarEntries entries = [] {
        FlatScrollBarEntries found;
        // A library that is already loaded is used without raising its reference count;
        // LoadLibraryA is only the fallback.
        HMODULE library = ::GetModuleHandleA("comctl32.dll");
        if (library == nullptr)
            library = ::LoadLibraryA("comctl32.dll");
        if (library == nullptr)
            return found;
        Look(library, "InitializeFlatSB", found.initialize);
        Look(library, "UninitializeFlatSB", found.uninitialize);
        Look(library, "FlatSB_EnableScrollBar", found.enable);
        Look(library, "FlatSB_ShowScrollBar", found.show);
        Look(library, "FlatSB_SetScrollRange", found.setRange);
        Look(library, "FlatSB_GetScrollRange", found.getRange);
        Look(library, "FlatSB_SetScrollPos", found.setPos);
        Look(library, "FlatSB_GetScrollPos", found.getPos);
        return found;
    }();
    return entries;
}

}  // namespace

// One missing function makes the answer false, so a caller does not start with flat bars and then
// find a step unavailable.
bool HasFlatScrollBars() {
    const FlatScrollBarEntries& e = Entries();
    return e.initialize && e.uninitialize && e.enable && e.show && e.setRange && e.getRange && e.setPos &&
           e.getPos;
}

BOOL InitializeFlatSB(HWND window) {
    auto fn = Entries().initialize;
    return fn != nullptr ? fn(window) : FALSE;
}

HRESULT UninitializeFlatSB(HWND window) {
    auto fn = Entries().uninitialize;
    // E_NOTIMPL tells a missing function apart from an error that the library itself reports.
    return fn != nullptr ? fn(window) : E_NOTIMPL;
}

BOOL FlatSB_EnableScrollBar(HWND window, int bar, UINT arrows) {
    auto fn = Entries().enable;
    return fn != nullptr ? fn(window, bar, arrows) : FALSE;
}

BOOL FlatSB_ShowScrollBar(HWND window, int bar, BOOL show) {
    auto fn = Entries().show;
    return fn != nullptr ? fn(window, bar, show) : FALSE;
}

BOOL FlatSB_SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
    auto fn = Entries().setRange;
    return fn != nullptr ? fn(window, bar, minPos, maxPos, redraw) : FALSE;
}

BOOL FlatSB_GetScrollRange(HWND window, int bar, int* minPos, int* maxPos) {
    auto fn = Entries().getRange;
    return fn != nullptr ? fn(window, bar, minPos, maxPos) : FALSE;
}

// The 0 for a missing function can also be a real position, so the result alone does not show
// whether the call worked.
int FlatSB_SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
    auto fn = Entries().setPos;
    return fn != nullptr ? fn(window, bar, pos, redraw) : 0;
}

int FlatSB_GetScrollPos(HWND window, int bar) {
    auto fn = Entries().getPos;
    return fn != nullptr ? fn(window, bar) : 0;
}

}  // namespace fw
