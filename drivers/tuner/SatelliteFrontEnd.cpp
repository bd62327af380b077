/*
 * Turns satellite tuning values into GPIO levels, DiSEqC messages and demodulator settings.
 * Setters store values under m_valuesLock. CommitChanges joins the polarisation thread, optionally
 * maps a terrestrial frequency to a satellite one, copies the values and releases the lock. TuneTo
 * then settles oscillators, tone and supply from that copy, and LockChannel runs the timed
 * hardware sequence. Methods ending in Locked expect the caller to hold m_valuesLock, while bus
 * and GPIO work runs without it. The first-lock flag is shared by all front ends and decides
 * whether polarisation is switched inline or on a thread.
 */
#include "drivers/tuner/SatelliteFrontEnd.h"

#include <atomic>

#include "drivers/tuner/TunerTrace.h"

namespace tuner {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;  // -1: a value never set
constexpr uint32_t kInitialFrequency = 1120000;
constexpr uint32_t kFallbackFrequency = 3500000;
constexpr uint32_t kFallbackSymbolRate = 27500;
constexpr uint32_t kCBandLow = 5150000, kCBandHigh = 5750000;
constexpr uint32_t kUniversalLow = 9750000, kUniversalHigh = 10600000;

// Atomic because it is reached without m_valuesLock, which belongs to one front end while this
// flag serves them all. It starts true, so the first tune switches polarisation inline.
std::atomic<bool> g_firstLock{true};

// The initialisers are positional and must follow the field order of TuneBlock. Polarity 2 counts
// as vertical, since TuneTo takes only 1 and 3 as horizontal.
constexpr TuneBlock kInitialTuneBlock = {static_cast<int32_t>(kInitialFrequency), 1, 4, 20000, 4, 1, 2, 2, 2, 2, 0};

// The product needs 64 bits: anything above 4294967 kHz times 1000 overflows 32 bits, and
// satellite frequencies such as 12308000 are well past that. The division drops the fraction, so
// 12308999 also gives 12308.
uint32_t ToMhz(uint32_t kHz) { return static_cast<uint32_t>(uint64_t{kHz} * 1000 / 1000000); }
// Both 0 and kNone mean that there is no switch frequency.
bool IsSwitchSet(uint32_t w) { return w != kNone && w != 0; }

// Byte 8 of a command record makes bytes 1 to 8 sum to zero.
void SealCommandRecord(uint8_t* record) {
    // The leading byte 0 stays out of the sum, as it also stays out of what the senders pass to
    // the demodulator.
    uint8_t sum = 0;
    for (int i = 1; i < 8; ++i)
        sum = static_cast<uint8_t>(sum + record[i]);
    // For bytes 00 09 02 FF 01 FF 00 the sum is 0x20A, kept as 0x0A, and the seal is 0xF6. A sum
    // of zero gives 0x100, which the cast brings back to 0.
    record[8] = static_cast<uint8_t>(0x100 - sum);
}

}  // namespace

void RaiseFirstLockFlag() { g_firstLock.store(true); }
bool FirstLockFlag() { return g_firstLock.load(); }

// CommitChanges uses this to recognise a repeated tune, so a field left out here could change
// without causing a retune. TuneTo itself reads only the symbol rate and polarity from the block;
// the modulation, FEC and spectral codes matter through this comparison.
bool TuneBlock::operator==(const TuneBlock& o) const {
    return frequency == o.frequency && modulationCode == o.modulationCode && fecCode == o.fecCode &&
           symbolRate == o.symbolRate && spectralCode == o.spectralCode && fixed1 == o.fixed1 &&
           fixed2 == o.fixed2 && polarity == o.polarity && fixed3 == o.fixed3 && toneWord == o.toneWord &&
           fecMask == o.fecMask;
}

bool ParseDiseqcRecord(const uint8_t* data, uint32_t size, DiseqcRecord* record) {
    if (data == nullptr || size != kDiseqcRecordSize)
        return false;
    // The length is little-endian. The top byte is widened to unsigned first, because shifting it
    // as an int could run into the sign bit.
    const uint32_t length = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
    if (length < 3 || length > 6)
        return false;
    // The record is written only after both checks, so a rejected one leaves the caller's copy
    // untouched. All twelve message bytes are copied whatever the length says.
    record->length = length;
    for (uint32_t i = 0; i < sizeof(record->message); ++i)
        record->message[i] = data[4 + i];
    return true;
}

uint32_t ChooseOscillator(uint32_t f, uint32_t l, uint32_t h, uint32_t w, uint32_t* intermediate) {
    // With a switch frequency and two oscillators, one is ruled out before any range check: above
    // the switch the high one stays, at or below it the low one. For w = 11700, f = 11700 keeps
    // the low oscillator and f = 11701 the high one.
    if (IsSwitchSet(w) && l != 0 && h != 0) {
        if (w < f)
            l = 0;
        else
            h = 0;
    }
    // The difference is taken as a magnitude in signed 64-bit arithmetic, because a C band
    // oscillator lies above the received frequency: 5150 against 3500 gives 1650.
    auto ifOf = [f](uint32_t oscillator) {
        const int64_t difference = int64_t{oscillator} - int64_t{f};
        return difference < 0 ? -difference : difference;
    };
    auto usable = [&](uint32_t oscillator) {
        return oscillator != 0 && ifOf(oscillator) > 950 && ifOf(oscillator) < 2150;
    };
    // Usable values all exceed 950, so nearness to 600 simply favours the smaller intermediate
    // frequency. With f = 11700, oscillators 9750 and 10600 give 1950 and 1100, distances 1350 and
    // 500, and the high one wins. A tie goes to the low one.
    auto nearness = [&](uint32_t oscillator) {
        const int64_t d = ifOf(oscillator) - 600;
        return d < 0 ? -d : d;
    };
    uint32_t chosen = 0;
    if (usable(l) && usable(h))
        chosen = nearness(h) < nearness(l) ? h : l;
    else if (usable(l))
        chosen = l;
    else if (usable(h))
        chosen = h;
    *intermediate = chosen == 0 ? 0 : static_cast<uint32_t>(ifOf(chosen));
    return chosen;
}

// m_demod holds on to m_bus, so m_bus has to stay declared before it in the class. The frequency
// and mapping table are still zero after construction; InitHardware fills them. A null gpio is
// allowed and turns supply and polarisation switching into no-ops.
CDVBSDemod::CDVBSDemod(I2cPort& i2c, Lock& busLock, GpioPort* gpio, TunerPlatform& platform, Lock& valuesLock,
                       const DriverDataValues& driverData)
    : m_bus(i2c, busLock),
      m_demod(m_bus, platform),
      m_gpio(gpio),
      m_platform(platform),
      m_valuesLock(valuesLock),
      m_lnbType(driverData.lnbType),
      m_lowMhz(driverData.lowMhz),
      m_highMhz(driverData.highMhz),
      m_switchMhz(driverData.switchMhz),
      m_diseqcPort(driverData.diseqcPort),
      m_lnbPowerRequest(driverData.lnbPower),
      m_toneMode(driverData.toneMode),
      m_tsGenSimulator(driverData.tsGenSimulator) {}

// The thread works on m_polarisationJob and m_gpio inside this object, so it must have ended
// before the members go away.
CDVBSDemod::~CDVBSDemod() { m_platform.JoinThread(); }

// All three values must agree: CommitChanges copies m_frequency into the block before comparing,
// and a different start value would make the two blocks unequal.
void CDVBSDemod::ResetTuneBlocksLocked() {
    m_tuneBlock = kInitialTuneBlock;
    m_lastTuned = kInitialTuneBlock;
    m_frequency = kInitialFrequency;
}

void CDVBSDemod::ResetMappingLocked() {
    // Three fixed keys, eight from the 7000 kHz loop and fifty centres with three keys each fill
    // 161 of the 180 places. The rest keep key 0. Widening either loop must not push next beyond
    // kMappingEntries.
    int32_t keys[kMappingEntries] = {52000, 57500, 64500};
    uint32_t next = 3;
    for (int32_t key = 177500; key <= 226500; key += 7000)
        keys[next++] = key;
    for (int32_t centre = 474000; centre <= 866000; centre += 8000) {
        keys[next++] = centre - 167;
        keys[next++] = centre;
        keys[next++] = centre + 167;
    }
    for (uint32_t i = 0; i < kMappingEntries; ++i) {
        T2SMappingEntry& entry = m_mapping[i];
        // Burst and tone survive a reset; everything else in the entry is cleared.
        const int32_t burst = entry.burstSelector;
        const int32_t tone = entry.toneMode;
        entry = T2SMappingEntry{};
        entry.key = keys[i];
        entry.burstSelector = burst;
        entry.toneMode = tone;
    }
    // Entry 0 gets a complete default mapping, and its key 545000 replaces the 52000 set by the
    // loop.
    T2SMappingEntry& first = m_mapping[0];
    first.key = 545000;
    first.satelliteFrequency = 12308000;
    first.symbolRate = 22425;
    first.polarisation = 0;
    first.lnbPower = 1;
    first.highOscillator = 11300;
    first.diseqcPort = 1;
}

void CDVBSDemod::LookupMappingLocked() {
    // The search stops at the first match, so of two entries with the same key the lower index
    // wins. An entry that has only its key filled in yields satellite frequency 0, which TuneTo
    // replaces with its fallback channel.
    for (const T2SMappingEntry& entry : m_mapping) {
        if (entry.key != static_cast<int32_t>(m_frequency))
            continue;
        m_frequency = static_cast<uint32_t>(entry.satelliteFrequency);
        m_tuneBlock.frequency = entry.satelliteFrequency;
        m_tuneBlock.symbolRate = entry.symbolRate;
        m_tuneBlock.polarity = entry.polarisation;
        m_lowKhz = static_cast<uint32_t>(entry.lowOscillator);
        m_highKhz = static_cast<uint32_t>(entry.highOscillator);
        m_switchKhz = static_cast<uint32_t>(entry.switchFrequency);
        m_lnbPowerRequest = static_cast<uint32_t>(entry.lnbPower);
        m_burstSelector = static_cast<uint32_t>(entry.burstSelector);
        m_toneMode = static_cast<uint32_t>(entry.toneMode);
        m_tuneBlock.toneWord = entry.toneMode;
        m_diseqcPort = static_cast<uint32_t>(entry.diseqcPort);
        return;
    }
    // An unknown frequency falls back to a vertical C band channel. Switch frequency, supply,
    // tone, burst and DiSEqC port keep their earlier values. The block's frequency is not set here
    // because CommitChanges copies it from m_frequency afterwards.
    m_frequency = kFallbackFrequency;
    m_tuneBlock.symbolRate = kFallbackSymbolRate;
    m_tuneBlock.polarity = 0;
    m_lowKhz = kCBandLow;
    m_highKhz = kCBandHigh;
}

void CDVBSDemod::InitHardware() {
    LockHolder hold(m_valuesLock);
    ResetTuneBlocksLocked();
    ResetMappingLocked();
}

void CDVBSDemod::LnbPowerOn() {
    {
        // The lock covers only the stored request and is released before the GPIO lines are
        // touched.
        LockHolder hold(m_valuesLock);
        m_lnbPowerRequest = 1;
    }
    SetLnbSupply(false);
}

void CDVBSDemod::LnbPowerOff() {
    LockHolder hold(m_valuesLock);
    m_lnbPowerRequest = 0;
}

void CDVBSDemod::SetFrequency(uint32_t kHz) {
    LockHolder hold(m_valuesLock);
    // The tune block is left alone here; CommitChanges copies the frequency into it.
    m_frequency = kHz;
}

uint32_t CDVBSDemod::Frequency() {
    LockHolder hold(m_valuesLock);
    return m_frequency;
}

void CDVBSDemod::SetPolarity(int32_t polarisation) {
    LockHolder hold(m_valuesLock);
    m_tuneBlock.polarity = polarisation;
}

void CDVBSDemod::SetSymbolRate(uint32_t symbolRate) {
    LockHolder hold(m_valuesLock);
    m_tuneBlock.symbolRate = static_cast<int32_t>(symbolRate);
}

void CDVBSDemod::SetModulation(int32_t modulationType) {
    constexpr int32_t kBdaBpsk = 21;
    LockHolder hold(m_valuesLock);
    // BPSK gives 2, and every other modulation type gives 1.
    m_tuneBlock.modulationCode = modulationType == kBdaBpsk ? 2 : 1;
}

void CDVBSDemod::SetInnerFecRate(int32_t rate) {
    // Listed rates use one bit as both code and mask. Other rates keep code 4 with mask 127, all
    // seven bits, so only the mask tells them from rate 3, whose code is also 4.
    int32_t code = 4;
    int32_t mask = 127;
    switch (rate) {
    case 1: code = mask = 1; break;
    case 2: code = mask = 2; break;
    case 3: code = mask = 4; break;
    case 5: code = mask = 8; break;
    case 6: code = mask = 16; break;
    case 8:
    case 15: code = mask = 64; break;
    default: break;
    }
    LockHolder hold(m_valuesLock);
    m_tuneBlock.fecCode = code;
    m_tuneBlock.fecMask = mask;
}

void CDVBSDemod::SetSpectralInversion(int32_t inversion) {
    LockHolder hold(m_valuesLock);
    // Values 2, 3 and 4 become 1, 2 and 3; anything else becomes 4.
    m_tuneBlock.spectralCode = inversion == 2 ? 1 : inversion == 3 ? 2 : inversion == 4 ? 3 : 4;
}

void CDVBSDemod::SetLnbLowOscillator(uint32_t kHz) {
    LockHolder hold(m_valuesLock);
    // For LNB types other than 1 to 3, TuneTo treats a value below 1000, like kNone, as missing
    // and uses the MHz setting instead.
    m_lowKhz = kHz;
}

void CDVBSDemod::SetLnbHighOscillator(uint32_t kHz) {
    LockHolder hold(m_valuesLock);
    m_highKhz = kHz;
}

void CDVBSDemod::SetLnbSwitchFrequency(uint32_t kHz) {
    LockHolder hold(m_valuesLock);
    m_switchKhz = kHz;
}

void CDVBSDemod::SetLnbData(const LnbData& data) {
    LockHolder hold(m_valuesLock);
    m_lnbPowerRequest = data.lnbPower;
    m_burstSelector = data.burstSelector;
    m_toneMode = data.toneMode;
    m_diseqcPort = data.diseqcPort;
    // Only the two oscillators and the switch can be left unchanged by a request. The fields above
    // are overwritten even by 0.
    if (data.lowMhz != kUnset)
        m_lowMhz = static_cast<uint32_t>(data.lowMhz);
    if (data.highMhz != kUnset)
        m_highMhz = static_cast<uint32_t>(data.highMhz);
    if (data.switchMhz != kUnset)
        m_switchMhz = static_cast<uint32_t>(data.switchMhz);
}

LnbData CDVBSDemod::GetLnbData() {
    LockHolder hold(m_valuesLock);
    LnbData data;
    // The stored words are wider than the record's fields, so only the low byte of supply, burst,
    // tone and port is reported.
    data.lnbPower = static_cast<uint8_t>(m_lnbPowerRequest);
    data.burstSelector = static_cast<uint8_t>(m_burstSelector);
    data.lowMhz = static_cast<int32_t>(m_lowMhz);
    data.highMhz = static_cast<int32_t>(m_highMhz);
    data.switchMhz = static_cast<int32_t>(m_switchMhz);
    data.toneMode = static_cast<uint8_t>(m_toneMode);
    data.diseqcPort = static_cast<uint8_t>(m_diseqcPort);
    return data;
}

T2SMappingEntry CDVBSDemod::MappingEntry(uint32_t index) {
    LockHolder hold(m_valuesLock);
    // An index outside the table gives an entry of zeros rather than an error.
    return index < kMappingEntries ? m_mapping[index] : T2SMappingEntry{};
}

bool CDVBSDemod::SetMappingEntry(const int32_t (&words)[12]) {
    // A negative index becomes a large unsigned number, so the single upper-bound check rejects it
    // too, before anything has changed.
    const auto index = static_cast<uint32_t>(words[0]);
    if (index >= kMappingEntries)
        return false;
    LockHolder hold(m_valuesLock);
    T2SMappingEntry& entry = m_mapping[index];
    // Key 0 means that the entry keeps the key it has.
    if (words[1] != 0)
        entry.key = words[1];
    entry.satelliteFrequency = words[2];
    entry.symbolRate = words[3];
    // The request codes polarisation the other way round from the table: 1 is stored as 0,
    // vertical, and any other value as 1, horizontal.
    entry.polarisation = words[4] == 1 ? 0 : 1;
    entry.lnbPower = words[5];
    entry.burstSelector = words[6];
    entry.lowOscillator = words[7];
    entry.highOscillator = words[8];
    entry.switchFrequency = words[9];
    entry.toneMode = words[10];
    entry.diseqcPort = words[11];

    // The entry's values also become the current ones, but the current frequency does not move;
    // the block is only brought back into line with it.
    m_lowMhz = static_cast<uint32_t>(words[7]);
    m_highMhz = static_cast<uint32_t>(words[8]);
    m_switchMhz = static_cast<uint32_t>(words[9]);
    m_diseqcPort = static_cast<uint32_t>(words[11]);
    m_lnbPowerRequest = static_cast<uint32_t>(words[5]);
    m_toneMode = static_cast<uint32_t>(words[10]);
    m_burstSelector = static_cast<uint32_t>(words[6]);
    m_tuneBlock.symbolRate = words[3];
    m_tuneBlock.toneWord = words[10];
    m_tuneBlock.polarity = entry.polarisation;
    m_tuneBlock.frequency = static_cast<int32_t>(m_frequency);
    return true;
}

void CDVBSDemod::ResetMapping() {
    LockHolder hold(m_valuesLock);
    ResetMappingLocked();
}

uint32_t CDVBSDemod::TsGenSimulator() {
    LockHolder hold(m_valuesLock);
    return m_tsGenSimulator;
}

void CDVBSDemod::SetTsGenSimulator(uint32_t value) {
    LockHolder hold(m_valuesLock);
    m_tsGenSimulator = value;
}

bool CDVBSDemod::ReadEeprom(uint8_t offset, uint8_t* data, uint32_t count) {
    return m_bus.Read(kEepromAddress, offset, data, count);
}

bool CDVBSDemod::WriteEepromByte(uint8_t offset, uint8_t value) {
    return m_bus.Write(kEepromAddress, offset, &value, 1);
}

DiseqcRecord CDVBSDemod::LastDiseqcRecord() {
    LockHolder hold(m_valuesLock);
    return m_lastDiseqc;
}

bool CDVBSDemod::SendDiseqcRecord(const DiseqcRecord& record) {
    {
        LockHolder hold(m_valuesLock);
        // Stored before sending, so LastDiseqcRecord returns this record even when the send fails.
        m_lastDiseqc = record;
    }
    // The supply is switched on without changing the stored power request, so a later tune with
    // request 0 switches it off again.
    SetLnbSupply(false);
    return SendDiseqcBytes(record.length, record.message);
}

// Not built for two overlapping calls on one object: m_polarisationJob is shared, and the join
// here is what lets LockChannel fill it again.
bool CDVBSDemod::CommitChanges(bool dvbtEmulation) {
    // The next tune waits for the polarisation thread of the last one.
    m_platform.JoinThread();
    TuneValues values;
    {
        LockHolder hold(m_valuesLock);
        // The lookup overwrites m_frequency with the satellite frequency. Without this copy the
        // next commit would search the table for a satellite frequency. The other mapped values
        // stay in the members.
        const uint32_t terrestrial = m_frequency;
        if (dvbtEmulation)
            LookupMappingLocked();
        m_tuneBlock.frequency = static_cast<int32_t>(m_frequency);
        values.block = m_tuneBlock;
        values.lastTuned = m_lastTuned;
        values.frequency = m_frequency;
        values.lowKhz = m_lowKhz;
        values.highKhz = m_highKhz;
        values.switchKhz = m_switchKhz;
        values.lnbType = m_lnbType;
        values.lowMhz = m_lowMhz;
        values.highMhz = m_highMhz;
        values.switchMhz = m_switchMhz;
        values.diseqcPort = m_diseqcPort;
        values.lnbPowerRequest = m_lnbPowerRequest;
        values.toneMode = m_toneMode;
        values.burstSelector = m_burstSelector;
        // Later gets and comparisons see the terrestrial frequency.
        if (dvbtEmulation)
            m_frequency = terrestrial;
    }
    Trace(m_platform, "CDVBSDemod::mb86a16_TuneTo---start");
    // The registers are read only when the blocks are equal. Oscillators, DiSEqC port, supply and
    // burst are not part of the block, so changing just those while the signal is locked does not
    // retune.
    if (values.block == values.lastTuned && m_demod.Locked()) {
        Trace(m_platform, "Repeated Lock command... but signal is fine !\r\n");
        return true;
    }
    const bool tuned = TuneTo(values);
    {
        LockHolder hold(m_valuesLock);
        // Recorded even after a failed tune, which can still be repeated because the shortcut
        // above also needs a lock. The copy is stored rather than m_tuneBlock, so a setter called
        // during the tune still shows as a difference at the next commit.
        m_lastTuned = values.block;
    }
    Trace(m_platform, "CDVBSDemod::mb86a16_TuneTo---end");
    return tuned;
}

bool CDVBSDemod::TuneTo(const TuneValues& values) {
    uint32_t frequency = values.frequency;
    uint32_t symbolRate = static_cast<uint32_t>(values.block.symbolRate);
    uint32_t low = values.lowKhz, high = values.highKhz, switchKhz = values.switchKhz;
    // Reached by a front end with no frequency yet or by a mapping entry with no satellite
    // frequency. The LNB type below may still replace these oscillators.
    if (frequency == 0) {
        frequency = kFallbackFrequency;
        symbolRate = kFallbackSymbolRate;
        low = kCBandLow;
        high = kCBandHigh;
    }
    switch (values.lnbType) {
    case 1:
        low = kCBandLow;
        high = kCBandHigh;
        break;
    case 2:
        low = kUniversalLow;
        high = kUniversalHigh;
        break;
    case 3:
        low = values.lowMhz * 1000;
        high = values.highMhz * 1000;
        // Without a configured switch frequency, a custom LNB keeps the one from the property
        // handlers.
        if (values.switchMhz != kNone)
            switchKhz = values.switchMhz * 1000;
        break;
    default:
        // Values in kHz from the property handlers come first, then the configured MHz ones, then
        // the universal defaults. A configured 0 is not kNone, so it stays 0 and ChooseOscillator
        // ignores that oscillator.
        if (low == kNone || low < 1000)
            low = values.lowMhz == kNone ? kUniversalLow : values.lowMhz * 1000;
        if (high == kNone || high < 1000)
            high = values.highMhz == kNone ? kUniversalHigh : values.highMhz * 1000;
        // A switch below 1000000 kHz counts as missing. With nothing configured it becomes 0, and
        // the oscillator choice then rests on the intermediate frequency alone.
        if (switchKhz == kNone || switchKhz < 1000000)
            switchKhz = values.switchMhz == kNone ? 0 : values.switchMhz * 1000;
        break;
    }
    const uint32_t f = ToMhz(frequency), l = ToMhz(low), h = ToMhz(high), w = ToMhz(switchKhz);
    // Only the trace shows the kind of LNB.
    uint32_t lnbKind = 2;
    if (values.lnbType >= 1 && values.lnbType <= 3)
        lnbKind = values.lnbType - 1;
    else if (low == 5150 || low == 5750 || low == kCBandLow || low == kCBandHigh)
        lnbKind = 0;
    else if (low == 9750 || low == 10600 || low == kUniversalLow || low == kUniversalHigh)
        lnbKind = 1;
    const bool horizontal = values.block.polarity == 1 || values.block.polarity == 3;
    // Mode 2 forces the tone on and mode 1 off. Otherwise it is on strictly above the switch, the
    // same boundary as in ChooseOscillator: with w = 11700, f = 12308 has tone and f = 11700 has
    // none.
    const bool tone = values.toneMode == 2 || (values.toneMode != 1 && IsSwitchSet(w) && w < f);
    // The supply is settled first, since the LNB and any DiSEqC switch need it for the commands
    // that follow. Request 0 switches it off, yet the tune still runs.
    SetLnbSupply(values.lnbPowerRequest == 0);
    return LockChannel(f, symbolRate, horizontal, tone, values.diseqcPort, lnbKind, l, h, w, values.lnbPowerRequest,
                       values.burstSelector);
}

bool CDVBSDemod::WriteToneRegisters(uint8_t r20) {
    struct Write {
        uint8_t reg, value;
        const char* failure;
    };
    const Write writes[] = {
        {0x20, r20, "DVBS----------_i2c_interface.writeRegister(MB86A16_I2C_CHIPADDR,0x20,&in_val,1) == FALSE return"},
        {0x16, 0xA0, "DVBS----------_i2c_interface.writeRegister(MB86A16_I2C_CHIPADDR,0x16,&in_val,1) == FALSE return"},
        {0x1E, 0x01, "DVBS----------_i2c_interface.writeRegister(MB86A16_I2C_CHIPADDR,0x1e,&in_val,1) == FALSE return"},
    };
    // The writes go out in table order and stop at the first failure, leaving the earlier
    // registers already changed.
    for (const Write& write : writes) {
        if (m_demod.WriteRegister(write.reg, write.value) != kRegistersOk) {
            Trace(m_platform, write.failure);
            return false;
        }
    }
    return true;
}

bool CDVBSDemod::LockChannel(uint32_t f, uint32_t symbolRate, bool horizontal, bool tone, uint32_t port,
                             uint32_t lnbKind, uint32_t l, uint32_t h, uint32_t w, uint32_t lnbPowerRequest,
                             uint32_t burstSelector) {
    // The order must match the ten places in the format string; the last is a constant 1.
    const int32_t traced[] = {static_cast<int32_t>(f), static_cast<int32_t>(symbolRate), horizontal ? 1 : 0,
                              tone ? 1 : 0, static_cast<int32_t>(port), static_cast<int32_t>(lnbKind),
                              static_cast<int32_t>(l), static_cast<int32_t>(h), static_cast<int32_t>(w), 1};
    Trace(m_platform, "Lock Freq/Symb/hv/Tone/Diseqc/LnbType/LnbV1/LnbV2/LnbSW/bWait: %d/%d/%d/%d/%d/%d/%d/%d/%d/%d\n",
          traced);
    m_demod.Locked();
    // A failure here or in the second register pass ends the tune before any DiSEqC command, and
    // leaves the first-lock flag as it was.
    if (!WriteToneRegisters(0x08))
        return false;
    SetPolarisation(false);
    // Two receptions far outside the demodulator's range; only their
    // register settings matter, and the sweep stays within its table.
    m_demod.Reception(11555000, 9750000);
    // Low-band horizontal channels get a second preparation with another register value and the
    // line raised; 11700 itself does not. The results of both preparatory receptions are ignored.
    if (horizontal && f < 11700) {
        if (!WriteToneRegisters(0x0C))
            return false;
        SetPolarisation(true);
        m_demod.Reception(12188, 27500);
    }

    uint32_t intermediate = 0;
    uint32_t oscillator = ChooseOscillator(f, l, h, w, &intermediate);
    // If no oscillator suits the channel, the choice is repeated for 3500 MHz, and the
    // intermediate frequency is then that of 3500, not of f. With 5150 and 5750 it gives 5150 and
    // 1650. With a universal pair it fails again and leaves 0.
    if (oscillator == 0)
        oscillator = ChooseOscillator(3500, l, h, w, &intermediate);

    if (FirstLockFlag()) {
        SetPolarisation(horizontal);
    } else {
        // The lock goes on while the LNB's voltage settles.
        m_polarisationJob = {this, horizontal};
        // The job is a member because the thread may outlive this call; the next commit or the
        // destructor joins it. If no thread can be started, the switching is done here instead.
        if (!m_platform.StartThread(&CDVBSDemod::PolariseEntry, &m_polarisationJob))
            SetPolarisation(horizontal);
    }

    // Each command is called before busOk is tested, so one failure is remembered without skipping
    // the commands after it.
    bool busOk = true;
    if (port >= 1 && port <= 4) {
        // This is the DiSEqC reset command, and the pause gives the switch time to recover before
        // it is told which input to select.
        busOk = SetDiseqc(0xE0, 0x10, 0x00, 0xF0) && busOk;
        m_platform.SleepMs(500);
        uint8_t committed = 0xF0;
        // The low bits of the switch command are band, polarisation and, two bits wide, port minus
        // one: port 3, horizontal, high band gives 0xFB. The band is high when the high one of two
        // different oscillators was chosen, or, with equal oscillators, when f lies above the
        // switch.
        if (l != 0 && h != 0 && ((l != h && oscillator == h) || (l == h && IsSwitchSet(w) && w < f)))
            committed |= 0x01;
        if (horizontal)
            committed |= 0x02;
        committed = static_cast<uint8_t>(committed | (port - 1) * 4);
        busOk = SetDiseqc(0xE0, 0x10, 0x38, committed) && busOk;
    }
    // Sent after the switch messages, because DiSEqC expects messages first, then burst, then
    // continuous tone. It goes out even when no port is selected.
    busOk = SendToneCommand(tone, lnbPowerRequest != 0, burstSelector) && busOk;
    m_platform.SleepMs(200);
    // Cleared whether or not the reception below succeeds, so later tunes use the thread until the
    // flag is raised again.
    g_firstLock.store(false);
    // Reception runs even after a failed command. A channel without lock still counts as tuned;
    // only a register failure or an earlier command failure gives false.
    return m_demod.Reception(intermediate, symbolRate) != kRegisterFailed && busOk;
}

void CDVBSDemod::PolariseEntry(void* context) {
    // Runs on the polarisation thread, or not at all when no thread starts. It takes no values
    // lock and touches only the GPIO port and the platform's sleep.
    auto* job = static_cast<PolarisationJob*>(context);
    job->frontEnd->SetPolarisation(job->horizontal);
}

void CDVBSDemod::SetLnbSupply(bool off) {
    if (m_gpio == nullptr)
        return;
    uint32_t lines = 0;
    m_gpio->Read(&lines);
    // Switching on drives the line low every time, without a wait. Switching off acts only when
    // the line reads low, so the 50 ms pause is spent only on a real change.
    if (!off) {
        m_gpio->EnableOutput(0, kGpioLnbSupply);
        m_gpio->Write(0, kGpioLnbSupply);
    } else if ((lines & kGpioLnbSupply) == 0) {
        m_gpio->EnableOutput(kGpioLnbSupply, kGpioLnbSupply);
        m_gpio->Write(kGpioLnbSupply, kGpioLnbSupply);
        m_platform.SleepMs(50);
    }
}

void CDVBSDemod::SetPolarisation(bool horizontal) {
    if (m_gpio == nullptr)
        return;
    uint32_t lines = 0;
    m_gpio->Read(&lines);
    // Vertical drives the line low at once. Horizontal raises it and waits 50 ms, and does nothing
    // if the line is already high.
    if (!horizontal) {
        m_gpio->EnableOutput(0, kGpioPolarisation);
        m_gpio->Write(0, kGpioPolarisation);
    } else if ((lines & kGpioPolarisation) == 0) {
        m_gpio->EnableOutput(kGpioPolarisation, kGpioPolarisation);
        m_gpio->Write(kGpioPolarisation, kGpioPolarisation);
        m_platform.SleepMs(50);
    }
}

bool CDVBSDemod::SendMessageRecord(uint8_t length, const uint8_t* bytes) {
    // Four message bytes are read whatever the length, so callers must supply four. For E0 10 38
    // F0 with length 4, the bytes from 00 08 on add up to 0x224 and the seal is 0xDC.
    uint8_t record[9] = {0xAA, 0x00, 0x08, length, bytes[0], bytes[1], bytes[2], bytes[3], 0};
    SealCommandRecord(record);
    return m_demod.SendMessage(record + 1);
}

bool CDVBSDemod::SetDiseqc(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    const uint8_t bytes[4] = {b0, b1, b2, b3};
    // A last byte of 0 means a three-byte message, so a four-byte message ending in 0 cannot be
    // sent this way.
    return SendMessageRecord(b3 != 0 ? 4 : 3, bytes);
}

bool CDVBSDemod::SendDiseqcBytes(uint32_t length, const uint8_t* message) {
    if (length == 4)
        return SendMessageRecord(4, message);
    // Five message bytes (six are cut to five): the first takes the
    // length's place, which the controller tells by its value.
    if (length == 5 || length == 6)
        return SendMessageRecord(message[0], message + 1);
    // Length 3, and any other length not handled above, sends three bytes, padded because
    // SendMessageRecord reads four.
    const uint8_t three[4] = {message[0], message[1], message[2], 0};
    return SendMessageRecord(3, three);
}

bool CDVBSDemod::SendToneCommand(bool tone, bool power, uint32_t burstSelector) {
    // Selector 1 is sent as 0 and 2 as 1; any other value becomes 0xFF, meaning no burst.
    const uint8_t burst = burstSelector == 1 ? 0 : burstSelector == 2 ? 1 : 0xFF;
    uint8_t record[9] = {0xAA, 0x00, 0x09, static_cast<uint8_t>(tone ? 2 : 0), 0xFF,
                         static_cast<uint8_t>(power ? 1 : 0), burst, 0, 0};
    SealCommandRecord(record);
    return m_demod.SendToneAndBurst(record + 1);
}

uint32_t CDVBSDemod::LockStatus() { return m_demod.Locked() ? 1 : 0; }

uint32_t CDVBSDemod::SignalStrength() {
    const uint32_t strength = m_demod.Strength() & 0xFF;
    const int32_t traced[] = {static_cast<int32_t>(strength)};
    Trace(m_platform, "getSignalStrength == %d", traced);
    return strength;
}

uint32_t CDVBSDemod::SignalQuality() { return m_demod.Quality() & 0xFF; }

bool CDVBSDemod::ReadMacAddress(uint8_t* mac) { return m_bus.Read(kEepromAddress, 8, mac, 6); }

}  // namespace tuner
