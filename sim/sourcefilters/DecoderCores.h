// What the decoder stand-ins do with their streams, without DirectShow: the
// video decoder cuts MPEG video into coded pictures and gives each the flat
// colour of its first macroblock; the audio decoder counts the samples of the
// whole MPEG audio frames it is given (it plays them as silence).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/sourcefilters/EsFormats.h"

namespace sim {

class FlatPictureDecoder {
public:
    // 0x00RRGGBB of a picture.
    using PictureHandler = std::function<void(uint32_t rgb)>;

    // Mid grey, for pictures whose colour cannot be read.
    static constexpr uint32_t kUnreadableColour = 0x00808080;

    // Calls onPicture for every picture that ends in these bytes: a picture
    // ends where the next picture, GOP or sequence header begins.
    void Feed(const uint8_t* data, std::size_t size, const PictureHandler& onPicture);
    void Reset();

    uint64_t UnreadablePictures() const { return unreadable_; }
    // Bytes dropped because no picture ended in them for too long.
    uint64_t DroppedBytes() const { return dropped_; }

private:
    std::vector<uint8_t> bytes_;
    std::size_t scanned_ = 0;  // start codes before this offset were looked at
    bool inPicture_ = false;
    std::size_t pictureStart_ = 0;
    uint64_t unreadable_ = 0;
    uint64_t dropped_ = 0;
};

class SilentAudioDecoder {
public:
    // Samples per channel of the whole frames completed by these bytes; the
    // frame format is the last one met.
    uint32_t Feed(const uint8_t* data, std::size_t size);
    void Reset();

    const MpegAudioFrame* LastFrame() const { return haveFrame_ ? &frame_ : nullptr; }
    // Bytes passed over while looking for a frame header.
    uint64_t SkippedBytes() const { return skipped_; }

private:
    std::vector<uint8_t> bytes_;
    MpegAudioFrame frame_;
    bool haveFrame_ = false;
    uint64_t skipped_ = 0;
};

}  // namespace sim
