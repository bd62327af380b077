/*
 * Turns the bytes of a teletext page into parallel arrays of glyphs, flags and colours, one entry
 * per cell, and draws them through the renderer. The bytes come from a page file, a search file or
 * a record the caller has placed in the stored-record buffer; each path runs DecodeCells first,
 * then overwrites the header cells and blanks the last row. A page file is also compared with the
 * last one loaded and, once its cells are final, scanned for page numbers. The clock lives in
 * cells of row 0 and ticks by writing digits back into them.
 */
#include "teletext/TeletextPage.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/PortableSystem.h"

namespace teletext {

namespace {

constexpr int kHeader = static_cast<int>(lumarq::ttx::kHeaderSize);
constexpr int kColumns = lumarq::ttx::kColumns;
constexpr int kLastRowFirstCell = 960;
constexpr int kChangeTestOffset = kHeader + kColumns;  // row 1 on
constexpr uint8_t kSpace = 0x20;
// Cell 529 is row 13, column 9 (13 * 40 + 9), and 22 is the length of the default status text.
constexpr int kBlankTextFirstCell = 529;
constexpr int kBlankTextCells = 22;

// Codes 0x23 0x24 0x40 0x5B-0x60 0x7B-0x7E by national option; 0 keeps the code.
constexpr uint8_t kNationalCodes[13] = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D, 0x5E,
                                        0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
// Rows are options, columns follow kNationalCodes and values are glyph numbers: option 1 turns
// 0x23 into 0xC0, while option 4 has 0 for 0x24 and so keeps it.
constexpr uint8_t kNationalTable[8][13] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB},
    {0x5F, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xC0, 0xD3, 0xD4, 0xD5, 0xD6},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x5F, 0, 0xD7, 0xCE, 0xCF, 0xD1, 0xD8, 0xD2, 0xD9, 0xD3, 0xD4, 0xD6, 0xDA},
    {0xCB, 0, 0xCB, 0xDE, 0xC0, 0xDF, 0xE2, 0xE3, 0xDC, 0xD6, 0xDD, 0xC7, 0xC2},
    {0, 0, 0xC0, 0xD9, 0xCB, 0, 0, 0, 0xC5, 0xC2, 0xE0, 0xC7, 0xE1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Teletext bytes carry seven data bits and a top bit that makes the number of ones odd: 'A' is
// 0x41 with two ones, so it passes only as 0xC1.
bool OddParity(uint8_t b) {
    int ones = 0;
    for (int bit = 0; bit < 8; ++bit) {
        ones += (b >> bit) & 1;
    }
    return ones % 2 == 1;
}

bool IsDigit(uint8_t glyph, char low) { return glyph >= low && glyph <= '9'; }

// A byte above 7 falls back to option 0, whose row of zeros leaves the codes unchanged.
int OptionOf(uint8_t byte) { return byte > 7 ? 0 : byte; }

// Reads up to kFileBytes of a file that a writer may replace or extend at
// any moment; -1 when it cannot be opened, -2 when the read fails.
int ReadPageBytes(const char* path, uint8_t* buffer) {
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    DWORD total = 0;
    // ReadFile may deliver less than asked, so the loop runs until the buffer is full or a read of
    // 0 bytes marks the end of the file. The buffer must hold kFileBytes.
    while (total < static_cast<DWORD>(kFileBytes)) {
        DWORD read = 0;
        if (!ReadFile(file, buffer + total, kFileBytes - total, &read, nullptr)) {
            CloseHandle(file);
            return -2;
        }
        if (read == 0)
            break;
        total += read;
    }
    CloseHandle(file);
    return static_cast<int>(total);
}

}  // namespace

uint8_t NationalGlyph(int option, uint8_t code) {
    const uint8_t* table = kNationalTable[option & 7];
    for (int k = 0; k < 13; ++k) {
        if (kNationalCodes[k] == code)
            return table[k] ? table[k] : code;
    }
    return code;
}

CTeletextPage::CTeletextPage(const CTeletextRenderer* renderer) : m_renderer(renderer) {
    std::memset(m_glyphs, kSpace, sizeof m_glyphs);
    std::memset(m_flags, 0, sizeof m_flags);
    std::memset(m_colours, 7, sizeof m_colours);
    std::memset(m_previousFile, 0, sizeof m_previousFile);
    std::memset(m_storedRecord, 0, sizeof m_storedRecord);
    std::memset(m_searchGlyphs, 0, sizeof m_searchGlyphs);
    std::memset(m_searchFlags, 0, sizeof m_searchFlags);
    std::memset(m_searchColours, 0, sizeof m_searchColours);
}

// Cell i comes from byte kHeader + i. The attributes are carried from cell to cell and start
// afresh in each row. A colour byte holds the foreground in its low four bits and the background
// in its high four. Each cell first gets the state left by the cells before it, so a control code
// takes effect from the next cell on, unless its branch also writes to the current one. A count of
// 0 or less writes nothing.
void CTeletextPage::DecodeCells(const uint8_t* data, int cellCount, int nationalOption, Planes planes) {
    if (cellCount > kCells)
        cellCount = kCells;
    uint8_t colour = 7;
    bool mosaic = false, hold = false, separated = false, conceal = false, flash = false, doubleHeight = false;
    bool lowerHalf = false;
    uint8_t held = kSpace;
    for (int i = 0; i < cellCount; ++i) {
        if (i % kColumns == 0) {
            if (lowerHalf) {
                // This row shows the lower half of the row above; its own
                // bytes are not decoded.
                for (int k = i; k < i + kColumns; ++k) {
                    planes.colours[k] = planes.colours[k - kColumns];
                    const uint8_t above = planes.flags[k - kColumns];
                    // Only a cell that is half of a double-height glyph is repeated, now marked as
                    // the lower half; the others become spaces in the colours of the cell above.
                    if (above & (kFlagUpperHalf | kFlagLowerHalf)) {
                        planes.glyphs[k] = planes.glyphs[k - kColumns];
                        planes.flags[k] = static_cast<uint8_t>((above & ~kFlagUpperHalf) | kFlagLowerHalf);
                    } else {
                        planes.glyphs[k] = kSpace;
                    }
                }
                lowerHalf = false;
                // Together with the loop's own increment this lands on the first cell of the
                // following row.
                i += kColumns - 1;
                continue;
            }
            colour = 7;
            held = kSpace;
            mosaic = hold = separated = conceal = flash = doubleHeight = false;
        }
        const uint8_t b = data[kHeader + i];
        planes.colours[i] = colour;
        planes.flags[i] = static_cast<uint8_t>((doubleHeight ? kFlagUpperHalf : 0) | (separated ? kFlagSeparated : 0) |
                                               (conceal ? kFlagConceal : 0) | (flash ? kFlagFlash : 0));
        // A byte with wrong parity shows the error glyph and leaves the attributes as they are,
        // because its code may not be what was sent.
        if (!OddParity(b)) {
            planes.glyphs[i] = kParityErrorGlyph;
        } else {
            const uint8_t v = b & 0x7F;
            if (v >= 0x20) {
                // In mosaic mode 0x20-0x3F become glyphs 0x80-0x9F and 0x60-0x7F become 0xA0-0xBF,
                // the range the renderer can draw separated. Codes 0x40-0x5F stay characters even
                // there.
                if (mosaic && !(v >= 0x40 && v <= 0x5F))
                    planes.glyphs[i] = static_cast<uint8_t>(v < 0x60 ? v + 0x60 : v + 0x40);
                else
                    planes.glyphs[i] = NationalGlyph(nationalOption, v);
            } else {
                // A control code occupies a cell of its own: normally a space, but under hold in
                // mosaic mode the glyph of the cell before it, so that a picture shows no gap
                // where its colour changes.
                planes.glyphs[i] = hold && mosaic ? held : kSpace;
                const uint8_t foreground = colour & 0x0F;
                if (v <= 7) {
                    colour = static_cast<uint8_t>((colour & 0xF0) | v);
                    mosaic = false;
                    conceal = false;
                } else if (v == 8) {
                    flash = true;
                } else if (v == 9) {
                    flash = false;
                } else if (v == 12) {
                    doubleHeight = false;
                } else if (v == 13) {
                    doubleHeight = true;
                    // Stays set even if code 12 ends double height later in the row, because the
                    // next row must still show the lower halves.
                    lowerHalf = true;
                } else if (v >= 16 && v <= 23) {
                    colour = static_cast<uint8_t>((colour & 0xF0) | (v - 16));
                    mosaic = true;
                    conceal = false;
                } else if (v == 24) {
                    conceal = true;
                } else if (v == 25) {
                    separated = false;
                } else if (v == 26) {
                    separated = true;
                    planes.flags[i] |= kFlagSeparated;
                } else if (v == 28) {
                    colour = foreground;
                    planes.colours[i] = colour;
                } else if (v == 29) {
                    // The background takes the current foreground, and a later colour code changes
                    // only the foreground: 0x03 becomes 0x33, then code 1 makes it 0x31, red on
                    // yellow.
                    colour = static_cast<uint8_t>(foreground << 4 | foreground);
                    planes.colours[i] = colour;
                } else if (v == 30) {
                    hold = true;
                    if (mosaic)
                        planes.glyphs[i] = held;
                } else if (v == 31) {
                    hold = false;
                }
            }
        }
        held = planes.glyphs[i];
        // The first kHeader cells are blanked only after their codes have run, so attributes set
        // there still reach the rest of row 0.
        if (i < kHeader) {
            planes.glyphs[i] = kSpace;
            planes.colours[i] = i >= 4 && i <= 6 ? 2 : 7;
        }
    }
}

void CTeletextPage::WriteNumberHeader(Planes planes, int pageNumber) {
    for (int i = 0; i < kHeader; ++i) {
        planes.glyphs[i] = kSpace;
        planes.colours[i] = 7;
    }
    for (int i = 4; i <= 6; ++i) {
        planes.glyphs[i] = '-';
        planes.colours[i] = 2;
    }
    // Digits are taken out by division: page 345 puts '3', '4' and '5' in cells 8 to 10.
    planes.glyphs[8] = static_cast<uint8_t>('0' + pageNumber / 100 % 10);
    planes.glyphs[9] = static_cast<uint8_t>('0' + pageNumber / 10 % 10);
    planes.glyphs[10] = static_cast<uint8_t>('0' + pageNumber % 10);
}

void CTeletextPage::BlankLastRow(Planes planes) {
    for (int i = kLastRowFirstCell; i < kCells; ++i) {
        planes.glyphs[i] = kSpace;
        planes.flags[i] = 0;
        planes.colours[i] = 0;
    }
}

int CTeletextPage::LoadPageFile(const char* path) {
    uint8_t buffer[kFileBytes] = {};
    const int count = ReadPageBytes(path, buffer);
    if (count == -1)
        return 0;
    if (count < 0) {
        OutputDebugStringA("**** 08-29 read file fail, return ****");
        return 0;
    }
    OutputDebugStringA("*** 08-29 start read file ****");
    char text[64];
    std::snprintf(text, sizeof text, "**** 08-29 get data length is : %d ****", count);
    OutputDebugStringA(text);

    // Only bytes from row 1 on are compared, so a file in which just the header row changed
    // returns 0 and the cells stay as they are. The length test comes first because memcmp takes
    // an unsigned size, which a negative difference would turn into a huge one.
    if (count <= kChangeTestOffset ||
        std::memcmp(buffer + kChangeTestOffset, m_previousFile + kChangeTestOffset, count - kChangeTestOffset) == 0)
        return 0;
    std::memcpy(m_previousFile, buffer, sizeof m_previousFile);
    m_pageNumber = lumarq::ttx::PageNumberFromHeader(buffer[lumarq::ttx::kHeaderMagazine],
                                                     buffer[lumarq::ttx::kHeaderPageDigits]);
    m_nationalOption = OptionOf(buffer[lumarq::ttx::kHeaderNationalOption]);

    // A short file decodes fewer than kCells cells; clearing first keeps remains of the previous
    // page out of the rest.
    std::memset(m_glyphs, kSpace, sizeof m_glyphs);
    std::memset(m_flags, 0, sizeof m_flags);
    std::memset(m_colours, 0, sizeof m_colours);
    const Planes planes{m_glyphs, m_flags, m_colours};
    DecodeCells(buffer, count - kHeader, m_nationalOption, planes);

    // "Page PPP/SS " from the name PPP_SS.dat at the end of the path.
    const std::string p(path);
    char label[kHeader + 1] = "Page ---/-- ";
    // Counted from the end of the path, so the folder does not matter: "100_01.dat" has its page
    // digits at n - 10 to n - 8 and its subpage digits at n - 6 and n - 5, giving "Page 100/01 ".
    if (p.size() >= 10) {
        const std::size_t n = p.size();
        label[5] = p[n - 10];
        label[6] = p[n - 9];
        label[7] = p[n - 8];
        label[9] = p[n - 6];
        label[10] = p[n - 5];
    }
    for (int i = 0; i < kHeader; ++i) {
        m_glyphs[i] = static_cast<uint8_t>(label[i]);
        m_flags[i] = 0;
        m_colours[i] = 3;
    }
    BlankLastRow(planes);
    // Runs after BlankLastRow so that numbers in the last row do not become links.
    ScanPageLinks();
    return 1;
}

void CTeletextPage::LoadSearchFile(const char* path) {
    uint8_t buffer[kFileBytes] = {};
    const int count = ReadPageBytes(path, buffer);
    // A file that cannot be read leaves the search planes as they were.
    if (count < 0)
        return;
    std::memset(m_searchGlyphs, 0, sizeof m_searchGlyphs);
    const Planes planes{m_searchGlyphs, m_searchFlags, m_searchColours};
    // The national option is used for this decode only; m_nationalOption keeps the value of the
    // displayed page.
    DecodeCells(buffer, count - kHeader, OptionOf(buffer[lumarq::ttx::kHeaderNationalOption]), planes);
    WriteNumberHeader(planes, m_pageNumber);
    BlankLastRow(planes);
}

// The caller fills the buffer through StoredRecord() first. Links and clock values are not touched
// here.
void CTeletextPage::DecodeStoredRecord() {
    m_pageNumber = lumarq::ttx::PageNumberFromHeader(m_storedRecord[lumarq::ttx::kHeaderMagazine],
                                                     m_storedRecord[lumarq::ttx::kHeaderPageDigits]);
    m_nationalOption = OptionOf(m_storedRecord[lumarq::ttx::kHeaderNationalOption]);
    const Planes planes{m_glyphs, m_flags, m_colours};
    DecodeCells(m_storedRecord, kRecordDataBytes - kHeader, m_nationalOption, planes);
    WriteNumberHeader(planes, m_pageNumber);
    BlankLastRow(planes);
}

void CTeletextPage::ShowBlankPage(int modeIsSubtitle, const char* statusText) {
    // Forgetting the last file lets LoadPageFile accept the same page again; otherwise it would
    // compare equal and the blank page would stay.
    std::memset(m_previousFile, 0, sizeof m_previousFile);
    std::memset(m_glyphs, kSpace, sizeof m_glyphs);
    std::memset(m_flags, 0, sizeof m_flags);
    std::memset(m_colours, 7, sizeof m_colours);
    if (modeIsSubtitle || !statusText)
        return;
    for (int k = 0; k < kBlankTextCells && statusText[k]; ++k) {
        m_glyphs[kBlankTextFirstCell + k] = static_cast<uint8_t>(statusText[k]);
    }
}

void CTeletextPage::ClearPageLinks() {
    for (PageLink& link : m_links) {
        link = PageLink();
    }
    m_linkCount = 0;
}

void CTeletextPage::ScanPageLinks() {
    // Starting at row 1 and ending at 995 keeps cells i - 1 and i + 3 inside the array.
    for (int i = kColumns; i <= 995; ++i) {
        // Accepts exactly three digits: "1234" fails at '1' because a digit follows and at '2'
        // because one precedes. A leading zero does not count as a preceding digit, so "0123"
        // gives page 123.
        if (!IsDigit(m_glyphs[i], '1') || !IsDigit(m_glyphs[i + 1], '0') || !IsDigit(m_glyphs[i + 2], '0') ||
            IsDigit(m_glyphs[i + 3], '0') || IsDigit(m_glyphs[i - 1], '1'))
            continue;
        // Teletext magazines run from 1 to 8, so 899 is the highest number accepted.
        if (m_glyphs[i] > '8')
            continue;
        // Links are added to those already listed, and a listed cell keeps its entry until
        // ClearPageLinks. A double-height number is listed in both of its rows, since DecodeCells
        // copies the glyphs down.
        bool known = false;
        for (int k = 0; k < m_linkCount; ++k) {
            known = known || m_links[k].cell == i;
        }
        if (known || m_linkCount >= kMaxPageLinks)
            continue;
        m_links[m_linkCount++] = {i, 100 * (m_glyphs[i] - '0') + 10 * (m_glyphs[i + 1] - '0') + (m_glyphs[i + 2] - '0')};
    }
}

void CTeletextPage::ReadClock() {
    // 528 is 10 * '0' + '0': the glyphs '1' and '2' give 490 + 50 - 528 = 12. Two spaces give
    // -176, which AdvanceClock rejects.
    m_hours = 10 * m_glyphs[32] + m_glyphs[33] - 528;
    m_minutes = 10 * m_glyphs[35] + m_glyphs[36] - 528;
    m_seconds = 10 * m_glyphs[38] + m_glyphs[39] - 528;
}

void CTeletextPage::AdvanceClock() {
    if (m_hours < 0 || m_hours > 24 || m_minutes < 0 || m_minutes > 59 || m_seconds < 0 || m_seconds > 59)
        return;
    if (++m_seconds == 60) {
        m_seconds = 0;
        if (++m_minutes == 60) {
            m_minutes = 0;
            // An hour of 24 passes the range check above, so the test is >= and both 23 and 24
            // roll over to 0.
            if (++m_hours >= 24)
                m_hours = 0;
        }
    }
    auto put = [this](int cell, int value) {
        m_glyphs[cell] = static_cast<uint8_t>('0' + value / 10);
        m_glyphs[cell + 1] = static_cast<uint8_t>('0' + value % 10);
    };
    put(32, m_hours);
    put(35, m_minutes);
    put(38, m_seconds);
}

void CTeletextPage::DrawCells(CGlyphCanvas& canvas, int first, int end, int flashOnly) {
    // Every call flips the phase, full redraws included, so the blink rate follows how often this
    // is called.
    m_flashPhase ^= 1;
    if (first < 0)
        first = 0;
    if (end > kCells)
        end = kCells;
    if (!flashOnly) {
        for (int i = first; i < end; ++i) {
            DrawCell(canvas, i);
        }
        return;
    }
    // The clock cells are redrawn whatever range was asked for, because AdvanceClock changes their
    // glyphs without marking them.
    for (int i = 32; i < 40; ++i) {
        DrawCell(canvas, i);
    }
    for (int i = first; i < end; ++i) {
        if (m_flags[i] & kFlagFlash)
            DrawCell(canvas, i);
    }
}

void CTeletextPage::DrawCell(CGlyphCanvas& canvas, int i) const {
    if (!m_renderer || i < 0 || i >= kCells)
        return;
    const uint8_t flags = m_flags[i];
    // Concealed cells stay hidden, flashing ones only in phase 0; the renderer still paints their
    // background.
    const int visible = (flags & kFlagConceal) || ((flags & kFlagFlash) && m_flashPhase == 0) ? 0 : 1;
    m_renderer->DrawGlyph(canvas, m_colours[i] & 0x0F, m_colours[i] >> 4, i % kColumns, i / kColumns, m_glyphs[i],
                          flags, visible);
}

}  // namespace teletext
