// The kernel declarations of the MinGW kit, for the drivers' shells.
#pragma once

// The kit's wdm.h defines these two for itself; in C++ its copies clash with
// the compiler intrinsics of the same names, so those are kept out.
#define __INTRINSIC_DEFINED_InterlockedBitTestAndSet
#define __INTRINSIC_DEFINED_InterlockedBitTestAndReset
#include <ddk/wdm.h>
