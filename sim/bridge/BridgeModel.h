// The satellite card's capture bridge as the tuner driver meets it: an I2C
// bus with the MB86A16 demodulator at 0x10 and the board EEPROM at 0xA0, and
// the GPIO lines of the LNB supply and polarisation. Behind it sits a dish
// whose LNB receives the satellite multiplexes of a broadcast description.
//
// The demodulator model reads what was written: the frequency, offset and
// symbol-rate registers give the intermediate frequency and rate it listens
// at; supply, polarisation, 22 kHz tone, the DiSEqC switch port and the LNB's
// oscillators turn that into the RF. Its level register (0x37) peaks at a
// QPSK carrier of that polarisation and falls off over one symbol rate to
// each side, and drops when the rate is off; restarted near the carrier at
// its rate it locks (0x0D, 0x26) and reports strength (0x15), frequency
// error (0x0E/0F) and power (0x45/46). Failures can be injected per open or
// per register.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "drivers/tuner/TunerSeams.h"
#include "sim/broadcast/Broadcast.h"

namespace sim {

struct DishSetup {
    uint32_t lowOscillatorKhz = 9750000;
    uint32_t highOscillatorKhz = 10600000;  // with the 22 kHz tone
    uint32_t switchPort = 0;  // 0: the LNB is wired straight; 1 to 4: the port of a committed switch
};

class BridgeModel : public tuner::I2cPort, public tuner::GpioPort {
public:
    static constexpr uint8_t kDemodulatorAddress = 0x10;
    static constexpr uint8_t kEepromAddress = 0xA0;

    struct Counters {
        uint32_t opens = 0;        // successful ones
        uint32_t accesses = 0;     // byte accesses
        uint32_t registerWrites = 0;
        uint32_t registerReads = 0;
        uint32_t gpioCalls = 0;
    };

    BridgeModel(const Broadcast& broadcast, const DishSetup& dish, const uint8_t (&mac)[6]);

    uint32_t Open(tuner::I2cControl* control) override;
    uint32_t Close(tuner::I2cControl* control) override;
    uint32_t Access(tuner::I2cControl* control) override;

    bool Read(uint32_t* lines) override;
    bool Write(uint32_t value, uint32_t mask) override;
    bool EnableOutput(uint32_t value, uint32_t mask) override;

    // The next count opens fail.
    void FailOpens(uint32_t count);
    // Every write to (or read of) the register fails until cleared.
    void FailRegisterWrites(uint8_t address, uint8_t reg);
    void FailRegisterReads(uint8_t address, uint8_t reg);
    void ClearFailures();
    // Called (outside the model's lock) at the next write of the register.
    void OnRegisterWrite(uint8_t reg, std::function<void()> hook);

    Counters Counts() const;
    // The DiSEqC messages the demodulator's controller sent, in order.
    std::vector<std::vector<uint8_t>> DiseqcMessages() const;
    bool LnbPowered() const;
    bool Horizontal() const;
    bool ToneOn() const;
    // The whole MHz the frequency registers tune the demodulator to.
    int64_t TunedMhz() const;

private:
    enum class BusState { Idle, Register, Data, ReadReady };

    struct Reception {
        const Mux* carrier = nullptr;
        int64_t deltaKhz = 0;         // RF minus the carrier's frequency
        int64_t carrierIfKhz = 0;
        double rateKsps = 0;
        int64_t clock = 0;
        int64_t tunedMhz = 0;
    };

    bool LnbPoweredLocked() const;
    bool HorizontalLocked() const;
    bool ToneOnLocked() const;
    Reception ReceptionLocked() const;
    int Level(const Reception& reception) const;
    bool Locked(const Reception& reception) const;
    uint8_t ReadDemodulatorLocked(uint8_t reg) const;
    void WriteDemodulatorLocked(uint8_t reg, uint8_t value);
    bool Fails(const std::vector<uint16_t>& list, uint8_t address, uint8_t reg) const;

    const Broadcast& m_broadcast;
    const DishSetup m_dish;
    mutable std::mutex m_mutex;

    uint8_t m_demodulator[256] = {};
    uint8_t m_eeprom[256] = {};
    uint32_t m_gpioOutputs = 0;  // lines enabled as outputs
    uint32_t m_gpioValues = 0;
    uint32_t m_switchPort = 0;   // last committed port, 0 before any
    bool m_acquiring = false;    // restarted since the last tuning change

    BusState m_state = BusState::Idle;
    uint8_t m_address = 0;
    uint8_t m_pointer[128] = {};  // register pointer per device
    uint32_t m_nextCookie = 0;
    uint32_t m_failOpens = 0;
    std::vector<uint16_t> m_failWrites;  // address << 8 | register
    std::vector<uint16_t> m_failReads;
    uint8_t m_hookRegister = 0;
    std::function<void()> m_hook;

    Counters m_counters;
    std::vector<std::vector<uint8_t>> m_diseqc;
};

}  // namespace sim
