// Pagora's font reader; a font it accepts is turned into run lists and
// every glyph is drawn in each of its forms.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "teletext/BmpReader.h"
#include "teletext/GlyphCanvas.h"
#include "teletext/TeletextRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    teletext::CBmpReader reader;
    const std::vector<uint32_t> pixels = reader.ReadBmpBytes(data, size);
    if (pixels.empty()) {
        if (reader.MessageId() == teletext::kBmpOk || reader.Message().empty())
            std::abort();  // every refusal says why
        return 0;
    }
    if (pixels.size() != static_cast<size_t>(reader.Width()) * reader.Height())
        std::abort();
    const teletext::CTeletextRenderer renderer(pixels.data(), reader.Width(), reader.Height());
    teletext::CMemoryCanvas canvas(renderer.CellWidth() * 2, renderer.CellHeight());
    for (int glyph = 0; glyph < 256; ++glyph) {
        for (int flags : {0, 1, 2, 4}) {
            renderer.DrawGlyph(canvas, 7, 0, 1, 0, glyph, flags, 1);
        }
    }
    return 0;
}
