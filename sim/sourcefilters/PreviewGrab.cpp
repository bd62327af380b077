/*
 * Waits for the first decoded picture of a video stream and writes its colour as a flat bitmap
 * file. Start arms the grab, FeedVideo pushes bytes through the decoder until a picture comes out,
 * and Poll applies the time limit. Once the grab is written or failed, further video is ignored
 * until the next Start.
 */
#include "sim/sourcefilters/PreviewGrab.h"

#include <cstdio>

namespace sim {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kBitsPerPixel = 24;
constexpr int32_t kPixelsPerMetre = 2835;  // 72 dpi

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> FlatBitmapFile(int width, int height, uint32_t rgb) {
    if (width <= 0 || height <= 0)
        return {};
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to
    // 16, while 180 gives 540 and needs no padding.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = stride * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    out.reserve(kFileHeaderSize + kInfoHeaderSize + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, kFileHeaderSize + kInfoHeaderSize + pixelBytes);
    PutU32(out, 0);
    PutU32(out, kFileHeaderSize + kInfoHeaderSize);
    PutU32(out, kInfoHeaderSize);
    PutU32(out, static_cast<uint32_t>(width));
    // A positive height marks the rows as stored bottom-up.
    PutU32(out, static_cast<uint32_t>(height));
    PutU16(out, 1);
    PutU16(out, kBitsPerPixel);
    PutU32(out, 0);  // uncompressed
    PutU32(out, pixelBytes);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, 0);
    PutU32(out, 0);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // BMP pixels are stored blue, green, red, so the low byte goes first.
            out.push_back(static_cast<uint8_t>(rgb));
            out.push_back(static_cast<uint8_t>(rgb >> 8));
            out.push_back(static_cast<uint8_t>(rgb >> 16));
        }
        out.resize(out.size() + (stride - static_cast<uint32_t>(width) * 3), 0);
    }
    return out;
}

void PreviewGrab::Start(const std::string& path, uint16_t videoPid, Clock::time_point now) {
    status_ = Status::Busy;
    path_ = path;
    videoPid_ = videoPid;
    startedAt_ = now;
    // Drops bytes of an earlier grab, so that its stream cannot complete a picture of this one.
    decoder_.Reset();
}

void PreviewGrab::Fail() {
    status_ = Status::Failed;
    videoPid_ = 0;
    decoder_.Reset();
}

void PreviewGrab::End() { Fail(); }

void PreviewGrab::FeedVideo(const uint8_t* data, std::size_t size) {
    if (status_ != Status::Busy)
        return;
    // One feed may decode several pictures; only the first one's colour counts.
    bool pictured = false;
    uint32_t colour = 0;
    decoder_.Feed(data, size, [&](uint32_t rgb) {
        if (!pictured)
            colour = rgb;
        pictured = true;
    });
    if (!pictured)
        return;
    const std::vector<uint8_t> file = FlatBitmapFile(kWidth, kHeight, colour);
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    const bool written = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // The file is closed even after a short write, and a failed close fails the grab, because
    // buffered bytes may reach the disk only then.
    if (out && std::fclose(out) != 0)
        Fail();
    else if (written)
        status_ = Status::Written;
    else
        Fail();
    videoPid_ = 0;
}

PreviewGrab::Status PreviewGrab::Poll(Clock::time_point now) {
    // Time is checked only here, so a picture that arrives late but before the next poll still
    // counts.
    if (status_ == Status::Busy && now - startedAt_ >= kPictureTimeout)
        Fail();
    return status_;
}

}  // namespace sim
