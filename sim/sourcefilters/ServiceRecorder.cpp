/*
 * Turns transport packets into program stream bytes in memory and writes them out on request.
 * FeedPacket sorts by PID, FeedStream collects one PES packet per stream, and WritePes appends it
 * to out_ once the next one starts. Both streams share out_ and lastTimestamp_, so packs follow
 * the order in which PES packets complete. Only Flush and Stop write to the file, so Flush has to
 * be called regularly or out_ keeps growing.
 */
#include "sim/sourcefilters/ServiceRecorder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kPacketSize = 188;
// A pack and its packet stay within a DVD sector.
constexpr std::size_t kPiecePayload = 2048 - 14 - 19;
constexpr uint8_t kProgramEnd[] = {0x00, 0x00, 0x01, 0xB9};
// A PES packet longer than this is no packet of a live service.
constexpr std::size_t kMaxPes = 4 * 1024 * 1024;

// Gathers the 33-bit time from five bytes, skipping the marker bit that ends the first, third and
// fifth.
uint64_t ReadTimestamp(const uint8_t* p) {
    return (uint64_t{(p[0] >> 1) & 7u} << 30) | (uint64_t{p[1]} << 22) | (static_cast<uint64_t>(p[2] >> 1) << 15) |
           (uint64_t{p[3]} << 7) | (p[4] >> 1);
}

// The reverse of ReadTimestamp; the prefix fills the upper four bits: 2 for a PTS alone, 3 for a
// PTS that a DTS follows, 1 for that DTS.
void PutTimestamp(std::vector<uint8_t>& out, uint8_t prefix, uint64_t value) {
    out.push_back(static_cast<uint8_t>((prefix << 4) | ((value >> 29) & 0x0E) | 1));
    out.push_back(static_cast<uint8_t>(value >> 22));
    out.push_back(static_cast<uint8_t>(((value >> 14) & 0xFE) | 1));
    out.push_back(static_cast<uint8_t>(value >> 7));
    out.push_back(static_cast<uint8_t>(((value << 1) & 0xFE) | 1));
}

}  // namespace

ServiceRecorder::~ServiceRecorder() {
    if (file_ != nullptr)
        Stop();
}

bool ServiceRecorder::Start(const std::string& path, uint16_t videoPid, uint16_t audioPid, uint64_t failAfterBytes) {
    if (file_ != nullptr || path.empty())
        return false;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr)
        return false;
    // Set only once the file is open, so a failed Start leaves the path and counters of the
    // previous recording readable.
    path_ = path;
    video_ = Stream{videoPid, 0xE0, -1, {}};
    audio_ = Stream{audioPid, 0xC0, -1, {}};
    failAfter_ = failAfterBytes;
    lastTimestamp_ = 0;
    out_.clear();
    counters_ = Counters();
    return true;
}

void ServiceRecorder::FeedPacket(const uint8_t* packet) {
    if (file_ == nullptr || packet[0] != 0x47)
        return;
    // The PID is 13 bits wide: the low five of byte 1, then byte 2.
    const uint16_t pid = static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
    if (video_.pid != 0 && pid == video_.pid)
        FeedStream(video_, packet);
    else if (audio_.pid != 0 && pid == audio_.pid)
        FeedStream(audio_, packet);
}

void ServiceRecorder::FeedStream(Stream& stream, const uint8_t* packet) {
    const uint8_t control = (packet[3] >> 4) & 3;
    // The low control bit marks a payload. Packets without one do not advance the continuity
    // counter, so they must leave before the check below.
    if (!(control & 1))
        return;  // no payload
    const int cc = packet[3] & 0x0F;
    // The adaptation field announces a break in the counter; such a jump is no loss, and the PES
    // packet being collected is kept.
    const bool discontinuity = control == 3 && packet[4] > 0 && (packet[5] & 0x80);
    if (stream.lastCc >= 0 && !discontinuity) {
        if (cc == stream.lastCc)
            return;  // a repeated packet
        // The counter wraps at 16, so 0 follows 15. After a loss the stream stays empty, and its
        // packets are dropped until one starts a new PES packet.
        if (cc != ((stream.lastCc + 1) & 0x0F)) {
            ++counters_.ccErrors;
            stream.pes.clear();  // the packet being collected lost a piece
        }
    }
    stream.lastCc = cc;
    std::size_t offset = 4;
    if (control == 3)
        offset += 1 + packet[4];
    // The adaptation field can fill the packet: a length of 183 gives 4 + 1 + 183 = 188, leaving
    // no payload.
    if (offset >= kPacketSize)
        return;
    const bool unitStart = (packet[1] & 0x40) != 0;
    if (unitStart) {
        // A unit start is the sign that the previous PES packet is complete, so that one goes out
        // before its buffer is reused.
        WritePes(stream);
        stream.pes.assign(packet + offset, packet + kPacketSize);
    } else if (!stream.pes.empty()) {
        if (stream.pes.size() + (kPacketSize - offset) > kMaxPes) {
            ++counters_.overruns;
            stream.pes.clear();
            return;
        }
        stream.pes.insert(stream.pes.end(), packet + offset, packet + kPacketSize);
    }
}

// The collected packet, its payload cut into pieces, each under a pack
// header; the time stamps go with the first piece.
void ServiceRecorder::WritePes(Stream& stream) {
    std::vector<uint8_t>& pes = stream.pes;
    // Needs the start code, the marker bits 10 of the optional header and that whole header. An
    // empty buffer fails here too, which makes the call harmless at the first unit start and after
    // a loss.
    if (pes.size() < 9 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || (pes[6] & 0xC0) != 0x80 ||
        9u + pes[8] > pes.size()) {
        pes.clear();
        return;
    }
    const uint8_t flags = pes[7] >> 6;
    const bool hasPts = (flags & 2) && pes[8] >= 5;
    const bool hasDts = flags == 3 && pes[8] >= 10;
    const uint64_t pts = hasPts ? ReadTimestamp(&pes[9]) : 0;
    const uint64_t dts = hasDts ? ReadTimestamp(&pes[14]) : pts;
    std::size_t payloadEnd = pes.size();
    const std::size_t declared = (std::size_t{pes[4]} << 8) | pes[5];
    // The declared length counts from byte 6, and bytes beyond it are cut off. Zero means
    // unbounded, common for video, so everything collected is taken.
    if (declared != 0 && 6 + declared < payloadEnd)
        payloadEnd = 6 + declared;
    // Without this check the subtraction for left would wrap around to a huge size.
    if (payloadEnd < 9u + pes[8]) {
        pes.clear();  // a length shorter than its own header
        return;
    }
    const uint8_t* payload = pes.data() + 9 + pes[8];
    std::size_t left = payloadEnd - (9 + pes[8]);
    // The decoding time drives the clock, since data must arrive before it is decoded. A PES
    // packet without a time stamp keeps the previous clock.
    if (hasPts)
        lastTimestamp_ = dts;
    bool first = true;
    while (left > 0) {
        // A payload of 5000 bytes becomes pieces of 2015, 2015 and 970. With both time stamps a
        // full piece makes 14 + 19 + 2015 = 2048 bytes.
        const std::size_t piece = std::min(left, kPiecePayload);
        const bool stamps = first && hasPts;
        const uint8_t headerData = stamps ? (hasDts ? 10 : 5) : 0;
        PutPackHeader();
        std::vector<uint8_t> header = {0x00, 0x00, 0x01, stream.streamId};
        // Counts what follows the length field: three flag and size bytes, the time stamps and the
        // piece. At most 3 + 10 + 2015 = 2028, so 16 bits suffice.
        const std::size_t length = 3 + headerData + piece;
        header.push_back(static_cast<uint8_t>(length >> 8));
        header.push_back(static_cast<uint8_t>(length));
        header.push_back(0x81);
        header.push_back(stamps ? (hasDts ? 0xC0 : 0x80) : 0x00);
        header.push_back(headerData);
        if (stamps) {
            PutTimestamp(header, hasDts ? 3 : 2, pts);
            if (hasDts)
                PutTimestamp(header, 1, dts);
        }
        Put(header.data(), header.size());
        Put(payload, piece);
        payload += piece;
        left -= piece;
        first = false;
    }
    pes.clear();
}

// The clock reference runs half a second before the time stamps.
void ServiceRecorder::PutPackHeader() {
    // 45000 ticks of the 90 kHz clock are half a second; early time stamps give 0 instead of
    // wrapping below it.
    const uint64_t scr = lastTimestamp_ > 45000 ? lastTimestamp_ - 45000 : 0;
    const uint32_t muxRate = 25200;  // 10.08 Mbit/s in units of 50 bytes/s
    const uint8_t pack[14] = {
        0x00, 0x00, 0x01, 0xBA,
        static_cast<uint8_t>(0x44 | ((scr >> 27) & 0x38) | ((scr >> 28) & 0x03)),
        static_cast<uint8_t>(scr >> 20),
        static_cast<uint8_t>(((scr >> 12) & 0xF8) | 0x04 | ((scr >> 13) & 0x03)),
        static_cast<uint8_t>(scr >> 5),
        static_cast<uint8_t>(((scr << 3) & 0xF8) | 0x04),
        0x01,
        static_cast<uint8_t>(muxRate >> 14),
        static_cast<uint8_t>(muxRate >> 6),
        static_cast<uint8_t>(((muxRate << 2) & 0xFC) | 0x03),
        0xF8};
    Put(pack, sizeof pack);
}

void ServiceRecorder::Put(const uint8_t* bytes, std::size_t count) { out_.insert(out_.end(), bytes, bytes + count); }

void ServiceRecorder::Flush() {
    if (file_ == nullptr || out_.empty())
        return;
    std::size_t count = out_.size();
    // After a failure nothing more is written, but out_ is still emptied, so memory stays bounded
    // while the recording runs on.
    if (counters_.writeFailed) {
        count = 0;
    } else if (failAfter_ != 0 && counters_.bytes + count > failAfter_) {
        // With a limit of 1000, 900 bytes written and 300 waiting, the first 100 still go out.
        count = static_cast<std::size_t>(failAfter_ - counters_.bytes);
        counters_.writeFailed = true;
    }
    const std::size_t written = count == 0 ? 0 : std::fwrite(out_.data(), 1, count, file_);
    if (written != count || std::fflush(file_) != 0)
        counters_.writeFailed = true;
    counters_.bytes += written;
    out_.clear();
}

ServiceRecorder::Counters ServiceRecorder::Stop() {
    if (file_ == nullptr)
        return counters_;
    // No further unit start will come, so the PES packets still being collected are written now,
    // before the end code.
    WritePes(video_);
    WritePes(audio_);
    // A recording that produced nothing stays an empty file, without an end code.
    if (counters_.bytes + out_.size() > 0)
        Put(kProgramEnd, sizeof kProgramEnd);
    Flush();
    if (std::fclose(file_) != 0)
        counters_.writeFailed = true;
    file_ = nullptr;
    return counters_;
}

std::string ServiceRecorder::EndLine(const std::string& path, const Counters& counters) {
    char line[64 + 260 + 96];
    std::snprintf(line, sizeof line, "sim record end: %s bytes=%llu cc_errors=%llu overruns=%llu write_failed=%d",
                  path.c_str(), static_cast<unsigned long long>(counters.bytes),
                  static_cast<unsigned long long>(counters.ccErrors),
                  static_cast<unsigned long long>(counters.overruns), counters.writeFailed ? 1 : 0);
    return line;
}
