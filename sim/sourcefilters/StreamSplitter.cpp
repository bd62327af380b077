/*
 * Splits a stream that arrives in pieces of any size into video and audio units, and reports the
 * ends of subtitle display sets. Bytes are held until they reveal the container; then they go to
 * the transport demultiplexer, which calls back with sections and PES packets, or to the program
 * stream parser. Either way the first MPEG video and audio streams stay chosen until Restart, and
 * their packets pass through Deliver, which learns the format before handing them on. Subtitles
 * are followed in transport streams only. Detection and program stream parsing share one buffer of
 * pending bytes.
 */
#include "sim/sourcefilters/StreamSplitter.h"

#include <algorithm>

namespace sim {

namespace {

constexpr uint16_t kPatPid = 0x0000;
constexpr uint8_t kPackStart = 0xBA;
constexpr uint8_t kProgramEnd = 0xB9;
constexpr uint8_t kSystemHeader = 0xBB;
// Bytes looked at before the container is given up as unknown; the last
// few are kept in case a pattern starts there.
constexpr std::size_t kDetectLimit = 256 * 1024;
// Three packet lengths are enough to test every offset within one packet against all three sync
// bytes.
constexpr std::size_t kDetectKeep = 3 * kTransportPacketSize;
constexpr std::size_t kVideoProbeLimit = 64 * 1024;
constexpr std::size_t kAudioProbeLimit = 16 * 1024;

bool IsVideoStreamId(uint8_t id) { return id >= 0xE0 && id <= 0xEF; }
bool IsAudioStreamId(uint8_t id) { return id >= 0xC0 && id <= 0xDF; }
// MPEG-1 and MPEG-2 video; other codecs, such as H.264 with 0x1B, are not chosen.
bool IsMpegVideoStreamType(uint8_t type) { return type == 0x01 || type == 0x02; }

}  // namespace

StreamSplitter::StreamSplitter() {
    // The handlers capture this object's address, so it must not move while they are set.
    demux_.SetSectionHandler([this](uint16_t pid, const uint8_t* section, std::size_t size) {
        OnSection(pid, section, size);
    });
    demux_.SetPesHandler([this](uint16_t pid, const PesPacket& pes) { OnPes(pid, pes); });
    demux_.WatchSections(kPatPid);
}

// Learned formats, the subtitle selection and the counters survive a restart; container, tables
// and stream choices are found anew.
void StreamSplitter::Restart() {
    container_ = Container::Unknown;
    pending_.clear();
    demux_.UnwatchAll();
    demux_.Reset();
    demux_.WatchSections(kPatPid);
    pat_.reset();
    pmt_.reset();
    videoPid_ = 0;
    audioPid_ = 0;
    videoStreamId_ = 0;
    audioStreamId_ = 0;
    videoChosen_ = false;
    audioChosen_ = false;
    videoProbe_.clear();
    audioProbe_.clear();
    subtitles_.clear();
}

bool StreamSplitter::SelectSubtitle(uint16_t pid, uint16_t compositionPage) {
    const SubtitleStream wanted{pid, compositionPage};
    // Before the PMT arrives there is nothing to check against, so the choice is accepted. A
    // refused choice leaves the earlier one in force.
    if (pmt_) {
        const bool carried = std::any_of(subtitles_.begin(), subtitles_.end(), [&](const SubtitleStream& stream) {
            return stream.pid == pid && stream.compositionPage == compositionPage;
        });
        if (!carried)
            return false;
    }
    selectedSubtitle_ = wanted;
    return true;
}

bool StreamSplitter::IsFollowed(const SubtitleStream& stream) const {
    return !selectedSubtitle_ ||
           (selectedSubtitle_->pid == stream.pid && selectedSubtitle_->compositionPage == stream.compositionPage);
}

// A program stream has no PMT here to say what it carries, so both formats are required. In a
// transport stream only the chosen streams count: a PMT with audio alone is settled by the audio
// format.
bool StreamSplitter::StreamsKnown() const {
    if (container_ == Container::Program)
        return videoFormat_ && audioFormat_ && videoChosen_ && audioChosen_;
    return (videoChosen_ || audioChosen_) && (!videoChosen_ || videoFormat_) && (!audioChosen_ || audioFormat_);
}

void StreamSplitter::Feed(const uint8_t* data, std::size_t size) {
    switch (container_) {
    case Container::Transport:
        demux_.Feed(data, size);
        break;
    case Container::Program:
        FeedProgramStream(data, size);
        break;
    case Container::Unknown:
        Detect(data, size);
        break;
    }
}

void StreamSplitter::Detect(const uint8_t* data, std::size_t size) {
    pending_.insert(pending_.end(), data, data + size);
    const std::size_t span = 2 * kTransportPacketSize;
    for (std::size_t at = 0; at + span < pending_.size() && at < kTransportPacketSize; ++at) {
        // One 0x47 may be payload, so three are required, each a packet length apart. The strict
        // loop bound keeps the third one readable.
        if (pending_[at] == 0x47 && pending_[at + kTransportPacketSize] == 0x47 && pending_[at + span] == 0x47) {
            container_ = Container::Transport;
            std::vector<uint8_t> held;
            held.swap(pending_);
            demux_.Feed(held.data() + at, held.size() - at);
            return;
        }
    }
    for (std::size_t at = FindStartCode(pending_.data(), pending_.size(), 0); at + 4 <= pending_.size();
         at = FindStartCode(pending_.data(), pending_.size(), at + 1)) {
        if (pending_[at + 3] == kPackStart) {
            container_ = Container::Program;
            // The bytes are copied out and pending_ emptied first, because FeedProgramStream
            // appends its input to pending_; otherwise they would be there twice.
            std::vector<uint8_t> held(pending_.begin() + static_cast<std::ptrdiff_t>(at), pending_.end());
            pending_.clear();
            FeedProgramStream(held.data(), held.size());
            return;
        }
    }
    if (pending_.size() > kDetectLimit)
        pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(kDetectKeep));
}

void StreamSplitter::OnSection(uint16_t pid, const uint8_t* section, std::size_t size) {
    if (pid == kPatPid) {
        // Once a PMT is accepted, later PATs are ignored, so the program cannot change before
        // Restart.
        Pat pat;
        if (!ParsePat(section, size, pat) || pmt_)
            return;
        pat_ = pat;
        for (const PatProgram& program : pat.programs) {
            // Program number 0 names the network information PID, not a PMT.
            if (program.programNumber != 0)
                demux_.WatchSections(program.pid);
        }
        return;
    }
    Pmt pmt;
    if (pmt_ || !pat_ || !ParsePmt(section, size, pmt))
        return;
    // Programs may share a PMT PID, so the program number and the PID must match the same PAT
    // entry.
    const bool named = std::any_of(pat_->programs.begin(), pat_->programs.end(), [&](const PatProgram& program) {
        return program.programNumber == pmt.programNumber && program.pid == pid;
    });
    if (!named)
        return;
    pmt_ = pmt;
    for (const PatProgram& program : pat_->programs) {
        if (program.programNumber != 0)
            demux_.Unwatch(program.pid);
    }
    for (const PmtStream& stream : pmt.streams) {
        if (!videoChosen_ && IsMpegVideoStreamType(stream.streamType)) {
            videoPid_ = stream.pid;
            videoChosen_ = true;
            demux_.WatchPes(stream.pid);
        } else if (!audioChosen_ && IsMpegAudioStreamType(stream.streamType)) {
            audioPid_ = stream.pid;
            audioChosen_ = true;
            demux_.WatchPes(stream.pid);
        }
        // One PID may carry several pages: pages 1 and 2 give two entries with the same PID.
        for (const SubtitlingEntry& entry : stream.subtitles) {
            subtitles_.push_back({stream.pid, entry.compositionPage});
            demux_.WatchPes(stream.pid);
        }
    }
}

void StreamSplitter::OnPes(uint16_t pid, const PesPacket& pes) {
    // The chosen flags are tested too, because an unset PID is 0 and would otherwise look like a
    // real one.
    if (videoChosen_ && pid == videoPid_)
        Deliver(StreamKind::Video, pes);
    else if (audioChosen_ && pid == audioPid_)
        Deliver(StreamKind::Audio, pes);
    else
        OnSubtitlePes(pid, pes);
}

void StreamSplitter::OnSubtitlePes(uint16_t pid, const PesPacket& pes) {
    for (const SubtitleStream& stream : subtitles_) {
        if (stream.pid != pid || !IsFollowed(stream))
            continue;
        const int ends = CountDisplaySetEnds(pes.payload, pes.payloadSize, stream.compositionPage, subtitleCounters_);
        // The ends are counted before the handler is tested, so subtitleCounters_ advances even
        // without a handler.
        for (int i = 0; i < ends && onDisplaySet_; ++i)
            onDisplaySet_(pid);
    }
}

void StreamSplitter::FeedProgramStream(const uint8_t* data, std::size_t size) {
    pending_.insert(pending_.end(), data, data + size);
    std::size_t at = 0;
    for (;;) {
        const std::size_t start = FindStartCode(pending_.data(), pending_.size(), at);
        if (start == pending_.size()) {
            // A prefix may be cut by the end of the bytes: keep its first two.
            const std::size_t keep = std::min<std::size_t>(2, pending_.size() - at);
            psSkippedBytes_ += pending_.size() - at - keep;
            at = pending_.size() - keep;
            break;
        }
        psSkippedBytes_ += start - at;
        at = start;
        const std::size_t taken = TakeProgramStreamPacket(pending_.data() + at, pending_.size() - at);
        // Zero means the packet is incomplete: it stays in pending_ until more bytes arrive.
        if (taken == 0)
            break;
        at += taken;
    }
    // Erasing once after the loop keeps the packet pointers handed to the callbacks valid.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::size_t StreamSplitter::TakeProgramStreamPacket(const uint8_t* data, std::size_t size) {
    if (size < 6)
        return 0;
    const uint8_t code = data[3];
    if (code == kPackStart) {
        if (size < 14)
            return 0;
        // An MPEG-2 pack header has 14 bytes plus the stuffing counted in the low three bits of
        // byte 13: 0xFB gives 3, so 17 in all.
        if ((data[4] & 0xC0) == 0x40)
            return size < 14u + (data[13] & 0x07) ? 0 : 14u + (data[13] & 0x07);
        // An MPEG-1 pack header has a fixed 12 bytes.
        if ((data[4] & 0xF0) == 0x20)
            return 12;
        ++psBadPackets_;
        return 4;
    }
    if (code == kProgramEnd)
        return 4;
    if (code < kSystemHeader) {
        // A start code that does not begin a program-stream packet.
        ++psBadPackets_;
        return 3;
    }
    // The big-endian length counts the bytes after itself: 0x07 0xEC is 2028, so the packet takes
    // 2034.
    const std::size_t total = 6 + ((std::size_t{data[4]} << 8) | data[5]);
    if (size < total)
        return 0;
    // System headers, padding and private streams are stepped over whole.
    if (!IsVideoStreamId(code) && !IsAudioStreamId(code))
        return total;
    PesPacket pes;
    if (!ParsePesPacket(data, total, pes)) {
        ++psBadPackets_;
        return total;
    }
    if (IsVideoStreamId(code)) {
        // The first video id seen is kept; packets of other video ids are consumed but not
        // delivered.
        if (!videoChosen_) {
            videoChosen_ = true;
            videoStreamId_ = code;
        }
        if (code == videoStreamId_)
            Deliver(StreamKind::Video, pes);
    } else {
        if (!audioChosen_) {
            audioChosen_ = true;
            audioStreamId_ = code;
        }
        if (code == audioStreamId_)
            Deliver(StreamKind::Audio, pes);
    }
    return total;
}

void StreamSplitter::Deliver(StreamKind kind, const PesPacket& pes) {
    if (pes.payloadSize == 0)
        return;
    LearnFormat(kind, pes.payload, pes.payloadSize);
    if (!onUnit_)
        return;
    // The unit points into the packet's bytes without copying them, so a receiver that needs them
    // after the callback must copy them.
    ElementaryUnit unit;
    unit.data = pes.payload;
    unit.size = pes.payloadSize;
    unit.hasPts = pes.hasPts;
    unit.pts = pes.pts;
    unit.afterGap = pes.afterGap;
    onUnit_(kind, unit);
}

void StreamSplitter::LearnFormat(StreamKind kind, const uint8_t* data, std::size_t size) {
    if (kind == StreamKind::Video) {
        // Payloads are gathered because a header may be split between packets. The limit is
        // checked before appending, so the probe can pass it by one payload; after that the search
        // stops until Restart empties the probe.
        if (videoFormat_ || videoProbe_.size() >= kVideoProbeLimit)
            return;
        videoProbe_.insert(videoProbe_.end(), data, data + size);
        VideoSequence sequence;
        if (FindVideoSequence(videoProbe_.data(), videoProbe_.size(), sequence)) {
            videoFormat_ = sequence;
            videoProbe_.clear();
        }
        return;
    }
    if (audioFormat_ || audioProbe_.size() >= kAudioProbeLimit)
        return;
    audioProbe_.insert(audioProbe_.end(), data, data + size);
    MpegAudioFrame frame;
    if (FindMpegAudioFormat(audioProbe_.data(), audioProbe_.size(), frame)) {
        audioFormat_ = frame;
        audioProbe_.clear();
    }
}

}  // namespace sim
