/*
 * Decodes an uncompressed BMP of 1, 4, 8 or 24 bits into opaque 32-bit pixels, top row first.
 * ReadBmpFile loads the file into memory and passes it to ReadBmpBytes, which checks the headers,
 * reads the palette and then the rows. Failures go through Fail, which stores the identifier
 * Message later turns into text and returns an empty vector.
 */
#include "teletext/BmpReader.h"

#include "framework/PortableSystem.h"

namespace teletext {

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr std::size_t kFileLimit = 64u * 1024 * 1024;

// Little-endian fields in order; a short read sets the failure flag.
class FieldReader {
public:
    FieldReader(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    uint32_t U32() { return Take(4); }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
    bool Short() const { return m_short; }
    std::size_t Position() const { return m_position; }
    // Not checked here: a position past the end shows up only at the next read or in a comparison
    // by the caller.
    void SkipTo(std::size_t position) { m_position = position; }

private:
    uint32_t Take(std::size_t bytes) {
        // The first test keeps the subtraction from wrapping, and subtracting instead of adding
        // avoids overflow. After a failure the position is at the end, and the flag is never
        // cleared.
        if (m_position > m_size || m_size - m_position < bytes) {
            m_short = true;
            m_position = m_size;
            return 0;
        }
        uint32_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            // The first byte is the lowest: 0x36, 0x04 gives 0x0436.
            value |= uint32_t{m_data[m_position + i]} << (8 * i);
        }
        m_position += bytes;
        return value;
    }

    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    bool m_short = false;
};

}  // namespace

const char* BmpMessageText(unsigned id) {
    switch (id) {
    case kBmpOk: return "OK";
    case kBmpCannotOpen: return "Can't open file for reading :\n";
    case kBmpReadError: return "Read Error!";
    case kBmpNotValid: return "Not a valid BMP File";
    case kBmpCompressed: return "This is a compressed file.";
    case kBmpOutOfMemory: return "Out of memory";
    case kBmpCorruptPalette: return "Corrupt palette";
    case kBmpAllocFailed: return "Memory alloc Failed";
    default: return "";
    }
}

std::string CBmpReader::Message() const {
    std::string text = BmpMessageText(m_messageId);
    if (m_messageId == kBmpCannotOpen)
        text += m_path;
    return text;
}

std::vector<uint32_t> CBmpReader::Fail(unsigned id) {
    m_messageId = id;
    return {};
}

std::vector<uint32_t> CBmpReader::ReadBmpFile(const char* path) {
    m_messageId = kBmpOk;
    m_path = path ? path : "";
    const HANDLE file = CreateFileA(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(kBmpCannotOpen);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &read, nullptr)) {
            CloseHandle(file);
            return Fail(kBmpReadError);
        }
        // A successful read of no bytes is the end of the file.
        if (read == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + read);
        // Tested after each chunk, so an oversized file is dropped at most 64 KB past the limit.
        if (bytes.size() > kFileLimit) {
            CloseHandle(file);
            return Fail(kBmpNotValid);
        }
    }
    CloseHandle(file);
    return ReadBmpBytes(bytes.data(), bytes.size());
}

std::vector<uint32_t> CBmpReader::ReadBmpBytes(const uint8_t* data, std::size_t size) {
    m_messageId = kBmpOk;
    // Cleared first and set again only at the end, so a failed decode leaves 0 x 0.
    m_width = m_height = 0;
    FieldReader in(data, size);
    const uint8_t b = in.U8();
    const uint8_t m = in.U8();
    if (in.Short())
        return Fail(kBmpReadError);
    if (b != 'B' || m != 'M')
        return Fail(kBmpNotValid);
    in.U32();  // file size
    in.U16();
    in.U16();
    const uint32_t bitsOffset = in.U32();
    const uint32_t headerSize = in.U32();
    const int32_t width = static_cast<int32_t>(in.U32());
    const int32_t height = static_cast<int32_t>(in.U32());
    in.U16();  // planes
    const uint16_t bitCount = in.U16();
    const uint32_t compression = in.U32();
    in.U32();  // image size
    in.U32();
    in.U32();
    const uint32_t coloursUsed = in.U32();
    in.U32();
    // Missing fields read as 0, so one test here covers the whole header before any value is
    // trusted.
    if (in.Short())
        return Fail(kBmpReadError);
    if (compression != 0)
        return Fail(kBmpCompressed);
    // Sizes that give no cell, a cell too wide for a run, or a top-down image.
    if (headerSize < kInfoHeaderSize || width < 32 || height < 8 || width > kMaxWidth || height > kMaxHeight)
        return Fail(kBmpNotValid);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return Fail(kBmpNotValid);
    in.SkipTo(14 + headerSize);

    std::vector<uint32_t> palette;
    if (bitCount <= 8) {
        // 0 stands for the full table of the depth, such as 1 << 4 = 16 entries.
        const uint32_t entries = coloursUsed ? coloursUsed : 1u << bitCount;
        if (entries > 256)
            return Fail(kBmpCorruptPalette);
        palette.resize(entries);
        for (uint32_t& entry : palette) {
            const uint8_t blue = in.U8();
            const uint8_t green = in.U8();
            const uint8_t red = in.U8();
            in.U8();
            entry = 0xFF000000u | uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
        }
        if (in.Short())
            return Fail(kBmpReadError);
    }
    // The palette may not run into the image; a gap between them is allowed and skipped.
    if (in.Position() > bitsOffset)
        return Fail(kBmpCorruptPalette);
    in.SkipTo(bitsOffset);

    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        // The file starts with the bottom row: with a height of 10, file row 0 lands in row 9.
        uint32_t* row = pixels.data() + static_cast<std::size_t>(height - 1 - fileRow) * width;
        const std::size_t rowStart = in.Position();
        if (bitCount == 24) {
            for (int x = 0; x < width; ++x) {
                const uint8_t blue = in.U8();
                const uint8_t green = in.U8();
                const uint8_t red = in.U8();
                row[x] = 0xFF000000u | uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
            }
        } else {
            int x = 0;
            while (x < width) {
                const uint8_t byte = in.U8();
                // Pixels start at the high bits: at 4 bits, 0x2F gives index 2, then 15. The test
                // on x drops unused bits in the row's last byte.
                for (int shift = 8 - bitCount; shift >= 0 && x < width; shift -= bitCount, ++x) {
                    const uint32_t index = (byte >> shift) & ((1u << bitCount) - 1);
                    // Needed for each pixel, since a palette may have fewer entries than the depth
                    // can address.
                    if (index >= palette.size())
                        return Fail(kBmpCorruptPalette);
                    row[x] = palette[index];
                }
            }
        }
        if (in.Short())
            return Fail(kBmpReadError);
        // Rows are padded to four bytes.
        in.SkipTo(rowStart + (in.Position() - rowStart + 3) / 4 * 4);
    }
    // The last skip over padding has no read after it to notice the end. A 24-bit row of 33 pixels
    // takes 99 bytes plus 1 of padding, and a file lacking that final byte is refused here.
    if (in.Position() > size)
        return Fail(kBmpReadError);
    m_width = width;
    m_height = height;
    return pixels;
}

}  // namespace teletext
