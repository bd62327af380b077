// The harness's request entry for units that cannot include the kernel
// headers (user-mode code with windows.h): a file object is opaque there.
#pragma once

#include <cstdint>

namespace kharness::calls {

struct CallReply {
    int32_t status;  // NTSTATUS
    uint64_t information;
};

// IRP_MJ_DEVICE_CONTROL with METHOD_NEITHER buffers to the file object's
// device, from a user-mode program of the bitness given.
CallReply DeviceControl(void* fileObject, uint32_t code, void* input, uint32_t inputSize, void* output,
                        uint32_t outputSize, bool from32bitProgram);

}  // namespace kharness::calls
