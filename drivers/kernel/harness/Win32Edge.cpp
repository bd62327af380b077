/*
 * Wraps Win32 exceptions, page queries and threads in plain C++ types. A thread handle travels as
 * void*: StartThread hands it out, WaitThread blocks on it and CloseThread releases it, in that
 * order.
 */
#include "drivers/kernel/harness/Win32Edge.h"

#include <windows.h>

namespace kharness::win32 {

void RaiseStatus(uint32_t status) {
    RaiseException(status, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    // A non-continuable exception never returns here.
    __builtin_unreachable();
}

bool RangeAccessible(const void* address, size_t size, bool write) {
    const auto start = reinterpret_cast<uintptr_t>(address);
    const uintptr_t end = start + size;
    // A sum that wraps past the top of the address space is refused. A size of zero skips the loop
    // and passes for any address.
    if (end < start)
        return false;
    const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    const DWORD readable = writable | PAGE_READONLY | PAGE_EXECUTE_READ;
    uintptr_t at = start;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info;
        if (!VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof(info)))
            return false;
        if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) ||
            !(info.Protect & (write ? writable : readable)))
            return false;
        // Jumps to the end of the region, so a range that spans several has each one checked.
        at = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

namespace {

struct ThreadStart {
    void (*entry)(void*);
    void* context;
};

DWORD WINAPI RunThread(void* parameter) {
    const ThreadStart start = *static_cast<ThreadStart*>(parameter);
    // Copied and freed before entry runs, since entry may end in ExitCurrentThread and never
    // return here.
    delete static_cast<ThreadStart*>(parameter);
    start.entry(start.context);
    return 0;
}

}  // namespace

void* StartThread(void (*entry)(void*), void* context) {
    auto* start = new ThreadStart{entry, context};
    HANDLE thread = CreateThread(nullptr, 0, RunThread, start, 0, nullptr);
    // RunThread will not run, so the block is still owned here.
    if (!thread)
        delete start;
    return thread;
}

void WaitThread(void* thread) {
    WaitForSingleObject(static_cast<HANDLE>(thread), INFINITE);
}

void CloseThread(void* thread) {
    CloseHandle(static_cast<HANDLE>(thread));
}

void ExitCurrentThread() {
    ExitThread(0);
}

}  // namespace kharness::win32
