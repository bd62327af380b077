// Builders of the PSI and DVB SI sections that a multiplex carries: PAT,
// PMT, SDT, NIT, EIT (present/following and schedule) and TDT. Each builder
// returns whole sections, header and CRC included, split where a table
// outgrows one section. Texts go out in the default character table, which
// is plain ASCII for the characters the description parser lets through.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/broadcast/BitWriter.h"
#include "sim/broadcast/Broadcast.h"

namespace sim {

constexpr uint16_t kPatPid = 0x0000;
constexpr uint16_t kNitPid = 0x0010;
constexpr uint16_t kSdtPid = 0x0011;
constexpr uint16_t kEitPid = 0x0012;
constexpr uint16_t kTdtPid = 0x0014;
constexpr uint16_t kNullPid = 0x1FFF;

constexpr uint8_t kTablePat = 0x00;
constexpr uint8_t kTablePmt = 0x02;
constexpr uint8_t kTableNitActual = 0x40;
constexpr uint8_t kTableSdtActual = 0x42;
constexpr uint8_t kTableEitPresentFollowing = 0x4E;
constexpr uint8_t kTableEitScheduleFirst = 0x50;
constexpr uint8_t kTableTdt = 0x70;

constexpr uint8_t kStreamTypeMpeg2Video = 0x02;
constexpr uint8_t kStreamTypeMpeg1Audio = 0x03;
constexpr uint8_t kStreamTypePrivatePes = 0x06;

constexpr uint8_t kServiceTypeTelevision = 0x01;
constexpr uint8_t kServiceTypeRadio = 0x02;

// CA system of the simulated conditional access named in PMTs.
constexpr uint16_t kSimulatedCaSystemId = 0x4AFF;

using Section = Bytes;

// A section with the long header: table id, syntax bits (ISO for PAT and
// PMT, DVB's reserved bit set for SI), length, extension, version, current
// flag, section numbers, the body and the CRC.
Section MakeLongSection(uint8_t tableId, bool dvbSi, uint16_t extension, uint8_t version,
                        uint8_t sectionNumber, uint8_t lastSectionNumber, const Bytes& body);
// Rewrites the version of a long section and its CRC.
void SetSectionVersion(Section& section, uint8_t version);

// 40-bit DVB time: 16-bit modified Julian date and hours, minutes, seconds
// in BCD. Seconds are counted from 1970-01-01 00:00 UTC.
uint64_t EncodeDvbTime(int64_t utcSeconds);
// 24-bit BCD hours, minutes, seconds.
uint32_t EncodeBcdDuration(uint32_t seconds);

Section BuildPat(const Mux& mux, uint8_t version);
Section BuildPmt(const Service& service, uint8_t version);
std::vector<Section> BuildSdt(const Mux& mux, uint8_t version);
// The network's NIT, listing the given multiplexes with their delivery
// system descriptors (none for ATSC) and service lists.
std::vector<Section> BuildNit(const Network& network, const std::vector<const Mux*>& muxes,
                              uint8_t version);

// The events of a service around a moment, absolute times in UTC seconds.
struct EventTimes {
    const GuideEvent* present = nullptr;   // running at the moment
    const GuideEvent* following = nullptr; // next to start after it
};
EventTimes FindPresentFollowing(const Service& service, int64_t guideBaseUtc, int64_t nowUtc);

// Section 0 holds the present event, section 1 the following one; either may
// be empty.
std::vector<Section> BuildEitPresentFollowing(const Mux& mux, const Service& service,
                                              const EventTimes& events, int64_t guideBaseUtc,
                                              uint8_t version);
// Tables 0x50 on: three-hour segments from midnight (UTC) of nowUtc's day,
// eight section numbers per segment, an empty section for a segment without
// events. Events that ended before that midnight are left out; nothing at
// all for a service without events.
std::vector<Section> BuildEitSchedule(const Mux& mux, const Service& service, int64_t guideBaseUtc,
                                      int64_t nowUtc, uint8_t version);

Section BuildTdt(int64_t utcSeconds);

}  // namespace sim
