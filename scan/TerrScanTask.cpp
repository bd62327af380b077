#include "scan/TerrScanTask.h"

void CTerrScanTask::SetRange(const TerrRangeValues& values) { m_range = values; }

bool CTerrScanTask::ScanList(TransponderRecord* list, scanjob::OwnerWindow owner) {
    if (list)
        m_transponderList = list;
    m_frame = m_host;
    ScanJobHost* frame = scanjob::FrameWithDevices(m_frame, this);
    if (!frame)
        return false;
    const ScanParamBlock block{};  // list scans hand an all-zero block
    m_owner = owner;
    m_transponderCount += scanjob::CountRecords(list);
    frame->ApplyScanLockCheck();
    frame->SetScanType(ScanTypes::kScanTerrestrialList);
    return scanjob::StartAndRunDialogs(frame, this, block, list);  // the job may be gone now
}

bool CTerrScanTask::ScanRange() {
    m_frame = m_host;
    ScanJobHost* frame = scanjob::FrameWithDevices(m_frame, this);
    if (!frame)
        return false;
    // Transmission mode and IQ code stay here: the device layer takes none.
    ScanParamBlock block{};
    block.step = m_range.step;
    block.frequency = m_range.startFrequency;
    block.rate = m_range.bandwidth;
    // The device layer keeps the record until the scan ends, which is
    // before the dialogs close.
    TransponderRecord end{};
    end.frequency = m_range.endFrequency;
    frame->ApplyScanLockCheck();
    frame->SetScanType(ScanTypes::kScanTerrestrialRange);
    return scanjob::StartAndRunDialogs(frame, this, block, &end);  // the job may be gone now
}

void CTerrScanTask::AddFoundProgram(ChannelRecord* chain, int32_t count) {
    if (!chain || count == 0 || !m_frame)
        return;
    scanjob::AppendChain(m_foundPrograms, chain);
}

void CTerrScanTask::FreeTransponderList() { scanjob::FreeRecords(m_transponderList); }
