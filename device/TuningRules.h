// The decisions of tuning and signal reading that need no receiver: which
// values a tune hands the tuner, how the LNB is set up, how long the lock is
// waited for and how raw signal figures become percentages. Plain C++, so
// that it builds natively and is tested without a device.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tuning {

// Satellite tuner models keep frequencies in MHz and take no bandwidth.
bool IsSatelliteModel(int model);

// Receivers whose tuner is given the picture carrier (1,750 kHz below the
// channel) and neither bandwidth nor symbol rate. Compared without regard
// to case.
bool IsFixedBandwidthDevice(const std::string& deviceId);

// The BDA ModulationType for the demodulator: satellite models pass the
// record's modulation code; cable and ClearQAM receivers map the QAM size;
// -1 (not set) otherwise.
int32_t ModulationTypeFor(int model, int kind, int modulationCode, int qamSize);

// What the frequency filter and the demodulator get for one tune.
struct TunePlan {
    uint32_t frequency;   // the value for put_Frequency (multiplier 1000)
    bool putBandwidth;
    uint32_t bandwidth;   // -1 for satellite models
    bool putSymbolRate;
    uint32_t symbolRate;
};
TunePlan PlanTune(int model, bool fixedBandwidth, int frequency, int rate);

// The polarity value handed to put_Polarity: 2 (vertical) for 0 or below,
// else 1 (horizontal).
int PolarityFor(int polarisation);

// The LNB set-up for a frequency (all MHz).
struct LnbSetup {
    bool accepted;         // at least one LNB frequency fits the frequency
    int32_t low;           // the smaller of the two as given
    int32_t high;          // the larger
    int32_t switchFrequency;  // low + 1950; 0 when the two are equal or one is 0
};
LnbSetup PlanLnb(int frequency, int lof1, int lof2);

// The values of the 20-byte QVBDA_LNB_DATA record.
struct LnbRecord {
    uint8_t lnbPower;
    uint8_t toneBurst;     // 0 none, 1 A, 2 B
    int32_t low;
    int32_t high;
    int32_t switchFrequency;
    uint8_t tone22k;
    uint8_t diseqcPort;
};
inline constexpr std::size_t kLnbRecordSize = 20;
// Written field by field, little-endian; reserved bytes zero.
std::array<uint8_t, kLnbRecordSize> EncodeLnbRecord(const LnbRecord& record);

// The tone-burst selector of the LNB record from the record's two values.
int ToneBurstOf(int toneBurstA, int toneBurstB);

// The wait for the lock after a tune.
struct LockPollOptions {
    bool lockWithoutPolling = false;  // the tuner does not report lock
    bool usbBackEnd = false;          // slower passes
};
// The clock reads milliseconds; sleep waits. readLocked answers whether the
// tuner reports lock (it is not asked with lockWithoutPolling); a null
// readLocked stands for a tuner without signal statistics.
struct LockPollHooks {
    std::function<uint32_t()> nowMs;
    std::function<void(uint32_t)> sleepMs;
    std::function<bool()> readLocked;
};
inline constexpr int kLockPollMaxPasses = 20;
inline constexpr uint32_t kLockPollLimitMs = 2000;
enum class LockPollResult { Locked, TimedOut, PassesUsed };
// Locked also stands for "taken as locked" without polling.
LockPollResult PollForLock(const LockPollOptions& options, const LockPollHooks& hooks);

// Raw figures read from the tuner's signal statistics.
struct SignalReading {
    bool strengthRead = false;
    long strength = 0;
    bool qualityRead = false;
    long quality = 0;
    bool lockRead = false;
    bool locked = false;
};
// A strength that is a raw level rather than a percentage becomes one:
// beyond +-40,000 it is 0; below 0 or above 100, (4000 - s / 10) / 80.
// The boost adds 40 to small results of a receiver that reports low.
int NormaliseStrength(long strength, bool boostLow);

// The receiver whose quality reads wrong for 45 s after a lock in live TV.
bool IsSlowQualityDevice(const std::string& deviceId);
// The receiver whose small strengths are reported 40 higher.
bool IsLowStrengthDevice(const std::string& deviceId);
inline constexpr uint32_t kSlowQualityMs = 45000;

struct SignalFigures {
    int strength;
    int quality;
    bool lockKnown;   // locked is valid
    bool locked;
    int answer;       // 1 when anything was read
};
// The figures reported from a reading; noLockReport for tuners that do not
// report lock (taken as locked).
SignalFigures FiguresOf(const SignalReading& reading, bool noLockReport, bool boostLow);

}  // namespace tuning
