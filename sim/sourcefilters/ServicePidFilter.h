// Which transport packets the source passes on for the service chosen by the
// device layer: the PAT, the service's PMT, its video, audio and PCR PIDs,
// and the DVB subtitle PID chosen for it.
// All zero stops the stream; a video or audio PID below 0x10 passes the
// stream whole (the analog path hands such values).
#pragma once

#include <cstdint>

namespace sim {

class ServicePidFilter {
public:
    enum class Mode { Stopped, Everything, Service };

    void Select(int videoPid, int audioPid, int pcrPid, int serviceId);
    void SetAudioPid(int pid);
    // 0: no subtitles. A new service selection clears it.
    void SetSubtitlePid(int pid);
    uint16_t SubtitlePid() const { return subtitlePid_; }
    // The PMT PID of the service, once the PAT named it.
    void SetPmtPid(uint16_t pid) { pmtPid_ = pid; }

    Mode GetMode() const { return mode_; }
    uint16_t ServiceId() const { return serviceId_; }
    uint16_t VideoPid() const { return videoPid_; }
    uint16_t AudioPid() const { return audioPid_; }
    bool Passes(uint16_t pid) const;

private:
    Mode mode_ = Mode::Stopped;
    uint16_t videoPid_ = 0;
    uint16_t audioPid_ = 0;
    uint16_t pcrPid_ = 0;
    uint16_t pmtPid_ = 0;
    uint16_t subtitlePid_ = 0;
    uint16_t serviceId_ = 0;
};

}  // namespace sim
