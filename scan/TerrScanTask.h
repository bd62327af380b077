// The scan job of the terrestrial page: hands a transponder list or a
// frequency range to the device layer, waits in the frame's scan dialogs,
// and collects what the frame passes on of the programs found. It uses
// the frame's device manager and never makes one of its own.
#pragma once

#include <cstdint>

#include "lumarq/ScanTypes.h"
#include "scan/ScanJob.h"

// In the order the terrestrial page passes them.
struct TerrRangeValues {
    int32_t startFrequency;    // kHz
    int32_t endFrequency;      // kHz; 0 = the whole band
    int32_t bandwidth;         // MHz, 0 = automatic
    int32_t transmissionMode;  // kept, not sent
    int32_t iqCode;            // kept, not sent
    int32_t step;
};

class CTerrScanTask : public CObject {
public:
    // host: the main frame that a scan will take; none in a process
    // without one, where no scan starts.
    explicit CTerrScanTask(ScanJobHost* host = nullptr) : m_host(host) {}

    void SetRange(const TerrRangeValues& values);
    const TerrRangeValues& GetRange() const { return m_range; }
    // The rate word of each record is the transponder's bandwidth in MHz
    // (0 = automatic). False when no scan started (no frame or device
    // manager, refused by the device layer), else whether programs were
    // found. The job takes any list it is given, started or not (free an
    // unstarted job's list with FreeTransponderList); it may be gone when
    // these return.
    bool ScanList(TransponderRecord* list, scanjob::OwnerWindow owner);
    bool ScanRange();

    // A transponder's programs; a null chain or count 0 adds nothing.
    void AddFoundProgram(ChannelRecord* chain, int32_t count);
    void FreeTransponderList();
    // The frame takes the list; the job does not free it.
    ChannelRecord* GetFoundPrograms() const { return m_foundPrograms; }
    TransponderRecord* GetTransponderList() const { return m_transponderList; }
    scanjob::OwnerWindow GetOwnerWindow() const { return m_owner; }
    int32_t GetTransponderCount() const { return m_transponderCount; }

private:
    TerrRangeValues m_range{};
    ScanJobHost* m_host;
    ScanJobHost* m_frame = nullptr;  // taken when a scan starts
    ChannelRecord* m_foundPrograms = nullptr;
    TransponderRecord* m_transponderList = nullptr;
    scanjob::OwnerWindow m_owner = nullptr;
    int32_t m_transponderCount = 0;
};
