/*
 * Composes teletext lines and packs them into PES payloads. Each line is built in a 42-byte
 * buffer, address first, with Hamming84 protecting addresses and control values and OddParity the
 * characters; PutDataUnit then wraps it into a 46-byte unit and reverses the bits, which has to
 * come last. MakeServicePage prepares the text of page 100, and the two payload functions send it
 * row by row and close with a time-filling header. Only the constant list of extra pages is kept
 * between calls.
 */
#include "sim/broadcast/Teletext.h"

#include <utility>
#include <vector>

namespace sim {

namespace {

constexpr uint8_t kDataUnitEbuTeletext = 0x02;
constexpr uint8_t kDataUnitStuffing = 0xFF;
// Covers the field and line byte, the framing code and the 42 bytes of the line. With the id and
// the length byte a unit takes 46 bytes, which the packing into TS packets relies on.
constexpr uint8_t kDataUnitLength = 0x2C;
constexpr uint8_t kFramingCode = 0x27;
constexpr int kMagazine = 1;
constexpr int kFirstLineOffset = 7;
constexpr uint8_t kPage100 = 0x00;          // page 100 of magazine 1
constexpr uint8_t kTimeFillingPage = 0xFF;

// Fills exactly width columns: short text is padded with blanks, long text is cut. Bytes outside
// 0x20 to 0x7E become blanks whether char is signed or not, so a name or title can't slip in a
// spacing attribute.
void PutText(uint8_t* line, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        line[i] = OddParity(static_cast<uint8_t>(c >= 0x20 && c < 0x7F ? c : ' '));
    }
}

// One data unit carrying a VBI line of 42 bytes after the framing code.
void PutDataUnit(ByteWriter& out, int lineIndex, const uint8_t* line) {
    out.U8(kDataUnitEbuTeletext);
    out.U8(kDataUnitLength);
    out.U8(0xC0 | 0x20 | static_cast<uint8_t>(kFirstLineOffset + lineIndex));  // first field
    out.U8(ReverseBits(kFramingCode));
    for (int i = 0; i < 42; ++i) {
        out.U8(ReverseBits(line[i]));
    }
}

// The row's lowest bit shares the first byte with the magazine and the other four fill the second,
// so rows up to 31 fit. Row 5 of magazine 1 gives the nibbles 9 and 2.
void PutAddress(uint8_t* line, int row) {
    line[0] = Hamming84(static_cast<uint8_t>((kMagazine & 7) | ((row & 1) << 3)));
    line[1] = Hamming84(static_cast<uint8_t>(row >> 1));
}

struct Line {
    uint8_t bytes[42];
};

// Row 0 of a page of the magazine: page number, subcode, erase page,
// magazine serial, national option, the header text and the clock.
Line HeaderLine(uint8_t page, int subCode, int nationalOption, const TeletextPageText& text) {
    Line line;
    PutAddress(line.bytes, 0);
    line.bytes[2] = Hamming84(page & 0x0F);                                       // units
    line.bytes[3] = Hamming84(page >> 4);                                         // tens
    // S2 has room for three bits of the subcode and S4 for two, because control bits C4 to C6
    // share their nibbles. Sub-page 3 gives 3 in S1 and, with the erase bit, 8 in S2.
    line.bytes[4] = Hamming84(subCode & 0x0F);                                    // S1
    line.bytes[5] = Hamming84(static_cast<uint8_t>(0x8 | ((subCode >> 4) & 7)));  // S2, C4: erase page
    line.bytes[6] = Hamming84((subCode >> 8) & 0x0F);                             // S3
    line.bytes[7] = Hamming84((subCode >> 12) & 3);                               // S4, C5, C6
    line.bytes[8] = Hamming84(0);                                                 // C7 to C10
    // C11 magazine serial; C12, C13, C14 the national option, C14 lowest.
    line.bytes[9] = Hamming84(static_cast<uint8_t>(0x1 | ((nationalOption >> 2) & 1) << 1 |
                                                   ((nationalOption >> 1) & 1) << 2 | (nationalOption & 1) << 3));
    PutText(line.bytes + 10, text.header, 24);
    PutText(line.bytes + 34, text.clock, 8);
    return line;
}

Line HeaderLine(uint8_t page, const TeletextPageText& text) { return HeaderLine(page, 0, 0, text); }

// A row of characters and spacing attributes (codes below 0x20) as they stand.
Line CodedRow(int row, const std::string& codes) {
    Line line;
    PutAddress(line.bytes, row);
    for (std::size_t i = 0; i < 40; ++i) {
        line.bytes[2 + i] = OddParity(static_cast<uint8_t>(i < codes.size() ? codes[i] : ' '));
    }
    return line;
}

// The magazine's pages that come in turn beside page 100: page 101 in three
// sub-pages, and page 150 showing what a page can hold.
struct ExtraPage {
    uint8_t page;
    int subCode;
    int nationalOption;
    std::vector<std::pair<int, std::string>> rows;
};

// Built on the first call. List order is sending order: entries 0 to 2 are page 101, entry 3 is
// page 150. EstimateMuxLoad tries indexes 0 to 3, so a longer list needs a wider loop there.
const std::vector<ExtraPage>& ExtraPages() {
    static const std::vector<ExtraPage> pages = [] {
        std::vector<ExtraPage> list;
        for (int sub = 1; sub <= 3; ++sub) {
            const std::string n = std::to_string(sub);
            list.push_back({0x01, sub, 0, {{1, "\x03News in brief " + n + "/3"},
                                           {3, "Story " + n + " of three: the simulated"},
                                           {4, "world turns one sub-page at a time."},
                                           {6, "\x06Index 100   Test page 150"}}});
        }
        // A hex escape swallows all hex digits after it, so a literal is split where the text
        // behind a code starts with one: unsplit, the F of "Flashing" would become part of the
        // code 0x08.
        list.push_back({0x50, 0, 1,
                        {{1, "\x0D\x03\x1D\x04  TEST PAGE 150  \x1C"},
                         {3, "\x01" "Red\x02" "Green\x03" "Yellow\x04" "Blue\x05Magenta\x06" "Cyan"},
                         {4, "\x04\x1D\x07 White on blue \x1C Black again"},
                         {5, "\x12\x21\x22\x23\x2C\x30\x7F\x7F\x6A\x35\x3F  contiguous"},
                         {6, "\x16\x1A\x21\x22\x23\x2C\x30\x7F\x7F\x6A\x35\x3F  separated"},
                         {7, "\x11\x7F\x1E\x03\x02\x1F\x06held mosaic"},
                         {8, "\x08" "Flashing\x09 steady"},
                         {9, "\x18" "Concealed\x07 shown"},
                         {11, "Headlines: see 101 for news"},
                         {12, "National: # $ @ [ \\ ] ^ ` { | } ~"},
                         {20, "\x0D\x02" "Double height\x0C normal"}}});
        return list;
    }();
    return pages;
}

}  // namespace

// p1 to p3 each give odd parity over three data bits and p4 makes the whole byte odd, so a decoder
// can mend one wrong bit and notice two. Nibble 0 gives 0x15, nibble 1 gives 0x02.
uint8_t Hamming84(uint8_t nibble) {
    const int d1 = nibble & 1;
    const int d2 = (nibble >> 1) & 1;
    const int d3 = (nibble >> 2) & 1;
    const int d4 = (nibble >> 3) & 1;
    const int p1 = 1 ^ d1 ^ d3 ^ d4;
    const int p2 = 1 ^ d1 ^ d2 ^ d4;
    const int p3 = 1 ^ d1 ^ d2 ^ d3;
    const int p4 = 1 ^ p1 ^ d1 ^ p2 ^ d2 ^ p3 ^ d3 ^ d4;
    return static_cast<uint8_t>(p1 | (d1 << 1) | (p2 << 2) | (d2 << 3) | (p3 << 4) | (d3 << 5) |
                                (p4 << 6) | (d4 << 7));
}

// A blank (0x20) has one bit set and stays as it is; 'A' (0x41) has two and becomes 0xC1.
uint8_t OddParity(uint8_t character) {
    character &= 0x7F;
    int ones = 0;
    for (int bit = 0; bit < 7; ++bit) {
        ones += (character >> bit) & 1;
    }
    return static_cast<uint8_t>((ones % 2 == 0) ? character | 0x80 : character);
}

uint8_t ReverseBits(uint8_t value) {
    uint8_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit) {
        reversed = static_cast<uint8_t>((reversed << 1) | ((value >> bit) & 1));
    }
    return reversed;
}

// rows[2] stays empty and goes out as a blank row 3. A null event leaves its label without a
// title. After "P100 " the header has room for 19 characters of the name.
TeletextPageText MakeServicePage(const Service& service, const std::string& clock,
                                 const GuideEvent* present, const GuideEvent* following) {
    TeletextPageText page;
    page.header = "P100 " + service.name;
    page.clock = clock;
    page.rows[0] = service.name;
    page.rows[1] = service.provider;
    page.rows[3] = "Now:  " + (present ? present->title : std::string());
    page.rows[4] = "Next: " + (following ? following->title : std::string());
    return page;
}

Bytes MakeTeletextPayload(const TeletextPageText& page) {
    ByteWriter out;
    out.U8(kTeletextDataIdentifier);
    PutDataUnit(out, 0, HeaderLine(kPage100, page).bytes);
    for (int row = 1; row <= 5; ++row) {
        uint8_t line[42];
        PutAddress(line, row);
        PutText(line + 2, page.rows[row - 1], 40);
        PutDataUnit(out, row, line);
    }
    PutDataUnit(out, 6, HeaderLine(kTimeFillingPage, page).bytes);
    return out.Data();
}

Bytes MakeTeletextCyclePayload(const TeletextPageText& page, uint64_t index) {
    ByteWriter out;
    out.U8(kTeletextDataIdentifier);
    // Serves as line index and as the count for the final fill. Page 101 makes 12 units, and three
    // stuffing units bring the PES to 46 * 16 = 736 bytes, four TS payloads; page 150 makes 19
    // units and fills five without stuffing.
    int unit = 0;
    PutDataUnit(out, unit++, HeaderLine(kPage100, page).bytes);
    for (int row = 1; row <= 5; ++row) {
        uint8_t line[42];
        PutAddress(line, row);
        PutText(line + 2, page.rows[row - 1], 40);
        PutDataUnit(out, unit++, line);
    }
    const ExtraPage& extra = ExtraPages()[index % ExtraPages().size()];
    TeletextPageText header;
    // The page byte holds one decimal digit per nibble: 0x50 gives 100 + 5 * 10 + 0 = 150.
    header.header = "P" + std::to_string(100 + (extra.page >> 4) * 10 + (extra.page & 0x0F)) + " Sim Text";
    header.clock = page.clock;
    PutDataUnit(out, unit++, HeaderLine(extra.page, extra.subCode, extra.nationalOption, header).bytes);
    for (const auto& row : extra.rows) {
        PutDataUnit(out, unit++, CodedRow(row.first, row.second).bytes);
    }
    PutDataUnit(out, unit++, HeaderLine(kTimeFillingPage, page).bytes);
    // Stuffing units fill the last TS packet: the PES header takes 45
    // bytes, the data identifier one, each unit 46.
    while ((45 + 1 + 46 * unit) % 184 != 0) {
        out.U8(kDataUnitStuffing);
        out.U8(kDataUnitLength);
        for (int k = 0; k < kDataUnitLength; ++k) {
            out.U8(0xFF);
        }
        ++unit;
    }
    return out.Data();
}

}  // namespace sim
