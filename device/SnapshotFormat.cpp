/*
 * Works out the size a snapshot is scaled to and turns image bytes from a renderer or decoder into
 * a bitmap file held in a vector of its own. A packed DIB has its lengths derived from the info
 * header, is compared with the bytes available and only then copied behind a new file header. A
 * finished bitmap file is merely cut to the size it states. Both paths answer a refusal with an
 * empty vector, and no state is kept between calls.
 */
#include "device/SnapshotFormat.h"

#include <cstring>

namespace snapshot {

namespace {

uint32_t ReadU32(const uint8_t* bytes) {
    // The top byte is widened to unsigned before the shift, since as a promoted int a value from
    // 0x80 up would reach the sign bit.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint16_t ReadU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

int32_t ReadI32(const uint8_t* bytes) { return static_cast<int32_t>(ReadU32(bytes)); }

constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitfields = 3;

}  // namespace

PictureSize TargetSize(int mode, PictureSize picture, PictureSize videoSize, int aspectCode, GrabSource source) {
    if (mode == 0)
        return videoSize;
    if (mode != 2)
        return picture;
    PictureSize target = picture;
    // Modes that derive the height need a usable width; without one, 800 leads to 800x600 in the
    // 4:3 case.
    if (target.width < 1)
        target.width = 800;
    switch (aspectCode) {
    case 3:
        // The renderer's height is kept, so 576 lines give 576 * 16 / 9 = 1024. A decoder picture,
        // or one without a height, gets the fixed size.
        if (source == GrabSource::Renderer && target.height > 0)
            target.width = target.height * 16 / 9;
        else
            target = {1024, 576};
        break;
    case 4:
        target.height = static_cast<int>(target.width / 2.21);
        break;
    default:
        target.height = target.width * 3 / 4;
        break;
    }
    return target;
}

std::array<uint8_t, kFileHeaderBytes> FileHeader(uint32_t fileSize, uint32_t pixelOffset) {
    std::array<uint8_t, kFileHeaderBytes> header = {'B', 'M'};
    for (int i = 0; i < 4; ++i) {
        header[2 + i] = static_cast<uint8_t>(fileSize >> (8 * i));
        header[10 + i] = static_cast<uint8_t>(pixelOffset >> (8 * i));
    }
    return header;
}

uint32_t ColourTableBytes(uint16_t bitCount, uint32_t coloursUsed) {
    if (bitCount > 8)
        return 0;
    const uint32_t most = 1u << bitCount;
    // A count of zero or one beyond the depth means a full table: 8 bits give 256 entries of 4
    // bytes, 1024 in all.
    return 4 * (coloursUsed != 0 && coloursUsed < most ? coloursUsed : most);
}

std::vector<uint8_t> FileFromPackedDib(const uint8_t* dib, std::size_t size) {
    if (!dib || size < kInfoHeaderBytes)
        return {};
    const uint32_t infoSize = ReadU32(dib);
    const int32_t width = ReadI32(dib + 4);
    const int32_t height = ReadI32(dib + 8);
    const uint16_t bitCount = ReadU16(dib + 14);
    const uint32_t compression = ReadU32(dib + 16);
    if (infoSize < kInfoHeaderBytes || infoSize > size || width < 1 || height == 0 || height == INT32_MIN)
        return {};
    // Other compressions are refused because their image length does not follow from width, height
    // and depth.
    if (compression != kCompressionRgb && compression != kCompressionBitfields)
        return {};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return {};
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
    // bytes. The 64-bit type holds the product for even the largest width and height.
    const uint64_t stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    const uint64_t imageBytes = stride * rows;
    // Bit fields masks follow a 40-byte header.
    const uint64_t masks = compression == kCompressionBitfields && infoSize == kInfoHeaderBytes ? 12 : 0;
    const uint64_t tableBytes = ColourTableBytes(bitCount, ReadU32(dib + 32)) + masks;
    const uint64_t dibBytes = infoSize + tableBytes + imageBytes;
    if (imageBytes > kMaxImageBytes || dibBytes > size)
        return {};
    const auto header = FileHeader(static_cast<uint32_t>(kFileHeaderBytes + dibBytes),
                                   static_cast<uint32_t>(kFileHeaderBytes + infoSize + tableBytes));
    std::vector<uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), dib, dib + dibBytes);
    return file;
}

std::vector<uint8_t> CheckedBitmapFile(const uint8_t* file, std::size_t size) {
    if (!file || size < kFileHeaderBytes + kInfoHeaderBytes || file[0] != 'B' || file[1] != 'M')
        return {};
    const uint32_t fileSize = ReadU32(file + 2);
    // The extra 1024 bytes leave room for the colour table of an 8-bit image.
    if (fileSize < kFileHeaderBytes + kInfoHeaderBytes || fileSize > size ||
        fileSize > kMaxImageBytes + kFileHeaderBytes + kInfoHeaderBytes + 1024)
        return {};
    return std::vector<uint8_t>(file, file + fileSize);
}

}  // namespace snapshot
