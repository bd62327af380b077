/*
 * Computes what a tune hands to the tuner, demodulator and LNB, waits for the lock, and converts
 * raw signal readings into reported figures. The planning functions depend on their arguments
 * alone and return plain values for the caller to apply. Device ids are compared as text to pick
 * out receivers with special handling. PollForLock reaches the clock, the sleep and the tuner only
 * through the hooks it is given, so a test can run it on a simulated clock.
 */
#include "device/TuningRules.h"

#include <cstdlib>

namespace tuning {

namespace {

const char* const kFixedBandwidthIds[] = {
    "{3702dfc8-81ee-4363-816c-f74675a3245c}", "{92ecc2e0-82a6-4095-8eff-379403a0",
    "{d98f682b-189f-43e1-9f68-d49453370db6}", "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}",
    "{3ce6374b-32b4-4bac-9ceb-d7eb76c271c4}", "{45d7274b-ae3f-47d5-96ff-775cfce49e01}",
};

constexpr char kSlowQualityId[] = "{7c8095ab-c110-40e5-9f4d-310858bbbf64}";
constexpr char kLowStrengthId[] = "{515a9d6a-55bd-461a-916f-b3f5746b0b92}";

// The channel centre lies this far above the picture carrier.
constexpr int kPictureCarrierOffsetKhz = 1750;
// An LNB frequency fits when the intermediate frequency lies in the band
// the tuner receives.
constexpr int kIfLowMhz = 950;
constexpr int kIfHighMhz = 2150;
constexpr int kSwitchAboveLowMhz = 1950;

constexpr int kPassWaitMs = 25;
constexpr int kUsbExtraWaitMs = 50;
constexpr int kLockWithoutPollingWaitMs = 100;
// The pass counter grows by 50 up to 1,000: 20 passes.
constexpr int kPassStep = 50;
// The counter runs from 0 to 950 in steps of 50, so changing the step leaves the number of passes
// at 20.
constexpr int kPassBudget = kPassStep * kLockPollMaxPasses;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIdText(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    // Both texts must end together; an id that is only the beginning of the other does not match.
    return i == a.size() && b[i] == '\0';
}

bool IsCableOrClearQam(int model, int kind) {
    return model == 29 || model == 32 || model == 35 || kind == 0x100000 || kind == 0x200000 ||
           kind == 0x400000;
}

void PutLe32(uint8_t* out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    out[0] = static_cast<uint8_t>(bits);
    out[1] = static_cast<uint8_t>(bits >> 8);
    out[2] = static_cast<uint8_t>(bits >> 16);
    out[3] = static_cast<uint8_t>(bits >> 24);
}

}  // namespace

bool IsSatelliteModel(int model) { return model == 28 || model == 31 || model == 34; }

bool IsFixedBandwidthDevice(const std::string& deviceId) {
    for (const char* id : kFixedBandwidthIds) {
        if (SameIdText(deviceId, id))
            return true;
    }
    return false;
}

int32_t ModulationTypeFor(int model, int kind, int modulationCode, int qamSize) {
    // The satellite test comes first, so a satellite model keeps its modulation code whatever its
    // kind says.
    if (IsSatelliteModel(model))
        return modulationCode;
    if (!IsCableOrClearQam(model, kind))
        return -1;
    // The results are BDA enumeration values. That enumeration has further QAM sizes between
    // these, hence the jumps from 3 to 7 and 11.
    switch (qamSize) {
    case 16:
        return 1;
    case 32:
        return 2;
    case 64:
        return 3;
    case 128:
        return 7;
    case 256:
        return 11;
    default:
        return -1;
    }
}

TunePlan PlanTune(int model, bool fixedBandwidth, int frequency, int rate) {
    TunePlan plan = {};
    if (fixedBandwidth) {
        // A channel at 522000 kHz is tuned as 520250. The put flags stay false from the zeroed
        // plan, which tells the caller to leave bandwidth and symbol rate alone.
        plan.frequency = static_cast<uint32_t>(frequency - kPictureCarrierOffsetKhz);
    } else {
        plan.frequency = static_cast<uint32_t>(frequency);
        plan.putBandwidth = true;
        plan.bandwidth = IsSatelliteModel(model) ? static_cast<uint32_t>(-1) : static_cast<uint32_t>(rate);
        plan.putSymbolRate = true;
        plan.symbolRate = static_cast<uint32_t>(rate);
    }
    // Satellite frequencies arrive in MHz and must leave in kHz to suit the common multiplier:
    // 11766 becomes 11766000.
    if (IsSatelliteModel(model))
        plan.frequency *= 1000;
    return plan;
}

int PolarityFor(int polarisation) { return polarisation <= 0 ? 2 : 1; }

LnbSetup PlanLnb(int frequency, int lof1, int lof2) {
    auto fits = [frequency](int lof) {
        // The distance is taken without its sign, so an LNB frequency above the signal fits as
        // well: 3840 against 5150 gives 1310. Both limits are exclusive.
        const long distance = std::labs(static_cast<long>(frequency) - lof);
        return distance > kIfLowMhz && distance < kIfHighMhz;
    };
    LnbSetup setup = {};
    setup.accepted = fits(lof1) || fits(lof2);
    setup.low = lof1 < lof2 ? lof1 : lof2;
    setup.high = lof1 < lof2 ? lof2 : lof1;
    // With 9750 and 10600 the switch lies at 9750 + 1950 = 11700, whichever order they come in.
    // Without two different, non-zero frequencies there is nothing to switch between.
    setup.switchFrequency = (lof1 == lof2 || lof1 == 0 || lof2 == 0) ? 0 : setup.low + kSwitchAboveLowMhz;
    return setup;
}

std::array<uint8_t, kLnbRecordSize> EncodeLnbRecord(const LnbRecord& record) {
    // Bytes 2, 3, 18 and 19 are not assigned below and keep this zero; the gap at 2 puts the
    // 32-bit values on multiples of four.
    std::array<uint8_t, kLnbRecordSize> bytes = {};
    bytes[0] = record.lnbPower;
    bytes[1] = record.toneBurst;
    PutLe32(&bytes[4], record.low);
    PutLe32(&bytes[8], record.high);
    PutLe32(&bytes[12], record.switchFrequency);
    bytes[16] = record.tone22k;
    bytes[17] = record.diseqcPort;
    return bytes;
}

int ToneBurstOf(int toneBurstA, int toneBurstB) {
    // The first value wins when both are set.
    if (toneBurstA > 0)
        return 1;
    return toneBurstB > 0 ? 2 : 0;
}

LockPollResult PollForLock(const LockPollOptions& options, const LockPollHooks& hooks) {
    const uint32_t start = hooks.nowMs();
    for (int counter = 0; counter < kPassBudget; counter += kPassStep) {
        // The lock is read before any sleep, so a tuner that is already locked costs no wait. A
        // null readLocked lets the loop run to one of its limits.
        if (!options.lockWithoutPolling && hooks.readLocked && hooks.readLocked())
            return LockPollResult::Locked;
        if (options.lockWithoutPolling) {
            hooks.sleepMs(kLockWithoutPollingWaitMs);
            return LockPollResult::Locked;
        }
        if (options.usbBackEnd)
            hooks.sleepMs(kUsbExtraWaitMs);
        hooks.sleepMs(kPassWaitMs);
        // The unsigned difference stays right when the millisecond clock wraps. The requested
        // sleeps add up to 20 * 25 = 500 ms, or 20 * 75 = 1500 ms for USB, so this limit is
        // reached only when sleeps or lock reads take longer than asked.
        if (hooks.nowMs() - start >= kLockPollLimitMs)
            return LockPollResult::TimedOut;
    }
    return LockPollResult::PassesUsed;
}

int NormaliseStrength(long strength, bool boostLow) {
    long percent = strength;
    if (strength > 40000 || strength < -40000)
        percent = 0;
    else if (strength < 0 || strength > 100)
        percent = (4000 - strength / 10) / 80;
    // The boost works on the converted percentage: 1 to 10 become 41 to 50, while 0 and 11 stay as
    // they are.
    if (boostLow && percent >= 1 && percent <= 10)
        percent += 40;
    return static_cast<int>(percent);
}

bool IsSlowQualityDevice(const std::string& deviceId) { return SameIdText(deviceId, kSlowQualityId); }

bool IsLowStrengthDevice(const std::string& deviceId) { return SameIdText(deviceId, kLowStrengthId); }

SignalFigures FiguresOf(const SignalReading& reading, bool noLockReport, bool boostLow) {
    const int percent = NormaliseStrength(reading.strength, boostLow);
    const int quality = static_cast<int>(reading.quality);
    SignalFigures figures = {};
    // When only one figure was read it stands in for the other, so both report the same number;
    // with neither read both are 0. Quality is passed on without scaling.
    figures.strength = reading.strengthRead ? percent : reading.qualityRead ? quality : 0;
    figures.quality = reading.qualityRead ? quality : reading.strengthRead ? percent : 0;
    const bool lockRead = noLockReport || reading.lockRead;
    figures.lockKnown = lockRead;
    figures.locked = noLockReport || reading.locked;
    // A tuner without lock reporting counts as answered even when no figure was read.
    figures.answer = (noLockReport || reading.strengthRead || reading.qualityRead || reading.lockRead) ? 1 : 0;
    return figures;
}

}  // namespace tuning
