// What the cable and terrestrial scan jobs share: the main frame as a job
// sees it, the release of a job, and the list work of both classes.
#pragma once

#include <cstdint>

#include "framework/Object.h"
#include "lumarq/ChannelRecord.h"
#include "lumarq/TransponderRecord.h"

// The main frame and its device manager as the cable and terrestrial jobs
// use them. The viewer's frame implements it; tests give their own.
class ScanJobHost {
public:
    virtual ~ScanJobHost() = default;
    // False while the frame has no device manager.
    virtual bool HasDeviceManager() = 0;
    // The frame's lock-check setting, given to every device.
    virtual void ApplyScanLockCheck() = 0;
    virtual void SetScanType(int mode) = 0;
    // False when the device layer did not start the scan.
    virtual bool StartScan(const ScanParamBlock& block, TransponderRecord* list) = 0;
    // A job whose scan did not start is not the frame's to release.
    virtual void ForgetJob(const CObject* job) = 0;
    // Runs the progress and summary dialogs; true when the frame counted
    // found programs. The frame releases the job inside this call.
    virtual bool RunScanDialogs() = 0;
};

// Frees the job and nothing that it points to (its lists are the frame's
// to take or free first).
void DeleteScanJob(CObject* job);

namespace scanjob {

using OwnerWindow = void*;

// The frame when it has a device manager; else null, and a frame without
// one forgets the job.
ScanJobHost* FrameWithDevices(ScanJobHost* frame, const CObject* job);
// Starts the scan and runs the dialogs; a scan that does not start opens
// no dialog and leaves the job to its creator.
bool StartAndRunDialogs(ScanJobHost* frame, const CObject* job, const ScanParamBlock& block,
                        TransponderRecord* list);
int32_t CountRecords(const TransponderRecord* list);
void FreeRecords(TransponderRecord*& list);
// Appends chain to the found-program list whose head is list.
void AppendChain(ChannelRecord*& list, ChannelRecord* chain);

}  // namespace scanjob
