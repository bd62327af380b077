// Access to a user process's memory from the driver: each call probes the
// range (within the user address space, for reading or for writing) and
// copies under a fault guard, so that a bad address, a page the process
// cannot use or one it frees meanwhile fails the call instead of the system.
// Built by clang (GCC has no __try): every access is a call, since only a
// fault inside a called function is caught.
#pragma once

#include <stddef.h>  // clang's own: the unit is built without a C++ library

namespace tuner {

bool ProbeUserRead(const void* user, size_t size);
bool ProbeUserWrite(void* user, size_t size);
bool ReadUser(const void* user, void* to, size_t size);
bool WriteUser(void* user, const void* from, size_t size);

}  // namespace tuner
