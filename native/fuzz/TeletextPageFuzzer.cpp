// Pagora's page model: a page file read by the display and search decoders,
// and the same bytes as a stored record for the replay decoder; every page
// is then drawn.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "native/fuzz/ScratchFile.h"
#include "teletext/GlyphCanvas.h"
#include "teletext/TeletextPage.h"
#include "teletext/TeletextRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint32_t> font(320 * 96, 0xFFFFFFFFu);
    static const teletext::CTeletextRenderer renderer(font.data(), 320, 96);
    static const std::string path = fuzz::ScratchFolder::Get().Path("100_01.dat");
    fuzz::WriteScratch(path, data, size);

    teletext::CTeletextPage page(&renderer);
    page.ShowBlankPage(0);
    page.LoadPageFile(path.c_str());
    page.ReadClock();
    page.AdvanceClock();
    page.LoadSearchFile(path.c_str());
    std::memcpy(page.StoredRecord(), data, size < 1024 ? size : 1024);
    page.DecodeStoredRecord();
    teletext::CMemoryCanvas canvas(400, 300);
    page.DrawCells(canvas, 0, 1000, 0);
    page.DrawCells(canvas, 0, 1000, 1);
    if (page.PageLinkCount() < 0 || page.PageLinkCount() > teletext::kMaxPageLinks ||
        page.NationalOption() < 0 || page.NationalOption() > 7)
        std::abort();
    return 0;
}
