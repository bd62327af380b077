// The MB86A16 satellite demodulator on the bridge's I2C bus: its register
// settings, the carrier search and lock, the signal figures and the DiSEqC
// controller. All arithmetic on frequencies and rates is 64-bit, so that the
// front end's out-of-range calls give register values, not overflow.
#pragma once

#include <cstdint>

#include "drivers/tuner/BridgeBus.h"
#include "drivers/tuner/TunerSeams.h"

namespace tuner {

constexpr uint8_t kDemodulatorAddress = 0x10;

// Answers of the register operations and of Reception.
constexpr uint32_t kRegistersOk = 0;
constexpr uint32_t kRegisterFailed = 224;
constexpr uint32_t kReceptionRefused = 0;
constexpr uint32_t kReceptionFinished = 1;

struct SymbolRateClass {
    uint32_t ratio = 0;  // octave 0 to 5
    uint32_t half = 0;
    uint32_t out2 = 0;
    int64_t clock = 0;   // kHz
};

// Where the frequency registers put a frequency.
struct FrequencyRegisters {
    int64_t tunedMhz = 0;
    int64_t offsetKhz = 0;
    uint8_t low = 0;   // offset register, low byte
    uint8_t high = 0;  // offset register, bits 8 to 11
};

SymbolRateClass ClassOfSymbolRate(int64_t symbolRate);
bool IsNarrow(int64_t symbolRate);
FrequencyRegisters FrequencyRegistersFor(int64_t frequencyKhz, bool narrow, int64_t clock);
void OffsetRegisters(int64_t clock, int64_t offsetKhz, uint8_t* low, uint8_t* high);
// The signal figures from their register values.
uint32_t QualityFromRegister(uint8_t value);
uint32_t StrengthFromRegister(uint8_t value);

class Mb86a16 {
public:
    // Sweep positions of the level table.
    static constexpr int kLowestPosition = -30;
    static constexpr int kHighestPosition = 29;
    static constexpr int kMaxAttempts = 6;

    Mb86a16(BridgeBus& bus, TunerPlatform& platform) : m_bus(bus), m_platform(platform) {}

    // Finds and locks the carrier nearest the intermediate frequency (MHz)
    // at the symbol rate (ksymbols/s): kReceptionFinished (locked or not),
    // kReceptionRefused, or kRegisterFailed when a register write failed.
    uint32_t Reception(int64_t intermediateMhz, int64_t symbolRate);

    // Lock, quality (0 to 100) and strength (0 to 98); a failed register
    // read gives not locked and 0.
    bool Locked();
    uint32_t Quality();
    uint32_t Strength();

    // The DiSEqC controller, given the sealed command records from their
    // byte 1 on (8 bytes); false when a register write failed.
    bool SendMessage(const uint8_t* record);
    bool SendToneAndBurst(const uint8_t* record);

    uint32_t WriteRegister(uint8_t reg, uint8_t value);
    // The register's value; 0 when the read fails.
    uint8_t ReadRegister(uint8_t reg, bool* ok = nullptr);

private:
    struct Candidate {
        bool found = false;
        int64_t frequencyKhz = 0;
        int32_t level = 0;
    };

    void WaitMs(int64_t ms);
    void WaitTicks(uint32_t ticks);

    uint32_t SetInitial();
    uint32_t SetSymbolRate(int64_t symbolRate, const SymbolRateClass& rateClass);
    uint32_t SetRateRegisters(int64_t symbolRate);
    uint32_t SetRf(int64_t mhz, int64_t symbolRate, bool narrow);
    uint32_t SetOffset(uint8_t low, uint8_t high);
    uint32_t SetFineOffset(uint8_t low, uint8_t high);
    uint32_t Restart() { return WriteRegister(0x0C, 0x04); }
    uint32_t Release() { return WriteRegister(0x0C, 0x02); }
    uint32_t Register2A(int64_t a, int64_t symbolRate);
    // Frequency registers, RF and offset for a frequency (kHz).
    uint32_t TuneFrequency(int64_t frequencyKhz, int64_t symbolRate, bool narrow, int64_t clock,
                           FrequencyRegisters* tuned);

    int64_t FrequencyError(int64_t clock);
    uint32_t SyncState(bool* bit0);
    int64_t Power();

    int32_t LevelAt(int position) const;
    Candidate PeakTest(int n, bool up, int upper, int lower, int64_t positionKhz, int64_t stepKhz,
                       int64_t tunedMhz) const;
    // 1: passes, 0: fails, kRegisterFailed.
    uint32_t CheckSymbolRate(int64_t symbolRate, int32_t* level);
    // kReceptionFinished when locked, 0 when the attempt failed, kRegisterFailed.
    uint32_t Attempt(int64_t intermediateMhz, int64_t symbolRate);
    uint32_t Sweep(int64_t intermediateMhz, int64_t symbolRate, int64_t startMhz, bool narrow,
                   Candidate* found);
    uint32_t LockOn(int64_t symbolRate, int64_t candidateKhz, bool narrow);
    uint32_t MeasureAt(int64_t frequencyKhz, int64_t rate, bool narrow, int64_t clock, int64_t waitMs,
                       int64_t* power);

    BridgeBus& m_bus;
    TunerPlatform& m_platform;
    int32_t m_levels[kHighestPosition - kLowestPosition + 1] = {};
};

}  // namespace tuner
