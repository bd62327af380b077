/*
 * Moves property values between the caller's byte buffers, a filter's tuning records and the front
 * end. RecordWord maps a set and id to a record field for both directions: gets pass it the
 * current record, sets the pending one. A set value therefore reaches the front end at once but
 * shows up in gets only after TunerDevice::CommitChanges. StartChanges must come before the sets,
 * because it overwrites the pending record with the current one. The private tuner properties
 * bypass this mapping and work on the current record directly.
 */
#include "drivers/tuner/TunerProperties.h"

namespace tuner {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kWord = 4;

// Writes byte by byte, low byte first, so the buffer needs no alignment and the layout does not
// depend on the processor.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// The BDA code rate of a channel change's FEC word.
int32_t CodeRateOfFecWord(uint32_t fec) {
    // The word is matched whole, not bit by bit: 4 gives 3 and 8 gives 5, while 32 or a
    // combination such as 3 gives 0.
    switch (fec) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 5;
    case 16: return 6;
    case 64: return 8;
    default: return 0;
    }
}

// The record field a word property reads and writes, null when the id has
// none.
uint32_t* RecordWord(TuningRecord& record, TunerPropertySet set, uint32_t id) {
    // The ids have gaps, such as 3 in FrequencyFilter and 3 and 4 in DigitalDemodulator. A null
    // result is how both handlers recognise an unsupported property.
    switch (set) {
    case TunerPropertySet::LnbInfo:
        switch (id) {
        case 0: return &record.lowOscillator;
        case 1: return &record.highOscillator;
        case 2: return &record.switchFrequency;
        default: return nullptr;
        }
    case TunerPropertySet::FrequencyFilter:
        switch (id) {
        case 0: return &record.frequency;
        // Signed fields are accessed through the unsigned type of the same size, which the
        // aliasing rules allow; a stored -1 reads as 0xFFFFFFFF.
        case 1: return reinterpret_cast<uint32_t*>(&record.polarity);
        case 2: return &record.range;
        case 4: return &record.bandwidth;
        case 5: return &record.frequencyMultiplier;
        default: return nullptr;
        }
    case TunerPropertySet::DigitalDemodulator:
        switch (id) {
        case 0: return reinterpret_cast<uint32_t*>(&record.modulation);
        case 1: return reinterpret_cast<uint32_t*>(&record.innerFecType);
        case 2: return reinterpret_cast<uint32_t*>(&record.innerFecRate);
        case 5: return &record.symbolRate;
        case 6: return reinterpret_cast<uint32_t*>(&record.spectralInversion);
        default: return nullptr;
        }
    default:
        return nullptr;
    }
}

uint32_t Statistic(const TunerFilterState& filter, CDVBSDemod& frontEnd, uint32_t id) {
    // Active() looks at the state before the latest pin change, so the statistics are still 0
    // right after STOP to ACQUIRE.
    if (!filter.Active())
        return 0;
    switch (id) {
    case 0: return frontEnd.SignalStrength();
    case 1: return frontEnd.SignalQuality();
    default: return frontEnd.LockStatus();  // present and locked
    }
}

// Hands a word property's value to the front end.
Status TellFrontEnd(CDVBSDemod& frontEnd, TunerPropertySet set, uint32_t id, uint32_t value) {
    // Runs only for ids RecordWord has accepted, so the last LNB branch can only be id 2. A
    // frequency of 0 or 0xFFFFFFFF is stored in the record without being passed on.
    const auto signedValue = static_cast<int32_t>(value);
    if (set == TunerPropertySet::LnbInfo) {
        if (id == 0)
            frontEnd.SetLnbLowOscillator(value);
        else if (id == 1)
            frontEnd.SetLnbHighOscillator(value);
        else
            frontEnd.SetLnbSwitchFrequency(value);
    } else if (set == TunerPropertySet::FrequencyFilter) {
        // The front end keeps frequencies in kHz whatever the multiplier;
        // range and bandwidth it does not use.
        if (id == 0 && value != kNone && value != 0)
            frontEnd.SetFrequency(value);
        else if (id == 1)
            frontEnd.SetPolarity(signedValue);
    } else {
        switch (id) {
        case 0: frontEnd.SetModulation(signedValue); break;
        // Answered this way for every value, even 1; the caller then stores 1 in the pending
        // record.
        case 1: return kStatusNotSupported;
        case 2: frontEnd.SetInnerFecRate(signedValue); break;
        case 5: frontEnd.SetSymbolRate(value); break;
        case 6: frontEnd.SetSpectralInversion(signedValue); break;
        default: break;
        }
    }
    return kStatusSuccess;
}

}  // namespace

Status GetTunerProperty(TunerFilterState& filter, CDVBSDemod& frontEnd, TunerPropertySet set, uint32_t id,
                        uint8_t* data, uint32_t size, uint32_t* returned) {
    *returned = 0;
    if (data == nullptr)
        return kStatusInvalidParameter;
    uint32_t value = 0;
    switch (set) {
    case TunerPropertySet::SignalStats:
        // Ids are checked before the buffer size, so an unsupported id with a short buffer reports
        // the id.
        if (id > 3)
            return kStatusNotSupported;
        value = Statistic(filter, frontEnd, id);
        break;
    case TunerPropertySet::TunerPrivate:
        if (id != 0)
            return kStatusNotSupported;
        // The message is 188 bytes rather than one word, so this case checks its own size and
        // returns without reaching the shared word code below.
        if (size < kDiseqcMessageSize)
            return kStatusBufferTooSmall;
        for (uint32_t i = 0; i < kDiseqcMessageSize; ++i)
            data[i] = filter.current.diseqcMessage[i];
        *returned = kDiseqcMessageSize;
        return kStatusSuccess;
    case TunerPropertySet::DemodulatorPrivate:
        if (id != 0)
            return kStatusNotSupported;
        value = 0;
        break;
    default: {
        const uint32_t* field = RecordWord(filter.current, set, id);
        if (field == nullptr)
            return kStatusNotSupported;
        value = *field;
        break;
    }
    }
    // Checked after the value is fetched, so a short buffer still causes the demodulator read for
    // a statistic.
    if (size < kWord)
        return kStatusBufferTooSmall;
    PutU32(data, value);
    *returned = kWord;
    return kStatusSuccess;
}

Status SetTunerProperty(TunerFilterState& filter, CDVBSDemod& frontEnd, TunerPropertySet set, uint32_t id,
                        const uint8_t* data, uint32_t size) {
    // Raised before the checks, so a rejected set also counts as a pending change until
    // StartChanges or CommitChanges clears it.
    filter.changesPending = true;
    if (data == nullptr)
        return kStatusInvalidParameter;
    if (set == TunerPropertySet::TunerPrivate) {
        switch (id) {
        case 0:  // kept in the current record; no bus traffic
            if (size < kDiseqcMessageSize)
                return kStatusBufferTooSmall;
            for (uint32_t i = 0; i < kDiseqcMessageSize; ++i)
                filter.current.diseqcMessage[i] = data[i];
            return kStatusSuccess;
        case 1:
            // Only the length is checked; the contents are not read.
            return size < kScanFrequencySize ? kStatusBufferTooSmall : kStatusSuccess;
        case 2:  // the current record only; the front end is not told
            if (size < kChannelChangeSize)
                return kStatusBufferTooSmall;
            // Only the words at offsets 0, 8 and 12 are used, though all 44 bytes must be present.
            // The next StartChanges carries these fields into the pending record.
            filter.current.frequency = GetU32(data);
            filter.current.innerFecRate = CodeRateOfFecWord(GetU32(data + 8));
            filter.current.symbolRate = GetU32(data + 12);
            return kStatusSuccess;
        default:
            return kStatusNotSupported;
        }
    }
    // The signal statistics and the private demodulator set have no record field, so writing them
    // ends here as unsupported.
    uint32_t* field = RecordWord(filter.pending, set, id);
    if (field == nullptr)
        return kStatusNotSupported;
    if (size < kWord)
        return kStatusBufferTooSmall;
    const uint32_t value = GetU32(data);
    // The status is kept and returned, but does not stop the store into the pending record that
    // follows.
    const Status status = TellFrontEnd(frontEnd, set, id, value);
    // An inner FEC type other than the one there is cannot be had.
    *field = set == TunerPropertySet::DigitalDemodulator && id == 1 ? 1 : value;
    return status;
}

}  // namespace tuner
