/*
 * Simulates a satellite receiver at register level. Access decodes the bus byte by byte into
 * register reads and writes; tuning and DiSEqC writes change the stored state, and the GPIO calls
 * set supply and polarisation. Nothing is computed at write time: each demodulator read derives
 * the reception afresh from registers, lines, switch port and dish, then turns it into level, lock
 * and error values. One mutex guards all changing state, and methods ending in Locked, like Level
 * and Fails, expect the caller to hold it.
 */
#include "sim/bridge/BridgeModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sim {

namespace {

constexpr uint32_t kLineSupply = 0x10;       // low = on
constexpr uint32_t kLinePolarisation = 0x02; // high = horizontal
constexpr uint32_t kFlagStop = 0x02;
// Levels run from this floor to kPeakLevel, so they fit the one-byte level register.
constexpr int kNoiseLevel = 10;
constexpr int kPeakLevel = 120;

}  // namespace

// The broadcast is kept by reference and must outlive the model. The MAC address lands in EEPROM
// bytes 8 to 13.
BridgeModel::BridgeModel(const Broadcast& broadcast, const DishSetup& dish, const uint8_t (&mac)[6])
    : m_broadcast(broadcast), m_dish(dish) {
    std::copy(mac, mac + 6, m_eeprom + 8);
}

uint32_t BridgeModel::Open(tuner::I2cControl* control) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An injected failure uses up one of the count and leaves the bus state and the opens counter
    // untouched.
    if (m_failOpens > 0) {
        --m_failOpens;
        control->status = 1;
        return 1;
    }
    ++m_counters.opens;
    m_state = BusState::Idle;
    // Cookie 0 is skipped when the counter wraps: after 0xFFFFFFFF the next one is 1.
    control->cookie = ++m_nextCookie == 0 ? ++m_nextCookie : m_nextCookie;
    control->status = 0;
    return 0;
}

uint32_t BridgeModel::Close(tuner::I2cControl* control) {
    std::lock_guard<std::mutex> lock(m_mutex);
    control->status = 0;
    return 0;
}

// The key is address and register in one number, 0x10 and 0x37 giving 0x1037. Access passes the
// address with its read bit cleared, so failures must be registered under the even address.
bool BridgeModel::Fails(const std::vector<uint16_t>& list, uint8_t address, uint8_t reg) const {
    return std::find(list.begin(), list.end(), static_cast<uint16_t>(address << 8 | reg)) != list.end();
}

// A register read takes four accesses: write 0x10, write the register number with the stop flag,
// write 0x11, then read. The stop is needed because an address byte is recognised only in Idle or
// ReadReady; without it 0x11 would be stored as data.
uint32_t BridgeModel::Access(tuner::I2cControl* control) {
    std::function<void()> hook;
    uint32_t answer = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_counters.accesses;
        // Taken from the last address byte, before this access can replace it; bit 0 is the read
        // flag.
        const uint8_t device = m_address & 0xFE;
        if (control->command == tuner::kI2cRead) {
            if (m_state != BusState::ReadReady || Fails(m_failReads, device, m_pointer[device >> 1])) {
                answer = 1;
            } else {
                // The pointer advances after each successful read and wraps from 0xFF to 0, so
                // consecutive reads walk through the registers. A failed read leaves it in place.
                const uint8_t reg = m_pointer[device >> 1]++;
                control->data = device == kDemodulatorAddress ? ReadDemodulatorLocked(reg) : m_eeprom[reg];
                ++m_counters.registerReads;
            }
        } else if (m_state == BusState::Idle || m_state == BusState::ReadReady) {
            m_address = control->data;
            const uint8_t addressed = m_address & 0xFE;
            if (addressed != kDemodulatorAddress && addressed != kEepromAddress) {
                answer = 1;  // nobody acknowledges
                m_state = BusState::Idle;
            } else {
                m_state = (m_address & 1) ? BusState::ReadReady : BusState::Register;
            }
        } else if (m_state == BusState::Register) {
            m_pointer[device >> 1] = control->data;
            // The state stays Data until a stop, so further bytes go to consecutive registers.
            m_state = BusState::Data;
        } else {
            const uint8_t reg = m_pointer[device >> 1];
            if (Fails(m_failWrites, device, reg)) {
                answer = 1;
            } else {
                m_pointer[device >> 1] = static_cast<uint8_t>(reg + 1);
                ++m_counters.registerWrites;
                if (device == kDemodulatorAddress)
                    WriteDemodulatorLocked(reg, control->data);
                else
                    m_eeprom[reg] = control->data;
                // Swapping empties m_hook, which makes the hook fire once. A write that fails does
                // not trigger it.
                if (m_hook && device == kDemodulatorAddress && reg == m_hookRegister)
                    hook.swap(m_hook);
            }
        }
        // A stop ends the transfer even after a failed write. It would also cancel the ReadReady
        // state set by a read address, so that byte must be sent without it.
        if (control->command == tuner::kI2cWrite && (control->flags & kFlagStop))
            m_state = BusState::Idle;
        control->status = answer;
    }
    // Runs after the lock is released, so the hook may call the model without deadlocking, and
    // before the driver gets its answer.
    if (hook)
        hook();
    return answer;
}

void BridgeModel::WriteDemodulatorLocked(uint8_t reg, uint8_t value) {
    m_demodulator[reg] = value;
    // A new frequency or rate is acquired at the next restart.
    if ((reg >= 0x03 && reg <= 0x05) || (reg >= 0x21 && reg <= 0x25) || reg == 0x2B || reg == 0x2C)
        m_acquiring = false;
    // Lock needs this restart after the last tuning write; tuning afterwards clears the flag
    // again.
    if (reg == 0x0C && value == 0x04)
        m_acquiring = true;
    // Mode, command and message bytes must already be in place when 0x1E is written, since they
    // are read at this moment.
    if (reg != 0x1E || value != 0x01 || m_demodulator[0x20] != 0x04)
        return;
    // The DiSEqC controller starts: 0x90 + count sends a message from 0x18,
    // 0x90 and 0x98 alone are the two tone bursts.
    const uint8_t command = m_demodulator[0x16];
    // At most five bytes, 0x18 to 0x1C, can be sent; 0x94, for example, sends 0x18 to 0x1B. Tone
    // bursts are not recorded.
    if (command < 0x91 || command > 0x95)
        return;
    const std::vector<uint8_t> message(m_demodulator + 0x18, m_demodulator + 0x18 + (command - 0x90));
    m_diseqc.push_back(message);
    // Bits 2 and 3 of the fourth byte choose the port: 0xF4 gives (0xF4 >> 2) & 3 = 1, so port 2.
    if (message.size() >= 4 && (message[0] & 0xFE) == 0xE0 && message[2] == 0x38)
        m_switchPort = ((message[3] >> 2) & 3) + 1u;
}

// The output check matters at start-up: the line's value is 0 then, which would otherwise read as
// powered.
bool BridgeModel::LnbPoweredLocked() const {
    return (m_gpioOutputs & kLineSupply) && !(m_gpioValues & kLineSupply);
}

bool BridgeModel::HorizontalLocked() const {
    return (m_gpioOutputs & kLinePolarisation) && (m_gpioValues & kLinePolarisation);
}

// The continuous tone runs while the controller's mode register is 0.
bool BridgeModel::ToneOnLocked() const { return m_demodulator[0x20] == 0x00; }

BridgeModel::Reception BridgeModel::ReceptionLocked() const {
    Reception reception;
    const uint8_t* r = m_demodulator;
    reception.clock = (r[0x03] >> 1) & 1 ? 61333 : 92000;
    const int ratio = (r[0x03] >> 2) & 7;
    const int64_t v = (r[0x05] & 0x0F) << 8 | r[0x04];
    // The 12-bit v takes up to almost half off the clock, and the ratio halves the result
    // repeatedly. Clock 92000, ratio 1 and v 1024 give (92000 - 11500) / 4 = 20125 ksps.
    reception.rateKsps = (reception.clock - v * reception.clock / 8192.0) / (2.0 * (1 << ratio));

    const bool narrow = (r[0x22] >> 5) & 1;
    const int64_t a = int64_t{r[0x22] & 0x1F} << 12 | int64_t{r[0x23]} << 4 | r[0x24] >> 4;
    // Wide steps count in 2 MHz: 0x25 in 0x23 and 0x80 in 0x24 make a = 0x258 = 600, so 1200 MHz,
    // or 600 MHz when narrow.
    reception.tunedMhz = narrow ? a : 2 * a;
    int64_t offset = (r[0x2C] & 0x0F) << 8 | r[0x2B];
    // The offset is a signed 12-bit number: 0xF00 becomes -256, which at clock 92000 is -2875 kHz.
    if (offset >= 2048)
        offset -= 4096;
    const int64_t ifKhz = reception.tunedMhz * 1000 + offset * reception.clock / 8192;

    // Rate, clock and tuned frequency are already filled in, so TunedMhz works without power; only
    // the carrier stays null.
    if (!LnbPoweredLocked() || (m_dish.switchPort != 0 && m_switchPort != m_dish.switchPort))
        return reception;
    const int64_t oscillator = ToneOnLocked() ? m_dish.highOscillatorKhz : m_dish.lowOscillatorKhz;
    const int64_t rf = oscillator + ifKhz;
    const Polarisation polarisation = HorizontalLocked() ? Polarisation::Horizontal : Polarisation::Vertical;
    for (const Mux& mux : m_broadcast.muxes) {
        if (mux.family != DeliveryFamily::Satellite || mux.polarisation != polarisation ||
            mux.modulation != Modulation::Qpsk)
            continue;
        const int64_t delta = rf - int64_t{mux.frequencyKhz};
        // Picks the nearest carrier however far off it is; Level and Locked apply the limits. On a
        // tie the first one stays.
        if (reception.carrier == nullptr || std::llabs(delta) < std::llabs(reception.deltaKhz)) {
            reception.carrier = &mux;
            reception.deltaKhz = delta;
            reception.carrierIfKhz = int64_t{mux.frequencyKhz} - oscillator;
        }
    }
    return reception;
}

int BridgeModel::Level(const Reception& reception) const {
    if (reception.carrier == nullptr)
        return kNoiseLevel;
    const double rate = reception.carrier->symbolRateKsps;
    // Falls linearly to 0 one symbol rate away. At 22000 ksps, 5500 kHz off and with the right
    // rate, the level is 10 + round(110 * 0.75) = 93.
    const double along = 1.0 - std::fabs(static_cast<double>(reception.deltaKhz)) / rate;
    if (along <= 0)
        return kNoiseLevel;
    // A rate 1% off costs a tenth of the signal; from 8% on the factor stays at 0.2.
    const double rateFit = std::max(0.2, 1.0 - 10.0 * std::fabs(reception.rateKsps - rate) / rate);
    return kNoiseLevel + static_cast<int>(std::lround((kPeakLevel - kNoiseLevel) * along * rateFit));
}

bool BridgeModel::Locked(const Reception& reception) const {
    if (reception.carrier == nullptr || !m_acquiring)
        return false;
    const double rate = reception.carrier->symbolRateKsps;
    // For 22000 ksps this allows 2750 kHz of detuning and 220 ksps of rate error.
    return std::fabs(static_cast<double>(reception.deltaKhz)) <= rate / 8 &&
           std::fabs(reception.rateKsps - rate) <= rate / 100;
}

uint8_t BridgeModel::ReadDemodulatorLocked(uint8_t reg) const {
    const Reception reception = ReceptionLocked();
    const int level = Level(reception);
    switch (reg) {
    case 0x37:
        return static_cast<uint8_t>(level);
    case 0x0D:
        return Locked(reception) ? 0x13 : 0x00;  // sync state 4, both lock bits
    case 0x26:
        return Locked(reception) ? 110 : 20;
    case 0x15:
        // Runs opposite to the level: 246 at the noise floor, 136 at the peak.
        return static_cast<uint8_t>(256 - level);
    case 0x0E:
    case 0x0F: {
        int64_t error = 0;
        if (reception.carrier != nullptr && std::llabs(reception.deltaKhz) <= reception.carrier->symbolRateKsps / 2)
            error = (reception.carrierIfKhz - reception.tunedMhz * 1000) * 8192 / reception.clock;
        error = std::clamp<int64_t>(error, -2047, 2047);
        return static_cast<uint8_t>(reg == 0x0E ? error & 0xFF : (error >> 8) & 0x0F);
    }
    case 0x45:
    case 0x46: {
        // Does not fit one byte: the peak of 120 gives 7680, read as 0x00 and 0x1E.
        const int power = level * 64;
        return static_cast<uint8_t>(reg == 0x45 ? power & 0xFF : power >> 8);
    }
    case 0x7F:
        return 0xFE;
    default:
        return m_demodulator[reg];
    }
}

bool BridgeModel::Read(uint32_t* lines) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counters.gpioCalls;
    *lines = m_gpioValues & m_gpioOutputs;
    return true;
}

bool BridgeModel::Write(uint32_t value, uint32_t mask) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counters.gpioCalls;
    // Only lines in the mask change. A level written to a line not yet enabled as output has no
    // effect on supply or polarisation.
    m_gpioValues = (m_gpioValues & ~mask) | (value & mask);
    return true;
}

bool BridgeModel::EnableOutput(uint32_t value, uint32_t mask) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counters.gpioCalls;
    m_gpioOutputs |= mask;
    m_gpioValues = (m_gpioValues & ~mask) | (value & mask);
    return true;
}

void BridgeModel::FailOpens(uint32_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failOpens = count;
}

void BridgeModel::FailRegisterWrites(uint8_t address, uint8_t reg) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failWrites.push_back(static_cast<uint16_t>(address << 8 | reg));
}

void BridgeModel::FailRegisterReads(uint8_t address, uint8_t reg) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failReads.push_back(static_cast<uint16_t>(address << 8 | reg));
}

// Leaves a pending register hook in place.
void BridgeModel::ClearFailures() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failOpens = 0;
    m_failWrites.clear();
    m_failReads.clear();
}

// There is one slot, so a second call replaces a hook that has not fired. Only demodulator
// registers trigger it.
void BridgeModel::OnRegisterWrite(uint8_t reg, std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hookRegister = reg;
    m_hook = std::move(hook);
}

BridgeModel::Counters BridgeModel::Counts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counters;
}

std::vector<std::vector<uint8_t>> BridgeModel::DiseqcMessages() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_diseqc;
}

bool BridgeModel::LnbPowered() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return LnbPoweredLocked();
}

bool BridgeModel::Horizontal() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return HorizontalLocked();
}

bool BridgeModel::ToneOn() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return ToneOnLocked();
}

int64_t BridgeModel::TunedMhz() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return ReceptionLocked().tunedMhz;
}

}  // namespace sim
