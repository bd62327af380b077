// Tuning a channel record and waiting for the lock, and the signal figures
// of the tuned receiver. Receivers with private driver requests are tuned
// through the BDA control nodes of their tuner, the others through the
// outside source filter. The decisions themselves are in TuningRules.h.
#include <cstdio>
#include <string>

#include "device/DeviceGraph.h"
#include "device/TuningRules.h"
#include "lumarq/DriverRequest.h"

// Turns a channel record into a lock: LockChannel prepares the front end for the band,
// LockTuneBlock sends the LNB settings where they apply, and LockBDAChannel tunes and waits.
// m_privateRequests splits the path: with it TuneTransaction sets the BDA nodes and a poll reads
// the lock, without it the source control tunes and answers in one call. The outcome stays in
// m_lockResult, while m_lockStartTick, stamped at each BDA tune, later lets GetSignalStatus judge
// whether the quality figure has settled. The assertion ties the size of the encoded LNB record to
// the driver's structure, since SendLnbData receives it as plain bytes.
static_assert(tuning::kLnbRecordSize == sizeof(QVBDA_LNB_DATA));

namespace {

// Values of ChannelRecord::sourceType that LockChannel accepts. The two cable values share one
// band, and a value outside this list ends as a failed lock.
constexpr int kSourceSatellite = 1;
constexpr int kSourceCable = 2;
constexpr int kSourceTerrestrial = 3;
constexpr int kSourceClearQam = 5;

// Lock results.
constexpr int kLockLocked = 1;
constexpr int kLockFailed = 2;
// Set when SetLnbData turned the LNB values down or could not send them; no tune was attempted in
// that case.
constexpr int kLockLnbRefused = 3;

void Trace(const char* text) {
    OutputDebugStringA(text);
    OutputDebugStringA("\n");
}

// Device ids are ASCII.
std::string NarrowId(const wchar_t* id) {
    // A null id gives an empty string. Each character is cut to its low byte, which loses nothing
    // as long as the id is ASCII.
    std::string text;
    for (; id && *id; ++id)
        text += static_cast<char>(*id);
    return text;
}

}  // namespace

// Selects a tuner model of the band's family if there is one, then at most one front end. The bits
// are tested in a fixed order and the first match wins: for satellite, kinds 257 holds 256 and 1,
// so 256 is selected and powered and 1 is left alone. With none of the band's bits set, no front
// end is selected.
void CDeviceGraph::PrepareTunerForBand(TunerBand band, bool runWithoutCableModel) {
    const int kinds = m_frontEndKindUnion;
    // Front ends that are powered up after their selection.
    auto selectPowered = [this](int kind) {
        SelectFrontEnd(kind);
        if (m_pSourcePower) {
            m_pSourcePower->PowerCommand3();
            m_pSourcePower->PowerCommand1();
        }
    };
    switch (band) {
    case TunerBand::Satellite:
        if (const int model = FindModelOfFamily(0))
            SelectTunerModel(model);
        if (kinds & 256)
            selectPowered(256);
        else if (kinds & 1)
            SelectFrontEnd(1);
        else if (kinds & 2)
            SelectFrontEnd(2);
        break;
    case TunerBand::Cable:
        // A model of 0 counts as none found. The cable path can then run the graph instead, which
        // LockChannel asks for.
        if (const int model = FindModelOfFamily(1))
            SelectTunerModel(model);
        else if (runWithoutCableModel)
            RunBdaGraph();
        if (kinds & 128)
            SelectFrontEnd(128);
        else if (kinds & 4)
            SelectFrontEnd(4);
        break;
    case TunerBand::Terrestrial:
        if (const int model = FindModelOfFamily(2))
            SelectTunerModel(model);
        // Bit 32 is the last choice here: kinds 40 holds 32 and 8, and 8 is taken.
        if (kinds & 64)
            selectPowered(64);
        else if (kinds & 8)
            SelectFrontEnd(8);
        else if (kinds & 32)
            SelectFrontEnd(32);
        break;
    }
}

// Returns 1 for a lock and 0 otherwise, with the reason in m_lockResult. The band is prepared
// before the tune because the tune is planned for the current tuner model.
int CDeviceGraph::LockChannel(const ChannelRecord& record) {
    const ScanTuneBlock& tune = record.tuning;
    switch (record.sourceType) {
    case kSourceSatellite:
        PrepareTunerForBand(TunerBand::Satellite, false);
        break;
    case kSourceCable:
    case kSourceClearQam:
        PrepareTunerForBand(TunerBand::Cable, true);
        break;
    case kSourceTerrestrial:
        PrepareTunerForBand(TunerBand::Terrestrial, false);
        break;
    default:
        // Analog and unknown sources are not tuned here: nothing is sent to
        // the receiver, and the play thread sees a failed lock.
        m_lockResult = kLockFailed;
        return 0;
    }

    switch (LockTuneBlock(tune, record.sourceType == kSourceSatellite)) {
    case BlockLock::LnbRefused:
        m_lockResult = kLockLnbRefused;
        return 0;
    case BlockLock::Failed:
        m_lockResult = kLockFailed;
        return 0;
    case BlockLock::Locked:
        break;
    }
    m_lockResult = kLockLocked;
    return 1;
}

// Without private requests, the LNB values, selector and tone burst go out in separate calls whose
// results are ignored, so the tune alone decides. With them, satellite sources send one LNB record
// first, and a refusal ends the attempt before the tune; cable and terrestrial sources skip that
// record.
CDeviceGraph::BlockLock CDeviceGraph::LockTuneBlock(const ScanTuneBlock& tune, bool satelliteLnb) {
    if (!m_privateRequests) {
        SetSourceLnbValues(tune.lnbType, tune.lof1, tune.lof2);
        // A power of 1 gives selector 1 and any other value gives 0. Of the two bursts that
        // follow, A has precedence: if both are positive B is not sent, and if neither is, no
        // burst goes out.
        SetSelector(tune.power == 1 ? 1 : 0);
        if (tune.simpleA > 0)
            SetToneBurstA(tune.simpleA);
        else if (tune.simpleB > 0)
            SetToneBurstB(tune.simpleB);
    } else if (satelliteLnb) {
        if (!SetLnbData(tune.frequency, tune.rate, tune.lnbType, tune.lof1, tune.lof2, tune.power, tune.switchPort,
                        tune.tone22k, tuning::ToneBurstOf(tune.simpleA, tune.simpleB)))
            return BlockLock::LnbRefused;
    }
    // The block's modulation arrives in the parameter called polarisation, and satModulation in
    // the one called modulation. TuneTransaction uses the first for the polarity and both for the
    // modulation type, so the order of these arguments matters.
    return LockBDAChannel(tune.frequency, tune.rate, tune.modulation, tune.tone22k, tune.switchPort,
                          tune.satModulation) == S_OK
               ? BlockLock::Locked
               : BlockLock::Failed;
}

HRESULT CDeviceGraph::LockBDAChannel(int frequency, int rate, int polarisation, int tone, int diseqcPort,
                                     int modulation) {
    if (!m_privateRequests) {
        if (!m_pSourceControl)
            return E_FAIL;
        // A positive tone is passed on one lower: 2 becomes 1 and 1 becomes 0, while 0 and
        // negative values stay as they are.
        const int locked = m_pSourceControl->Tune(frequency, rate, polarisation, tone > 0 ? tone - 1 : tone,
                                                  diseqcPort);
        return locked != 0 ? S_OK : E_FAIL;
    }

    // Stamped before the tune, so the settling time that GetSignalStatus checks also covers the
    // transaction and the poll.
    m_lockStartTick = GetTickCount();
    bool locked = false;
    // Any result but S_OK, S_FALSE included, skips the poll, as there is no completed tune to wait
    // for.
    if (TuneTransaction(frequency, rate, polarisation, tone, diseqcPort, modulation) == S_OK) {
        tuning::LockPollOptions options;
        options.lockWithoutPolling = m_optionLockWithoutPolling != 0;
        options.usbBackEnd = m_optionUsbBackEnd != 0;
        tuning::LockPollHooks hooks;
        hooks.nowMs = [] { return static_cast<uint32_t>(GetTickCount()); };
        hooks.sleepMs = [](uint32_t ms) { Sleep(ms); };
        // The hook borrows the raw pointer, which m_pSignalStatistics keeps alive during the poll.
        // A failed read counts as not locked, and without statistics the hook stays unset.
        if (IBDA_SignalStatistics* statistics = m_pSignalStatistics.get()) {
            hooks.readLocked = [statistics] {
                BOOLEAN locked = FALSE;
                return SUCCEEDED(statistics->get_SignalLocked(&locked)) && locked;
            };
        }
        const tuning::LockPollResult poll = tuning::PollForLock(options, hooks);
        if (poll == tuning::LockPollResult::TimedOut)
            Trace("### 09-08 get_signal time out , 2 s ###");
        locked = poll == tuning::LockPollResult::Locked;
    }
    if (locked)
        return S_OK;
    // The USB receiver's lock is not known here: it is taken as locked.
    return m_optionUsbBackEnd ? S_OK : E_FAIL;
}

// Tone and switch port are unnamed because on this path SetLnbData has already carried them to the
// driver for satellite sources.
HRESULT CDeviceGraph::TuneTransaction(int frequency, int rate, int polarisation, int, int, int modulation) {
    if (!m_pFrequencyFilter || !m_pDeviceControl)
        return E_FAIL;
    // Until a tuner model has been chosen, the model from the device descriptor shapes the plan.
    const int model = m_currentModel != 0 ? m_currentModel : m_descriptor.model;
    const bool fixedBandwidth = tuning::IsFixedBandwidthDevice(NarrowId(m_descriptor.id));
    const tuning::TunePlan plan = tuning::PlanTune(model, fixedBandwidth, frequency, rate);

    m_pDeviceControl->StartChanges();
    // BDA multiplies the frequency by this factor to get Hz, so plan.frequency is in kHz: 474000
    // stands for 474 MHz.
    m_pFrequencyFilter->put_FrequencyMultiplier(1000);
    if (plan.putBandwidth)
        m_pFrequencyFilter->put_Bandwidth(plan.bandwidth);
    const HRESULT frequencyResult = m_pFrequencyFilter->put_Frequency(plan.frequency);

    // A refused frequency skips the remaining settings, unless m_optionLockWithoutPolling is set;
    // then they are put anyway.
    if (SUCCEEDED(frequencyResult) || m_optionLockWithoutPolling) {
        m_pFrequencyFilter->put_Polarity(static_cast<Polarisation>(tuning::PolarityFor(polarisation)));
        m_pFrequencyFilter->put_Range(static_cast<ULONG>(-1));
        if (IBDA_DigitalDemodulator* demodulator = m_pDemodulator.get()) {
            // The setters take pointers, hence the locals. All values are first put to "not set"
            // and the known ones written over them, so the mapped modulation type must come after
            // the unset one to remain in force.
            FECMethod method = BDA_FEC_METHOD_NOT_SET;
            BinaryConvolutionCodeRate codeRate = BDA_BCC_RATE_NOT_SET;
            ModulationType notSet = BDA_MOD_NOT_SET;
            SpectralInversion inversion = BDA_SPECTRAL_INVERSION_NOT_SET;
            demodulator->put_InnerFECMethod(&method);
            demodulator->put_InnerFECRate(&codeRate);
            demodulator->put_ModulationType(&notSet);
            demodulator->put_OuterFECMethod(&method);
            demodulator->put_OuterFECRate(&codeRate);
            demodulator->put_SpectralInversion(&inversion);
            if (plan.putSymbolRate) {
                ULONG symbolRate = plan.symbolRate;
                demodulator->put_SymbolRate(&symbolRate);
            }
            ModulationType mapped = static_cast<ModulationType>(
                tuning::ModulationTypeFor(model, m_descriptor.kind, modulation, polarisation));
            demodulator->put_ModulationType(&mapped);
        }
        Trace("*** check changes start ****");
        m_pDeviceControl->CheckChanges();
        Trace("*** check changes end ****");
    }
    // The commit also runs after a refused frequency, which closes the set of changes opened by
    // StartChanges.
    const HRESULT committed = m_pDeviceControl->CommitChanges();
    // A frequency the tuner refused is the tune's failure even when the
    // commit of the rest succeeded.
    return FAILED(frequencyResult) ? frequencyResult : committed;
}

// Returns 1 once the driver has accepted the record, and 0 if PlanLnb rejects the frequencies or
// the send fails. A rejected plan leaves both the LNB interface and the driver untouched.
int CDeviceGraph::SetLnbData(int frequency, int, int, int lof1, int lof2, int lnbPower, int diseqcPort,
                             int tone22k, int toneBurst) {
    const tuning::LnbSetup setup = tuning::PlanLnb(frequency, lof1, lof2);
    if (!setup.accepted)
        return 0;
    if (m_pLnbInfo) {
        // These calls take kHz while the plan holds MHz: 9750 becomes 9750000. Their results are
        // ignored, since the record sent below decides.
        m_pLnbInfo->put_LocalOscilatorFrequencyLowBand(static_cast<ULONG>(setup.low * 1000));
        m_pLnbInfo->put_LocalOscilatorFrequencyHighBand(static_cast<ULONG>(setup.high * 1000));
        m_pLnbInfo->put_HighLowSwitchFrequency(static_cast<ULONG>(setup.switchFrequency * 1000));
    }
    tuning::LnbRecord record = {};
    // The byte fields keep the low eight bits of their values. The three frequencies go into the
    // record without the factor of 1000 used above.
    record.lnbPower = static_cast<uint8_t>(lnbPower);
    record.toneBurst = static_cast<uint8_t>(toneBurst);
    record.low = setup.low;
    record.high = setup.high;
    record.switchFrequency = setup.switchFrequency;
    record.tone22k = static_cast<uint8_t>(tone22k);
    record.diseqcPort = static_cast<uint8_t>(diseqcPort);
    auto bytes = tuning::EncodeLnbRecord(record);
    if (!SendLnbData(bytes.data(), static_cast<DWORD>(bytes.size())))
        return 0;
    char text[160];
    std::snprintf(text, sizeof(text), "LNB data: power %d burst %d low %d high %d switch %d tone %d port %d",
                  record.lnbPower, record.toneBurst, record.low, record.high, record.switchFrequency, record.tone22k,
                  record.diseqcPort);
    Trace(text);
    return 1;
}

// S_OK means that the call was made, not that the source filter took the values; the two
// tone-burst setters below work the same way.
HRESULT CDeviceGraph::SetSourceLnbValues(int lnbType, int lof1, int lof2) {
    if (!m_pSourceControl)
        return E_FAIL;
    m_pSourceControl->SetLnb(lnbType, lof1, lof2);
    return S_OK;
}

HRESULT CDeviceGraph::SetToneBurstA(int value) {
    if (!m_pSourceToneBurst)
        return E_FAIL;
    m_pSourceToneBurst->SetToneBurstA(value);
    return S_OK;
}

HRESULT CDeviceGraph::SetToneBurstB(int value) {
    if (!m_pSourceToneBurst)
        return E_FAIL;
    m_pSourceToneBurst->SetToneBurstB(value);
    return S_OK;
}

// Each output pointer may be null. A missing source control or statistics interface returns 0 and
// leaves the outputs as the caller set them, unlike the case of no chosen model, which clears
// them.
int CDeviceGraph::GetSignalStatus(BYTE* locked, int* strength, int* quality) {
    // No tuner model chosen yet: nothing to read.
    if (m_currentModel == 0) {
        if (locked)
            *locked = 0;
        if (strength)
            *strength = 0;
        if (quality)
            *quality = 0;
        return 0;
    }
    if (!m_privateRequests) {
        if (!m_pSourceControl)
            return 0;
        int sourceLocked = 0;
        int sourceStrength = 0;
        int sourceQuality = 0;
        const int result = m_pSourceControl->GetSignal(&sourceLocked, &sourceStrength, &sourceQuality);
        if (locked)
            *locked = static_cast<BYTE>(sourceLocked);
        if (strength)
            *strength = sourceStrength;
        if (quality)
            *quality = sourceQuality;
        return result;
    }
    IBDA_SignalStatistics* statistics = m_pSignalStatistics.get();
    if (!statistics)
        return 0;

    const std::string id = NarrowId(m_descriptor.id);
    tuning::SignalReading reading;
    LONG value = 0;
    reading.strengthRead = SUCCEEDED(statistics->get_SignalStrength(&value));
    reading.strength = value;
    if (tuning::IsQualitySettling(id, m_graphMode, GetTickCount(), m_lockStartTick)) {
        // Its quality reads wrong while it settles: a fixed level stands in.
        reading.strength = 1800;
        reading.quality = 85;
        reading.qualityRead = false;
    } else {
        // Once such a device has settled in live TV the start tick is cleared; the next BDA tune
        // stamps it again.
        if (tuning::IsSlowQualityDevice(id) && m_graphMode == kGraphModeLiveTv)
            m_lockStartTick = 0;
        // Cleared so that a failed quality read does not leave the strength value in
        // reading.quality.
        value = 0;
        reading.qualityRead = SUCCEEDED(statistics->get_SignalQuality(&value));
        reading.quality = value;
    }
    const bool noLockReport = m_optionLockWithoutPolling != 0;
    // Where the device gives no lock report the lock fields keep their defaults, and FiguresOf is
    // told so through noLockReport.
    if (!noLockReport) {
        BOOLEAN isLocked = FALSE;
        reading.lockRead = SUCCEEDED(statistics->get_SignalLocked(&isLocked));
        reading.locked = isLocked != FALSE;
    }
    const tuning::SignalFigures figures =
        tuning::FiguresOf(reading, noLockReport, tuning::IsLowStrengthDevice(id));
    if (strength)
        *strength = figures.strength;
    if (quality)
        *quality = figures.quality;
    // An unknown lock leaves the caller's value standing rather than reporting it as unlocked.
    if (locked && figures.lockKnown)
        *locked = figures.locked ? 1 : 0;
    return figures.answer;
}
