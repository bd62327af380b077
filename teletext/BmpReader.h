// Reads a font bitmap (a BMP file of 1, 4 or 8 bits per pixel with a
// palette, or 24 bits) into 32-bit pixels 0xAARRGGBB, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace teletext {

// String table identifiers of the reader's messages.
enum BmpMessage : unsigned {
    kBmpOk = 61446,
    kBmpCannotOpen = 61447,
    kBmpReadError = 61448,
    kBmpNotValid = 61449,
    kBmpCompressed = 61450,
    kBmpOutOfMemory = 61451,
    kBmpCorruptPalette = 61452,
    kBmpAllocFailed = 61453,
};

// The English text of a message.
const char* BmpMessageText(unsigned id);

class CBmpReader {
public:
    // Glyph cells are width / 32 by height / 8 and must be narrower than 128
    // pixels; larger images are refused before anything is allocated.
    static constexpr int kMaxWidth = 32 * 127;
    static constexpr int kMaxHeight = 8 * 127;

    // The pixels, or an empty array with the message set.
    std::vector<uint32_t> ReadBmpFile(const char* path);
    // The same from bytes in memory.
    std::vector<uint32_t> ReadBmpBytes(const uint8_t* data, std::size_t size);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    unsigned MessageId() const { return m_messageId; }
    // The English message, with the path after "Can't open file for reading :\n".
    std::string Message() const;

private:
    std::vector<uint32_t> Fail(unsigned id);

    int m_width = 0;
    int m_height = 0;
    unsigned m_messageId = kBmpOk;
    std::string m_path;
};

}  // namespace teletext
