// The few Win32 calls the harness needs, kept apart from the kernel headers
// (the two sets of declarations do not build in one unit).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kharness::win32 {

// Raises a structured exception with the status, as the kernel's probes do.
[[noreturn]] void RaiseStatus(uint32_t status);
// Whether every byte of the range is committed memory the caller may read
// (or write).
bool RangeAccessible(const void* address, size_t size, bool write);

// A real thread running entry(context); its handle.
void* StartThread(void (*entry)(void*), void* context);
void WaitThread(void* thread);
void CloseThread(void* thread);
// Ends the calling thread (started by StartThread) at once.
[[noreturn]] void ExitCurrentThread();

}  // namespace kharness::win32
