// Brastune loaded into the kernel harness, one card below it: the bridge
// model behind the bridge's query-interface answers, the device added and
// started, a satellite filter and its antenna pin open. Plain types only, so
// that user-mode test code (with windows.h) can drive it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/bridge/BridgeModel.h"

namespace tunertest {

struct RigSetup {
    uint8_t mac[6] = {0x00, 0x0E, 0xA0, 0x46, 0x30, 0x01};
    uint32_t dishSwitchPort = 0;  // the committed switch port the dish hangs on, 0 none
    std::vector<uint8_t> tsGenSimulator;  // the DriverData value's data, none when empty
    // What the bridge lends.
    bool i2c = true;
    bool gpio = true;
    bool identity = true;
    // Open the DVB-T emulation filter (the second factory) instead of the
    // satellite one.
    bool emulationFilter = false;
};

class BrastuneRig {
public:
    static constexpr uint32_t kIdentity = 0x4630;

    explicit BrastuneRig(const RigSetup& setup = {});
    ~BrastuneRig();
    BrastuneRig(const BrastuneRig&) = delete;
    BrastuneRig& operator=(const BrastuneRig&) = delete;

    // Each step of the set-up succeeded.
    bool Ready() const;
    // The NTSTATUS of the device's add.
    int32_t AddStatus() const;
    // The medium Id of the transport pin of the first filter factory.
    uint32_t TransportMediumId() const;
    // Every factory's transport pin has KSPINNAME_BDA_TRANSPORT as its name
    // and its category.
    bool TransportPinsNamed() const;
    // The antenna pin's file object, for the request tunnel.
    void* AntennaPin();
    sim::BridgeModel& Bridge();
    uint64_t VirtualTimeMs() const;
    size_t FilterFactories() const;
    // The DriverData "TSGenSimulator" value as the registry holds it.
    bool TsGenSimulatorValue(std::vector<uint8_t>* data) const;
    // The tuner's own device interfaces registered on the card and enabled.
    size_t EnabledInterfaces() const;

    // The antenna pin's state (KSSTATE); the NTSTATUS.
    int32_t SetPinState(int state);
    // The device's power state (DEVICE_POWER_STATE); the NTSTATUS.
    int32_t SetPower(int state);
    // The lines the driver wrote with DbgPrint, in order.
    std::vector<std::string> DebugLines() const;
    // System threads the driver started, and handles it made that the
    // calling process could see (without OBJ_KERNEL_HANDLE).
    uint32_t SystemThreadsStarted() const;
    uint32_t ProcessHandlesMade() const;
    // A word property of node 0 (RF tuner) or 1 (demodulator) set through
    // the antenna pin; the NTSTATUS.
    enum class NodeSet { LnbInfo, FrequencyFilter, DigitalDemodulator };
    int32_t SetNodeWord(uint32_t node, NodeSet set, uint32_t id, uint32_t value);
    // The RF node's LNB oscillators and switch frequency, kHz.
    int32_t SetLnb(uint32_t lowKhz, uint32_t highKhz, uint32_t switchKhz);
    // A change transaction of frequency (kHz), polarity and symbol rate; the
    // commit's NTSTATUS.
    int32_t Tune(uint32_t kHz, int32_t polarity, uint32_t symbolRate);
    // The same on the emulation filter, whose tuner node knows only the
    // frequency (a terrestrial one, kHz).
    int32_t TuneTerrestrial(uint32_t kHz);
    // The RF node's frequency as the filter reports it; *status gets the
    // NTSTATUS.
    uint32_t Frequency(int32_t* status);
    // A signal statistic of the demodulator node (0 strength, 1 quality,
    // 2 present, 3 locked); *status gets the NTSTATUS.
    uint32_t Statistic(uint32_t id, int32_t* status);

    // A receiver component of the bridge (interface link holding linkText)
    // answering the identity question with identity; its index.
    size_t AddReceiverComponent(uint32_t identity, const wchar_t* linkText);
    // The notice codes it was sent, the identity question included.
    std::vector<uint32_t> ComponentNotices(size_t index) const;
    // File objects opened on it and still referenced.
    uint32_t ComponentFilesOpen(size_t index) const;

    // Closes the pin and filter, removes the device and unloads the driver;
    // what the driver left in the pool ("" when nothing).
    std::string Unload();

    // The caller check of the privileged requests answers this.
    static void SetAdministrator(bool administrator);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace tunertest
