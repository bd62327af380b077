/*
 * Turns glyph sources kept as text into the bytes of a 1-bit font bitmap. Control runs through
 * three steps that share no state: the text is parsed into a list of glyphs, the list is resolved
 * for one font into a grid of ink bits, and the grid is packed into a file. The parser checks each
 * statement by itself, so missing and doubled glyphs come to light only when an image is built.
 * Both of these steps report a fault by throwing std::runtime_error, the parser with the line
 * number and the builder with the glyph number in decimal.
 */
#include "TeletextFont.h"

#include <sstream>
#include <stdexcept>

namespace fontgen {

namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// Mosaics are left out because they need no source; other cells outside these ranges may stay
// blank.
bool IsRequired(int index) {
    return (index >= 0x20 && index <= 0x7F) || (index >= 0xC0 && index <= 0xE3) || index == 0xFE;
}

}  // namespace

// The count of rows still due is the parser's state: 0 between glyphs, 12 down to 1 inside one. A
// row is accepted only while it is above 0, a new glyph only when it is 0.
std::vector<GlyphSource> ReadGlyphSources(std::istream& in) {
    std::vector<GlyphSource> glyphs;
    std::string text;
    int line = 0;
    int rowsLeft = 0;
    while (std::getline(in, text)) {
        ++line;
        // On a file with CRLF line ends a blank line would otherwise hold one character and be
        // taken for an unknown statement.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        std::string keyword;
        words >> keyword;
        if (keyword == "row") {
            std::string row;
            words >> row;
            if (rowsLeft == 0)
                Fail(line, "row outside a glyph");
            if (row.size() != static_cast<size_t>(kCellWidth) || row.find_first_not_of("#.") != std::string::npos)
                Fail(line, "a row is 10 pixels of '#' and '.'");
            // The first row comes with 12 rows due and goes to index 0, the last with 1 due and
            // goes to index 11.
            glyphs.back().rows[kCellHeight - rowsLeft] = row;
            --rowsLeft;
        } else if (keyword == "glyph") {
            if (rowsLeft != 0)
                Fail(line, "the glyph before has fewer than 12 rows");
            std::string index;
            std::string next;
            words >> index >> next;
            GlyphSource glyph;
            size_t used = 0;
            try {
                glyph.index = std::stoi(index, &used, 16);
            } catch (const std::exception&) {
                used = 0;
            }
            // std::stoi stops at the first bad character: "4G" gives 4 with one of two characters
            // used, so the lengths differ. An exception sets the used count to 0, which equals the
            // length of an empty index, hence the separate test for that.
            if (index.empty() || used != index.size() || glyph.index < 0 || glyph.index > 0xFF)
                Fail(line, "the index is a hexadecimal number 00 to FF");
            if (glyph.index >= 0x80 && glyph.index <= 0xBF)
                Fail(line, "mosaics are made by rule");
            // With a font the word after the index is "for", so the colon is read into the same
            // variable a second time.
            if (next == "for") {
                words >> glyph.font >> next;
                if (glyph.font.empty())
                    Fail(line, "'for' names a font");
            }
            // The character after the colon is for the reader of the source only; it is neither
            // read nor checked.
            if (next != ":")
                Fail(line, "expected ':' and the character");
            glyphs.push_back(glyph);
            rowsLeft = kCellHeight;
        } else {
            Fail(line, "unknown statement '" + keyword + "'");
        }
    }
    if (rowsLeft != 0)
        Fail(line, "the last glyph has fewer than 12 rows");
    return glyphs;
}

// Sextant bits run left to right, then down. Glyph 0x88 has code 0x28 and sextants 0x08, so only
// bit 3 is set; pixel x 5, y 4 gives 2 * 1 + 1 = 3 and is ink.
bool MosaicInk(int glyph, int x, int y) {
    // Two runs of 32 glyphs map to codes 0x20-0x3F and 0x60-0x7F. Bit 0x20 is set in all of them,
    // so the sixth sextant comes from bit 0x40.
    const int code = glyph < 0xA0 ? glyph - 0x60 : glyph - 0x40;
    const int sextants = (code & 0x1F) | ((code & 0x40) ? 0x20 : 0);
    const int bit = 2 * (y / (kCellHeight / 3)) + (x < kCellWidth / 2 ? 0 : 1);
    return (sextants >> bit) & 1;
}

std::vector<bool> BuildFontImage(const std::vector<GlyphSource>& sources, const std::string& font) {
    // Points into the caller's list, which must stay unchanged while the image is drawn. The index
    // of each source must be 0 to 255.
    const GlyphSource* chosen[256] = {};
    for (const GlyphSource& glyph : sources) {
        if (!glyph.font.empty() && glyph.font != font)
            continue;
        const GlyphSource*& slot = chosen[glyph.index];
        // Equal font fields mean two common glyphs or two for this font. A common glyph beside one
        // for the font is allowed.
        if (slot && slot->font == glyph.font)
            throw std::runtime_error("glyph " + std::to_string(glyph.index) + " is given twice for " + font);
        // A glyph for the font takes the slot whichever comes first, and a common one only fills
        // an empty slot.
        if (!slot || !glyph.font.empty())
            slot = &glyph;
    }
    std::vector<bool> image(static_cast<size_t>(kImageWidth) * kImageHeight, false);
    for (int g = 0; g < 256; ++g) {
        if (IsRequired(g) && !chosen[g])
            throw std::runtime_error("font " + font + " has no glyph " + std::to_string(g));
        const bool mosaic = g >= 0x80 && g <= 0xBF;
        if (!mosaic && !chosen[g])
            continue;
        for (int y = 0; y < kCellHeight; ++y) {
            for (int x = 0; x < kCellWidth; ++x) {
                const bool ink = mosaic ? MosaicInk(g, x, y) : chosen[g]->rows[y][x] == '#';
                // Glyph 0x41 is 65, so it lies in cell row 2, column 1, and its top left pixel is
                // at y 24, x 10.
                image[static_cast<size_t>((g / 32) * kCellHeight + y) * kImageWidth + (g % 32) * kCellWidth + x] = ink;
            }
        }
    }
    return image;
}

std::vector<uint8_t> EncodeBmp1(const std::vector<bool>& image, int width, int height) {
    // Rows are padded to whole 32-bit words: 320 pixels make 40 bytes, 321 would make 44.
    const uint32_t rowBytes = static_cast<uint32_t>((width + 31) / 32 * 4);
    // File header, info header and two palette entries of four bytes; the pixels start at byte 62.
    const uint32_t offset = 14 + 40 + 2 * 4;
    const uint32_t imageSize = rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(offset + imageSize);
    u16(0);
    u16(0);
    u32(offset);
    u32(40);
    u32(static_cast<uint32_t>(width));
    u32(static_cast<uint32_t>(height));
    u16(1);
    u16(1);
    u32(0);
    u32(imageSize);
    u32(2835);  // 72 dots per inch
    u32(2835);
    u32(2);
    u32(2);
    u32(0x00000000);  // black
    u32(0x00FFFFFF);  // white
    // A positive height in the header means the bottom row is stored first, while the image has
    // its top row first.
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            if (image[static_cast<size_t>(y) * width + x])
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace fontgen
