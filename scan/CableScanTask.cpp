/*
 * Starts cable scans from a transponder list or a frequency range and gathers the programs found.
 * Both scan methods take the host as frame, set the scan type and stay in StartAndRunDialogs until
 * the dialogs close. Meanwhile AddFoundProgram can extend the result, which needs the frame taken
 * at the start.
 */
#include "scan/CableScanTask.h"

void CCableScanTask::SetRange(const CableRangeValues& values) {
    m_startFrequency = values.startFrequency;
    m_endFrequency = values.endFrequency;
    m_symbolRate = values.symbolRate;
    m_step = values.step;
    m_qamSize = values.qamSize;
}

bool CCableScanTask::ScanList(TransponderRecord* list, scanjob::OwnerWindow owner, bool clearQam) {
    // Kept before any check, so that FreeTransponderList can reach the list even when no scan
    // starts.
    if (list)
        m_transponderList = list;
    m_frame = m_host;
    ScanJobHost* frame = scanjob::FrameWithDevices(m_frame, this);
    if (!frame)
        return false;
    if (!list || !owner) {
        frame->ForgetJob(this);
        return false;
    }
    const ScanParamBlock block{};  // list scans hand an all-zero block
    m_owner = owner;
    // Must come before the scan, since the job may not outlive the call below.
    m_transponderCount += scanjob::CountRecords(list);
    frame->SetScanType(clearQam ? ScanTypes::kScanClearQamList : ScanTypes::kScanCableList);
    return scanjob::StartAndRunDialogs(frame, this, block, list);  // the job may be gone now
}

bool CCableScanTask::ScanRange(bool clearQam) {
    m_frame = m_host;
    ScanJobHost* frame = scanjob::FrameWithDevices(m_frame, this);
    if (!frame)
        return false;
    ScanParamBlock block{};
    block.step = m_step;
    block.frequency = m_startFrequency;
    block.rate = m_symbolRate;
    block.modulation = m_qamSize;
    // The device layer keeps the record until the scan ends, which is
    // before the dialogs close.
    TransponderRecord end{};
    end.frequency = m_endFrequency;
    frame->SetScanType(clearQam ? ScanTypes::kScanClearQamRange : ScanTypes::kScanCableRange);
    return scanjob::StartAndRunDialogs(frame, this, block, &end);  // the job may be gone now
}

// The count only decides whether to add; the chain is appended whole.
void CCableScanTask::AddFoundProgram(ChannelRecord* chain, int32_t count) {
    if (!chain || count == 0 || !m_frame)
        return;
    scanjob::AppendChain(m_foundPrograms, chain);
}

// Passed by reference, so the member ends up null and a second call frees nothing.
void CCableScanTask::FreeTransponderList() { scanjob::FreeRecords(m_transponderList); }
