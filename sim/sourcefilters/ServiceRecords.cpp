/*
 * Converts parsed service, event and subtitle data into fixed-layout records and byte blocks.
 * FillServiceRecords walks two chains of caller-owned records in step, while the other public
 * functions each fill one output that they clear first. Texts are cut to their fields, numbers in
 * the byte blocks are stored low byte first, and subtitle lists stop at five entries.
 */
#include "sim/sourcefilters/ServiceRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace sim {

namespace {

constexpr std::size_t kSubtitleEntries = 5;
constexpr std::size_t kTeletextEntrySize = 8;
constexpr std::size_t kDvbEntrySize = 16;
constexpr std::size_t kDvbCountOffset = 80;
constexpr uint8_t kTeletextSubtitlePage = 2;
constexpr uint8_t kTeletextSubtitlePageHearingImpaired = 5;

// Copies a text into a fixed field, cut to leave room for the NUL.
template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    // Clearing the whole field supplies the NUL and wipes what a longer earlier text left behind.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

void PutU16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value) {
    PutU16(at, value);
    PutU16(at + 2, value >> 16);
}

// Writes no more than three bytes and does not pad; a shorter code relies on the caller having
// zeroed the block.
void PutLanguage(uint8_t* at, const std::string& language) {
    for (std::size_t i = 0; i < 3 && i < language.size(); ++i)
        at[i] = static_cast<uint8_t>(language[i]);
}

// Steps back from the embedded part to the record around it, where the link lies. Valid only for a
// part that really is the service1 member of a ChannelRecord.
ChannelRecord* RecordOf(ServicePart1* part) {
    return reinterpret_cast<ChannelRecord*>(reinterpret_cast<uint8_t*>(part) - offsetof(ChannelRecord, service1));
}

ChannelRecord* RecordOf(ServicePart2* part) {
    return reinterpret_cast<ChannelRecord*>(reinterpret_cast<uint8_t*>(part) - offsetof(ChannelRecord, service2));
}

struct CivilTime {
    int year, month, day, hour, minute, second;
};

// The proleptic Gregorian date and time of a UTC second count.
CivilTime CivilTimeOf(int64_t utcSeconds) {
    int64_t days = utcSeconds / 86400;
    int64_t second = utcSeconds % 86400;
    // Division rounds toward zero, so times before 1970 need a correction: -1 gives day 0 and
    // second -1, which become day -1 and second 86399, that is 1969-12-31 23:59:59.
    if (second < 0) {
        second += 86400;
        --days;
    }
    // Counting years from 1 March puts the leap day at the end of the year, so month lengths
    // follow one pattern. An era is 400 years, or 146097 days.
    const int64_t shifted = days + 719468;  // days from 0000-03-01
    const int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const int64_t dayOfEra = shifted - era * 146097;
    // Takes out the leap days before dividing by 365. For 1970-01-01, shifted is 719468, era 4 and
    // dayOfEra 135080, which gives yearOfEra 369 and dayOfYear 306.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March = 0, and five of them span 153 days. Day 306 gives index 10, so
    // January, day 1; January and February belong to the next calendar year, hence 369 + 1600 + 1
    // = 1970.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day, static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
            static_cast<int>(second % 60)};
}

std::string ServiceName(const ServiceProgram& program) {
    return program.name.empty() ? "Service " + std::to_string(program.serviceId) : program.name;
}

void FillPart1(const ServiceProgram& program, ServicePart1& part) {
    part.videoPid = program.videoPid;
    // All five slots are written, so those beyond the service's audio streams hold PID 0 and an
    // empty label instead of old data. Further streams are left out.
    for (std::size_t i = 0; i < 5; ++i) {
        const bool present = i < program.audio.size();
        part.audioPids[i] = present ? program.audio[i].pid : 0;
        CopyText(part.audioLabels[i], present ? program.audio[i].language : std::string());
    }
    part.inputCode = 0;
    part.scrambled = program.scrambled || program.conditionalAccess ? 1 : 0;
    CopyText(part.programName, ServiceName(program));
    CopyText(part.provider, program.provider);
}

void FillPart2(const ServiceProgram& program, ServicePart2& part) {
    part.videoPid = program.videoPid;
    // The first audio stream is the default; a service without audio gets 0.
    part.audioPid = program.audio.empty() ? 0 : program.audio.front().pid;
    CopyText(part.nameCopy, ServiceName(program));
    part.serviceId = program.serviceId;
    part.pcrPid = program.pcrPid;
    part.streamKind = program.videoPid != 0 ? 1 : 0;
    part.conditionalAccess = program.scrambled || program.conditionalAccess ? 1 : 0;
}

}  // namespace

int FillServiceRecords(const std::vector<ServiceProgram>& programs, int count, ServicePart1* part1,
                       ServicePart2* part2) {
    int written = 0;
    for (const ServiceProgram& program : programs) {
        // Ends at the caller's count or at the first null link in either chain, whichever comes
        // first, so the result can be smaller than the number of programs.
        if (written >= count || !part1 || !part2)
            break;
        FillPart1(program, *part1);
        FillPart2(program, *part2);
        ++written;
        // Each chain is followed through its own link, so the two parts filled for one program
        // need not lie in the same record.
        part1 = RecordOf(part1)->part1Link;
        part2 = RecordOf(part2)->part2Link;
    }
    return written;
}

void MakeEpgEvent(const EitEvent& event, EpgEvent& out) {
    std::memset(&out, 0, sizeof(out));
    const CivilTime start = CivilTimeOf(event.startUtc);
    // The year is written as an offset from 1900: 5 March 2009, 20:15 UTC becomes "109,03,05
    // 20:15:00".
    std::snprintf(out.startText, sizeof(out.startText), "%d,%02d,%02d  %02d:%02d:%02d", start.year - 1900,
                  start.month, start.day, start.hour, start.minute, start.second);
    const uint32_t seconds = event.durationSeconds;
    // Hours are not wrapped into days: 5400 seconds give "01:30:00", 90000 give "25:00:00".
    std::snprintf(out.durationText, sizeof(out.durationText), "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    CopyText(out.title, event.title);
    CopyText(out.description, event.text);
    out.flag = 1;
}

void FillTeletextSubtitleInfo(const Pmt* pmt, uint8_t (&block)[kTeletextSubtitleInfoSize]) {
    std::memset(block, 0, sizeof(block));
    uint32_t count = 0;
    if (pmt) {
        for (const PmtStream& stream : pmt->streams) {
            for (const TeletextPage& page : stream.teletext) {
                if (page.type != kTeletextSubtitlePage && page.type != kTeletextSubtitlePageHearingImpaired)
                    continue;
                // Leaves only the inner loop; the outer one goes on, but count stays at five, so
                // nothing more is stored.
                if (count == kSubtitleEntries)
                    break;
                // The count takes the first four bytes, so entries start at 4, 12, 20, 28 and 36.
                uint8_t* entry = block + 4 + count * kTeletextEntrySize;
                PutLanguage(entry, page.language);
                entry[3] = page.type;
                entry[4] = page.magazine;
                entry[5] = page.page;
                ++count;
            }
        }
    }
    // Written even without a PMT, so a reader then finds a count of zero.
    PutU32(block, count);
}

void FillDvbSubtitleInfo(const Pmt* pmt, uint8_t (&block)[kDvbSubtitleInfoSize]) {
    std::memset(block, 0, sizeof(block));
    uint32_t count = 0;
    if (pmt) {
        for (const PmtStream& stream : pmt->streams) {
            for (const SubtitlingEntry& subtitle : stream.subtitles) {
                if (count == kSubtitleEntries)
                    break;
                // Here the entries come first, at 0, 16, 32, 48 and 64, and the count follows them
                // at offset 5 * 16 = 80.
                uint8_t* entry = block + count * kDvbEntrySize;
                PutLanguage(entry, subtitle.language);
                entry[3] = subtitle.type;
                PutU16(entry + 4, subtitle.compositionPage);
                // The PID comes from the stream, not the descriptor entry, so several entries of
                // one stream share it.
                PutU16(entry + 6, stream.pid);
                PutU16(entry + 8, subtitle.ancillaryPage);
                ++count;
            }
        }
    }
    PutU32(block + kDvbCountOffset, count);
}

}  // namespace sim
