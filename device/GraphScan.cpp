// The channel scan of one graph: the scan thread, the step routine of each
// scan type and the per-step core that locks, asks the source filter for the
// programs of the multiplex and builds the chain of found records.
#include <new>
#include <string>

#include "device/DeviceGraph.h"
#include "device/TuningRules.h"
#include "lumarq/WindowMessages.h"

namespace {

// Scans for channels on a worker thread and reports the steps to the notify window. StartScan
// stores the parameters and starts the thread, which waits for the scan or stop event; RunScan
// then prepares the tuner and picks a step routine by scan type. Each routine puts the next tuning
// into m_scanBlock, lets a query function lock and read the programs, and passes the record chain
// to SendScanPrograms. A stop request takes effect between steps, while an abandon also cuts the
// waits inside one.
constexpr int kLcnOption = 1;
constexpr DWORD kNoLockWaitMs = 200;
constexpr DWORD kAfterQueryWaitMs = 200;
constexpr DWORD kProgramPollMs = 100;
constexpr DWORD kUsbStepWaitMs = 2000;
// Terrestrial range steps while the bandwidth is detected.
constexpr int kDetectStepKhz = 1000;
constexpr int kDetectBandwidths[] = {8, 7, 6};
constexpr int kWholeBandStartKhz = 40000;
constexpr int kWholeBandEndKhz = 860000;
constexpr int kFixedBandwidthMhz = 6;

// Signal notices (lParam of WM_APP_SIGNAL_UPDATE).
constexpr LPARAM kSignalLockTried = 1;
constexpr LPARAM kSignalQueryStarted = 2;
constexpr LPARAM kSignalQueryEnded = 3;

// Program query status of the source filter.
constexpr int kQueryDone = 1;

// Kind bits of a satellite tuner.
constexpr int kSatelliteKinds = 1 | 2 | 256;

// Keeps the low byte of each character, so ASCII ids come through unchanged. A null id gives an
// empty string.
std::string NarrowId(const wchar_t* id) {
    std::string text;
    for (; id && *id; ++id)
        text += static_cast<char>(*id);
    return text;
}

// Steps from start to end (both included) at step kHz; 0 for an empty range.
int StepCount(int start, int end, int stepKhz) {
    if (stepKhz <= 0 || end < start)
        return 0;
    // Widened to 64 bits so that the difference cannot overflow. From 474000 to 490000 at 8000
    // this is 16000 / 8000 + 1 = 3; an incomplete last step is dropped, so an end of 489000 gives
    // 2.
    return static_cast<int>((static_cast<long long>(end) - start) / stepKhz + 1);
}

}  // namespace

// --- Set-up and control ------------------------------------------------------

void CDeviceGraph::SetScanSymbolRates(const int32_t* values, int count) {
    // Fills all six slots; those without a given value become 0, which ScanCableList skips.
    for (int i = 0; i < 6; ++i)
        m_scanSymbolRates[i] = values && i < count ? values[i] : 0;
}

BOOL CDeviceGraph::StartScan(const ScanParamBlock* block, const TransponderRecord* list) {
    // RunScan clears this flag after its finish notice has been handled, so a new scan cannot be
    // started from inside that handler.
    if (m_scanThreadRun)
        return FALSE;
    if (m_scanThread) {
        // The last scan's thread has cleared its flag and is leaving.
        WaitForSingleObject(m_scanThread, INFINITE);
        CloseHandle(m_scanThread);
        m_scanThread = nullptr;
    }
    // The events outlive a scan and are manual-reset, so each start has to clear what the last
    // scan left set.
    for (HANDLE* event : {&m_scanEvent, &m_scanStopEvent, &m_scanAbandonEvent}) {
        if (!*event)
            *event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!*event)
            return FALSE;
        ResetEvent(*event);
    }
    if (m_scanType != kScanAnalog)
        DestroyAnalogGraph();
    m_scanBlock = block ? *block : ScanParamBlock{};
    // Only the pointer is kept: the caller's list has to stay valid until the scan has ended.
    m_scanList = list;
    m_scanStopRequest = 0;
    m_scanAbandon = 0;
    // Set before the thread starts. Set afterwards, it could mark a scan as running that has
    // already cleared the flag and ended.
    m_scanThreadRun = 1;
    m_scanThread = CreateThread(nullptr, 0, &CDeviceGraph::ScanThreadProc, this, 0, nullptr);
    if (!m_scanThread) {
        m_scanThreadRun = 0;
        return FALSE;
    }
    return TRUE;
}

void CDeviceGraph::SetScanStopRequest(int value) {
    m_scanStopRequest = value;
    // Frees a RunScan that still waits for its release; a running scan finds the request at its
    // next step.
    if (value && m_scanStopEvent)
        SetEvent(m_scanStopEvent);
}

// Reading and clearing are one step, so a request ends one scan and does not linger for a later
// look.
int CDeviceGraph::TakeScanStopRequest() { return m_scanStopRequest.exchange(0) != 0 ? 1 : 0; }

void CDeviceGraph::AbortSourceScan() {
    if (m_pSourceAux)
        m_pSourceAux->AbortScan();
}

// Null pointers are skipped, and without a found LNB the outputs stay untouched.
BOOL CDeviceGraph::GetFoundLnb(int* type, int* lof1, int* lof2) const {
    if (!m_foundLnb)
        return FALSE;
    if (type)
        *type = m_foundLnbType;
    if (lof1)
        *lof1 = m_foundLof1;
    if (lof2)
        *lof2 = m_foundLof2;
    return TRUE;
}

void CDeviceGraph::StopScanThread() {
    if (m_scanThread) {
        // The stop event frees a thread that still waits to begin, the abandon event breaks off
        // ScanWait, and the flags end the step loops.
        m_scanStopRequest = 1;
        m_scanAbandon = 1;
        if (m_scanStopEvent)
            SetEvent(m_scanStopEvent);
        if (m_scanAbandonEvent)
            SetEvent(m_scanAbandonEvent);
        AbortSourceScan();
        // A step may be inside a lock poll, which is not broken off: the
        // play thread's wait covers it.
        StopWorkerThread(m_scanThread, m_scanThreadRun, kPlayThreadStopWaitMs, "scan thread", true);
    }
    // Closed only after the thread has been stopped, because it waits on these handles.
    for (HANDLE* event : {&m_scanEvent, &m_scanStopEvent, &m_scanAbandonEvent}) {
        if (*event)
            CloseHandle(*event);
        *event = nullptr;
    }
}

// --- Thread ----------------------------------------------------------------

DWORD WINAPI CDeviceGraph::ScanThreadProc(void* self) {
    ComThreadInit com;
    com.Enter();
    static_cast<CDeviceGraph*>(self)->RunScan();
    return 0;
}

void CDeviceGraph::RunScan() {
    // Released by the progress dialog, or ended by a stop before that.
    HANDLE waits[] = {m_scanEvent, m_scanStopEvent};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    // Forgets the LNB of an earlier scan. What this scan finds stays readable through GetFoundLnb
    // until the next one begins.
    m_foundLnb = 0;
    // An abandoned scan skips its steps but still sends the finish notice and clears the run flag
    // below.
    if (!ScanAbandoned()) {
        PrepareTunerForScan();
        switch (m_scanType) {
        case kScanTerrestrialRange:
            ScanTerrestrialRange();
            break;
        case kScanTerrestrialList:
            ScanTerrestrialList();
            break;
        case kScanCableRange: {
            static const int kQam[] = {16, 32, 64, 128, 256};
            ScanCableRange(kQam, 5);
            break;
        }
        case kScanCableList:
            ScanCableList();
            break;
        case kScanClearQamRange: {
            static const int kQam[] = {64, 256};
            ScanCableRange(kQam, 2);
            break;
        }
        case kScanClearQamList:
            ScanClearQamList();
            break;
        default:
            ScanSatelliteList();
            break;
        }
    }
    SendScanNotice(WM_APP_SCAN_FINISHED, 0, 0);
    SetState(kStateStopped);
    m_scanThreadRun = 0;
}

void CDeviceGraph::PrepareTunerForScan() {
    // Types without a case are prepared for satellite, matching the default branch of RunScan.
    switch (m_scanType) {
    case kScanTerrestrialRange:
    case kScanTerrestrialList:
        PrepareTunerForBand(TunerBand::Terrestrial, false);
        break;
    case kScanCableRange:
    case kScanCableList:
        PrepareTunerForBand(TunerBand::Cable, false);
        break;
    case kScanClearQamRange:
    case kScanClearQamList:
        PrepareTunerForBand(TunerBand::Cable, true);
        break;
    default:
        PrepareTunerForBand(TunerBand::Satellite, false);
        break;
    }
}

// --- Step routines -----------------------------------------------------------

void CDeviceGraph::ScanTerrestrialList() {
    int step = 0;
    for (const TransponderRecord* transponder = m_scanList; transponder; transponder = transponder->next) {
        if (TakeScanStopRequest() || ScanAbandoned())
            return;
        SendScanNotice(WM_APP_SCAN_PROGRESS, ++step, reinterpret_cast<LPARAM>(transponder));
        m_scanBlock.frequency = transponder->frequency;
        m_scanBlock.rate = transponder->rate;
        ChannelRecord* chain = nullptr;
        const int count = QueryScanStatus(&m_scanBlock, &chain);
        SendScanPrograms(chain, count);
    }
}

// Covers the range from the block's frequency to that of the first list record, in kHz. A known
// bandwidth also sets the step width; without one the scan moves in 1 MHz steps and tries
// bandwidths until one locks.
void CDeviceGraph::ScanTerrestrialRange() {
    if (!m_scanList)
        return;
    // The caller's record keeps its 0: the whole band is the graph's own.
    int end = m_scanList->frequency;
    if (end == 0) {
        m_scanBlock.frequency = kWholeBandStartKhz;
        end = kWholeBandEndKhz;
    }
    const int start = m_scanBlock.frequency;
    if (m_scanBlock.rate == 0 && tuning::IsFixedBandwidthDevice(NarrowId(m_descriptor.id)))
        m_scanBlock.rate = kFixedBandwidthMhz;

    int step = 0;
    if (m_scanBlock.rate > 0) {
        // The bandwidth is in MHz: a rate of 8 gives steps of 8000 kHz, so 474000 is followed by
        // 482000.
        const int stepKhz = m_scanBlock.rate * 1000;
        m_scanStepTotal = StepCount(start, end, stepKhz);
        // The 64-bit counter can step past an end close to the int limit without overflowing.
        for (long long f = start; f <= end; f += stepKhz) {
            if (TakeScanStopRequest() || ScanAbandoned())
                return;
            if (m_optionUsbBackEnd && !ScanWait(kUsbStepWaitMs))
                return;
            // Taken from the counter each time, because QueryScanStatus may have shifted the
            // block's frequency in the step before.
            m_scanBlock.frequency = static_cast<int>(f);
            SendScanNotice(WM_APP_SCAN_PROGRESS, ++step, reinterpret_cast<LPARAM>(&m_scanBlock));
            ChannelRecord* chain = nullptr;
            const int count = QueryScanStatus(&m_scanBlock, &chain);
            SendScanPrograms(chain, count);
        }
        return;
    }

    m_scanStepTotal = StepCount(start, end, kDetectStepKhz);
    for (long long f = start; f <= end; f += kDetectStepKhz) {
        if (TakeScanStopRequest() || ScanAbandoned())
            return;
        m_scanBlock.frequency = static_cast<int>(f);
        SendScanNotice(WM_APP_SCAN_PROGRESS, ++step, reinterpret_cast<LPARAM>(&m_scanBlock));
        // Tries 8, 7 and 6 MHz until one locks. The bandwidth found stays in the block, so later
        // steps skip the detection but keep the 1 MHz spacing.
        for (int bandwidth : kDetectBandwidths) {
            if (m_scanBlock.rate > 0)
                break;
            if (TakeScanStopRequest() || ScanAbandoned())
                return;
            if (LockBDAChannel(m_scanBlock.frequency, bandwidth, 0, 0, 0, 0) == S_OK)
                m_scanBlock.rate = bandwidth;
        }
        ChannelRecord* chain = nullptr;
        // Without a bandwidth there is nothing to query; the step is still reported, with no
        // programs.
        const int count = m_scanBlock.rate > 0 ? QueryScanStatus(&m_scanBlock, &chain) : 0;
        SendScanPrograms(chain, count);
    }
}

// Sweeps the range once for each QAM size, or just once if the block already names a modulation.
// The block's step is in MHz.
void CDeviceGraph::ScanCableRange(const int* qamSizes, int qamCount) {
    if (!m_scanList)
        return;
    const int start = m_scanBlock.frequency;
    const int end = m_scanList->frequency;
    const int stepKhz = m_scanBlock.step * 1000;
    const int fixedQam = m_scanBlock.modulation;
    const int passes = fixedQam != 0 ? 1 : qamCount;
    // The total covers all passes: five sizes from 100000 to 124000 at a step of 8 make 5 * 4 = 20
    // steps.
    m_scanStepTotal = passes * StepCount(start, end, stepKhz);
    // A step of 0 or less would never reach the end of the range, so the scan ends here with a
    // total of 0.
    if (stepKhz <= 0)
        return;
    int step = 0;
    for (int pass = 0; pass < passes; ++pass) {
        m_scanBlock.modulation = fixedQam != 0 ? fixedQam : qamSizes[pass];
        for (long long f = start; f <= end; f += stepKhz) {
            if (TakeScanStopRequest() || ScanAbandoned())
                return;
            m_scanBlock.frequency = static_cast<int>(f);
            SendScanNotice(WM_APP_SCAN_PROGRESS, ++step, reinterpret_cast<LPARAM>(&m_scanBlock));
            ChannelRecord* chain = nullptr;
            const int count = QueryScanStatus(&m_scanBlock, &chain);
            SendScanPrograms(chain, count);
        }
    }
}

void CDeviceGraph::ScanCableList() {
    int step = 0;
    for (const TransponderRecord* transponder = m_scanList; transponder; transponder = transponder->next) {
        if (TakeScanStopRequest() || ScanAbandoned())
            return;
        SendScanNotice(WM_APP_SCAN_PROGRESS, ++step, 0);
        m_scanBlock.frequency = transponder->frequency;
        m_scanBlock.modulation = transponder->modulation;
        ChannelRecord* chain = nullptr;
        int count = 0;
        // A record with a symbol rate of its own is tried with that alone. Otherwise the rates
        // from SetScanSymbolRates are tried in turn.
        if (transponder->rate != 0) {
            m_scanBlock.rate = transponder->rate;
            count = QueryScanStatus(&m_scanBlock, &chain);
        } else {
            for (int rate : m_scanSymbolRates) {
                if (rate == 0)
                    continue;
                m_scanBlock.rate = rate;
                count = QueryScanStatus(&m_scanBlock, &chain);
                // Has to stop at the first success: a further successful query would overwrite the
                // pointer to the chain already built.
                if (count > 0)
                    break;
            }
        }
        SendScanPrograms(chain, count);
    }
}

void CDeviceGraph::ScanClearQamList() {
    // The cable list keeps these until the next SetScanSymbolRates.
    m_scanSymbolRates[0] = 64;
    m_scanSymbolRates[1] = 256;
    int step = 0;
    for (const TransponderRecord* transponder = m_scanList; transponder; transponder = transponder->next) {
        if (TakeScanStopRequest() || ScanAbandoned())
            return;
        SendScanNotice(WM_APP_SCAN_PROGRESS, ++step, 0);
        m_scanBlock.frequency = transponder->frequency;
        // The tuner takes no symbol rate here: a QAM size is never sent as one.
        m_scanBlock.rate = 0;
        ChannelRecord* chain = nullptr;
        int count = 0;
        // The record's rate only makes a choice here: if it is set, the record's own modulation is
        // used; if it is 0, QAM 64 and then 256 are tried until one brings programs.
        if (transponder->rate != 0) {
            m_scanBlock.modulation = transponder->modulation;
            count = QueryScanStatus(&m_scanBlock, &chain);
        } else {
            for (int i = 0; i < 2 && count == 0; ++i) {
                m_scanBlock.modulation = m_scanSymbolRates[i];
                count = QueryScanStatus(&m_scanBlock, &chain);
            }
        }
        SendScanPrograms(chain, count);
    }
}

void CDeviceGraph::ScanSatelliteList() {
    int step = 0;
    for (const TransponderRecord* transponder = m_scanList; transponder; transponder = transponder->next) {
        if (TakeScanStopRequest() || ScanAbandoned())
            return;
        // The window gets this member copy, reset at each step, instead of the caller's record;
        // fields not set below go out with their defaults.
        m_scanProgressRecord = TransponderRecord{};
        m_scanProgressRecord.frequency = transponder->frequency;
        m_scanProgressRecord.rate = transponder->rate;
        m_scanProgressRecord.modulation = transponder->modulation;
        m_scanProgressRecord.reserved2 = 1;
        SendScanNotice(WM_APP_SCAN_PROGRESS, ++step, reinterpret_cast<LPARAM>(&m_scanProgressRecord));
        m_scanBlock.frequency = transponder->frequency;
        m_scanBlock.rate = transponder->rate;
        m_scanBlock.modulation = transponder->modulation;
        m_scanBlock.satModulation = transponder->satModulation;
        ChannelRecord* chain = nullptr;
        // A single value other than 0 counts as a given LNB; the search runs only while all three
        // are 0.
        const bool lnbGiven = m_scanBlock.lnbType != 0 || m_scanBlock.lof1 != 0 || m_scanBlock.lof2 != 0;
        const int count =
            lnbGiven ? QueryScanStatus(&m_scanBlock, &chain) : QueryScanStatusFindLnb(&m_scanBlock, &chain);
        SendScanPrograms(chain, count);
    }
}

// --- One step ------------------------------------------------------------------

int CDeviceGraph::QueryScanStatus(ScanParamBlock* block, ChannelRecord** chain) {
    // Returns the number of records in the chain, or 0 on any failure. The chain pointer is
    // written only on success, so callers preset it to null.
    if (!m_bdaRunning || !m_pSourceControl || !block || !chain)
        return 0;
    const BlockLock lock = LockTuneBlock(*block, IsSatelliteTuner());
    // A refused LNB ends the step without the wait and the signal notice that a plain missing lock
    // gets.
    if (lock == BlockLock::LnbRefused)
        return 0;
    bool locked = lock == BlockLock::Locked;
    if (!locked && m_offFrequencyRetry &&
        (m_scanType == kScanTerrestrialRange || m_scanType == kScanTerrestrialList)) {
        // Tries above the nominal frequency first, then below. The shifted value stays in the
        // block, so the records made from it carry the frequency that locked.
        for (int shift : {kOffFrequencyShiftKhz, -kOffFrequencyShiftKhz}) {
            if (LockBDAChannel(block->frequency + shift, block->rate, block->modulation, block->tone22k,
                               block->switchPort, 0) == S_OK) {
                block->frequency += shift;
                locked = true;
                break;
            }
        }
    }
    if (!locked) {
        ScanWait(kNoLockWaitMs);
        SendScanNotice(WM_APP_SIGNAL_UPDATE, m_slotIndex, kSignalLockTried);
        return 0;
    }
    SendScanNotice(WM_APP_SIGNAL_UPDATE, m_slotIndex, kSignalLockTried);

    if (m_scanType == kScanTerrestrialRange || m_scanType == kScanTerrestrialList) {
        if (m_pSourceAux)
            m_pSourceAux->SetOption(kLcnOption, m_lcnOption);
        if (m_scanLockCheck) {
            if (m_optionLockWithoutPolling) {
                // The tuner does not report its lock: the check is left off.
                m_scanLockCheck = 0;
            } else {
                BYTE reportedLock = 0;
                // Only a successful reading that shows no lock ends the step. If the status cannot
                // be read, the lock reported by the tuning stands.
                if (GetSignalStatus(&reportedLock, nullptr, nullptr) && !reportedLock)
                    return 0;
            }
        }
    }

    SendScanNotice(WM_APP_SIGNAL_UPDATE, m_slotIndex, kSignalQueryStarted);
    const int found = RunProgramQuery(true);
    if (found <= 0)
        return 0;
    int made = 0;
    ChannelRecord* head = MakeScanRecords(*block, found, &made);
    if (!head)
        return 0;
    *chain = head;
    return made;
}

int CDeviceGraph::QueryScanStatusFindLnb(ScanParamBlock* block, ChannelRecord** chain) {
    if (!m_bdaRunning || !m_pSourceControl || !block || !chain)
        return 0;
    // Works on a copy, so trials that fail leave the caller's block as it was.
    auto lockWith = [&](int type, int lof1, int lof2) {
        ScanParamBlock trial = *block;
        trial.lnbType = type;
        trial.lof1 = lof1;
        trial.lof2 = lof2;
        return LockTuneBlock(trial, IsSatelliteTuner()) == BlockLock::Locked;
    };
    // Once an LNB is known, no other is tried: a transponder that does not lock with it counts as
    // empty.
    if (m_foundLnb) {
        if (!lockWith(m_foundLnbType, m_foundLof1, m_foundLof2))
            return 0;
    } else {
        struct Trial {
            int type, lof1, lof2;
        };
        // The universal LNB's oscillators in the order each route expects.
        const Trial universal = m_privateRequests ? Trial{1, 9750, 10600} : Trial{1, 10600, 9750};
        const Trial trials[] = {{0, 5150, 5750}, universal, {2, 11300, 0}};
        // What is remembered does not depend on the route: with m_privateRequests set, 9750 and
        // 10600 are tried, but 10600 and 9750 are stored.
        const Trial remembered[] = {{0, 5150, 5750}, {1, 10600, 9750}, {2, 11300, 0}};
        for (int i = 0; i < 3 && !m_foundLnb; ++i) {
            if (lockWith(trials[i].type, trials[i].lof1, trials[i].lof2)) {
                m_foundLnb = 1;
                m_foundLnbType = remembered[i].type;
                m_foundLof1 = remembered[i].lof1;
                m_foundLof2 = remembered[i].lof2;
            }
        }
        if (!m_foundLnb)
            return 0;
    }
    // Written back so that the new records carry the LNB. ScanSatelliteList then sees it as given
    // and uses QueryScanStatus from the next step on.
    block->lnbType = m_foundLnbType;
    block->lof1 = m_foundLof1;
    block->lof2 = m_foundLof2;
    const int found = RunProgramQuery(false);
    if (found <= 0)
        return 0;
    int made = 0;
    ChannelRecord* head = MakeScanRecords(*block, found, &made);
    if (!head)
        return 0;
    *chain = head;
    return made;
}

// Starts the query and polls until it is done, fails, is abandoned or reaches the poll limit. Only
// a finished query returns a count; a stop request is not looked at here.
int CDeviceGraph::RunProgramQuery(bool signalNotices) {
    m_pSourceControl->StartProgramQuery();
    int count = 0;
    for (int polls = 1;; ++polls) {
        if (!ScanWait(kProgramPollMs)) {
            AbortSourceScan();
            return 0;
        }
        int status = 0;
        count = 0;
        m_pSourceControl->PollProgramQuery(&status, &count);
        if (status == kQueryDone)
            break;
        // A status above kQueryDone ends the query without programs; a lower one means polling
        // goes on.
        if (status > kQueryDone)
            return 0;
        if (polls >= kMaxProgramPolls) {
            // The filter would go on reading the multiplex for a step that
            // has ended.
            AbortSourceScan();
            return 0;
        }
    }
    // The result is ignored on purpose: an abandon merely shortens this pause, and the count
    // already read is still returned.
    ScanWait(kAfterQueryWaitMs);
    if (signalNotices)
        SendScanNotice(WM_APP_SIGNAL_UPDATE, m_slotIndex, kSignalQueryEnded);
    return count;
}

// Builds the chain from the back: each new record becomes the head, so with a count of 3 the third
// one made leads and the first has no successor. If memory runs out, the shorter chain is used and
// made gives its length.
ChannelRecord* CDeviceGraph::MakeScanRecords(const ScanParamBlock& block, int count, int* made) {
    ChannelRecord* head = nullptr;
    *made = 0;
    for (int i = 0; i < count; ++i) {
        auto* record = new (std::nothrow) ChannelRecord();
        if (!record)
            break;
        record->tuning = block;
        record->sourceType = ScanSourceType();
        record->deviceSlot = static_cast<uint32_t>(m_slotIndex);
        record->tunerInput = static_cast<uint32_t>(m_tunerInput);
        record->shown = 1;
        if (head) {
            record->next = head;
            // FillRecords is handed only the two service parts of the head, so these links are the
            // way to those of the other records.
            record->part1Link = &head->service1;
            record->part2Link = &head->service2;
        }
        head = record;
        ++*made;
    }
    if (!head)
        return nullptr;
    m_pSourceControl->FillRecords(&head->service1, &head->service2);
    m_pSourceControl->SetPids(0, 0, 0, 0, 0, 0, 0, 0);
    return head;
}

// One matching bit is enough: the mask is 259, so kind 256 passes, while 128 shares no bit with
// it.
bool CDeviceGraph::IsSatelliteTuner() const { return (m_descriptor.kind & kSatelliteKinds) != 0; }

uint32_t CDeviceGraph::ScanSourceType() const {
    switch (m_descriptor.kind) {
    case 4:
    case 128:
        return 2;
    case 8:
    case 16:
    case 32:
    case 64:
        return 3;
    case 0x100000:
    case 0x200000:
    case 0x400000:
        return 5;
    default:
        return 1;
    }
}

// --- Helpers -------------------------------------------------------------------

bool CDeviceGraph::ScanWait(DWORD ms) {
    // Without the event there is nothing to wait on, so the answer comes at once from the abandon
    // state.
    if (!m_scanAbandonEvent)
        return !ScanAbandoned();
    // True after the full time, false as soon as the scan is abandoned. A stop request does not
    // end the wait.
    return WaitForSingleObject(m_scanAbandonEvent, ms) == WAIT_TIMEOUT;
}

void CDeviceGraph::SendScanNotice(UINT message, WPARAM wParam, LPARAM lParam) {
    // Sending blocks until the window has handled the notice, so pointers to the scan's own
    // records stay valid while it reads them.
    if (m_notifyWindow)
        SendMessageW(m_notifyWindow, message, wParam, lParam);
}

// Passes the chain on to the notify window. A step without programs is reported as well, with
// zeros.
void CDeviceGraph::SendScanPrograms(ChannelRecord* chain, int count) {
    if (!chain || count <= 0) {
        SendScanNotice(WM_APP_SCAN_PROGRAMS, 0, 0);
        return;
    }
    if (!m_notifyWindow || !IsWindow(m_notifyWindow)) {
        // Nobody takes the chain.
        while (chain) {
            // Read before the delete, since the link is part of the record being freed.
            ChannelRecord* next = chain->next;
            delete chain;
            chain = next;
        }
        return;
    }
    // From here the receiver owns the records, so the chain is not touched again after the call.
    SendMessageW(m_notifyWindow, WM_APP_SCAN_PROGRAMS, reinterpret_cast<WPARAM>(chain), count);
}
