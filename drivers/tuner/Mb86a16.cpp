/*
 * Drives a satellite demodulator through its registers: tuning, lock and signal readings, and the
 * messages, tone and burst sent by way of it. Reception repeats Attempt, which loads the base
 * settings, lets Sweep step around the wanted frequency for a carrier of the right symbol rate,
 * and hands the carrier to LockOn for the fine tuning. Sweep and PeakTest share m_levels, where -1
 * marks a position not yet measured. Register writes are chained with ||, which stops at the first
 * failure and needs kRegistersOk to be zero. Symbol rates are in thousands per second, so they mix
 * directly with kHz.
 */
#include "drivers/tuner/Mb86a16.h"

#include "drivers/tuner/TunerTrace.h"

namespace tuner {

namespace {

constexpr int64_t kClockFull = 92000;
constexpr int64_t kClockHalf = 61333;
constexpr int64_t kLowestIf = 950000;    // kHz
constexpr int64_t kHighestIf = 2150000;  // kHz
constexpr int32_t kPeakThreshold = 25;
constexpr int kMaxCandidates = Mb86a16::kHighestPosition - Mb86a16::kLowestPosition + 1;

// Lowest symbol rate of each class, from the top octave down, each octave
// cut in four: (half, out2) = (0,0), (0,1), (1,0), (1,1).
constexpr int64_t kClassFloors[24] = {
    37501, 30001, 26251, 22501, 18751, 15001, 13126, 11251, 9376, 7501, 6563, 5626,
    4688,  3751,  3282,  2814,  2344,  1876,  1641,  1407,  1172, 939,  821,  0,
};

uint8_t Low(int64_t value) { return static_cast<uint8_t>(value & 0xFF); }
int64_t Abs(int64_t value) { return value < 0 ? -value : value; }
int64_t AtLeastOne(int64_t value) { return value < 1 ? 1 : value; }

// One row of the table below: the registers for levels from fromLevel up, and the amount that
// lengthens the wait after writing them.
struct LoopFilter {
    int32_t fromLevel;
    int64_t added;
    uint8_t r34, r35, r3b, r3c;
};

constexpr LoopFilter kLoopFilters[] = {
    {111, 0xE0000, 0x74, 0x61, 0x04, 0xF6},
    {106, 0x100000, 0x74, 0x82, 0x07, 0xF2},
    {86, 0x140000, 0x75, 0x82, 0x07, 0xF2},
    {66, 0x180000, 0x76, 0x82, 0x07, 0xF2},
    {-1, 0x200000, 0x77, 0x82, 0x07, 0xF2},
};

// These values share one number space with the register and reception codes, because Reception
// returns unchanged a result that is neither of the two.
enum AttemptResult : uint32_t { kAttemptFailed = 2, kAttemptRefused = 3 };

}  // namespace

// Finds the first class whose floor the rate reaches. For 27500 that is index 2 (floor 26251),
// giving ratio 0, half 1, out2 0 and the 61333 clock. The search stops at index 23, so lower rates
// all fall in the last class.
SymbolRateClass ClassOfSymbolRate(int64_t symbolRate) {
    int index = 0;
    while (index < 23 && symbolRate < kClassFloors[index])
        ++index;
    SymbolRateClass rateClass;
    rateClass.ratio = static_cast<uint32_t>(index / 4);
    rateClass.half = static_cast<uint32_t>((index % 4) / 2);
    rateClass.out2 = static_cast<uint32_t>(index % 2);
    rateClass.clock = rateClass.half ? kClockHalf : kClockFull;
    return rateClass;
}

bool IsNarrow(int64_t symbolRate) { return symbolRate <= 9375; }

// Writes the offset as a 12-bit two's complement fraction of the clock, in units of 1/8192. At
// clock 92000, 500 kHz gives 44 (low 0x2C, high 0x00) and -500 kHz gives -44 (low 0xD4, high
// 0x0F).
void OffsetRegisters(int64_t clock, int64_t offsetKhz, uint8_t* low, uint8_t* high) {
    const int64_t value = 8192 * offsetKhz / clock;
    *low = Low(value);
    *high = static_cast<uint8_t>((value >> 8) & 0x0F);
}

FrequencyRegisters FrequencyRegistersFor(int64_t frequencyKhz, bool narrow, int64_t clock) {
    FrequencyRegisters registers;
    // Narrow rates tune in steps of 1 MHz, others in steps of 2 MHz, and the offset makes up the
    // rest. 1235400 kHz becomes 1235 MHz + 400 kHz when narrow, and 1236 MHz - 600 kHz otherwise.
    registers.tunedMhz = narrow ? (frequencyKhz + 500) / 1000 : (frequencyKhz + 1000) / 2000 * 2;
    registers.offsetKhz = frequencyKhz - registers.tunedMhz * 1000;
    OffsetRegisters(clock, registers.offsetKhz, &registers.low, &registers.high);
    return registers;
}

// Maps the register to 0 to 100 in four linear pieces with steps between them: 80 gives 10, 88
// gives 30, 89 gives 40, 128 gives 60, 129 gives 90 and 255 gives 100. The order of the tests
// keeps the unsigned subtractions from going below zero.
uint32_t QualityFromRegister(uint8_t value) {
    const uint32_t a = value;
    if (a <= 80)
        return 10 * a / 80;
    if (a <= 88)
        return 10 + (20 * a - 1600) / 8;
    if (a <= 128)
        return 40 + (20 * a - 1760) / 40;
    return 90 + (10 * a - 1280) / 127;
}

uint32_t StrengthFromRegister(uint8_t value) {
    // The register falls as the signal grows: 192 gives 64 * 10 / 16 = 40, and 1 gives 159, cut to
    // 98. The remainder makes a register of 0 count as no signal instead of the strongest.
    const uint32_t strength = ((256 - value) % 256) * 10 / 16;
    return strength > 98 ? 98 : strength;
}

void Mb86a16::WaitMs(int64_t ms) {
    if (ms > 0)
        m_platform.SleepMs(static_cast<uint32_t>(ms > 0xFFFFFFF ? 0xFFFFFFF : ms));
}

// Counts the platform's ticks, not milliseconds, and sleeps at least one round of 100 ms even for
// 0 ticks.
void Mb86a16::WaitTicks(uint32_t ticks) {
    const uint32_t start = m_platform.TickCount();
    do {
        m_platform.SleepMs(100);
    } while (m_platform.TickCount() - start <= ticks);
}

uint32_t Mb86a16::WriteRegister(uint8_t reg, uint8_t value) {
    return m_bus.Write(kDemodulatorAddress, reg, &value, 1) ? kRegistersOk : kRegisterFailed;
}

// A failed read returns 0, so a caller that passes no ok pointer cannot tell it from a register
// holding 0.
uint8_t Mb86a16::ReadRegister(uint8_t reg, bool* ok) {
    uint8_t value = 0;
    const bool read = m_bus.Read(kDemodulatorAddress, reg, &value, 1);
    if (ok)
        *ok = read;
    return read ? value : 0;
}

uint32_t Mb86a16::SetInitial() {
    static constexpr uint8_t kSettings[][2] = {
        {0x0A, 0x3D}, {0x2B, 0x00}, {0x2C, 0x00}, {0x58, 0x00}, {0x59, 0x00}, {0x08, 0x16},
        {0x2F, 0x21}, {0x39, 0x38}, {0x3D, 0x00}, {0x3E, 0x1C}, {0x3F, 0x20}, {0x40, 0x1E},
        {0x41, 0x23}, {0x54, 0xFF},
    };
    for (const auto& setting : kSettings) {
        if (WriteRegister(setting[0], setting[1]) != kRegistersOk)
            return kRegisterFailed;
    }
    return WriteRegister(0x00, 0x03);
}

uint32_t Mb86a16::SetSymbolRate(int64_t symbolRate, const SymbolRateClass& rateClass) {
    const int64_t clock = rateClass.clock;
    // Rounds 8192 * (1 - 2 * rate * 2^ratio / clock) to the nearest whole number. For 27500 at
    // clock 61333 and ratio 0 this is 846 = 0x34E, so register 0x04 gets 0x4E and 0x05 gets 0x03.
    const int64_t v = (8192 * (clock - 2 * symbolRate * (int64_t{1} << rateClass.ratio)) + clock / 2) / clock;
    if (WriteRegister(0x03, static_cast<uint8_t>(rateClass.out2 + 2 * rateClass.half + 4 * rateClass.ratio)) ||
        WriteRegister(0x04, Low(v)) || WriteRegister(0x05, static_cast<uint8_t>((v >> 8) & 0x0F)))
        return kRegisterFailed;
    return kRegistersOk;
}

uint32_t Mb86a16::SetRateRegisters(int64_t symbolRate) {
    return SetSymbolRate(symbolRate, ClassOfSymbolRate(symbolRate));
}

uint32_t Mb86a16::SetRf(int64_t mhz, int64_t symbolRate, bool narrow) {
    const int64_t c = symbolRate >= 37751 ? 1 : symbolRate >= 18876 ? 2 : symbolRate >= 5501 ? 3 : 4;
    const int64_t f = symbolRate >= 30501 ? 3 : symbolRate >= 9376 ? 1 : symbolRate >= 4626 ? 0 : 2;
    // Counts tuning steps: MHz when narrow, pairs of MHz otherwise, where mhz is already even.
    // 0x24 takes the low four bits of a in its upper half and the band in its lower half. 1236 MHz
    // at a wide rate gives a = 618 and band 2, so 0x23 = 0x26 and 0x24 = 0xA2.
    const int64_t a = mhz * (narrow ? 2 : 1) / 2;
    static constexpr int64_t kBandTops[] = {1059, 1174, 1304, 1434, 1569, 1714, 1844, 1979, 2079};
    int64_t band = 0;
    while (band < 9 && mhz > kBandTops[band])
        ++band;
    if (WriteRegister(0x21, Low(2 * (f + 4 * c) + 1)) ||
        WriteRegister(0x22, static_cast<uint8_t>(((a >> 12) & 0x1F) + (narrow ? 32 : 0))) ||
        WriteRegister(0x23, Low(a / 16)) || WriteRegister(0x24, Low(Low(16 * a) + band)) ||
        WriteRegister(0x25, 0x01))
        return kRegisterFailed;
    return kRegistersOk;
}

uint32_t Mb86a16::SetOffset(uint8_t low, uint8_t high) {
    return WriteRegister(0x2B, low) || WriteRegister(0x2C, high) ? kRegisterFailed : kRegistersOk;
}

uint32_t Mb86a16::SetFineOffset(uint8_t low, uint8_t high) {
    return WriteRegister(0x58, low) || WriteRegister(0x59, high) ? kRegisterFailed : kRegistersOk;
}

uint32_t Mb86a16::Register2A(int64_t a, int64_t symbolRate) {
    // The rate picks k and the argument a sets bit 5: rate 27500 with a = 1 writes 2 + 4 * (4 + 8)
    // = 0x32.
    const int64_t k = symbolRate >= 18876 ? 4 : symbolRate >= 9376 ? 3 : symbolRate >= 2251 ? 2 : 1;
    return WriteRegister(0x2A, Low(2 + 4 * (k + 8 * a)));
}

uint32_t Mb86a16::TuneFrequency(int64_t frequencyKhz, int64_t symbolRate, bool narrow, int64_t clock,
                                FrequencyRegisters* tuned) {
    *tuned = FrequencyRegistersFor(frequencyKhz, narrow, clock);
    if (SetRf(tuned->tunedMhz, symbolRate, narrow) || SetOffset(tuned->low, tuned->high))
        return kRegisterFailed;
    return kRegistersOk;
}

// The reverse of OffsetRegisters: sign-extends the 12-bit reading and scales it to kHz. A reading
// of 0xFD4 is -44, which at clock 92000 is -494 kHz.
int64_t Mb86a16::FrequencyError(int64_t clock) {
    bool lowOk = false, highOk = false;
    const uint8_t low = ReadRegister(0x0E, &lowOk);
    const uint8_t high = ReadRegister(0x0F, &highOk);
    if (!lowOk || !highOk)
        return -1;
    int64_t value = ((high & 0x0F) << 8) | low;
    if (value > 2048)
        value -= 4096;
    return clock * value / 8192;
}

// Returns bits 2 to 4 of the register. A failed read gives state 0 with bit0 clear, which LockOn
// takes for no signal.
uint32_t Mb86a16::SyncState(bool* bit0) {
    const uint8_t value = ReadRegister(0x0D);
    *bit0 = (value & 1) != 0;
    return (value >> 2) & 7;
}

int64_t Mb86a16::Power() { return 256 * int64_t{ReadRegister(0x46)} + ReadRegister(0x45); }

int32_t Mb86a16::LevelAt(int position) const {
    // Giving -1 outside the table lets PeakTest look up to three positions away without checking
    // bounds; such a position looks unmeasured.
    if (position < kLowestPosition || position > kHighestPosition)
        return -1;
    return m_levels[position - kLowestPosition];
}

// Looks for a peak among the levels known once position n is measured; x is the frequency of n and
// s the step. Since Sweep works outwards, the upper side compares n with positions below it and
// the lower side with positions above it. The result may name a neighbour of n, and at least one
// level compared must exceed kPeakThreshold.
Mb86a16::Candidate Mb86a16::PeakTest(int n, bool up, int upper, int lower, int64_t x, int64_t s,
                                     int64_t tunedMhz) const {
    auto L = [this](int k) { return LevelAt(k); };
    auto at = [](int64_t frequency, int32_t level) { return Candidate{true, frequency, level}; };
    const int t = kPeakThreshold;
    if (up && n <= upper) {
        // Here n is at least 1, so this can only be n = 1 with lower = 0: nothing lies below the
        // start, and the start itself is the peak.
        if (n - 1 == lower && L(n) >= 0 && L(n - 1) >= 0 && L(n) < L(n - 1) && L(n - 1) > t)
            return at(x - s, L(n - 1));
        // The level is still rising at the last position upwards, so that edge is taken as the
        // peak.
        if (n == upper && L(n) >= 0 && L(n - 1) >= 0 && L(n - 1) < L(n) && L(n) > t)
            return at(x, L(n));
        // Rising into n - 2 and falling after n - 1, with the stronger of the two taken. Levels
        // 20, 40, 30, 22 from n - 3 to n give the 40 at x - 2 * s.
        if (L(n) > 0 && L(n - 1) > 0 && L(n - 2) > 0 && L(n - 3) > 0 && L(n - 1) > L(n) && L(n - 2) > L(n - 3) &&
            (L(n - 1) > t || L(n - 2) > t))
            return L(n - 1) < L(n - 2) ? at(x - 2 * s, L(n - 2)) : at(x - s, L(n - 1));
        if (n == upper && L(n) >= 0 && L(n - 1) >= 0 && L(n - 2) >= 0 && L(n - 2) < L(n) && L(n - 2) < L(n - 1) &&
            (L(n) > t || L(n - 1) > t))
            return L(n - 1) <= L(n) ? at(x, L(n)) : at(x - s, L(n - 1));
        return {};
    }
    if (!up && n >= lower) {
        // The plain three-point peak: the middle position stands above both neighbours.
        if (L(n) > 0 && L(n + 1) > 0 && L(n + 2) > 0 && L(n + 1) > L(n) && L(n + 1) > L(n + 2) && L(n + 1) > t)
            return at(x + s, L(n + 1));
        if (n + 1 == upper && L(n) >= 0 && L(n + 1) >= 0 && L(n) < L(n + 1) && L(n + 1) > t)
            return at(x + s, L(n));
        if (n == lower && L(n) > 0 && L(n + 1) > 0 && L(n + 2) > 0 && L(n + 1) < L(n) && L(n + 2) < L(n) && L(n) > t)
            return at(x, L(n));
        const bool fourMeasured = L(n) >= 0 && L(n + 1) >= 0 && L(n + 2) >= 0 && L(n + 3) >= 0;
        if (fourMeasured && L(n + 1) > L(n) && L(n + 2) > L(n + 3) && (L(n + 1) > t || L(n + 2) > t))
            return L(n + 1) < L(n + 2) ? at(x + 2 * s, L(n + 2)) : at(x + s, L(n + 1));
        if (fourMeasured && L(n + 2) < L(n) && L(n + 2) < L(n + 1) && L(n + 3) < L(n) && L(n + 3) < L(n + 1) &&
            (L(n) > t || L(n + 1) > t))
            return L(n) < L(n + 1) ? at(x + s, L(n + 1)) : at(x, L(n));
        // With a single position there are no neighbours to compare, so the level alone decides,
        // and the frequency is the tuned MHz without its offset.
        if (upper == 0 && lower == 0 && L(n) > t)
            return at(tunedMhz * 1000, L(n));
    }
    return {};
}

// Tests that a carrier really has this symbol rate by measuring the level at 98, 100 and 102
// percent of it. Returns 1 when it fits, 0 when not, or kRegisterFailed. The level passed in
// selects the weak or strong setting, and the one handed back is the level at 100 percent. The
// rate registers are left at 102 percent.
uint32_t Mb86a16::CheckSymbolRate(int64_t symbolRate, int32_t* level) {
    const bool weak = *level < 46;
    const int64_t base = weak ? 80000 : 40000;
    if (WriteRegister(0x36, weak ? 3 * 16 + 4 + 2 : 2 * 16 + 4 + 2))
        return kRegisterFailed;
    const int64_t rates[3] = {symbolRate * 98 / 100, symbolRate, symbolRate * 102 / 100};
    int32_t levels[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int64_t rate = AtLeastOne(rates[i]);
        if (SetSymbolRate(rate, ClassOfSymbolRate(rate)) || Restart())
            return kRegisterFailed;
        WaitMs(AtLeastOne((rate * 99 / 100 + base) / rate));
        bool ok = false;
        levels[i] = ReadRegister(0x37, &ok);
        if (!ok)
            return kRegisterFailed;
    }
    // The middle must beat both sides by more than 12 percent: 60 between 50 and 52 passes, as the
    // bounds are 56 and 58.
    const bool passes = levels[1] > levels[0] * 112 / 100 && levels[1] > levels[2] * 112 / 100;
    *level = levels[1];
    if (WriteRegister(0x36, 0 * 16 + 4 + 2))
        return kRegisterFailed;
    return passes ? 1 : 0;
}

uint32_t Mb86a16::MeasureAt(int64_t frequencyKhz, int64_t rate, bool narrow, int64_t clock, int64_t waitMs,
                            int64_t* power) {
    FrequencyRegisters tuned;
    if (TuneFrequency(frequencyKhz, rate, narrow, clock, &tuned))
        return kRegisterFailed;
    WaitMs(waitMs);
    *power = Power();
    return kRegistersOk;
}

// Measures positions a quarter of the symbol rate apart, outwards from startMhz, and checks each
// peak as soon as it shows. The first candidate that passes ends the sweep, even if a later one
// would be stronger. On success the receiver is left tuned to the candidate, and LockOn builds on
// that.
uint32_t Mb86a16::Sweep(int64_t e, int64_t symbolRate, int64_t startMhz, bool narrow, Candidate* found) {
    const int64_t s = symbolRate / 4;
    const int64_t clock = ClassOfSymbolRate(symbolRate).clock;
    const int64_t start = startMhz * 1000;

    // The bounds also stop at the ends of the level table, so that a step of
    // a few kHz (or none) cannot sweep for ever.
    int upper = 0;
    // Goes one position past e by a step plus 5 MHz, within the frequency limits. With e = 1235,
    // start 1236 and rate 27500 the step is 6875 kHz, so upper is 2 (1249750 kHz) and lower is -2
    // (1222250 kHz).
    for (int k = 1; k <= kHighestPosition; ++k) {
        const int64_t frequency = start + k * s;
        if (frequency > kHighestIf)
            break;
        upper = k;
        if (frequency == kHighestIf || frequency >= e * 1000 + s + 5000)
            break;
    }
    int lower = 0;
    for (int k = 1; k <= -kLowestPosition; ++k) {
        const int64_t frequency = start - k * s;
        if (frequency < kLowestIf)
            break;
        lower = -k;
        if (frequency == kLowestIf || frequency <= e * 1000 - s - 5000)
            break;
    }
    // Milliseconds per position, longer for slow rates: rate 1000 waits 8, rate 27500 waits the
    // minimum of 1.
    const int64_t dwell = AtLeastOne((symbolRate / 2 + 8000) / symbolRate);

    int64_t tried[kMaxCandidates];
    int triedCount = 0;
    for (int k = 0; k <= upper || -k >= lower; ++k) {
        for (int side = 0; side < 2; ++side) {
            const bool up = side == 0;
            // The start position belongs to both sides; it is measured once, as part of the lower
            // one.
            if (k == 0 && up)
                continue;
            const int n = up ? k : -k;
            if (n > upper || n < lower)
                continue;
            FrequencyRegisters tuned;
            if (TuneFrequency(start + n * s, symbolRate, narrow, clock, &tuned) || Restart())
                return kRegisterFailed;
            WaitMs(dwell);
            m_levels[n - kLowestPosition] = ReadRegister(0x37);

            Candidate candidate = PeakTest(n, up, upper, lower, start + n * s, s, tuned.tunedMhz);
            if (!candidate.found)
                continue;
            bool near = false;
            for (int i = 0; i < triedCount; ++i)
                near = near || 2 * Abs(candidate.frequencyKhz - tried[i]) < 3 * s;
            // Skips a peak less than one and a half steps from one already tried, or too far from
            // the wanted frequency: for rate 27500 that is more than 4583 + 5000 kHz. The count
            // test keeps tried within its bounds.
            if (near || Abs(candidate.frequencyKhz - e * 1000) > symbolRate / 6 + 5000 ||
                triedCount == kMaxCandidates)
                continue;
            tried[triedCount++] = candidate.frequencyKhz;
            FrequencyRegisters there;
            if (TuneFrequency(candidate.frequencyKhz, symbolRate, narrow, clock, &there))
                return kRegisterFailed;
            const uint32_t check = CheckSymbolRate(symbolRate, &candidate.level);
            if (check == kRegisterFailed)
                return kRegisterFailed;
            if (check == 1) {
                *found = candidate;
                return kRegistersOk;
            }
            // CheckSymbolRate left the rate at 102 percent, so the true rate goes back before the
            // next position. The frequency needs no such step, as the loop tunes anew.
            if (SetRateRegisters(symbolRate))
                return kRegisterFailed;
        }
    }
    // Also reached when no candidate passed; the caller tells by found->found, which then is still
    // unset.
    return kRegistersOk;
}

// Starts from the tuning Sweep left in place, reads the remaining frequency error, refines it by
// power readings around the carrier, then tunes at the full rate and sets the loop filter. Both
// the rough lock and the power search change the rate registers, so the full rate has to be set
// again before the final tune.
uint32_t Mb86a16::LockOn(int64_t symbolRate, int64_t candidateKhz, bool narrow) {
    const int64_t S = symbolRate;
    SymbolRateClass rateClass = ClassOfSymbolRate(S);
    uint8_t low = 0, high = 0;
    const FrequencyRegisters candidate = FrequencyRegistersFor(candidateKhz, narrow, rateClass.clock);
    OffsetRegisters(rateClass.clock, candidate.offsetKhz, &low, &high);
    if (WriteRegister(0x33, 7 * 8 + 1) || SetSymbolRate(S, rateClass) || WriteRegister(0x49, 0x7A + 4) ||
        Register2A(0, S) || SetFineOffset(low, high) || Restart())
        return kRegisterFailed;
    WaitMs(200000 / S + 200000 / rateClass.clock);
    // The corrected carrier in kHz: the tuned MHz plus the measured error. The candidate's own
    // offset is not added.
    const int64_t k = FrequencyError(rateClass.clock) + candidate.tunedMhz * 1000;

    // Fine search at a third (or half) of the rate, by the power around k.
    const int64_t fine = AtLeastOne(S < 1500 ? S / 2 : S / 3);
    const SymbolRateClass fineClass = ClassOfSymbolRate(fine);
    const bool fineNarrow = IsNarrow(fine);
    if (SetSymbolRate(fine, fineClass) || Register2A(1, fine) || WriteRegister(0x2D, 2 * 8 + 0))
        return kRegisterFailed;
    // In milliseconds: rate 27500 gives a fine rate of 9166 at clock 92000, so 2 + 4 = 6.
    const int64_t measureWait = 200000 / fineClass.clock + 40000 / fine;
    int64_t p = 0, q = 0, r = 0, u = 0;
    if (MeasureAt(k - S / 8, fine, fineNarrow, fineClass.clock, measureWait, &p) ||
        MeasureAt(k, fine, fineNarrow, fineClass.clock, measureWait, &q) ||
        MeasureAt(k + S / 8, fine, fineNarrow, fineClass.clock, measureWait, &r))
        return kRegisterFailed;
    int64_t correction = 0;
    // A lower side that clearly stands out calls for a fourth reading further down. Readings p =
    // 110, q = 100, r = 101, u = 105 at rate 27500 give -14 * 27500 / 300 = -1283 kHz, a shift
    // towards the stronger side. The branch below mirrors this upwards; without a clear slope the
    // correction stays 0.
    if (p > q && p > r && 2 * (r - q) < p - q) {
        if (MeasureAt(k - 2 * S / 8, fine, fineNarrow, fineClass.clock, measureWait, &u))
            return kRegisterFailed;
        if (u > q)
            correction = (r + q - u - p) * S / 300;
    } else if (r > p && r > q && 2 * (p - q) < r - q) {
        if (MeasureAt(k + 2 * S / 8, fine, fineNarrow, fineClass.clock, measureWait, &u))
            return kRegisterFailed;
        if (u > q)
            correction = (u + r - q - p) * S / 300;
    }

    // Final tune at the full rate, then the loop filter by the level found.
    rateClass = ClassOfSymbolRate(S);
    FrequencyRegisters tuned;
    if (WriteRegister(0x33, 0 * 8 + 3) || WriteRegister(0x2D, 0) || SetSymbolRate(S, rateClass) ||
        WriteRegister(0x49, static_cast<uint8_t>(0x7A + 128)) || Register2A(1, S) ||
        TuneFrequency(k + correction, S, narrow, rateClass.clock, &tuned) || Restart())
        return kRegisterFailed;
    WaitMs((S / 2 + 10000) / S + 7);
    const int32_t level = ReadRegister(0x37);
    const LoopFilter* filter = kLoopFilters;
    // The last row starts at -1, below what a register byte can hold, so the search ends inside
    // the table. Level 90 takes the row from 86.
    while (level < filter->fromLevel)
        ++filter;
    // The filter row sets how long to wait before the state is read: level 90 at rate 27500 gives
    // 1324470 / 27500 + 7 = 55 ms.
    const int64_t t = S / 2 + filter->added;
    if (WriteRegister(0x34, filter->r34) || WriteRegister(0x35, filter->r35) || WriteRegister(0x3B, filter->r3b) ||
        WriteRegister(0x3C, filter->r3c) || Restart())
        return kRegisterFailed;
    WaitMs(t / S + 7);
    bool bit0 = false;
    const uint32_t state = SyncState(&bit0);
    // State 0 ends this attempt only; Reception may start another.
    if (state == 0) {
        Trace(m_platform, "No signal!\n");
        if (WriteRegister(0x32, 4 + 2))
            return kRegisterFailed;
        return kAttemptFailed;
    }
    // At rate 27500 this is 57 ms for levels below 111 and 29 ms from 111 up.
    const int64_t settle = level < 111 ? (S / 2 + 0x180000) / S : (S / 2 + 0xC0000) / S;
    WaitMs(settle);
    if (state == 4) {
        // Only bit0 is wanted from this second reading, taken after the settling time; the state
        // it returns is dropped. If the bit is still clear, 0x06 is changed from the 0xDF that
        // Attempt wrote, and a second settling time follows.
        SyncState(&bit0);
        if (!bit0 && (WriteRegister(0x06, 0xFF) || Release()))
            return kRegisterFailed;
        WaitMs(settle);
    }
    if (WriteRegister(0x32, 4 + 2))
        return kRegisterFailed;
    return kReceptionFinished;
}

uint32_t Mb86a16::Attempt(int64_t e, int64_t symbolRate) {
    // Clears what an earlier attempt measured, so PeakTest cannot match old levels with new ones.
    for (int32_t& level : m_levels)
        level = -1;
    if (WriteRegister(0x32, 2) || WriteRegister(0x06, 0xDF) || SetInitial() || WriteRegister(0x2D, 3 * 8 + 2) ||
        WriteRegister(0x49, 0x7A) || Register2A(1, symbolRate) || WriteRegister(0x36, 4 + 2) ||
        WriteRegister(0x33, 0) || SetRateRegisters(symbolRate))
        return kRegisterFailed;

    const bool narrow = IsNarrow(symbolRate);
    int64_t start = e;
    // Wide rates tune to even MHz, so an odd start moves up by one, or down where that would pass
    // 2150: 1235 becomes 1236 and 2151 becomes 2150.
    if (!narrow && e % 2 != 0)
        start = e + 1 > 2150 ? e - 1 : e + 1;
    // Must come before Sweep, which divides by the symbol rate.
    if (start == 0 || symbolRate == 0)
        return kAttemptRefused;

    Candidate found;
    if (Sweep(e, symbolRate, start, narrow, &found))
        return kRegisterFailed;
    if (!found.found)
        return kAttemptFailed;
    return LockOn(symbolRate, found.frequencyKhz, narrow);
}

uint32_t Mb86a16::Reception(int64_t intermediateMhz, int64_t symbolRate) {
    if (WriteRegister(0x21, 0x03))
        return kRegisterFailed;
    ReadRegister(0x7F);
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        // Only kAttemptFailed leads to another round; a register failure or a finished lock ends
        // the loop at once.
        const uint32_t result = Attempt(intermediateMhz, symbolRate);
        if (result == kAttemptRefused)
            return kReceptionRefused;
        if (result != kAttemptFailed)
            return result;
    }
    // Running out of attempts gives the same code as a completed LockOn, so callers must ask
    // Locked whether there is a signal.
    return kReceptionFinished;
}

bool Mb86a16::Locked() {
    bool ok0D = false, ok26 = false;
    const uint8_t sync = ReadRegister(0x0D, &ok0D);
    const uint8_t quality = ReadRegister(0x26, &ok26);
    // The limit applies to the raw register: 48 is only 6 on the scale of Quality.
    return ok0D && ok26 && (sync & 3) == 3 && quality >= 48;
}

uint32_t Mb86a16::Quality() {
    bool ok = false;
    const uint8_t value = ReadRegister(0x26, &ok);
    return ok ? QualityFromRegister(value) : 0;
}

uint32_t Mb86a16::Strength() {
    bool ok = false;
    const uint8_t value = ReadRegister(0x15, &ok);
    return ok ? StrengthFromRegister(value) : 0;
}

bool Mb86a16::SendMessage(const uint8_t* record) {
    // record: 0x00, 0x08, length, four message bytes, seal; a length byte
    // of 129 or more is the first of five message bytes.
    const uint8_t lengthByte = record[2];
    if (WriteRegister(0x16, 0x80) || WriteRegister(0x1E, 0x00))
        return false;
    WaitTicks(10);
    if (WriteRegister(0x20, 0x04))
        return false;
    // Length 4 puts record[3] to record[6] in 0x18 to 0x1B and writes 0x94 to 0x16. A first byte
    // of 0xE0 is above 128, so it is data itself: record[2] to record[6] fill 0x18 to 0x1C and
    // 0x16 gets 0x95. The record is read up to index 6 either way.
    uint32_t count = lengthByte;
    const uint8_t* bytes = record + 3;
    uint32_t registers = 4;
    if (lengthByte > 128) {
        count = 5;
        bytes = record + 2;
        registers = 5;
    }
    for (uint32_t i = 0; i < registers; ++i) {
        if (WriteRegister(static_cast<uint8_t>(0x18 + i), bytes[i]))
            return false;
    }
    WaitTicks(10);
    if (WriteRegister(0x16, Low(0x90 + count)) || WriteRegister(0x1E, 0x01))
        return false;
    WaitTicks(10);
    return true;
}

bool Mb86a16::SendToneAndBurst(const uint8_t* record) {
    // record: 0x00, 0x09, tone (2 = on), 0xFF, power, burst, 0, seal.
    const bool toneOn = record[2] == 2;
    const uint8_t burst = record[5];
    if (WriteRegister(0x20, toneOn ? 0x00 : 0x0C) || WriteRegister(0x16, 0xA0) || WriteRegister(0x1E, 0x01))
        return false;
    WaitTicks(10);
    // Other burst values send no burst, but the waits stay the same.
    if (burst == 0 || burst == 1) {
        if (WriteRegister(0x20, 0x04) || WriteRegister(0x16, burst == 0 ? 0x90 : 0x98) || WriteRegister(0x1E, 0x01))
            return false;
    }
    WaitTicks(10);
    // The burst overwrites 0x20 and 0x16, so a tone that should be on has to be set again after
    // it.
    if (toneOn && (WriteRegister(0x20, 0x00) || WriteRegister(0x16, 0x20)))
        return false;
    WaitTicks(100);
    return true;
}

}  // namespace tuner
