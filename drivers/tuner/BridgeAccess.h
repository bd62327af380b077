// The tuner device's side of the capture bridge: query-interface requests to
// the physical device object below it, the I2C and GPIO interfaces as the
// plain core's ports, and the bridge's receiver component, told of each
// retune. Kernel code.
#pragma once

#include "drivers/kernel/BridgeInterfaces.h"
#include "drivers/tuner/TunerDevice.h"
#include "drivers/tuner/TunerSeams.h"

namespace brastune {

// One IRP_MN_QUERY_INTERFACE to target, answered into buffer (size bytes,
// which the caller has filled); the IRP's status.
NTSTATUS QueryBridge(PDEVICE_OBJECT target, const GUID& type, USHORT size, void* buffer);

// The bridge's identity answer of a device: false when the query fails.
bool AskIdentity(PDEVICE_OBJECT target, ULONG* identity);

class BridgeI2cPort : public tuner::I2cPort {
public:
    // Present when the open, close and access entries are all given.
    bool Query(PDEVICE_OBJECT pdo);

    uint32_t Open(tuner::I2cControl* control) override;
    uint32_t Close(tuner::I2cControl* control) override;
    uint32_t Access(tuner::I2cControl* control) override;

private:
    uint32_t Call(PBRIDGE_I2C_ENTRY entry, tuner::I2cControl* control);

    BRIDGE_I2C_INTERFACE m_interface;
};

class BridgeGpioPort : public tuner::GpioPort {
public:
    bool Query(PDEVICE_OBJECT pdo);

    bool Read(uint32_t* lines) override;
    bool Write(uint32_t value, uint32_t mask) override;
    bool EnableOutput(uint32_t value, uint32_t mask) override;

private:
    // A complete open, access and close.
    bool Run(ULONG command, ULONG mask, ULONG* value);

    PDEVICE_OBJECT m_pdo = nullptr;
    BRIDGE_GPIO_INTERFACE m_interface;
};

// The receiver component whose identity answer equals the tuner's, looked
// up while none is known; its file object stays referenced until the end.
class ReceiverComponent : public tuner::ReceiverNotices {
public:
    explicit ReceiverComponent(ULONG identity) : m_identity(identity) {}
    ~ReceiverComponent();
    ReceiverComponent(const ReceiverComponent&) = delete;
    ReceiverComponent& operator=(const ReceiverComponent&) = delete;

    bool FindComponent() override;
    void Notify(uint32_t code) override;

private:
    bool TryLink(PWSTR link);

    ULONG m_identity;
    PFILE_OBJECT m_file = nullptr;
    PDEVICE_OBJECT m_device = nullptr;
};

}  // namespace brastune
