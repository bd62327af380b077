/*
 * Scans for start codes byte by byte, remembers the size from the latest sequence header and stops
 * at the first I-picture after a usable one. The bitmap is then drawn from that size and the
 * picture's offset. FindIFrame has to succeed first, since MakeBitmapFile doesn't check the
 * IFrameInfo it is given.
 */
#include "sim/qvdec/IFramePicture.h"

namespace {

// Also bounds the bitmap: 2048 x 2048 pixels take 12,582,912 bytes, which fits the 32-bit sizes in
// its header.
constexpr int kMaxSide = 2048;

bool StartCodeAt(const unsigned char* data, std::size_t length, std::size_t at, unsigned char code) {
    return at + 4 <= length && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1 && data[at + 3] == code;
}

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

bool FindIFrame(const unsigned char* data, std::size_t length, IFrameInfo& info) {
    if (data == nullptr)
        return false;
    bool haveSequence = false;
    for (std::size_t at = 0; at + 4 <= length; ++at) {
        if (StartCodeAt(data, length, at, 0xB3) && at + 7 <= length) {
            // Two 12-bit numbers share the middle byte: 2D 02 40 gives 0x2D0 = 720 and 0x240 =
            // 576.
            const int width = (data[at + 4] << 4) | (data[at + 5] >> 4);
            const int height = ((data[at + 5] & 0x0F) << 8) | data[at + 6];
            // A later header with an unusable size clears the flag, so I-pictures after it don't
            // count until another good header comes.
            haveSequence = width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide;
            if (haveSequence) {
                info.width = width;
                info.height = height;
            }
        } else if (haveSequence && StartCodeAt(data, length, at, 0x00) && at + 6 <= length) {
            // 10 bits of temporal reference, then 3 bits of coding type.
            if (((data[at + 5] >> 3) & 7) == 1) {
                info.pictureOffset = at;
                return true;
            }
        }
    }
    return false;
}

std::vector<uint8_t> MakeBitmapFile(const unsigned char* data, std::size_t length, const IFrameInfo& info) {
    // Bitmap rows are padded to a multiple of four bytes: a width of 3 needs 9 and takes 12.
    const uint32_t rowBytes = (static_cast<uint32_t>(info.width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(info.height);
    std::vector<uint8_t> file;
    file.reserve(54 + pixelBytes);
    file.push_back('B');
    file.push_back('M');
    Put32(file, 54 + pixelBytes);
    Put32(file, 0);
    Put32(file, 54);
    Put32(file, 40);
    Put32(file, static_cast<uint32_t>(info.width));
    Put32(file, static_cast<uint32_t>(info.height));
    Put16(file, 1);
    Put16(file, 24);
    Put32(file, 0);
    Put32(file, pixelBytes);
    Put32(file, 2835);
    Put32(file, 2835);
    Put32(file, 0);
    Put32(file, 0);
    uint8_t shade = 0;
    // Sums up to 16 bytes from the start code on, modulo 256; the length check covers a picture
    // cut short.
    for (std::size_t i = info.pictureOffset; i < length && i < info.pictureOffset + 16; ++i)
        shade = static_cast<uint8_t>(shade * 31 + data[i]);
    for (int y = 0; y < info.height; ++y) {
        const bool band = y >= info.height / 3 && y < 2 * info.height / 3;
        for (int x = 0; x < info.width; ++x) {
            // Pixels are stored blue, green, red, so the shade moves blue and red in opposite
            // directions.
            file.push_back(band ? shade : 0x80);
            file.push_back(0x80);
            file.push_back(band ? static_cast<uint8_t>(255 - shade) : 0x80);
        }
        file.resize(file.size() + (rowBytes - static_cast<uint32_t>(info.width) * 3), 0);
    }
    return file;
}
