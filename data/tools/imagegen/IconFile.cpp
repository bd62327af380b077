/*
 * Lays out an icon or cursor file in two passes over the images of a picture. The first pass
 * writes the directory, whose entries give the size and the place of data that does not exist yet;
 * the second appends the data in the same order. The size worked out for an entry must therefore
 * equal, byte for byte, what is appended later, or each following offset is wrong. The file's kind
 * changes only the type field and two fields of each entry, not the image data.
 */
#include "IconFile.h"

namespace imagegen {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Mask rows are padded to whole 32-bit words.
uint32_t MaskStride(int width) { return ((static_cast<uint32_t>(width) + 31) / 32) * 4; }

// Must change together with PutImage. A 32 x 32 image takes 40 bytes of header, 4096 of colour and
// 32 mask rows of 4 bytes, 4264 in all.
uint32_t ImageBytes(const TextImage& image) {
    return 40 + static_cast<uint32_t>(image.width) * image.height * 4 + MaskStride(image.width) * image.height;
}

void PutImage(std::vector<uint8_t>& out, const TextImage& image) {
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(image.width));
    Put32(out, static_cast<uint32_t>(image.height) * 2);  // colour plus mask
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);  // BI_RGB
    Put32(out, static_cast<uint32_t>(image.width) * image.height * 4 + MaskStride(image.width) * image.height);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.pixels[static_cast<size_t>(y) * image.width + x];
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
            out.push_back(p.a);
        }
    }
    // AND mask: a set bit leaves the screen as it is (transparent pixels).
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(MaskStride(image.width), 0);
        for (int x = 0; x < image.width; ++x) {
            // Only a pixel with alpha 0 sets its mask bit; a partly transparent one counts as
            // drawn. The row starts as zeros, so the padding bits stay clear.
            if (image.pixels[static_cast<size_t>(y) * image.width + x].a == 0)
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

}  // namespace

std::vector<uint8_t> MakeIconFile(const TextPicture& picture) {
    std::vector<uint8_t> out;
    const auto count = static_cast<uint32_t>(picture.images.size());
    Put16(out, 0);
    // The type field is 1 for icons and 2 for cursors.
    Put16(out, picture.isCursor ? 2 : 1);
    Put16(out, count);
    // The first image follows the 6-byte header and the 16-byte entries: with two images it starts
    // at byte 38.
    uint32_t offset = 6 + 16 * count;
    for (const TextImage& image : picture.images) {
        // The field is one byte, so 256 cannot be stored and 0 stands for it. Sizes must be within
        // 1 to 256, the range ReadTextPicture accepts.
        out.push_back(static_cast<uint8_t>(image.width == 256 ? 0 : image.width));
        out.push_back(static_cast<uint8_t>(image.height == 256 ? 0 : image.height));
        out.push_back(0);  // not a palette image
        out.push_back(0);
        // Icons give planes and bit count here; cursors their hot spot.
        Put16(out, picture.isCursor ? static_cast<uint32_t>(picture.hotspotX) : 1);
        Put16(out, picture.isCursor ? static_cast<uint32_t>(picture.hotspotY) : 32);
        Put32(out, ImageBytes(image));
        Put32(out, offset);
        // With a first image of 32 x 32 at byte 38, the second starts at 38 + 4264 = 4302.
        offset += ImageBytes(image);
    }
    for (const TextImage& image : picture.images) PutImage(out, image);
    return out;
}

}  // namespace imagegen
