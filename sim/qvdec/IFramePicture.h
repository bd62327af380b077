// The stand-in decoder's work without the DLL: finds an MPEG video sequence
// header followed by an I-picture and makes a ".bmp" file image of the
// sequence's size. The picture is plain: a grey field with a band whose
// shade follows the first bytes of the picture's data, so that different
// recordings give different images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct IFrameInfo {
    int width = 0;
    int height = 0;
    // Offset of the I-picture's start code.
    std::size_t pictureOffset = 0;
};

// False when the data holds no sequence header with a size of 1..2048 in
// each direction followed by an I-picture.
bool FindIFrame(const unsigned char* data, std::size_t length, IFrameInfo& info);

// A 24-bit bottom-up ".bmp" file image of the picture.
std::vector<uint8_t> MakeBitmapFile(const unsigned char* data, std::size_t length, const IFrameInfo& info);
