/*
 * Plays the capture bridge in tests by answering the interface queries of a tuner driver and
 * leading its bus calls into the two tuner ports. A query comes first: it ties the device to its
 * adapter in a global map and fills the caller's record with static entry points. The I2C entries
 * get the adapter back through DeviceArgument, while the GPIO entries, which receive only a
 * device, look it up in that map. One mutex guards the map and the device lists, and each
 * adapter's own mutex guards its notices and GPIO cookie.
 */
#include "drivers/kernel/harness/BridgeAdapter.h"

#include <algorithm>
#include <map>

namespace kharness {
namespace {

constexpr USHORT kI2cInterfaceSize = sizeof(BRIDGE_I2C_INTERFACE);
constexpr USHORT kGpioInterfaceSize = sizeof(BRIDGE_GPIO_INTERFACE);
// The size sits in the low 16 bits and the version in the next 16, so 24 and version 1 give
// 0x10018. The GPIO entries compare a caller's header with this exact value.
constexpr ULONG64 kGpioHeader = kGpioInterfaceSize | (ULONG64(kBridgeInterfaceVersion) << 16);

std::mutex g_adaptersMutex;
std::map<PDEVICE_OBJECT, BridgeAdapter*> g_adapters;

}  // namespace

BridgeAdapter::BridgeAdapter(tuner::I2cPort* i2c, tuner::GpioPort* gpio, ULONG identity)
    : m_i2c(i2c), m_gpio(gpio), m_identity(identity) {}

// The map holds plain pointers, so the adapter has to take its devices out before it goes;
// otherwise ForDevice would hand a later GPIO call a dangling pointer.
BridgeAdapter::~BridgeAdapter() {
    std::lock_guard<std::mutex> lock(g_adaptersMutex);
    for (PDEVICE_OBJECT device : m_devices)
        g_adapters.erase(device);
}

std::vector<ULONG> BridgeAdapter::Notices() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notices;
}

// Gives null for a device that has not yet sent a query through QueryInterface, which the GPIO
// entries turn into STATUS_INVALID_PARAMETER.
BridgeAdapter* BridgeAdapter::ForDevice(PDEVICE_OBJECT pdo) {
    std::lock_guard<std::mutex> lock(g_adaptersMutex);
    const auto found = g_adapters.find(pdo);
    return found == g_adapters.end() ? nullptr : found->second;
}

NTSTATUS BridgeAdapter::QueryInterface(PDEVICE_OBJECT device, const GUID& type, USHORT size, USHORT version,
                                       PINTERFACE buffer) {
    {
        // The device is registered before the request is looked at, so even a refused query makes
        // it known to the GPIO entries. The inner scope releases the map's mutex before m_mutex is
        // taken further down.
        std::lock_guard<std::mutex> lock(g_adaptersMutex);
        g_adapters[device] = this;
        if (std::find(m_devices.begin(), m_devices.end(), device) == m_devices.end())
            m_devices.push_back(device);
    }
    if (!buffer)
        return STATUS_INVALID_PARAMETER;
    // A notice uses the query's buffer as a two-word record and ignores the version. The code is
    // recorded before it is judged, so an identity question that is made to fail still shows up in
    // Notices.
    if (IsEqualGUID(type, GUID_BRIDGE_NOTICE_INTERFACE)) {
        if (size < sizeof(BRIDGE_NOTICE))
            return STATUS_INVALID_PARAMETER;
        auto* notice = reinterpret_cast<BRIDGE_NOTICE*>(buffer);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_notices.push_back(notice->Code);
        }
        // Codes other than the identity question succeed with Answer left as the caller set it.
        if (notice->Code != BRIDGE_NOTICE_IDENTITY)
            return STATUS_SUCCESS;
        if (m_failIdentity)
            return STATUS_UNSUCCESSFUL;
        notice->Answer = m_identity;
        return STATUS_SUCCESS;
    }
    // With no I2C port the test fails and control falls through to STATUS_NOT_SUPPORTED, as if the
    // bridge did not know the interface. The GPIO branch treats its port the same way.
    if (IsEqualGUID(type, GUID_BRIDGE_I2C_INTERFACE) && m_i2c) {
        if (size < kI2cInterfaceSize || version != kBridgeInterfaceVersion)
            return STATUS_INVALID_PARAMETER;
        auto* i2c = reinterpret_cast<BRIDGE_I2C_INTERFACE*>(buffer);
        i2c->Size = kI2cInterfaceSize;
        i2c->Version = kBridgeInterfaceVersion;
        i2c->Context = this;
        i2c->InterfaceReference = Reference;
        i2c->InterfaceDereference = Dereference;
        i2c->Open = I2cOpen;
        i2c->Close = I2cClose;
        i2c->Access = I2cAccess;
        i2c->DeviceArgument = this;
        // The bus hands the interface out referenced.
        Reference(this);
        return STATUS_SUCCESS;
    }
    if (IsEqualGUID(type, GUID_BRIDGE_GPIO_INTERFACE) && m_gpio) {
        if (size < kGpioInterfaceSize || version != kBridgeInterfaceVersion)
            return STATUS_INVALID_PARAMETER;
        auto* gpio = reinterpret_cast<BRIDGE_GPIO_INTERFACE*>(buffer);
        // This record has no reference entries, so nothing is counted here and I2cReferences is
        // unaffected by GPIO queries.
        gpio->Header = kGpioHeader;
        gpio->OpenClose = GpioOpenClose;
        gpio->Access = GpioAccess;
        return STATUS_SUCCESS;
    }
    return STATUS_NOT_SUPPORTED;
}

VOID NTAPI BridgeAdapter::Reference(PVOID context) {
    __atomic_add_fetch(&static_cast<BridgeAdapter*>(context)->m_references, 1, __ATOMIC_SEQ_CST);
}

VOID NTAPI BridgeAdapter::Dereference(PVOID context) {
    __atomic_sub_fetch(&static_cast<BridgeAdapter*>(context)->m_references, 1, __ATOMIC_SEQ_CST);
}

// Copies the driver's record into the port's own type, calls the chosen port method and copies
// back only the cookie, the data byte and the status. Command, flags and clock rate are input
// only, so a port's change to them does not reach the driver.
NTSTATUS BridgeAdapter::I2cCall(uint32_t (tuner::I2cPort::*entry)(tuner::I2cControl*), BRIDGE_I2C_CONTROL* control) {
    tuner::I2cControl call;
    call.command = control->Command;
    call.cookie = control->Cookie;
    call.data = control->Data;
    call.flags = control->Flags;
    call.status = control->Status;
    call.clockRate = control->ClockRate;
    const uint32_t result = (m_i2c->*entry)(&call);
    control->Cookie = call.cookie;
    control->Data = call.data;
    control->Status = call.status;
    return static_cast<NTSTATUS>(result);
}

NTSTATUS BridgeAdapter::I2cOpen(PVOID argument, BRIDGE_I2C_CONTROL* control) {
    return static_cast<BridgeAdapter*>(argument)->I2cCall(&tuner::I2cPort::Open, control);
}

NTSTATUS BridgeAdapter::I2cClose(PVOID argument, BRIDGE_I2C_CONTROL* control) {
    return static_cast<BridgeAdapter*>(argument)->I2cCall(&tuner::I2cPort::Close, control);
}

NTSTATUS BridgeAdapter::I2cAccess(PVOID argument, BRIDGE_I2C_CONTROL* control) {
    return static_cast<BridgeAdapter*>(argument)->I2cCall(&tuner::I2cPort::Access, control);
}

// The GPIO entries know their bridge by the device they are called for;
// the header must be the interface's own first 8 bytes.
NTSTATUS BridgeAdapter::GpioOpenClose(PDEVICE_OBJECT pdo, ULONG64 header, ULONG open,
                                      BRIDGE_GPIO_CONTROL* control) {
    BridgeAdapter* adapter = ForDevice(pdo);
    if (!adapter || header != kGpioHeader || !control)
        return STATUS_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(adapter->m_mutex);
    // Every open raises the cookie, starting at 1, and a close is accepted only with the latest
    // one. After two opens, a close with cookie 1 fails and one with cookie 2 succeeds.
    if (open) {
        control->Cookie = ++adapter->m_gpioCookie;
        control->Status = 0;
        return STATUS_SUCCESS;
    }
    return control->Cookie == adapter->m_gpioCookie ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
}

NTSTATUS BridgeAdapter::GpioAccess(PDEVICE_OBJECT pdo, ULONG64 header, BRIDGE_GPIO_CONTROL* control) {
    BridgeAdapter* adapter = ForDevice(pdo);
    // A read fills Value with all lines and needs no mask; the other commands dereference Mask, so
    // it must be present for them.
    if (!adapter || header != kGpioHeader || !control || !control->Value ||
        (control->Command != BRIDGE_GPIO_READ && !control->Mask))
        return STATUS_INVALID_PARAMETER;
    // Stays false for an unknown command, which therefore reports Status 1 and
    // STATUS_UNSUCCESSFUL, just like a port that refuses.
    bool done = false;
    switch (control->Command) {
    case BRIDGE_GPIO_READ:
        done = adapter->m_gpio->Read(reinterpret_cast<uint32_t*>(control->Value));
        break;
    case BRIDGE_GPIO_WRITE:
        done = adapter->m_gpio->Write(*control->Value, *control->Mask);
        break;
    case BRIDGE_GPIO_OUTPUT_ENABLE:
        done = adapter->m_gpio->EnableOutput(*control->Value, *control->Mask);
        break;
    default:
        break;
    }
    control->Status = done ? 0 : 1;
    return done ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}

}  // namespace kharness
