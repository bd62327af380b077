/*
 * Turns whole PSI/SI sections into plain structs, and decodes the DVB time and text fields inside
 * them. Each table parser first has ParseSectionHeader check the framing, then takes the bytes
 * between header and CRC from Body and walks the nested loops, testing each length before reading
 * what it covers. A length that overruns its loop makes the parser return false; the output may be
 * partly filled by then, so it counts only after true.
 */
#include "sim/sourcefilters/PsiTables.h"

namespace sim {

namespace {

constexpr uint8_t kTagCa = 0x09;
constexpr uint8_t kTagIso639Language = 0x0A;
constexpr uint8_t kTagService = 0x48;
constexpr uint8_t kTagShortEvent = 0x4D;
constexpr uint8_t kTagTeletext = 0x56;
constexpr uint8_t kTagSubtitling = 0x59;
constexpr uint8_t kTagAc3 = 0x6A;

constexpr std::size_t kLongHeaderSize = 8;
constexpr std::size_t kCrcSize = 4;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kMjdOf1970 = 40587;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
// PIDs have 13 bits; the three bits above them belong to other fields.
uint16_t Pid(const uint8_t* p) { return static_cast<uint16_t>(U16(p) & 0x1FFF); }
uint16_t Length12(const uint8_t* p) { return static_cast<uint16_t>(U16(p) & 0x0FFF); }

// One decimal digit per half byte: 0x45 gives 4 * 10 + 5 = 45.
uint32_t FromBcd(uint8_t value) { return (value >> 4) * 10u + (value & 0x0Fu); }

// The body of a long section: after the header, before the CRC.
bool Body(const uint8_t* section, std::size_t size, const uint8_t*& body, std::size_t& bodySize) {
    // Also keeps the unsigned subtraction below from wrapping on a short section.
    if (size < kLongHeaderSize + kCrcSize)
        return false;
    body = section + kLongHeaderSize;
    bodySize = size - kLongHeaderSize - kCrcSize;
    return true;
}

// Calls visit(tag, data, length) for each descriptor of a loop; false when
// a descriptor runs past the loop.
template <typename Visit>
bool ForEachDescriptor(const uint8_t* loop, std::size_t size, Visit visit) {
    std::size_t at = 0;
    while (at < size) {
        // The first test has to come first, as it makes sure that the length byte read by the
        // second exists. In a loop of 5 bytes a descriptor of length 3 just fits (2 + 3) and one
        // of length 4 fails. Descriptors before the bad one have been visited by then.
        if (at + 2 > size || at + 2 + loop[at + 1] > size)
            return false;
        visit(loop[at], loop + at + 2, std::size_t{loop[at + 1]});
        at += 2 + std::size_t{loop[at + 1]};
    }
    return true;
}

// Reads three bytes unchecked, so callers test the length first. Unprintable bytes are left out,
// which can make the code shorter than three letters.
std::string Language(const uint8_t* code) {
    std::string text;
    for (int i = 0; i < 3; ++i) {
        if (code[i] >= 0x20 && code[i] < 0x7F)
            text.push_back(static_cast<char>(code[i]));
    }
    return text;
}

void ReadStreamDescriptor(uint8_t tag, const uint8_t* data, std::size_t length, PmtStream& stream,
                          bool& conditionalAccess) {
    switch (tag) {
    case kTagCa:
        // The flag belongs to the whole program: a CA descriptor on one stream is enough to set
        // it.
        conditionalAccess = true;
        break;
    case kTagIso639Language:
        // Only the first language is kept when a descriptor lists several.
        if (length >= 3 && stream.language.empty())
            stream.language = Language(data);
        break;
    case kTagAc3:
        stream.ac3 = true;
        break;
    case kTagTeletext:
        // Entries of five bytes; an incomplete one at the end is ignored.
        for (std::size_t at = 0; at + 5 <= length; at += 5) {
            TeletextPage page;
            page.language = Language(data + at);
            // One byte holds the type in its upper five bits and the magazine in its lower three:
            // 0x10 gives type 2 and magazine 0, which teletext counts as 8.
            page.type = static_cast<uint8_t>(data[at + 3] >> 3);
            const uint8_t magazine = data[at + 3] & 0x07;
            page.magazine = magazine == 0 ? 8 : magazine;
            page.page = data[at + 4];
            stream.teletext.push_back(page);
        }
        break;
    case kTagSubtitling:
        // Entries of eight bytes: language, type, composition page and ancillary page.
        for (std::size_t at = 0; at + 8 <= length; at += 8) {
            SubtitlingEntry entry;
            entry.language = Language(data + at);
            entry.type = data[at + 3];
            entry.compositionPage = U16(data + at + 4);
            entry.ancillaryPage = U16(data + at + 6);
            stream.subtitles.push_back(entry);
        }
        break;
    default:
        break;
    }
}

}  // namespace

bool ParseSectionHeader(const uint8_t* section, std::size_t size, SectionHeader& out) {
    // The top bit of the second byte marks the long section form, the only one with the version
    // and section number fields read below.
    if (size < kLongHeaderSize + kCrcSize || (section[1] & 0x80) == 0)
        return false;
    // The length field does not count the three bytes up to its own end: a PAT with one program
    // has 8 + 4 + 4 = 16 bytes and states 13. Trailing bytes are refused as well as missing ones.
    if (3u + Length12(section + 1) != size)
        return false;
    out.tableId = section[0];
    out.extension = U16(section + 3);
    // The version sits in bits 1 to 5, above the current flag: 0xC3 gives version 1 and current
    // set.
    out.version = static_cast<uint8_t>((section[5] >> 1) & 0x1F);
    out.current = (section[5] & 0x01) != 0;
    out.sectionNumber = section[6];
    out.lastSectionNumber = section[7];
    // Whoever counts sections to see whether a table is complete relies on this bound.
    return out.sectionNumber <= out.lastSectionNumber;
}

bool ParsePat(const uint8_t* section, std::size_t size, Pat& out) {
    SectionHeader header;
    const uint8_t* body = nullptr;
    std::size_t bodySize = 0;
    // The order matters: Body and the size test run only on a section whose framing has been
    // checked. A PAT body consists of four-byte entries, so a remainder means damage.
    if (!ParseSectionHeader(section, size, header) || header.tableId != kTableIdPat ||
        !Body(section, size, body, bodySize) || bodySize % 4 != 0)
        return false;
    out = Pat();
    out.transportStreamId = header.extension;
    out.version = header.version;
    for (std::size_t at = 0; at < bodySize; at += 4)
        out.programs.push_back({U16(body + at), Pid(body + at + 2)});
    return true;
}

// Stream types of MPEG-1, MPEG-2 and H.264 video. A program with any other video type counts as
// having none.
bool IsVideoStreamType(uint8_t streamType) { return streamType == 0x01 || streamType == 0x02 || streamType == 0x1B; }

bool IsMpegAudioStreamType(uint8_t streamType) { return streamType == 0x03 || streamType == 0x04; }

// The first video stream in PMT order, or null for a program without one. The pointer leads into
// this Pmt and lives no longer than its stream list.
const PmtStream* Pmt::Video() const {
    for (const PmtStream& stream : streams) {
        if (IsVideoStreamType(stream.streamType))
            return &stream;
    }
    return nullptr;
}

std::vector<const PmtStream*> Pmt::MpegAudio() const {
    std::vector<const PmtStream*> audio;
    for (const PmtStream& stream : streams) {
        if (IsMpegAudioStreamType(stream.streamType))
            audio.push_back(&stream);
    }
    return audio;
}

bool ParsePmt(const uint8_t* section, std::size_t size, Pmt& out) {
    SectionHeader header;
    const uint8_t* body = nullptr;
    std::size_t bodySize = 0;
    if (!ParseSectionHeader(section, size, header) || header.tableId != kTableIdPmt ||
        !Body(section, size, body, bodySize) || bodySize < 4)
        return false;
    out = Pmt();
    out.programNumber = header.extension;
    out.version = header.version;
    out.pcrPid = Pid(body);
    // The body opens with the PCR PID and this length, two bytes each, hence the offset of 4 for
    // the descriptors.
    const std::size_t programInfoLength = Length12(body + 2);
    if (4 + programInfoLength > bodySize)
        return false;
    // Gathers CA descriptors from the program loop and from each stream's loop.
    bool ca = false;
    if (!ForEachDescriptor(body + 4, programInfoLength, [&ca](uint8_t tag, const uint8_t*, std::size_t) {
            if (tag == kTagCa)
                ca = true;
        }))
        return false;
    std::size_t at = 4 + programInfoLength;
    while (at < bodySize) {
        if (at + 5 > bodySize)
            return false;
        PmtStream stream;
        stream.streamType = body[at];
        stream.pid = Pid(body + at + 1);
        const std::size_t infoLength = Length12(body + at + 3);
        if (at + 5 + infoLength > bodySize)
            return false;
        if (!ForEachDescriptor(body + at + 5, infoLength, [&](uint8_t tag, const uint8_t* data, std::size_t length) {
                ReadStreamDescriptor(tag, data, length, stream, ca);
            }))
            return false;
        out.streams.push_back(stream);
        // Five fixed bytes plus the descriptors: with 6 descriptor bytes the next stream starts 11
        // bytes on.
        at += 5 + infoLength;
    }
    out.conditionalAccess = ca;
    return true;
}

bool ParseSdt(const uint8_t* section, std::size_t size, SdtSection& out) {
    SectionHeader header;
    const uint8_t* body = nullptr;
    std::size_t bodySize = 0;
    if (!ParseSectionHeader(section, size, header) || header.tableId != kTableIdSdtActual ||
        !Body(section, size, body, bodySize) || bodySize < 3)
        return false;
    out = SdtSection();
    out.header = header;
    out.originalNetworkId = U16(body);
    // The services follow the two-byte network id and one reserved byte.
    std::size_t at = 3;
    while (at < bodySize) {
        if (at + 5 > bodySize)
            return false;
        SdtService service;
        service.serviceId = U16(body + at);
        // This byte is shared: bit 4 is the scrambling flag and the low four bits begin the loop
        // length. 0x90 0x1A means scrambled, with 26 bytes of descriptors.
        service.scrambled = (body[at + 3] & 0x10) != 0;
        const std::size_t loopLength = Length12(body + at + 3);
        if (at + 5 + loopLength > bodySize)
            return false;
        if (!ForEachDescriptor(body + at + 5, loopLength,
                               [&service](uint8_t tag, const uint8_t* data, std::size_t length) {
                                   // Returning here skips only this descriptor; the service is
                                   // still listed, with the fields read so far.
                                   if (tag != kTagService || length < 3)
                                       return;
                                   service.serviceType = data[0];
                                   const std::size_t providerLength = data[1];
                                   // The extra 1 is the name's length byte, which follows the
                                   // provider. With a descriptor of 10 bytes and a provider of 4,
                                   // that byte is at 6 and the name has room for 3.
                                   if (2 + providerLength + 1 > length)
                                       return;
                                   service.provider = DecodeDvbText(data + 2, providerLength);
                                   const std::size_t nameLength = data[2 + providerLength];
                                   if (3 + providerLength + nameLength > length)
                                       return;
                                   service.name = DecodeDvbText(data + 3 + providerLength, nameLength);
                               }))
            return false;
        out.services.push_back(service);
        at += 5 + loopLength;
    }
    return true;
}

bool ParseEit(const uint8_t* section, std::size_t size, EitSection& out) {
    SectionHeader header;
    const uint8_t* body = nullptr;
    std::size_t bodySize = 0;
    if (!ParseSectionHeader(section, size, header) || !Body(section, size, body, bodySize) || bodySize < 6)
        return false;
    // The PID also carries the guides of other multiplexes under other table ids; those are
    // refused.
    const bool actual = header.tableId == kTableIdEitActualPresentFollowing ||
                        (header.tableId >= kTableIdEitActualScheduleFirst &&
                         header.tableId <= kTableIdEitActualScheduleLast);
    if (!actual)
        return false;
    out = EitSection();
    out.header = header;
    out.transportStreamId = U16(body);
    out.originalNetworkId = U16(body + 2);
    // Two ids of two bytes each and two single bytes, not used here, precede the events.
    std::size_t at = 6;
    while (at < bodySize) {
        // The fixed part of an event: id 2, start 5, duration 3 and descriptor length 2 bytes.
        if (at + 12 > bodySize)
            return false;
        EitEvent event;
        event.eventId = U16(body + at);
        event.startUtc = DecodeDvbTime(body + at + 2);
        event.durationSeconds = DecodeBcdDuration(body + at + 7);
        const std::size_t loopLength = Length12(body + at + 10);
        if (at + 12 + loopLength > bodySize)
            return false;
        if (!ForEachDescriptor(body + at + 12, loopLength,
                               [&event](uint8_t tag, const uint8_t* data, std::size_t length) {
                                   // The first descriptor that yields a title wins, so the same
                                   // event in a further language does not overwrite it. The three
                                   // language bytes before the name length are skipped.
                                   if (tag != kTagShortEvent || length < 4 || !event.title.empty())
                                       return;
                                   const std::size_t nameLength = data[3];
                                   // A damaged name drops the descriptor, while a text that
                                   // overruns it leaves the title in place.
                                   if (4 + nameLength + 1 > length)
                                       return;
                                   event.title = DecodeDvbText(data + 4, nameLength);
                                   const std::size_t textLength = data[4 + nameLength];
                                   if (5 + nameLength + textLength > length)
                                       return;
                                   event.text = DecodeDvbText(data + 5 + nameLength, textLength);
                               }))
            return false;
        out.events.push_back(event);
        at += 12 + loopLength;
    }
    return true;
}

// Two bytes of Modified Julian Date, then hours, minutes and seconds in BCD. 9E 8C 01 30 00 is day
// 40588, one day after the epoch, at 01:30:00: 86400 + 5400 = 91800.
int64_t DecodeDvbTime(const uint8_t* field) {
    const int64_t mjd = U16(field);
    const int64_t seconds = FromBcd(field[2]) * 3600 + FromBcd(field[3]) * 60 + FromBcd(field[4]);
    return (mjd - kMjdOf1970) * kSecondsPerDay + seconds;
}

// Hours, minutes and seconds in BCD: 02 15 30 gives 7200 + 900 + 30 = 8130 seconds.
uint32_t DecodeBcdDuration(const uint8_t* field) {
    return FromBcd(field[0]) * 3600 + FromBcd(field[1]) * 60 + FromBcd(field[2]);
}

std::string DecodeDvbText(const uint8_t* text, std::size_t size) {
    std::size_t at = 0;
    // A first byte below 0x20 selects a character table and is not text; 0x10 takes two more bytes
    // with it. If the field is shorter than that, the loop does not run and the result is empty.
    if (size > 0 && text[0] < 0x20)
        at = text[0] == 0x10 ? 3 : 1;
    std::string decoded;
    for (; at < size; ++at) {
        // Only printable ASCII passes whatever the table, so accented letters and control codes
        // vanish: 'Z', 0xE4, 'X' becomes "ZX".
        if (text[at] >= 0x20 && text[at] < 0x7F)
            decoded.push_back(static_cast<char>(text[at]));
    }
    return decoded;
}

}  // namespace sim
