// The scan job of the cable and ClearQAM pages: hands a transponder list or
// a frequency range to the device layer, waits in the frame's scan dialogs,
// and collects what the frame passes on of the programs found.
#pragma once

#include <cstdint>

#include "lumarq/ScanTypes.h"
#include "scan/ScanJob.h"

// In the order the cable pages pass them.
struct CableRangeValues {
    int32_t startFrequency;  // kHz
    int32_t endFrequency;    // kHz
    int32_t symbolRate;      // ksps, 0 = automatic
    int32_t step;            // MHz
    int32_t qamSize;         // 0 = every size of the scan mode
};

class CCableScanTask : public CObject {
public:
    // host: the main frame that a scan will take; none in a process
    // without one, where no scan starts.
    explicit CCableScanTask(ScanJobHost* host = nullptr) : m_host(host) {}

    void SetRange(const CableRangeValues& values);
    // False when no scan started (no frame or device manager, no list or
    // owner, refused by the device layer), else whether programs were
    // found. The job takes any list it is given, started or not (free an
    // unstarted job's list with FreeTransponderList); it may be gone when
    // these return.
    bool ScanList(TransponderRecord* list, scanjob::OwnerWindow owner, bool clearQam);
    bool ScanRange(bool clearQam);

    // A transponder's programs; a null chain or count 0 adds nothing.
    void AddFoundProgram(ChannelRecord* chain, int32_t count);
    void FreeTransponderList();
    // The frame takes the list; the job does not free it.
    ChannelRecord* GetFoundPrograms() const { return m_foundPrograms; }
    TransponderRecord* GetTransponderList() const { return m_transponderList; }
    scanjob::OwnerWindow GetOwnerWindow() const { return m_owner; }
    int32_t GetTransponderCount() const { return m_transponderCount; }

private:
    ScanJobHost* m_host;
    ScanJobHost* m_frame = nullptr;  // taken when a scan starts
    ChannelRecord* m_foundPrograms = nullptr;
    TransponderRecord* m_transponderList = nullptr;
    int32_t m_startFrequency = 0;
    int32_t m_endFrequency = 0;
    int32_t m_symbolRate = 0;
    int32_t m_qamSize = 0;
    int32_t m_step = 0;
    scanjob::OwnerWindow m_owner = nullptr;
    int32_t m_transponderCount = 0;
};
