// One found receiver, the element of the device manager's three device
// tables. Each graph keeps a copy of its id, model, kind and instance.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <cstdint>

struct DeviceDescriptor {
    BSTR id;                // identifier text of the id-table row that matched; owned by the table
    int32_t model;          // model code
    int32_t kind;           // device kind bit
    char firstText[260];    // one of the two texts holds the slot text, the other a blank
    char secondText[260];
    int32_t instance;       // earlier devices with the same id in the same table
};

static_assert(sizeof(void*) == 4, "DeviceDescriptor is the 32-bit viewer's record");
static_assert(sizeof(DeviceDescriptor) == 536);
static_assert(offsetof(DeviceDescriptor, id) == 0);
static_assert(offsetof(DeviceDescriptor, model) == 4);
static_assert(offsetof(DeviceDescriptor, kind) == 8);
static_assert(offsetof(DeviceDescriptor, firstText) == 12);
static_assert(offsetof(DeviceDescriptor, secondText) == 272);
static_assert(offsetof(DeviceDescriptor, instance) == 532);
