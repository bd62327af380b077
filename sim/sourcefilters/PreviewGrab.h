// One still picture of a service for the preview mosaic: the first picture
// of its video stream that decodes after the grab begins is written as a
// small bitmap file of its flat colour. The mosaic reads the status: 0 busy,
// 1 failed, 2 written. Plain C++; the source serialises the calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/sourcefilters/DecoderCores.h"

namespace sim {

// A 24-bit bottom-up BMP file of one colour (0x00RRGGBB), written field by
// field.
std::vector<uint8_t> FlatBitmapFile(int width, int height, uint32_t rgb);

class PreviewGrab {
public:
    using Clock = std::chrono::steady_clock;
    enum class Status { Busy = 0, Failed = 1, Written = 2 };

    static constexpr int kWidth = 180;
    static constexpr int kHeight = 144;
    // A stream that brings no picture in this time fails the grab, so that
    // the mosaic goes on to the next channel.
    static constexpr std::chrono::milliseconds kPictureTimeout{5000};

    // Waits for a picture of the video PID, to be written to the path.
    void Start(const std::string& path, uint16_t videoPid, Clock::time_point now);
    // Ends a grab that cannot be made (no lock, radio, unknown service).
    void Fail();
    // Back to no grab; it then reads as failed.
    void End();

    bool IsWaiting() const { return status_ == Status::Busy; }
    uint16_t VideoPid() const { return videoPid_; }
    // Video bytes of the PID (PES payloads in order).
    void FeedVideo(const uint8_t* data, std::size_t size);
    // A waiting grab past its time fails here.
    Status Poll(Clock::time_point now);

private:
    Status status_ = Status::Failed;
    std::string path_;
    uint16_t videoPid_ = 0;
    Clock::time_point startedAt_;
    FlatPictureDecoder decoder_;
};

}  // namespace sim
