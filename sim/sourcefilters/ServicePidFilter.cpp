/*
 * Decides by PID alone whether a transport packet goes on. Select fixes the mode and clears the
 * PMT and subtitle PIDs, so both have to be set after it, anew for each selection; Passes then
 * only compares against the stored PIDs.
 */
#include "sim/sourcefilters/ServicePidFilter.h"

namespace sim {

namespace {

constexpr int kFirstElementaryPid = 0x10;
constexpr uint16_t kNoPid = 0x1FFF;

// Anything outside 1..0x1FFE becomes 0, so a negative value or the null-packet PID 0x1FFF counts
// as no PID.
uint16_t AsPid(int value) { return value > 0 && value < kNoPid ? static_cast<uint16_t>(value) : 0; }

bool IsReservedPid(int value) { return value > 0 && value < kFirstElementaryPid; }

}  // namespace

void ServicePidFilter::Select(int videoPid, int audioPid, int pcrPid, int serviceId) {
    if (videoPid == 0 && audioPid == 0 && pcrPid == 0 && serviceId == 0)
        mode_ = Mode::Stopped;
    else if (IsReservedPid(videoPid) || IsReservedPid(audioPid))
        mode_ = Mode::Everything;
    else
        mode_ = Mode::Service;
    videoPid_ = AsPid(videoPid);
    audioPid_ = AsPid(audioPid);
    pcrPid_ = AsPid(pcrPid);
    serviceId_ = serviceId > 0 && serviceId <= 0xFFFF ? static_cast<uint16_t>(serviceId) : 0;
    pmtPid_ = 0;
    subtitlePid_ = 0;
}

// The mode stays as Select left it: a stopped filter still passes nothing after this.
void ServicePidFilter::SetAudioPid(int pid) { audioPid_ = AsPid(pid); }

void ServicePidFilter::SetSubtitlePid(int pid) { subtitlePid_ = AsPid(pid); }

bool ServicePidFilter::Passes(uint16_t pid) const {
    switch (mode_) {
    case Mode::Stopped:
        return false;
    case Mode::Everything:
        return true;
    case Mode::Service:
        // A zero member (not known, or no such stream) matches only the PAT.
        return pid == 0 || pid == pmtPid_ || pid == videoPid_ || pid == audioPid_ || pid == pcrPid_ ||
               pid == subtitlePid_;
    }
    return false;
}

}  // namespace sim
