// The tuner device and its filters as plain state: the tuning records, who
// holds the device's resources, the change transaction and the power
// changes. The kernel shell keeps one TunerDevice per device and one
// TunerFilterState per filter and calls these from its dispatch routines;
// the BDA support library and the bridge's receiver component come in
// through seams.
#pragma once

#include <cstdint>

#include "drivers/tuner/SatelliteFrontEnd.h"
#include "drivers/tuner/TunerSeams.h"
#include "drivers/tuner/TunerStatus.h"

namespace tuner {

enum KsState : uint32_t { kStateStop = 0, kStateAcquire = 1, kStatePause = 2, kStateRun = 3 };

enum DevicePowerState : uint32_t { kPowerD0 = 1, kPowerD1 = 2, kPowerD2 = 3, kPowerD3 = 4 };

constexpr uint32_t kDiseqcMessageSize = 188;

struct TuningRecord {
    uint32_t frequency;
    uint32_t frequencyMultiplier;
    int32_t polarity;           // BDA polarisation
    uint32_t range;
    uint32_t bandwidth;
    uint32_t lowOscillator;     // kHz
    uint32_t highOscillator;
    uint32_t switchFrequency;
    bool qpskDemodulator;       // the demodulator node: QPSK, else none recorded
    int32_t modulation;         // BDA modulation type
    int32_t innerFecType;
    int32_t outerFecType;
    int32_t innerFecRate;       // BDA code rate
    uint32_t symbolRate;
    int32_t spectralInversion;
    int32_t reserved;
    uint8_t diseqcMessage[kDiseqcMessageSize];
};

// What a filter reports before its first commit.
TuningRecord DefaultTuningRecord();

// The bridge's receiver component, told around each retune.
class ReceiverNotices {
public:
    static constexpr uint32_t kBeforeRetune = 0x11100002;
    static constexpr uint32_t kAfterRetune = 0x11100003;
    static constexpr uint32_t kEmulationCommit = 0x11100010;
    static constexpr uint32_t kSatelliteCommit = 0x11100011;

    // Looks the component up unless it is known; false when none is.
    virtual bool FindComponent() = 0;
    virtual void Notify(uint32_t code) = 0;

protected:
    ~ReceiverNotices() = default;
};

// The BDA support library's change bookkeeping of one filter.
class BdaChanges {
public:
    virtual Status Start() = 0;
    virtual Status Check() = 0;
    virtual Status Commit() = 0;
    virtual Status GetState(bool* pending) = 0;

protected:
    ~BdaChanges() = default;
};

struct TunerFilterState {
    bool dvbtEmulation = false;
    // The antenna pin's state before its most recent change.
    uint32_t recordedAntennaState = kStateStop;
    bool changesPending = false;
    TuningRecord current = {};   // what gets report
    TuningRecord pending = {};   // what sets write
    uint32_t heldSequence = 0;
    bool holdsResources = false;

    // The statistics come from the demodulator only while the graph runs.
    bool Active() const { return recordedAntennaState != kStateStop; }
};

// Driver-wide: 0 while a power change is under way.
void SetWakeUp(bool awake);
bool WakeUp();

class TunerDevice {
public:
    static constexpr uint32_t kSequenceStep = 25;
    static constexpr uint32_t kWakeUpTries = 500;
    static constexpr uint32_t kWakeUpWaitMs = 10;

    TunerDevice(CDVBSDemod& frontEnd, ReceiverNotices& notices, TunerPlatform& platform, Lock& lock)
        : m_frontEnd(frontEnd), m_notices(notices), m_platform(platform), m_lock(lock) {}
    TunerDevice(const TunerDevice&) = delete;
    TunerDevice& operator=(const TunerDevice&) = delete;

    CDVBSDemod& FrontEnd() { return m_frontEnd; }

    // Filter create and close; a close gives back what the filter holds.
    void OpenFilter(TunerFilterState& filter, bool dvbtEmulation);
    void CloseFilter(TunerFilterState& filter);

    // The first hold switches the LNB supply on without tuning; a filter
    // that holds the device retunes it.
    Status AcquireResources(TunerFilterState& filter);
    Status ReleaseResources(TunerFilterState& filter);

    // The antenna pin's state change (pinState is the pin's own state) and
    // close.
    Status SetAntennaState(TunerFilterState& filter, uint32_t& pinState, uint32_t to);
    void CloseAntennaPin(TunerFilterState& filter, uint32_t pinState);

    // The change-sync methods.
    Status StartChanges(TunerFilterState& filter, BdaChanges& bda);
    // The BDA commit is always made; its failure comes first, then that of
    // the acquisition or retune.
    Status CommitChanges(TunerFilterState& filter, BdaChanges& bda);
    // A 4-byte answer: 1 while changes are pending.
    Status GetChangeState(TunerFilterState& filter, BdaChanges& bda, uint8_t* out, uint32_t outSize,
                          uint32_t* information);

    void SetPower(uint32_t devicePowerState);

    uint32_t AcquisitionCount();
    uint32_t ResourceSequence();
    TuningRecord CommittedRecord();

private:
    Status Retune(TunerFilterState& filter);

    CDVBSDemod& m_frontEnd;
    ReceiverNotices& m_notices;
    TunerPlatform& m_platform;
    Lock& m_lock;

    // Under m_lock:
    TuningRecord m_committed = {};
    uint32_t m_resourceSequence = 0;
    uint32_t m_acquisitions = 0;
};

// The data intersection of a pin whose one format is needed bytes long:
// the first needed bytes of the caller's range become the format.
Status IntersectFixedFormat(uint32_t needed, const uint8_t* range, uint32_t rangeSize, uint8_t* out,
                            uint32_t outSize, uint32_t* information);

// A DriverData value from its partial value information (title index,
// type, data length, data): the first 32 bits of at most 10 data bytes;
// false for anything longer or cut short.
bool DriverDataValue(const uint8_t* info, uint32_t infoSize, uint32_t* value);
constexpr uint32_t kDriverDataMaxBytes = 10;
constexpr uint32_t kPartialInfoHeader = 12;

}  // namespace tuner
