// Bitmap files from text pictures.
#include "BmpFile.h"

#include <stdexcept>

namespace imagegen {

namespace {

// The low byte goes first whatever the byte order of the machine, and bits above the sixteenth are
// dropped.
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutDword(std::vector<uint8_t>& out, uint32_t value) {
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

}  // namespace

// Each image must hold width times height pixels, top row first, as ReadTextPicture makes sure.
// The sizes are worked out before anything is written because the headers state them ahead of the
// pixels.
std::vector<uint8_t> MakeBmpFile(const TextPicture& picture) {
    if (picture.images.empty())
        throw std::runtime_error("no image");
    const TextImage& image = picture.images.front();
    // Rounds up to a multiple of four: 10 pixels are 30 bytes, and 33 with the low two bits
    // cleared is 32.
    const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(image.height);
    const uint32_t bitsOffset = 14 + 40;
    std::vector<uint8_t> out;
    out.reserve(bitsOffset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutDword(out, bitsOffset + imageBytes);
    PutWord(out, 0);
    PutWord(out, 0);
    PutDword(out, bitsOffset);
    PutDword(out, 40);
    PutDword(out, static_cast<uint32_t>(image.width));
    PutDword(out, static_cast<uint32_t>(image.height));
    PutWord(out, 1);
    PutWord(out, 24);
    PutDword(out, 0);   // uncompressed
    PutDword(out, imageBytes);
    PutDword(out, 2835);   // 72 dots an inch
    PutDword(out, 2835);
    // No palette colours are counted, since 24-bit pixels carry their own.
    PutDword(out, 0);
    PutDword(out, 0);
    // The positive height written above promises the bottom row first.
    for (int y = image.height - 1; y >= 0; --y) {
        const size_t rowStart = out.size();
        for (int x = 0; x < image.width; ++x) {
            const Rgba& pixel = image.pixels[static_cast<size_t>(y) * image.width + x];
            out.push_back(pixel.b);
            out.push_back(pixel.g);
            out.push_back(pixel.r);
        }
        // Fills the row with zeros up to its padded length: two bytes for a width of 10, none for
        // a width of 4.
        out.resize(rowStart + rowBytes, 0);
    }
    return out;
}

}  // namespace imagegen
