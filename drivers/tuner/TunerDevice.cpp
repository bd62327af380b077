/*
 * Lets one filter at a time hold the tuner, and turns antenna pin changes and committed tuning
 * records into front-end calls. The usual path is OpenFilter, then SetAntennaState from STOP to
 * ACQUIRE, which takes the hold, then StartChanges, property writes into the pending record, and
 * CommitChanges, which retunes when the filter already holds the device. A hold is a count and a
 * sequence number kept under m_lock; the filter's copy of the number shows that its hold is the
 * current one. The lock is dropped before the front end is called. The wake-up flag is a separate
 * atomic shared by the whole driver.
 */
#include "drivers/tuner/TunerDevice.h"

#include <atomic>

#include "drivers/tuner/TunerTrace.h"

namespace tuner {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

// Starts true, so pin changes made before the first SetPower do not wait.
std::atomic<bool> g_wakeUp{true};

// The casts come before the shifts because a byte promotes to int, where 0x80 shifted by 24 would
// reach the sign bit.
uint32_t GetU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void CopyBytes(uint8_t* to, const uint8_t* from, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        to[i] = from[i];
}

}  // namespace

void SetWakeUp(bool awake) { g_wakeUp.store(awake); }
bool WakeUp() { return g_wakeUp.load(); }

TuningRecord DefaultTuningRecord() {
    TuningRecord record = {};
    record.frequency = 0;
    record.frequencyMultiplier = 1000;
    record.polarity = 4;
    record.range = kNone;
    record.bandwidth = kNone;
    record.lowOscillator = 11250000;
    record.highOscillator = kNone;
    record.switchFrequency = kNone;
    record.qpskDemodulator = true;
    record.modulation = 20;  // QPSK
    record.innerFecType = 1;
    record.outerFecType = 2;
    record.innerFecRate = 3;
    record.symbolRate = 20000;
    record.spectralInversion = 1;
    record.reserved = -1;
    return record;
}

void TunerDevice::OpenFilter(TunerFilterState& filter, bool dvbtEmulation) {
    // The filter must hold nothing here: the reset clears holdsResources without lowering
    // m_acquisitions, which would leave the device busy. The pending record stays zeroed until
    // StartChanges copies the current one into it.
    filter = TunerFilterState{};
    filter.current = DefaultTuningRecord();
    filter.dvbtEmulation = dvbtEmulation;
    if (!dvbtEmulation)
        RaiseFirstLockFlag();
}

void TunerDevice::CloseFilter(TunerFilterState& filter) {
    // A commit after the graph stopped can take the device again with the
    // antenna pin at STOP, whose close then releases nothing.
    if (filter.holdsResources)
        ReleaseResources(filter);
    // A filter that held nothing gets here too; the count keeps its close from cutting the supply
    // of another holder.
    if (AcquisitionCount() == 0)
        m_frontEnd.LnbPowerOff();
}

Status TunerDevice::AcquireResources(TunerFilterState& filter) {
    if (filter.holdsResources)
        return Retune(filter);
    {
        LockHolder hold(m_lock);
        // The count only moves between 0 and 1. A second filter is turned away with its own state
        // unchanged.
        if (m_acquisitions != 0)
            return kStatusDeviceBusy;
        m_committed = filter.current;
        // Each hold gets a new number, 25 for the first and 50 for the next, so a filter still
        // carrying 25 cannot retune or release the hold numbered 50.
        m_resourceSequence += kSequenceStep;
        filter.heldSequence = m_resourceSequence;
        filter.holdsResources = true;
        ++m_acquisitions;
    }
    m_frontEnd.LnbPowerOn();
    return kStatusSuccess;
}

Status TunerDevice::Retune(TunerFilterState& filter) {
    {
        LockHolder hold(m_lock);
        if (m_acquisitions == 0 || m_resourceSequence != filter.heldSequence)
            return kStatusInvalidDeviceRequest;
        m_committed = filter.current;
    }
    const bool known = m_notices.FindComponent();
    if (known) {
        m_notices.Notify(ReceiverNotices::kBeforeRetune);
        m_notices.Notify(filter.dvbtEmulation ? ReceiverNotices::kEmulationCommit : ReceiverNotices::kSatelliteCommit);
    }
    // The record is already in m_committed, and stays there if tuning fails. The closing notice is
    // also sent on failure, so the receiver component always sees the pair.
    const bool tuned = m_frontEnd.CommitChanges(filter.dvbtEmulation);
    if (known)
        m_notices.Notify(ReceiverNotices::kAfterRetune);
    return tuned ? kStatusSuccess : kStatusIoDeviceError;
}

Status TunerDevice::ReleaseResources(TunerFilterState& filter) {
    Status status = kStatusInvalidDeviceRequest;
    bool lastOne = false;
    {
        LockHolder hold(m_lock);
        if (filter.holdsResources && m_acquisitions != 0 && m_resourceSequence == filter.heldSequence) {
            lastOne = --m_acquisitions == 0;
            status = kStatusSuccess;
        }
        // Cleared even when the number did not match, so the filter's next acquire starts a new
        // hold instead of retuning.
        filter.holdsResources = false;
    }
    // The supply follows at the next tune.
    if (lastOne)
        m_frontEnd.LnbPowerOff();
    return status;
}

Status TunerDevice::SetAntennaState(TunerFilterState& filter, uint32_t& pinState, uint32_t to) {
    // A power change in progress is given time to finish; then on regardless.
    for (uint32_t tries = 0; !WakeUp() && tries < kWakeUpTries; ++tries) {
        m_platform.SleepMs(kWakeUpWaitMs);
        const int32_t awake[] = {WakeUp() ? 1 : 0};
        Trace(m_platform, "g_WakeUp == %d", awake);
    }
    const uint32_t from = pinState;
    // This is the state being left, not the one entered: STOP to ACQUIRE records 0, and ACQUIRE to
    // PAUSE then records 1. CommitChanges and Active() therefore see a started graph only from the
    // second change on.
    filter.recordedAntennaState = from;
    if (to == kStateAcquire && from == kStateStop) {
        const Status status = AcquireResources(filter);
        // A refused acquire leaves the pin at STOP, so the same change can be tried again.
        if (Succeeded(status))
            pinState = kStateAcquire;
        return status;
    }
    if (to == kStateStop && from != kStateStop) {
        const Status status = ReleaseResources(filter);
        // The pin stops whatever the release answered; the caller still gets that answer.
        pinState = kStateStop;
        return status;
    }
    if (to > kStateRun)
        return kStatusInvalidParameter;
    pinState = to;
    return kStatusSuccess;
}

void TunerDevice::CloseAntennaPin(TunerFilterState& filter, uint32_t pinState) {
    if (pinState != kStateStop)
        ReleaseResources(filter);
}

Status TunerDevice::StartChanges(TunerFilterState& filter, BdaChanges& bda) {
    const Status status = bda.Start();
    if (Succeeded(status)) {
        filter.pending = filter.current;
        filter.changesPending = false;
    }
    return status;
}

Status TunerDevice::CommitChanges(TunerFilterState& filter, BdaChanges& bda) {
    // Must come before AcquireResources, which copies the current record into m_committed. With a
    // hold that call retunes; without one it takes the device and only switches the supply on.
    filter.current = filter.pending;
    filter.changesPending = false;
    Status tuned = kStatusSuccess;
    if (filter.recordedAntennaState != kStateStop)
        tuned = AcquireResources(filter);
    const Status committed = bda.Commit();
    return Succeeded(committed) ? tuned : committed;
}

Status TunerDevice::GetChangeState(TunerFilterState& filter, BdaChanges& bda, uint8_t* out, uint32_t outSize,
                                   uint32_t* information) {
    // A missing or short buffer serves as a size query, answered with the 4 bytes needed.
    if (out == nullptr || outSize < 4) {
        *information = 4;
        return kStatusMoreEntries;
    }
    bool pending = false;
    const Status status = bda.GetState(&pending);
    if (!Succeeded(status))
        return status;
    // Either source is enough: the support library's own bookkeeping, or the flag SetTunerProperty
    // raises.
    const uint32_t state = pending || filter.changesPending ? 1 : 0;
    out[0] = static_cast<uint8_t>(state);
    out[1] = out[2] = out[3] = 0;
    *information = 4;
    return kStatusSuccess;
}

void TunerDevice::SetPower(uint32_t devicePowerState) {
    // Only the D0 branch sets this back to true, after the hardware is initialised. In the other
    // states it stays false, and SetAntennaState runs through its full wait.
    SetWakeUp(false);
    RaiseFirstLockFlag();
    switch (devicePowerState) {
    case kPowerD0:
        m_frontEnd.InitHardware();
        SetWakeUp(true);
        m_frontEnd.LnbPowerOff();
        break;
    case kPowerD1:
    case kPowerD2:
        m_frontEnd.LnbPowerOff();
        break;
    default:
        break;
    }
}

uint32_t TunerDevice::AcquisitionCount() {
    LockHolder hold(m_lock);
    return m_acquisitions;
}

uint32_t TunerDevice::ResourceSequence() {
    LockHolder hold(m_lock);
    return m_resourceSequence;
}

// Returns a copy made under the lock, so a commit on another thread cannot leave the caller with a
// half-written record.
TuningRecord TunerDevice::CommittedRecord() {
    LockHolder hold(m_lock);
    return m_committed;
}

// needed must be at least 4, since the range's size word is read as soon as rangeSize reaches
// needed. On no match, neither out nor information is written.
Status IntersectFixedFormat(uint32_t needed, const uint8_t* range, uint32_t rangeSize, uint8_t* out,
                            uint32_t outSize, uint32_t* information) {
    if (out == nullptr || outSize < needed) {
        *information = needed;
        return kStatusBufferOverflow;
    }
    // The range's own size word, and the bytes that are really there.
    if (range == nullptr || rangeSize < needed || GetU32(range) < needed)
        return kStatusNoMatch;
    CopyBytes(out, range, needed);
    *information = needed;
    return kStatusSuccess;
}

bool DriverDataValue(const uint8_t* info, uint32_t infoSize, uint32_t* value) {
    if (info == nullptr || infoSize < kPartialInfoHeader)
        return false;
    const uint32_t length = GetU32(info + 8);
    // The header check above keeps this subtraction from wrapping below zero.
    if (length > kDriverDataMaxBytes || length > infoSize - kPartialInfoHeader)
        return false;
    // Bytes 34 12 with length 2 give 0x1234. Length 0 gives 0 and still succeeds; with length 10,
    // the last six bytes are ignored.
    uint32_t read = 0;
    for (uint32_t i = 0; i < length && i < 4; ++i)
        read |= static_cast<uint32_t>(info[kPartialInfoHeader + i]) << (8 * i);
    *value = read;
    return true;
}

}  // namespace tuner
