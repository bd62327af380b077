/*
 * Encodes networks, multiplexes, services and events as PSI and SI sections. The table builders
 * write a body, with descriptors nested in length-prefixed loops, and hand it to MakeLongSection
 * for the header and CRC; BuildTdt writes its short section itself. Tables that can outgrow one
 * section are first cut into entries and packed, because each header must carry the last section
 * number. Nothing is remembered between calls: versions and times come from the caller, who can
 * also restamp a finished section with SetSectionVersion.
 */
#include "sim/broadcast/Sections.h"

#include <algorithm>

#include "sim/broadcast/Crc32.h"

namespace sim {

namespace {

// Longest section of PAT, PMT, SDT and NIT, and of EIT, header and CRC included.
constexpr std::size_t kMaxPsiSection = 1024;
constexpr std::size_t kMaxEitSection = 4096;
// Long header before the body (8 bytes) and the CRC after it.
constexpr std::size_t kLongSectionOverhead = 8 + 4;

constexpr uint8_t kTagNetworkName = 0x40;
constexpr uint8_t kTagServiceList = 0x41;
constexpr uint8_t kTagSatelliteDelivery = 0x43;
constexpr uint8_t kTagCableDelivery = 0x44;
constexpr uint8_t kTagService = 0x48;
constexpr uint8_t kTagShortEvent = 0x4D;
constexpr uint8_t kTagTeletext = 0x56;
constexpr uint8_t kTagSubtitling = 0x59;
constexpr uint8_t kTagTerrestrialDelivery = 0x5A;
constexpr uint8_t kTagCa = 0x09;
constexpr uint8_t kTagIso639Language = 0x0A;

constexpr int64_t kSecondsPerDay = 86400;
// A schedule table covers 32 segments of three hours, which is four days, and gives each segment
// eight section numbers, 256 in all. Sixteen tables reach 64 days ahead.
constexpr int64_t kSecondsPerSegment = 3 * 3600;
constexpr int kSegmentsPerTable = 32;
constexpr int kScheduleTables = 16;
constexpr int kSectionsPerSegment = 8;

// Rounds towards minus infinity, where C++ division rounds towards zero. A time before 1970 thus
// falls on the day it belongs to: -1 second gives day -1, not day 0. The divisor must not be 0.
int64_t FloorDiv(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Puts one decimal digit into each four bits, the lowest digit first, and drops digits beyond the
// count: 45 gives 0x45, and 123 with two digits gives 0x23.
uint32_t Bcd(uint32_t value, int digits) {
    uint32_t bcd = 0;
    for (int i = 0; i < digits; ++i) {
        bcd |= (value % 10) << (4 * i);
        value /= 10;
    }
    return bcd;
}

// The length field is one byte, so a payload can have at most 255 bytes.
void PutDescriptor(ByteWriter& out, uint8_t tag, const Bytes& payload) {
    out.U8(tag);
    out.U8(static_cast<uint32_t>(payload.size()));
    out.Append(payload);
}

// The field is exactly three bytes wide: a shorter code is filled up with blanks and a longer one
// is cut.
void PutLanguage(ByteWriter& out, const std::string& language) {
    for (std::size_t i = 0; i < 3; ++i) {
        out.U8(i < language.size() ? static_cast<uint8_t>(language[i]) : ' ');
    }
}

// A descriptor loop preceded by four reserved bits and its 12-bit length.
void PutDescriptorLoop(ByteWriter& out, const Bytes& loop) {
    // The length shares its 16 bits with the reserved ones, so a loop must stay below 4096 bytes.
    out.U16(0xF000 | static_cast<uint32_t>(loop.size()));
    out.Append(loop);
}

// Both texts carry their own length byte, so a service without a provider simply has a 0 there.
// The service type follows from IsRadio here and in the NIT's service list, which keeps the two
// tables in agreement.
Bytes ServiceDescriptor(const Service& service) {
    ByteWriter payload;
    payload.U8(service.IsRadio() ? kServiceTypeRadio : kServiceTypeTelevision);
    payload.U8(static_cast<uint32_t>(service.provider.size()));
    payload.Text(service.provider);
    payload.U8(static_cast<uint32_t>(service.name.size()));
    payload.Text(service.name);
    ByteWriter out;
    PutDescriptor(out, kTagService, payload.Data());
    return out.Data();
}

// Language and the two length bytes take 5 bytes, which leaves 250 for title and text together.
// The language is "eng" for every event.
Bytes ShortEventDescriptor(const GuideEvent& event) {
    ByteWriter payload;
    PutLanguage(payload, "eng");
    payload.U8(static_cast<uint32_t>(event.title.size()));
    payload.Text(event.title);
    payload.U8(static_cast<uint32_t>(event.text.size()));
    payload.Text(event.text);
    ByteWriter out;
    PutDescriptor(out, kTagShortEvent, payload.Data());
    return out.Data();
}

// The frequency is written as decimal digits, not as a binary number: 11778000 kHz becomes 1177800
// and goes out as 0x01177800, read as 011.77800 GHz.
Bytes SatelliteDelivery(const Mux& mux, const Network& network) {
    ByteWriter payload;
    // GHz with the point after the third digit: 10 kHz units in eight digits.
    payload.U32(Bcd(mux.frequencyKhz / 10, 8));
    // Tenths of a degree in four digits: 19.2 goes out as 0x0192, with east or west told by the
    // top bit of the flag byte below.
    payload.U16(Bcd(network.orbitalPositionTenths, 4));
    // 8PSK is what marks a multiplex as DVB-S2. It decides the system bit, the modulation type and
    // the inner code rate together, so these three cannot contradict each other.
    const bool dvbS2 = mux.modulation == Modulation::Psk8;
    const uint32_t polarisation = mux.polarisation == Polarisation::Vertical ? 1 : 0;
    const uint32_t modulationType = dvbS2 ? 2 : 1;
    payload.U8((network.east ? 0x80 : 0) | (polarisation << 5) | (dvbS2 ? 0x04 : 0) | modulationType);
    // Msymbol/s with the point after the third digit, then the inner code.
    const uint32_t fecInner = dvbS2 ? 0x2 : 0x3;  // 2/3, 3/4
    // Seven digits, then the code rate in the last four bits: 27500 ksymbol/s at rate 3/4 gives
    // 0x02750003, read as 027.5000 Msymbol/s.
    payload.U32((Bcd(mux.symbolRateKsps * 10, 7) << 4) | fecInner);
    ByteWriter out;
    PutDescriptor(out, kTagSatelliteDelivery, payload.Data());
    return out.Data();
}

Bytes CableDelivery(const Mux& mux) {
    // Stays 0, "not defined", for a modulation that is not one of the cable ones below.
    uint32_t modulation = 0;
    switch (mux.modulation) {
    case Modulation::Qam16: modulation = 1; break;
    case Modulation::Qam32: modulation = 2; break;
    case Modulation::Qam64: modulation = 3; break;
    case Modulation::Qam128: modulation = 4; break;
    case Modulation::Qam256: modulation = 5; break;
    default: break;
    }
    // The decimal point sits one digit further right than in the satellite descriptor, so the unit
    // differs too: 346000 kHz becomes 3460000 and goes out as 0x03460000, read as 0346.0000 MHz.
    ByteWriter payload;
    // MHz with the point after the fourth digit: 100 Hz units in eight digits.
    payload.U32(Bcd(mux.frequencyKhz * 10, 8));
    payload.U16(0xFFF0 | 0x2);  // reserved, outer code Reed-Solomon
    payload.U8(modulation);
    payload.U32((Bcd(mux.symbolRateKsps * 10, 7) << 4) | 0xF);  // no inner code
    ByteWriter out;
    PutDescriptor(out, kTagCableDelivery, payload.Data());
    return out.Data();
}

Bytes TerrestrialDelivery(const Mux& mux) {
    // Any width other than 6 or 7 is sent as 8 MHz, and below any modulation other than QPSK or
    // 16-QAM as 64-QAM.
    uint32_t bandwidth = 0;  // 8 MHz
    if (mux.bandwidthMhz == 7) {
        bandwidth = 1;
    } else if (mux.bandwidthMhz == 6) {
        bandwidth = 2;
    }
    uint32_t constellation = 2;  // 64-QAM
    if (mux.modulation == Modulation::Qpsk) {
        constellation = 0;
    } else if (mux.modulation == Modulation::Qam16) {
        constellation = 1;
    }
    ByteWriter payload;
    // A plain binary number, unlike the digits of the satellite and cable descriptors: 474000 kHz
    // gives 47400000.
    payload.U32(mux.frequencyKhz * 100);  // 10 Hz units
    // Bandwidth, high priority, no time slicing, no MPE-FEC, reserved.
    payload.U8((bandwidth << 5) | 0x10 | 0x08 | 0x04 | 0x03);
    // Constellation, no hierarchy, code rate 2/3, no low-priority stream.
    payload.U8((constellation << 6) | (0 << 3) | 1);
    // Low-priority rate, guard interval 1/4, 8k mode, no other frequency.
    payload.U8((0 << 5) | (3 << 3) | (1 << 1) | 0);
    // Reserved bytes, all ones.
    payload.U32(0xFFFFFFFF);
    ByteWriter out;
    PutDescriptor(out, kTagTerrestrialDelivery, payload.Data());
    return out.Data();
}

// Writes one event of an EIT loop: twelve fixed bytes and the short event descriptor. The
// present/following and schedule tables both use it and differ only in the running status they
// pass.
void PutEvent(ByteWriter& out, const GuideEvent& event, int64_t guideBaseUtc, uint32_t runningStatus,
              bool scrambled) {
    const Bytes descriptors = ShortEventDescriptor(event);
    // The start time has 40 bits, so it goes out as one byte and a 32-bit word.
    const uint64_t start = EncodeDvbTime(guideBaseUtc + event.startOffsetSeconds);
    out.U16(event.eventId);
    out.U8(static_cast<uint32_t>(start >> 32));
    out.U32(static_cast<uint32_t>(start));
    out.U24(EncodeBcdDuration(event.durationSeconds));
    // Three bits of running status, one scrambling flag and a 12-bit length: status 4 on a
    // scrambled service gives 0x9000 plus the length.
    out.U16((runningStatus << 13) | (scrambled ? 0x1000 : 0) | static_cast<uint32_t>(descriptors.size()));
    out.Append(descriptors);
}

// The fixed part of an EIT body: transport stream, original network,
// segment_last_section_number and last_table_id.
Bytes EitBody(const Mux& mux, uint8_t segmentLast, uint8_t lastTableId, const Bytes& events) {
    // These six bytes are the head size that BuildEitSchedule reserves when it packs events; a
    // field added here must be added there too.
    ByteWriter body;
    body.U16(mux.transportStreamId);
    body.U16(mux.originalNetworkId);
    body.U8(segmentLast);
    body.U8(lastTableId);
    body.Append(events);
    return body.Data();
}

// Packs entries into as few bodies as fit the section size, each body
// starting with the given head.
std::vector<Bytes> PackEntries(const std::vector<Bytes>& entries, std::size_t maxBody,
                               std::size_t headSize) {
    // Starting with one body means that no entries still give one empty body, and so callers still
    // send a section. Only the head's size is counted here; the callers write its bytes
    // themselves.
    std::vector<Bytes> bodies(1);
    std::size_t used = headSize;
    for (const Bytes& entry : entries) {
        // With a head of 3 and a limit of 1012, entries of 600 and 500 bytes land in two bodies,
        // since 1103 is too much. An entry is never split: one larger than the limit gets a body
        // of its own.
        if (used + entry.size() > maxBody && used > headSize) {
            bodies.emplace_back();
            used = headSize;
        }
        bodies.back().insert(bodies.back().end(), entry.begin(), entry.end());
        used += entry.size();
    }
    return bodies;
}

}  // namespace

Section MakeLongSection(uint8_t tableId, bool dvbSi, uint16_t extension, uint8_t version,
                        uint8_t sectionNumber, uint8_t lastSectionNumber, const Bytes& body) {
    ByteWriter out;
    // Counts everything after the length field: five more header bytes, the body and the CRC. An
    // 8-byte body gives 17, in a section of 20 bytes.
    const uint32_t sectionLength = static_cast<uint32_t>(5 + body.size() + 4);
    out.U8(tableId);
    // The two values differ in bit 14, which is 0 in MPEG tables such as PAT and PMT and 1 in DVB
    // ones.
    out.U16((dvbSi ? 0xF000 : 0xB000) | sectionLength);
    out.U16(extension);
    out.U8(0xC0 | ((version & 0x1F) << 1) | 0x01);  // current
    out.U8(sectionNumber);
    out.U8(lastSectionNumber);
    out.Append(body);
    // The CRC covers all bytes before it, the header included, so it has to be written last.
    out.U32(Crc32Mpeg2(out.Data().data(), out.Size()));
    return out.Data();
}

// Changes the version of a finished section in place, without building it again. Only long
// sections will do: the result of BuildTdt has neither a version nor a CRC.
void SetSectionVersion(Section& section, uint8_t version) {
    // The mask keeps the two reserved bits and the current flag around the five version bits.
    // Version 32 wraps to 0.
    section[5] = static_cast<uint8_t>((section[5] & 0xC1) | ((version & 0x1F) << 1));
    // The old CRC no longer matches once the version has changed, and a receiver would drop the
    // section, so the new one is written over it, high byte first.
    const std::size_t crcAt = section.size() - 4;
    const uint32_t crc = Crc32Mpeg2(section.data(), crcAt);
    for (int i = 0; i < 4; ++i) {
        section[crcAt + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    }
}

// Gives 40 bits: the Modified Julian Date in the upper 16 and hours, minutes and seconds as BCD in
// the lower 24. Day 40587 is 1 January 1970, so one hour into 1970 gives 0x9E8B010000.
uint64_t EncodeDvbTime(int64_t utcSeconds) {
    const int64_t days = FloorDiv(utcSeconds, kSecondsPerDay);
    const int64_t secondOfDay = utcSeconds - days * kSecondsPerDay;
    const uint64_t mjd = static_cast<uint64_t>(days + 40587) & 0xFFFF;
    return (mjd << 24) | EncodeBcdDuration(static_cast<uint32_t>(secondOfDay));
}

// 5400 seconds give 0x013000. Hours have two digits and wrap at 100.
uint32_t EncodeBcdDuration(uint32_t seconds) {
    const uint32_t hours = seconds / 3600;
    const uint32_t minutes = seconds / 60 % 60;
    return (Bcd(hours % 100, 2) << 16) | (Bcd(minutes, 2) << 8) | Bcd(seconds % 60, 2);
}

Section BuildPat(const Mux& mux, uint8_t version) {
    ByteWriter body;
    body.U16(0);  // the network PID entry
    // A PID has 13 bits; 0xE000 sets the three reserved bits above it, so PID 0x100 goes out as
    // 0xE100. The PMT does the same.
    body.U16(0xE000 | kNitPid);
    for (const Service& service : mux.services) {
        body.U16(service.serviceId);
        body.U16(0xE000 | service.pmtPid);
    }
    return MakeLongSection(kTablePat, false, mux.transportStreamId, version, 0, 0, body.Data());
}

Section BuildPmt(const Service& service, uint8_t version) {
    ByteWriter programInfo;
    // Placed in the program loop, the descriptor applies to the whole service rather than to one
    // stream. A scrambled service without an ECM PID gets none.
    if (service.scrambled && service.ecmPid != 0) {
        ByteWriter ca;
        ca.U16(kSimulatedCaSystemId);
        ca.U16(0xE000 | service.ecmPid);
        PutDescriptor(programInfo, kTagCa, ca.Data());
    }

    ByteWriter body;
    body.U16(0xE000 | service.pcrPid);
    PutDescriptorLoop(body, programInfo.Data());

    // Streams are listed as video, audio, teletext, subtitles. PID 0 means that a service has no
    // such video or teletext stream.
    auto putStream = [&body](uint8_t streamType, uint16_t pid, const Bytes& descriptors) {
        body.U8(streamType);
        body.U16(0xE000 | pid);
        PutDescriptorLoop(body, descriptors);
    };
    if (service.videoPid != 0) {
        putStream(kStreamTypeMpeg2Video, service.videoPid, {});
    }
    for (const LanguagePid& audio : service.audio) {
        ByteWriter language;
        PutLanguage(language, audio.language);
        language.U8(0);  // audio type undefined
        ByteWriter descriptors;
        PutDescriptor(descriptors, kTagIso639Language, language.Data());
        putStream(kStreamTypeMpeg1Audio, audio.pid, descriptors.Data());
    }
    if (service.teletext.pid != 0) {
        ByteWriter entry;
        PutLanguage(entry, service.teletext.language);
        entry.U8((0x01 << 3) | 0x01);  // initial page, magazine 1
        entry.U8(0x00);                // page 100
        ByteWriter descriptors;
        PutDescriptor(descriptors, kTagTeletext, entry.Data());
        // Teletext and subtitles share this stream type, so a receiver tells them apart only by
        // the descriptor.
        putStream(kStreamTypePrivatePes, service.teletext.pid, descriptors.Data());
    }
    for (const LanguagePid& subtitle : service.subtitles) {
        ByteWriter entry;
        PutLanguage(entry, subtitle.language);
        entry.U8(0x10);  // DVB subtitles, no aspect ratio given
        // Has to equal kSubtitlePageId, the page that the subtitle display sets are written for,
        // or a decoder would wait for a page that never comes.
        entry.U16(1);    // composition page
        entry.U16(1);    // ancillary page
        ByteWriter descriptors;
        PutDescriptor(descriptors, kTagSubtitling, entry.Data());
        putStream(kStreamTypePrivatePes, subtitle.pid, descriptors.Data());
    }
    return MakeLongSection(kTablePmt, false, service.serviceId, version, 0, 0, body.Data());
}

std::vector<Section> BuildSdt(const Mux& mux, uint8_t version) {
    std::vector<Bytes> entries;
    for (const Service& service : mux.services) {
        const Bytes descriptors = ServiceDescriptor(service);
        ByteWriter entry;
        entry.U16(service.serviceId);
        // The schedule flag is set only for a service with events, just as BuildEitSchedule
        // returns nothing without them. The present/following flag is always set, since that table
        // has its two sections even when empty.
        entry.U8(0xFC | (service.events.empty() ? 0 : 0x02) | 0x01);  // schedule, present/following
        const uint32_t running = 4;
        entry.U16((running << 13) | (service.scrambled ? 0x1000 : 0) |
                  static_cast<uint32_t>(descriptors.size()));
        entry.Append(descriptors);
        entries.push_back(entry.Data());
    }
    const std::size_t headSize = 3;
    // Leaves 1012 bytes for a body, of which the network id and a reserved byte take three.
    const std::vector<Bytes> loops = PackEntries(entries, kMaxPsiSection - kLongSectionOverhead, headSize);
    std::vector<Section> sections;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        ByteWriter body;
        body.U16(mux.originalNetworkId);
        body.U8(0xFF);
        body.Append(loops[i]);
        sections.push_back(MakeLongSection(kTableSdtActual, true, mux.transportStreamId, version,
                                           static_cast<uint8_t>(i),
                                           static_cast<uint8_t>(loops.size() - 1), body.Data()));
    }
    return sections;
}

std::vector<Section> BuildNit(const Network& network, const std::vector<const Mux*>& muxes,
                              uint8_t version) {
    ByteWriter networkDescriptors;
    {
        ByteWriter name;
        name.Text(network.name);
        PutDescriptor(networkDescriptors, kTagNetworkName, name.Data());
    }

    std::vector<Bytes> entries;
    for (const Mux* mux : muxes) {
        ByteWriter descriptors;
        switch (mux->family) {
        case DeliveryFamily::Satellite: descriptors.Append(SatelliteDelivery(*mux, network)); break;
        case DeliveryFamily::Cable: descriptors.Append(CableDelivery(*mux)); break;
        case DeliveryFamily::Terrestrial: descriptors.Append(TerrestrialDelivery(*mux)); break;
        // The family has no DVB delivery descriptor, so its entry carries just the service list.
        case DeliveryFamily::Atsc: break;
        }
        ByteWriter serviceList;
        for (const Service& service : mux->services) {
            serviceList.U16(service.serviceId);
            serviceList.U8(service.IsRadio() ? kServiceTypeRadio : kServiceTypeTelevision);
        }
        PutDescriptor(descriptors, kTagServiceList, serviceList.Data());

        ByteWriter entry;
        entry.U16(mux->transportStreamId);
        entry.U16(mux->originalNetworkId);
        PutDescriptorLoop(entry, descriptors.Data());
        entries.push_back(entry.Data());
    }

    // Every section repeats the network descriptors, so they count against each body along with
    // two length fields. A ten-letter name makes a 12-byte descriptor and a head of 16.
    const std::size_t headSize = 2 + networkDescriptors.Size() + 2;
    const std::vector<Bytes> loops = PackEntries(entries, kMaxPsiSection - kLongSectionOverhead, headSize);
    std::vector<Section> sections;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        ByteWriter body;
        PutDescriptorLoop(body, networkDescriptors.Data());
        PutDescriptorLoop(body, loops[i]);
        sections.push_back(MakeLongSection(kTableNitActual, true, network.networkId, version,
                                           static_cast<uint8_t>(i),
                                           static_cast<uint8_t>(loops.size() - 1), body.Data()));
    }
    return sections;
}

// Relies on events being in order of start time: the first one still to come is the following
// event and ends the search. The pointers lead into service.events, so they hold only while that
// list is unchanged.
EventTimes FindPresentFollowing(const Service& service, int64_t guideBaseUtc, int64_t nowUtc) {
    EventTimes found;
    for (const GuideEvent& event : service.events) {
        const int64_t start = guideBaseUtc + event.startOffsetSeconds;
        const int64_t end = start + event.durationSeconds;
        // The end is exclusive. At 21:00 an event from 20:00 to 21:00 is over and one starting at
        // 21:00 is present.
        if (start <= nowUtc && nowUtc < end) {
            found.present = &event;
        } else if (start > nowUtc) {
            found.following = &event;
            break;
        }
    }
    return found;
}

std::vector<Section> BuildEitPresentFollowing(const Mux& mux, const Service& service,
                                              const EventTimes& events, int64_t guideBaseUtc,
                                              uint8_t version) {
    std::vector<Section> sections;
    const GuideEvent* slots[2] = {events.present, events.following};
    // Section 0 is the present event and section 1 the following one. An empty slot still gets its
    // section, with an empty loop, so that a receiver learns there is no such event.
    for (uint8_t number = 0; number < 2; ++number) {
        ByteWriter loop;
        if (slots[number]) {
            PutEvent(loop, *slots[number], guideBaseUtc, number == 0 ? 4 : 1, service.scrambled);
        }
        sections.push_back(MakeLongSection(kTableEitPresentFollowing, true, service.serviceId, version,
                                           number, 1, EitBody(mux, 1, kTableEitPresentFollowing, loop.Data())));
    }
    return sections;
}

std::vector<Section> BuildEitSchedule(const Mux& mux, const Service& service, int64_t guideBaseUtc,
                                      int64_t nowUtc, uint8_t version) {
    if (service.events.empty()) {
        return {};
    }
    // Segments count from midnight UTC of the current day, not from the present moment, so an
    // event keeps its segment all day and moves only when the date changes.
    const int64_t midnight = FloorDiv(nowUtc, kSecondsPerDay) * kSecondsPerDay;
    const int maxSegments = kScheduleTables * kSegmentsPerTable;

    // Encoded events by segment.
    std::vector<std::vector<Bytes>> segments(1);
    for (const GuideEvent& event : service.events) {
        const int64_t start = guideBaseUtc + event.startOffsetSeconds;
        if (start + event.durationSeconds <= midnight) {
            continue;
        }
        // Segment 0 starts at midnight, so 20:00 falls into segment 6 (72000 / 10800). An event
        // that began yesterday and runs past midnight has a negative distance and goes into
        // segment 0.
        const int64_t segment = std::max<int64_t>(0, (start - midnight) / kSecondsPerSegment);
        // Later events start later still, so the loop can end here.
        if (segment >= maxSegments) {
            break;
        }
        // Segments skipped on the way stay empty. Each still gets one section without events,
        // which shows that nothing is on rather than that data is lost.
        if (segments.size() <= static_cast<std::size_t>(segment)) {
            segments.resize(static_cast<std::size_t>(segment) + 1);
        }
        ByteWriter encoded;
        PutEvent(encoded, event, guideBaseUtc, 0, service.scrambled);
        segments[static_cast<std::size_t>(segment)].push_back(encoded.Data());
    }

    // Each segment's events packed into at most eight section bodies.
    const std::size_t eitHead = 6;
    std::vector<std::vector<Bytes>> segmentBodies;
    for (const std::vector<Bytes>& events : segments) {
        std::vector<Bytes> bodies = PackEntries(events, kMaxEitSection - kLongSectionOverhead, eitHead);
        // A ninth section would take a number that belongs to the next segment, so the events
        // beyond the eighth are left out.
        if (bodies.size() > kSectionsPerSegment) {
            bodies.resize(kSectionsPerSegment);
        }
        segmentBodies.push_back(bodies);
    }

    const int lastSegment = static_cast<int>(segmentBodies.size()) - 1;
    const uint8_t lastTableId = static_cast<uint8_t>(kTableEitScheduleFirst + lastSegment / kSegmentsPerTable);
    std::vector<Section> sections;
    for (int segment = 0; segment <= lastSegment; ++segment) {
        const int table = segment / kSegmentsPerTable;
        // A table before the last one always ends with its segment 31; the last table ends where
        // the events do.
        const int lastSegmentOfTable = std::min(lastSegment, table * kSegmentsPerTable + kSegmentsPerTable - 1);
        // If the table ends with segment 6 and that has two sections, the last number is 6 * 8 + 2
        // - 1 = 49. Segment 31 with eight sections gives 255, the most the byte can hold.
        const uint8_t lastSection = static_cast<uint8_t>(
            (lastSegmentOfTable % kSegmentsPerTable) * kSectionsPerSegment +
            segmentBodies[static_cast<std::size_t>(lastSegmentOfTable)].size() - 1);
        const std::vector<Bytes>& bodies = segmentBodies[static_cast<std::size_t>(segment)];
        // Numbers jump from segment to segment: segment 6 starts at 48 even if segment 5 used only
        // number 40. The segment's last number in each body tells receivers not to wait for the
        // gap.
        const int firstNumber = (segment % kSegmentsPerTable) * kSectionsPerSegment;
        const uint8_t segmentLast = static_cast<uint8_t>(firstNumber + bodies.size() - 1);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            sections.push_back(MakeLongSection(
                static_cast<uint8_t>(kTableEitScheduleFirst + table), true, service.serviceId, version,
                static_cast<uint8_t>(firstNumber + i), lastSection,
                EitBody(mux, segmentLast, lastTableId, bodies[i])));
        }
    }
    return sections;
}

// A short section: the syntax bit is 0, and the five bytes of time follow the length directly,
// with no version, section numbers or CRC.
Section BuildTdt(int64_t utcSeconds) {
    const uint64_t time = EncodeDvbTime(utcSeconds);
    ByteWriter out;
    out.U8(kTableTdt);
    out.U16(0x7000 | 5);
    out.U8(static_cast<uint32_t>(time >> 32));
    out.U32(static_cast<uint32_t>(time));
    return out.Data();
}

}  // namespace sim
