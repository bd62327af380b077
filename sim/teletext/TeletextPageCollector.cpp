/*
 * Rebuilds teletext pages from the transport packets of one PID. AddPacket gathers payloads into a
 * PES packet, FinishPes cuts that into data units, AddLine files each line under its magazine, and
 * Complete passes a finished page to the sink. A magazine's page ends only when the next header of
 * that magazine arrives, so the last one stays held until then. Packets must come in stream order,
 * because a gap in the continuity counter discards the PES in progress.
 */
#include "sim/teletext/TeletextPageCollector.h"

#include <cstring>

namespace sim {

namespace {

constexpr std::size_t kPacketSize = 188;
constexpr uint8_t kDataUnitTeletext = 0x02;
constexpr uint8_t kDataUnitSubtitle = 0x03;
constexpr uint8_t kDataUnitLength = 0x2C;
constexpr uint8_t kFramingCodeAsSent = 0xE4;
constexpr uint8_t kSpace = 0x20;  // odd parity as it stands

// Data bits go to the odd bit positions and parity bits to the even ones; nibble 0 becomes 0x15.
uint8_t Encode84(int nibble) {
    const int d1 = nibble & 1, d2 = (nibble >> 1) & 1, d3 = (nibble >> 2) & 1, d4 = (nibble >> 3) & 1;
    const int p1 = 1 ^ d1 ^ d3 ^ d4;
    const int p2 = 1 ^ d1 ^ d2 ^ d4;
    const int p3 = 1 ^ d1 ^ d2 ^ d3;
    const int p4 = 1 ^ p1 ^ d1 ^ p2 ^ d2 ^ p3 ^ d3 ^ d4;
    return static_cast<uint8_t>(p1 | d1 << 1 | p2 << 2 | d2 << 3 | p3 << 4 | d3 << 5 | p4 << 6 | d4 << 7);
}

uint8_t Reverse(uint8_t value) {
    uint8_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit) {
        reversed = static_cast<uint8_t>(reversed << 1 | ((value >> bit) & 1));
    }
    return reversed;
}

int Ones(unsigned value) {
    int ones = 0;
    for (; value; value >>= 1) {
        ones += value & 1;
    }
    return ones;
}

}  // namespace

// Code words differ in at least four bits, so one wrong bit still leaves a single match: 0x14
// reads as 0, like 0x15. Two wrong bits give -1.
int DecodeHamming84(uint8_t code) {
    for (int nibble = 0; nibble < 16; ++nibble) {
        if (Ones(static_cast<unsigned>(Encode84(nibble) ^ code)) <= 1)
            return nibble;
    }
    return -1;
}

CTeletextPageCollector::CTeletextPageCollector(uint16_t pid, PageSink sink) : m_pid(pid), m_sink(std::move(sink)) {}

void CTeletextPageCollector::AddPacket(const uint8_t* packet) {
    if (packet[0] != 0x47 || ((packet[1] & 0x1F) << 8 | packet[2]) != m_pid)
        return;
    ++m_counts.packets;
    const bool unitStart = packet[1] & 0x40;
    const int adaptation = (packet[3] >> 4) & 3;
    const int continuity = packet[3] & 0x0F;
    // The counter does not advance on packets without payload, so they must leave before the
    // continuity check.
    if (!(adaptation & 1))
        return;
    if (m_continuity >= 0 && continuity != ((m_continuity + 1) & 0x0F)) {
        ++m_counts.continuityErrors;
        m_inPes = false;  // the PES in progress lost a piece
        m_pes.clear();
    }
    m_continuity = continuity;
    std::size_t offset = 4;
    if (adaptation & 2)
        offset += 1 + packet[4];
    if (offset >= kPacketSize)
        return;
    if (unitStart) {
        // A PES of unknown length, given as 0, ends only here, at the start of the next one.
        FinishPes();
        m_inPes = true;
    }
    if (!m_inPes)
        return;
    m_pes.insert(m_pes.end(), packet + offset, packet + kPacketSize);
    // A PES of known length is taken as soon as it is whole.
    if (m_pes.size() >= 6) {
        const std::size_t length = static_cast<std::size_t>(m_pes[4] << 8 | m_pes[5]);
        if (length != 0 && m_pes.size() >= 6 + length) {
            m_pes.resize(6 + length);
            FinishPes();
        }
    }
}

void CTeletextPageCollector::FinishPes() {
    if (!m_inPes || m_pes.empty())
        return;
    m_inPes = false;
    std::vector<uint8_t> pes;
    pes.swap(m_pes);
    ++m_counts.pesPackets;
    if (pes.size() < 10 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || pes[3] != 0xBD) {
        ++m_counts.badPes;
        return;
    }
    // Nine fixed bytes, then as many header bytes as byte 8 says: with 36 of them the data
    // identifier is at 45. Teletext uses identifiers 0x10 to 0x1F.
    std::size_t at = 9 + static_cast<std::size_t>(pes[8]);
    if (at >= pes.size() || pes[at] < 0x10 || pes[at] > 0x1F) {
        ++m_counts.badPes;
        return;
    }
    ++at;
    while (at + 2 <= pes.size()) {
        const uint8_t id = pes[at];
        const std::size_t length = pes[at + 1];
        if (at + 2 + length > pes.size())
            break;
        // A unit holds its id, its length, a byte for field and line, the framing code and 42
        // bytes of line, 46 in all. Those bytes are bit-reversed against the order the decoder
        // works in.
        if ((id == kDataUnitTeletext || id == kDataUnitSubtitle) && length == kDataUnitLength &&
            pes[at + 3] == kFramingCodeAsSent) {
            uint8_t line[42];
            for (int k = 0; k < 42; ++k) {
                line[k] = Reverse(pes[at + 4 + k]);
            }
            AddLine(line);
        }
        at += 2 + length;
    }
}

void CTeletextPageCollector::AddLine(const uint8_t* line) {
    ++m_counts.lines;
    const int a = DecodeHamming84(line[0]);
    const int b = DecodeHamming84(line[1]);
    if (a < 0 || b < 0) {
        ++m_counts.hammingErrors;
        return;
    }
    const int magazine = (a & 7) == 0 ? 8 : (a & 7);
    // The row's lowest bit is the top bit of the first nibble: 9 and 2 give magazine 1, row 5.
    const int row = (a >> 3) | (b << 1);
    Magazine& m = m_magazines[magazine - 1];
    if (row == 0) {
        int nibbles[8];
        for (int k = 0; k < 8; ++k) {
            nibbles[k] = DecodeHamming84(line[2 + k]);
            if (nibbles[k] < 0) {
                ++m_counts.hammingErrors;
                // The new page is unknown, so the old one is closed here; otherwise rows of the
                // new page would land in it.
                Complete(magazine);
                return;
            }
        }
        Complete(magazine);
        const int units = nibbles[0];
        const int tens = nibbles[1];
        if (units > 9 || tens > 9)
            return;  // time filling or a page outside the decimal range
        m.active = true;
        // Both digits are packed as decimal nibbles, so page 45 of a magazine is held as 0x45.
        m.tensUnits = tens << 4 | units;
        m.subCode = nibbles[2] | (nibbles[3] & 7) << 4 | nibbles[4] << 8 | (nibbles[5] & 3) << 12;
        // C4 to C11 in bits 0 to 7; C12 to C14 name the national option.
        m.controlBits = static_cast<uint8_t>((nibbles[3] >> 3) | (nibbles[5] >> 2) << 1 | nibbles[6] << 3 |
                                             (nibbles[7] & 1) << 7);
        m.nationalOption = ((nibbles[7] >> 1) & 1) << 2 | ((nibbles[7] >> 2) & 1) << 1 | ((nibbles[7] >> 3) & 1);
        m.cells.fill(kSpace);
        // The first ten bytes are address and control data, so the header's 32 characters begin at
        // column 8 and the columns before it stay blank.
        std::memcpy(m.cells.data() + 8, line + 10, 32);
        return;
    }
    if (!m.active || row >= lumarq::ttx::kRows)
        return;
    std::memcpy(m.cells.data() + row * lumarq::ttx::kColumns, line + 2, lumarq::ttx::kColumns);
}

void CTeletextPageCollector::Complete(int magazine) {
    Magazine& m = m_magazines[magazine - 1];
    if (!m.active)
        return;
    // Cleared first, so a page is handed over once and later rows are ignored until a new header.
    m.active = false;
    CompletedPage page;
    page.page = 100 * magazine + 10 * (m.tensUnits >> 4) + (m.tensUnits & 0x0F);
    const int subUnits = m.subCode & 0x0F;
    const int subTens = (m.subCode >> 4) & 7;
    // Only the two lower digits of the sub-code count: 0x12 gives 12, while 0x1A is not decimal
    // and gives 0. The result is at most 79.
    page.subPage = subUnits <= 9 ? 10 * subTens + subUnits : 0;
    page.bytes.fill(0);
    page.bytes[lumarq::ttx::kHeaderMagazine] = static_cast<uint8_t>(magazine);
    page.bytes[lumarq::ttx::kHeaderPageDigits] = static_cast<uint8_t>(m.tensUnits);
    page.bytes[lumarq::ttx::kHeaderSubPage] = static_cast<uint8_t>(page.subPage);
    page.bytes[lumarq::ttx::kHeaderControlBits] = m.controlBits;
    page.bytes[lumarq::ttx::kHeaderNationalOption] = static_cast<uint8_t>(m.nationalOption);
    std::memcpy(page.bytes.data() + lumarq::ttx::kHeaderSize, m.cells.data(), m.cells.size());
    ++m_counts.pages;
    if (m_sink)
        m_sink(page);
}

}  // namespace sim
