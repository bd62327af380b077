/*
 * Holds the start sequence and the list handling that the scan jobs share; a job that fails to
 * start is forgotten by its frame and stays with its creator.
 */
#include "scan/ScanJob.h"

void DeleteScanJob(CObject* job) { delete job; }

namespace scanjob {

ScanJobHost* FrameWithDevices(ScanJobHost* frame, const CObject* job) {
    if (frame && !frame->HasDeviceManager()) {
        frame->ForgetJob(job);
        return nullptr;
    }
    return frame;
}

bool StartAndRunDialogs(ScanJobHost* frame, const CObject* job, const ScanParamBlock& block,
                        TransponderRecord* list) {
    if (!frame->StartScan(block, list)) {
        frame->ForgetJob(job);
        return false;
    }
    // Last use of the frame here, and the job is not touched again, since this call releases it.
    return frame->RunScanDialogs();
}

int32_t CountRecords(const TransponderRecord* list) {
    int32_t count = 0;
    for (; list; list = list->next)
        ++count;
    return count;
}

void FreeRecords(TransponderRecord*& list) {
    while (list) {
        // Read before the delete, which takes the link with it.
        TransponderRecord* next = list->next;
        delete list;
        list = next;
    }
}

void AppendChain(ChannelRecord*& list, ChannelRecord* chain) {
    if (!list) {
        list = chain;
        return;
    }
    // Joins at the tail, so programs stay in the order found.
    ChannelRecord* last = list;
    while (last->next)
        last = last->next;
    last->next = chain;
}

}  // namespace scanjob
