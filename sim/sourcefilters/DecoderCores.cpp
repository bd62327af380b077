/*
 * Buffers MPEG elementary streams that arrive in arbitrary pieces and handles the units that have
 * become complete. The video side searches for start codes, hands each finished picture's bytes to
 * the colour reader and reports one colour per picture. The audio side steps from frame header to
 * frame header and adds up samples. Both keep the unfinished remainder for the next Feed, and
 * Reset drops it but leaves the counters alone.
 */
#include "sim/sourcefilters/DecoderCores.h"

namespace sim {

namespace {

constexpr uint8_t kPictureStart = 0x00;
constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kSequenceEnd = 0xB7;
constexpr uint8_t kGroupStart = 0xB8;
// A picture that has not ended within this many bytes is given up.
constexpr std::size_t kLongestPicture = 4 * 1024 * 1024;

bool EndsPicture(uint8_t code) {
    return code == kPictureStart || code == kSequenceHeader || code == kSequenceEnd || code == kGroupStart;
}

}  // namespace

void FlatPictureDecoder::Reset() {
    bytes_.clear();
    scanned_ = 0;
    inPicture_ = false;
    pictureStart_ = 0;
}

void FlatPictureDecoder::Feed(const uint8_t* data, std::size_t size, const PictureHandler& onPicture) {
    bytes_.insert(bytes_.end(), data, data + size);
    // A start code is taken only once its fourth byte, the code itself, has arrived. The offsets
    // refer to bytes_, so onPicture must not call Feed or Reset.
    for (std::size_t at = FindStartCode(bytes_.data(), bytes_.size(), scanned_); at + 4 <= bytes_.size();
         at = FindStartCode(bytes_.data(), bytes_.size(), at + 3)) {
        const uint8_t code = bytes_[at + 3];
        if (inPicture_ && EndsPicture(code)) {
            PictureColour colour;
            uint32_t rgb = kUnreadableColour;
            if (FirstMacroblockColour(&bytes_[pictureStart_], at - pictureStart_, colour))
                rgb = RgbOf(colour);
            else
                ++unreadable_;
            onPicture(rgb);
            inPicture_ = false;
        }
        if (code == kPictureStart) {
            inPicture_ = true;
            pictureStart_ = at;
        }
        scanned_ = at + 3;
    }
    // Keep the picture being collected, or the last bytes in case a start
    // code is cut by the end of the data.
    const std::size_t tail = bytes_.size() - std::min<std::size_t>(bytes_.size(), 3);
    // With pictures starting at 0 and 100, the first is reported when the second is found. Then
    // keepFrom is 100, the first 100 bytes go, and scanned_ drops from 103 to 3. Outside a
    // picture, three bytes are enough to hold a cut 00 00 01 prefix.
    const std::size_t keepFrom = inPicture_ ? pictureStart_ : std::max(scanned_, tail);
    if (inPicture_ && bytes_.size() - pictureStart_ > kLongestPicture) {
        dropped_ += bytes_.size();
        Reset();
        return;
    }
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(keepFrom));
    scanned_ = scanned_ > keepFrom ? scanned_ - keepFrom : 0;
    pictureStart_ = inPicture_ ? pictureStart_ - keepFrom : 0;
}

void SilentAudioDecoder::Reset() {
    bytes_.clear();
}

uint32_t SilentAudioDecoder::Feed(const uint8_t* data, std::size_t size) {
    bytes_.insert(bytes_.end(), data, data + size);
    uint32_t samples = 0;
    std::size_t at = 0;
    while (bytes_.size() - at >= 4) {
        MpegAudioFrame frame;
        if (!ParseMpegAudioHeader(&bytes_[at], bytes_.size() - at, frame)) {
            ++at;
            ++skipped_;
            continue;
        }
        // The header is complete but the frame is not, so it waits for more data. With frames of
        // 417 bytes and 1152 samples, 1000 bytes yield 2304 samples and leave 166 bytes buffered.
        if (bytes_.size() - at < frame.frameBytes)
            break;
        frame_ = frame;
        haveFrame_ = true;
        samples += frame.samplesPerFrame;
        at += frame.frameBytes;
    }
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    return samples;
}

}  // namespace sim
