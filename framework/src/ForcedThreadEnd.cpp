#include "framework/ForcedThreadEnd.h"

#include <cstdio>

namespace lumarq {
namespace {

// Each module links its own copy of this code; the count lives in a small
// mapping named after the process, so every module adds to the same word.
volatile LONG* ProcessCounter() {
    static volatile LONG* counter = [] {
        char name[64];
        std::snprintf(name, sizeof(name), "Local\\LumarqForcedThreadEnds.%lu",
                      static_cast<unsigned long>(GetCurrentProcessId()));
        // The handle is kept for the life of the module, which keeps the
        // mapping alive for the others.
        HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                           sizeof(LONG), name);
        if (!mapping)
            return static_cast<volatile LONG*>(nullptr);
        void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LONG));
        if (!view)
            CloseHandle(mapping);
        return static_cast<volatile LONG*>(view);
    }();
    return counter;
}

}  // namespace

BOOL ForceEndThread(HANDLE thread, DWORD exitCode, const char* who) {
    char text[200];
    std::snprintf(text, sizeof(text), "%s did not stop when asked: ended by force\n",
                  who ? who : "thread");
    OutputDebugStringA(text);
    if (volatile LONG* counter = ProcessCounter())
        InterlockedIncrement(counter);
    return TerminateThread(thread, exitCode);
}

LONG ForcedThreadEndCount() {
    volatile LONG* counter = ProcessCounter();
    return counter ? InterlockedCompareExchange(counter, 0, 0) : -1;
}

}  // namespace lumarq
