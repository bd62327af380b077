// fontgen: makes one teletext font from the glyph sources.
//
//   fontgen <glyphs.txt> <font name> <output .b>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "TeletextFont.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontgen <glyphs.txt> <font name> <output .b>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "fontgen: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        const std::vector<fontgen::GlyphSource> sources = fontgen::ReadGlyphSources(in);
        // The bytes are complete before the output is opened, so a fault in the source is met
        // while no file is being written.
        const std::vector<uint8_t> bytes = fontgen::EncodeBmp1(fontgen::BuildFontImage(sources, argv[2]),
                                                               fontgen::kImageWidth, fontgen::kImageHeight);
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Written bytes may still sit in the stream's buffer, so a full disk may show only at the
        // flush.
        if (!out.flush()) {
            std::fprintf(stderr, "fontgen: cannot write %s\n", argv[3]);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fontgen: %s: %s\n", argv[1], error.what());
        // A fault in the source also removes the output of an earlier run, so no stale font stays
        // behind under that name.
        std::remove(argv[3]);
        return 1;
    }
    return 0;
}
