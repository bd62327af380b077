// The capture bridge's side of the query-interface requests, for tests: the
// I2C and GPIO interfaces lead to a bridge behind the tuner seams (such as
// sim/bridge's BridgeModel), the identity question is answered with a
// value per card and the notices are recorded. Either port may be missing,
// as on a device that is only a receiver component.
#pragma once

#include <mutex>
#include <vector>

#include "drivers/kernel/harness/KernelHarness.h"
#include "drivers/tuner/TunerSeams.h"

namespace kharness {

class BridgeAdapter : public BridgeSeam {
public:
    BridgeAdapter(tuner::I2cPort* i2c, tuner::GpioPort* gpio, ULONG identity);
    ~BridgeAdapter();

    NTSTATUS QueryInterface(PDEVICE_OBJECT device, const GUID& type, USHORT size, USHORT version,
                            PINTERFACE buffer) override;

    // The identity question fails from now on.
    void FailIdentity() { m_failIdentity = true; }
    // The notice codes asked, in order (the identity question included).
    std::vector<ULONG> Notices() const;
    // References taken on the I2C interface and not given back yet.
    LONG I2cReferences() const { return m_references; }

private:
    static VOID NTAPI Reference(PVOID context);
    static VOID NTAPI Dereference(PVOID context);
    static NTSTATUS I2cOpen(PVOID argument, BRIDGE_I2C_CONTROL* control);
    static NTSTATUS I2cClose(PVOID argument, BRIDGE_I2C_CONTROL* control);
    static NTSTATUS I2cAccess(PVOID argument, BRIDGE_I2C_CONTROL* control);
    static NTSTATUS GpioOpenClose(PDEVICE_OBJECT pdo, ULONG64 header, ULONG open, BRIDGE_GPIO_CONTROL* control);
    static NTSTATUS GpioAccess(PDEVICE_OBJECT pdo, ULONG64 header, BRIDGE_GPIO_CONTROL* control);
    static BridgeAdapter* ForDevice(PDEVICE_OBJECT pdo);

    NTSTATUS I2cCall(uint32_t (tuner::I2cPort::*entry)(tuner::I2cControl*), BRIDGE_I2C_CONTROL* control);

    tuner::I2cPort* const m_i2c;
    tuner::GpioPort* const m_gpio;
    const ULONG m_identity;
    bool m_failIdentity = false;
    volatile LONG m_references = 0;
    mutable std::mutex m_mutex;
    std::vector<ULONG> m_notices;
    std::vector<PDEVICE_OBJECT> m_devices;
    ULONG m_gpioCookie = 0;
};

}  // namespace kharness
