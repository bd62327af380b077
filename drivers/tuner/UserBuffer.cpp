#include "drivers/tuner/UserBuffer.h"

// The kernel's probes raise an exception for a range outside the user
// address space; memcpy faults on a page that is not there.
extern "C" {
void ProbeForRead(const volatile void* address, size_t length, unsigned long alignment);
void ProbeForWrite(volatile void* address, size_t length, unsigned long alignment);
void* memcpy(void* to, const void* from, size_t size);
}

namespace tuner {

namespace {

constexpr unsigned long kByteAligned = 1;
constexpr int kHandleFault = 1;

}  // namespace

bool ProbeUserRead(const void* user, size_t size) {
    __try {
        ProbeForRead(user, size, kByteAligned);
    } __except (kHandleFault) {
        return false;
    }
    return true;
}

bool ProbeUserWrite(void* user, size_t size) {
    __try {
        ProbeForWrite(user, size, kByteAligned);
    } __except (kHandleFault) {
        return false;
    }
    return true;
}

bool ReadUser(const void* user, void* to, size_t size) {
    __try {
        ProbeForRead(user, size, kByteAligned);
        memcpy(to, user, size);
    } __except (kHandleFault) {
        return false;
    }
    return true;
}

bool WriteUser(void* user, const void* from, size_t size) {
    __try {
        ProbeForWrite(user, size, kByteAligned);
        memcpy(user, from, size);
    } __except (kHandleFault) {
        return false;
    }
    return true;
}

}  // namespace tuner
