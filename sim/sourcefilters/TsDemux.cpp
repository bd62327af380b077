/*
 * Turns transport stream bytes cut anywhere into sections and PES packets. The bytes are first
 * aligned to packets, then each packet is parsed, looked up by PID and checked for continuity, and
 * its payload is added to the state kept for that PID until a section or PES packet is whole and
 * goes to its handler. A loss drops the part collected so far, and collecting resumes at the next
 * payload unit start. What a handler receives points into the PID's buffer, so it is valid only
 * during the call.
 */
#include "sim/sourcefilters/TsDemux.h"

#include <algorithm>

#include "sim/broadcast/Crc32.h"

namespace sim {

namespace {

constexpr uint8_t kSync = 0x47;

// The 33 bits lie in five bytes with marker bits between them, which the masks and shifts drop.
// The bytes 21 00 05 BF 21 give 65536 + 24448 + 16 = 90000, one second at 90 kHz.
uint64_t ReadTimestamp(const uint8_t* p) {
    return (uint64_t{p[0] & 0x0Eu} << 29) | (uint64_t{p[1]} << 22) | (uint64_t{p[2] & 0xFEu} << 14) |
           (uint64_t{p[3]} << 7) | (p[4] >> 1);
}

// Stream ids whose PES packets carry no optional header.
bool HasNoPesHeader(uint8_t streamId) {
    switch (streamId) {
    case 0xBC:  // program stream map
    case 0xBE:  // padding
    case 0xBF:  // private stream 2
    case 0xF0:
    case 0xF1:
    case 0xF2:
    case 0xF8:
    case 0xFF:
        return true;
    default:
        return false;
    }
}

// Zero stands both for a length field that has not arrived and for a declared length of 0, which
// leaves the end open; either way the caller goes on collecting.
std::size_t PesTotalSize(const std::vector<uint8_t>& data) {
    if (data.size() < 6)
        return 0;
    const std::size_t length = (std::size_t{data[4]} << 8) | data[5];
    return length == 0 ? 0 : 6 + length;
}

}  // namespace

uint16_t PidOfPacket(const uint8_t* packet) { return static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]); }

bool ParseTsPacket(const uint8_t* packet, TsPacket& out) {
    if (packet[0] != kSync)
        return false;
    out = TsPacket();
    out.transportError = (packet[1] & 0x80) != 0;
    out.payloadUnitStart = (packet[1] & 0x40) != 0;
    out.pid = PidOfPacket(packet);
    out.scrambling = static_cast<uint8_t>(packet[3] >> 6);
    const uint8_t adaptationControl = (packet[3] >> 4) & 0x3;
    out.continuityCounter = packet[3] & 0x0F;
    std::size_t offset = 4;
    if (adaptationControl & 0x2) {
        const std::size_t length = packet[4];
        // A length of 183 still fits, since 5 + 183 = 188, but leaves no payload; 184 is refused.
        if (5 + length > kTransportPacketSize)
            return false;
        if (length > 0)
            out.discontinuityIndicator = (packet[5] & 0x80) != 0;
        offset = 5 + length;
    }
    out.hasPayload = (adaptationControl & 0x1) != 0 && offset < kTransportPacketSize;
    if (out.hasPayload) {
        out.payload = packet + offset;
        out.payloadSize = kTransportPacketSize - offset;
    }
    return true;
}

void TsPacketizer::Reset() {
    pending_.clear();
    synced_ = false;
}

// Bytes left over from the last call are joined with the new ones, and what was consumed is erased
// once at the end. The pointer given to onPacket is therefore good only during that call.
void TsPacketizer::Feed(const uint8_t* data, std::size_t size, const PacketHandler& onPacket,
                        TsReadCounters& counters) {
    pending_.insert(pending_.end(), data, data + size);
    std::size_t at = 0;
    while (pending_.size() - at >= kTransportPacketSize) {
        const std::size_t left = pending_.size() - at;
        if (synced_ && pending_[at] == kSync) {
            onPacket(&pending_[at]);
            at += kTransportPacketSize;
            continue;
        }
        // The position does not move here: the same byte is tested again as a candidate, now or
        // with the next call, and, not being a sync byte, is skipped and counted.
        if (synced_) {
            synced_ = false;
            ++counters.syncLosses;
        }
        // A candidate needs the next packet's sync byte to confirm it.
        if (left < kTransportPacketSize + 1)
            break;
        if (pending_[at] == kSync && pending_[at + kTransportPacketSize] == kSync) {
            synced_ = true;
            continue;
        }
        ++at;
        ++counters.skippedBytes;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

bool ParsePesPacket(const uint8_t* data, std::size_t size, PesPacket& out) {
    if (size < 6 || data[0] != 0 || data[1] != 0 || data[2] != 1 || data[3] < 0xBC)
        return false;
    out = PesPacket();
    out.streamId = data[3];
    const std::size_t length = (std::size_t{data[4]} << 8) | data[5];
    const std::size_t end = length == 0 ? size : std::min(size, 6 + length);
    std::size_t offset = 6;
    if (!HasNoPesHeader(out.streamId)) {
        if (end < 9)
            return false;
        if ((data[6] & 0xC0) == 0x80) {
            const uint8_t flags = data[7];
            offset = 9 + std::size_t{data[8]};
            if (offset > end)
                return false;
            // The five time stamp bytes start at 9, so the header must reach at least 14; as
            // offset is no more than end, they lie inside the data.
            if ((flags & 0x80) && offset >= 14) {
                out.hasPts = true;
                out.pts = ReadTimestamp(data + 9);
            }
        } else {
            // MPEG-1 packet header: stuffing, buffer size, time stamps.
            while (offset < end && data[offset] == 0xFF)
                ++offset;
            if (offset + 2 <= end && (data[offset] & 0xC0) == 0x40)
                offset += 2;
            // The upper four bits tell what follows: 2 a PTS of five bytes, 3 a PTS and a DTS of
            // five each, the latter skipped; the byte 0F means neither.
            if (offset < end && (data[offset] & 0xF0) == 0x20 && offset + 5 <= end) {
                out.hasPts = true;
                out.pts = ReadTimestamp(data + offset);
                offset += 5;
            } else if (offset < end && (data[offset] & 0xF0) == 0x30 && offset + 10 <= end) {
                out.hasPts = true;
                out.pts = ReadTimestamp(data + offset);
                offset += 10;
            } else if (offset < end && data[offset] == 0x0F) {
                ++offset;
            } else {
                return false;
            }
        }
    }
    out.payload = data + offset;
    out.payloadSize = end - offset;
    return true;
}

void TsDemux::Request(uint16_t pid, Change change) {
    // A handler runs while the state of its PID is in use.
    if (dispatching_)
        deferred_.emplace_back(pid, change);
    else
        Apply(pid, change);
}

void TsDemux::Apply(uint16_t pid, Change change) {
    if (change == Change::UnwatchAll) {
        watched_.clear();
        return;
    }
    if (change == Change::Unwatch) {
        watched_.erase(pid);
        return;
    }
    if (pid >= kPidCount)
        return;
    const Kind kind = change == Change::Sections ? Kind::Sections : Kind::Pes;
    PidState& state = watched_[pid];
    if (state.kind != kind) {
        state = PidState();
        state.kind = kind;
    }
}

void TsDemux::WatchSections(uint16_t pid) { Request(pid, Change::Sections); }

void TsDemux::WatchPes(uint16_t pid) { Request(pid, Change::Pes); }

void TsDemux::Unwatch(uint16_t pid) { Request(pid, Change::Unwatch); }

void TsDemux::UnwatchAll() { Request(0, Change::UnwatchAll); }

void TsDemux::Reset() {
    packetizer_.Reset();
    for (auto& entry : watched_) {
        const Kind kind = entry.second.kind;
        entry.second = PidState();
        entry.second.kind = kind;
    }
}

void TsDemux::Feed(const uint8_t* data, std::size_t size) {
    packetizer_.Feed(data, size, [this](const uint8_t* packet) { FeedPacket(packet); }, counters_);
}

// Packets without payload do not advance the counter, so they are left out. The counter wraps at
// 16: after 15, (15 + 1) & 0x0F expects 0. A repeated value counts as a duplicate without
// comparing contents, unless the packet announces a discontinuity.
bool TsDemux::CheckContinuity(PidState& state, const TsPacket& packet, bool& duplicate) {
    duplicate = false;
    if (!packet.hasPayload)
        return true;
    const bool expected = !state.haveCounter || packet.discontinuityIndicator ||
                          packet.continuityCounter == ((state.lastCounter + 1) & 0x0F);
    if (state.haveCounter && packet.continuityCounter == state.lastCounter && !packet.discontinuityIndicator) {
        duplicate = true;
        return true;
    }
    state.haveCounter = true;
    state.lastCounter = packet.continuityCounter;
    if (!expected)
        ++counters_.discontinuities;
    return expected;
}

void TsDemux::FeedPacket(const uint8_t* data) {
    TsPacket packet;
    if (!ParseTsPacket(data, packet)) {
        ++counters_.badAdaptation;
        return;
    }
    ++counters_.packets;
    // Dropped before the PID is looked up, as its header bits may be wrong too; on a watched PID
    // the loss can then show as a jump at the next packet.
    if (packet.transportError) {
        ++counters_.transportErrors;
        return;
    }
    if (packet.scrambling != 0)
        ++counters_.scrambledPackets;
    auto found = watched_.find(packet.pid);
    if (found == watched_.end())
        return;
    PidState& state = found->second;
    bool duplicate = false;
    const bool continuous = CheckContinuity(state, packet, duplicate);
    if (duplicate || !packet.hasPayload)
        return;
    // `state` refers into watched_, so a handler that unwatches its own PID must not erase the
    // entry yet; Request queues such changes until the flag is cleared.
    dispatching_ = true;
    if (state.kind == Kind::Sections)
        TakeSectionPayload(packet.pid, state, packet, !continuous);
    else
        TakePesPayload(packet.pid, state, packet, !continuous);
    dispatching_ = false;
    std::vector<std::pair<uint16_t, Change>> changes;
    changes.swap(deferred_);
    for (const auto& change : changes)
        Apply(change.first, change.second);
}

void TsDemux::TakeSectionPayload(uint16_t pid, PidState& state, const TsPacket& packet, bool lost) {
    if (lost && state.collecting) {
        if (!state.data.empty())
            ++counters_.truncatedSections;
        state.data.clear();
        state.collecting = false;
    }
    const uint8_t* payload = packet.payload;
    std::size_t size = packet.payloadSize;
    if (packet.payloadUnitStart) {
        // The pointer byte gives how many bytes still belong to the section before; with 0 a new
        // section starts at payload[1].
        const std::size_t pointer = payload[0];
        if (1 + pointer > size)
            return;
        if (state.collecting) {
            state.data.insert(state.data.end(), payload + 1, payload + 1 + pointer);
            TakeSections(pid, state);
            // One or two stuffing bytes are too few for TakeSections to recognise, so they are
            // told apart here from a section cut short.
            if (!state.data.empty() && state.data[0] != 0xFF)
                ++counters_.truncatedSections;
        }
        state.data.assign(payload + 1 + pointer, payload + size);
        state.collecting = true;
        TakeSections(pid, state);
        return;
    }
    if (!state.collecting)
        return;
    state.data.insert(state.data.end(), payload, payload + size);
    TakeSections(pid, state);
}

void TsDemux::TakeSections(uint16_t pid, PidState& state) {
    std::size_t at = 0;
    while (state.data.size() - at >= 3) {
        const uint8_t* section = &state.data[at];
        if (section[0] == 0xFF) {
            // Stuffing up to the end of the packet: nothing follows until the
            // next section start.
            at = state.data.size();
            state.collecting = false;
            break;
        }
        // The twelve-bit length counts from after the third byte: 0xB0 0x0D gives 3 + 13 = 16
        // bytes.
        const std::size_t total = 3 + ((std::size_t{section[1]} & 0x0F) << 8 | section[2]);
        if (state.data.size() - at < total)
            break;
        const bool withCrc = (section[1] & 0x80) != 0;
        // The CRC taken over a section with its own CRC bytes comes to 0 when intact; 7 is three
        // header bytes plus those four. Sections without the syntax bit go on unchecked.
        if (withCrc && (total < 7 || Crc32Mpeg2(section, total) != 0)) {
            ++counters_.badCrc;
        } else if (onSection_) {
            onSection_(pid, section, total);
        }
        at += total;
    }
    state.data.erase(state.data.begin(), state.data.begin() + static_cast<std::ptrdiff_t>(at));
}

void TsDemux::TakePesPayload(uint16_t pid, PidState& state, const TsPacket& packet, bool lost) {
    if (lost) {
        if (state.collecting) {
            ++counters_.truncatedPes;
            state.data.clear();
            state.collecting = false;
        }
        // Outlives the dropped packet: the flag is handed to the next PES packet that parses, and
        // stays set if parsing fails.
        state.gap = true;
    }
    // A PES packet that declares no length can end only here, when the next one begins, so it is
    // delivered one packet late.
    if (packet.payloadUnitStart) {
        if (state.collecting)
            EndPes(pid, state);
        state.data.assign(packet.payload, packet.payload + packet.payloadSize);
        state.collecting = true;
    } else if (state.collecting) {
        state.data.insert(state.data.end(), packet.payload, packet.payload + packet.payloadSize);
    } else {
        return;
    }
    const std::size_t total = PesTotalSize(state.data);
    if (total != 0 && state.data.size() >= total) {
        state.data.resize(total);
        EndPes(pid, state);
    }
}

void TsDemux::EndPes(uint16_t pid, PidState& state) {
    PesPacket pes;
    if (ParsePesPacket(state.data.data(), state.data.size(), pes)) {
        pes.afterGap = state.gap;
        state.gap = false;
        if (onPes_)
            onPes_(pid, pes);
    }
    state.data.clear();
    state.collecting = false;
}

}  // namespace sim
