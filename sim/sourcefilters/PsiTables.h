// Reads the PSI and DVB SI sections a receiver needs: PAT, PMT, SDT and EIT.
// Each parser takes one whole section (header and CRC included, the CRC
// already checked) and returns false when the section is not of its table or
// does not hold together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

constexpr uint8_t kTableIdPat = 0x00;
constexpr uint8_t kTableIdPmt = 0x02;
constexpr uint8_t kTableIdSdtActual = 0x42;
constexpr uint8_t kTableIdEitActualPresentFollowing = 0x4E;
constexpr uint8_t kTableIdEitActualScheduleFirst = 0x50;
constexpr uint8_t kTableIdEitActualScheduleLast = 0x5F;

// The header fields of a section with the long syntax.
struct SectionHeader {
    uint8_t tableId = 0;
    uint16_t extension = 0;  // transport stream id, program number or service id
    uint8_t version = 0;
    bool current = false;
    uint8_t sectionNumber = 0;
    uint8_t lastSectionNumber = 0;
};
bool ParseSectionHeader(const uint8_t* section, std::size_t size, SectionHeader& out);

struct PatProgram {
    uint16_t programNumber = 0;  // 0: the network PID
    uint16_t pid = 0;
};

struct Pat {
    uint16_t transportStreamId = 0;
    uint8_t version = 0;
    std::vector<PatProgram> programs;
};
bool ParsePat(const uint8_t* section, std::size_t size, Pat& out);

struct TeletextPage {
    std::string language;
    uint8_t type = 0;      // 1 initial page, 2 subtitle page, 5 subtitles for the hearing impaired
    uint8_t magazine = 0;  // 1..8
    uint8_t page = 0;      // BCD page number within the magazine
};

struct SubtitlingEntry {
    std::string language;
    uint8_t type = 0;
    uint16_t compositionPage = 0;
    uint16_t ancillaryPage = 0;
};

struct PmtStream {
    uint8_t streamType = 0;
    uint16_t pid = 0;
    std::string language;  // of the ISO 639 language descriptor, if any
    bool ac3 = false;      // AC-3 descriptor (DVB)
    std::vector<TeletextPage> teletext;
    std::vector<SubtitlingEntry> subtitles;
};

struct Pmt {
    uint16_t programNumber = 0;
    uint8_t version = 0;
    uint16_t pcrPid = 0;
    bool conditionalAccess = false;  // a CA descriptor for the program or a stream
    std::vector<PmtStream> streams;

    // The first video stream (MPEG-1, MPEG-2 or H.264), or null.
    const PmtStream* Video() const;
    // The MPEG audio streams in PMT order.
    std::vector<const PmtStream*> MpegAudio() const;
};
bool ParsePmt(const uint8_t* section, std::size_t size, Pmt& out);

bool IsVideoStreamType(uint8_t streamType);
bool IsMpegAudioStreamType(uint8_t streamType);

struct SdtService {
    uint16_t serviceId = 0;
    uint8_t serviceType = 0;
    bool scrambled = false;  // free_CA_mode
    std::string name;
    std::string provider;
};

struct SdtSection {
    SectionHeader header;  // extension: transport stream id
    uint16_t originalNetworkId = 0;
    std::vector<SdtService> services;
};
bool ParseSdt(const uint8_t* section, std::size_t size, SdtSection& out);

struct EitEvent {
    uint16_t eventId = 0;
    int64_t startUtc = 0;  // seconds since 1970-01-01 00:00 UTC
    uint32_t durationSeconds = 0;
    std::string title;
    std::string text;
};

struct EitSection {
    SectionHeader header;  // extension: service id
    uint16_t transportStreamId = 0;
    uint16_t originalNetworkId = 0;
    std::vector<EitEvent> events;
};
// Actual present/following and schedule tables only.
bool ParseEit(const uint8_t* section, std::size_t size, EitSection& out);

// 40-bit DVB time (MJD and BCD hours, minutes, seconds) in UTC seconds.
int64_t DecodeDvbTime(const uint8_t* field);
// 24-bit BCD hours, minutes, seconds in seconds.
uint32_t DecodeBcdDuration(const uint8_t* field);
// A DVB text: a leading character-table selector is dropped, control codes
// and bytes outside printable ASCII are left out.
std::string DecodeDvbText(const uint8_t* text, std::size_t size);

}  // namespace sim
