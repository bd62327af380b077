// The page model: one teletext page as 40 x 25 display cells (glyph, flags,
// colour), decoded from a page file, from a record of a saved collection,
// or into the search planes; with the page links found on it and the
// header clock.
#pragma once

#include <cstdint>

#include "teletext/GlyphCanvas.h"
#include "teletext/TeletextRenderer.h"
#include "lumarq/TeletextPageFile.h"

namespace teletext {

constexpr int kCells = lumarq::ttx::kCells;
constexpr int kMaxPageLinks = 64;
constexpr int kFileBytes = 1024;
constexpr int kRecordDataBytes = 971;
constexpr uint8_t kParityErrorGlyph = 0xFE;
constexpr const char* kDetectingText = "Status : Detecting ...";

// The glyph of a character code 0x20 to 0x7F under a national option 0 to 7.
uint8_t NationalGlyph(int option, uint8_t code);

struct PageLink {
    int cell = 0;
    int page = 0;
};

class CTeletextPage {
public:
    explicit CTeletextPage(const CTeletextRenderer* renderer);

    // 1 when the file was read and differs from row 1 on from the last one.
    int LoadPageFile(const char* path);
    void LoadSearchFile(const char* path);
    void DecodeStoredRecord();
    void ShowBlankPage(int modeIsSubtitle, const char* statusText = kDetectingText);
    void ClearPageLinks();
    void ReadClock();
    void AdvanceClock();
    void DrawCells(CGlyphCanvas& canvas, int first, int end, int flashOnly);
    void DrawCell(CGlyphCanvas& canvas, int i) const;

    const uint8_t* Glyphs() const { return m_glyphs; }
    const uint8_t* Flags() const { return m_flags; }
    const uint8_t* Colours() const { return m_colours; }
    const uint8_t* SearchGlyphs() const { return m_searchGlyphs; }
    const uint8_t* SearchFlags() const { return m_searchFlags; }
    const uint8_t* SearchColours() const { return m_searchColours; }
    const uint8_t* PreviousFile() const { return m_previousFile; }
    uint8_t* StoredRecord() { return m_storedRecord; }
    int PageNumber() const { return m_pageNumber; }
    int NationalOption() const { return m_nationalOption; }
    int Hours() const { return m_hours; }
    int Minutes() const { return m_minutes; }
    int Seconds() const { return m_seconds; }
    uint8_t FlashPhase() const { return m_flashPhase; }
    int PageLinkCount() const { return m_linkCount; }
    const PageLink& PageLinkAt(int index) const { return m_links[index]; }

private:
    struct Planes {
        uint8_t* glyphs;
        uint8_t* flags;
        uint8_t* colours;
    };
    static void DecodeCells(const uint8_t* data, int cellCount, int nationalOption, Planes planes);
    static void WriteNumberHeader(Planes planes, int pageNumber);
    static void BlankLastRow(Planes planes);
    void ScanPageLinks();

    const CTeletextRenderer* m_renderer;
    uint8_t m_glyphs[kCells];
    uint8_t m_flags[kCells];
    uint8_t m_colours[kCells];
    uint8_t m_previousFile[kFileBytes];
    uint8_t m_storedRecord[kFileBytes];
    uint8_t m_searchGlyphs[kCells];
    uint8_t m_searchFlags[kCells];
    uint8_t m_searchColours[kCells];
    int m_pageNumber = 0;
    int m_nationalOption = 0;
    uint8_t m_flashPhase = 0;
    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
    PageLink m_links[kMaxPageLinks];
    int m_linkCount = 0;
};

}  // namespace teletext
