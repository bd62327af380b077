#include "filters/receive/PesPacketSplitter.h"

#include <cstring>

namespace {

bool IsVideo(uint8_t id) { return id >= 0xE0 && id <= 0xEF; }
bool IsAudio(uint8_t id) { return (id >= 0xC0 && id <= 0xDF) || id == 0xBD; }

}  // namespace

PesPacketSplitter::PesPacketSplitter() : m_video(kVideoCapacity), m_audio(kAudioCapacity) {}

void PesPacketSplitter::Clear() {
    m_videoFill = 0;
    m_audioFill = 0;
    m_collecting = Kind::None;
    m_overflow = false;
    m_seen = 0;
}

// Whether the three stream bytes before data[x] are 00 00 01; positions
// before the block come from the remembered tail.
bool PesPacketSplitter::PrefixBefore(const uint8_t* data, size_t x) const {
    static const uint8_t kPrefix[3] = {0x00, 0x00, 0x01};
    for (size_t k = 1; k <= 3; ++k) {
        uint8_t byte;
        if (x >= k) {
            byte = data[x - k];
        } else {
            const size_t back = k - x;  // 1: newest remembered byte
            if (back > m_seen)
                return false;
            byte = m_tail[3 - back];
        }
        if (byte != kPrefix[3 - k])
            return false;
    }
    return true;
}

// Index of the stream-id byte of the next PES start code at or after from,
// or count when there is none in the block.
size_t PesPacketSplitter::NextStart(const uint8_t* data, size_t count, size_t from) const {
    for (size_t x = from; x < 3 && x < count; ++x) {
        if (PrefixBefore(data, x) && (IsVideo(data[x]) || IsAudio(data[x])))
            return x;
    }
    // j: the 01 byte of the prefix, its stream id at j + 1.
    size_t j = (from > 3 ? from : 3) - 1;
    while (j + 1 < count) {
        const void* hit = std::memchr(data + j, 0x01, count - 1 - j);
        if (!hit)
            return count;
        j = static_cast<const uint8_t*>(hit) - data;
        const uint8_t id = data[j + 1];
        if (data[j - 1] == 0 && data[j - 2] == 0 && (IsVideo(id) || IsAudio(id)))
            return j + 1;
        ++j;
    }
    return count;
}

void PesPacketSplitter::Append(const uint8_t* data, size_t count) {
    if (m_collecting == Kind::None || m_overflow || count == 0)
        return;
    std::vector<uint8_t>& buffer = m_collecting == Kind::Video ? m_video : m_audio;
    size_t& fill = m_collecting == Kind::Video ? m_videoFill : m_audioFill;
    if (count > buffer.size() - fill) {
        m_overflow = true;
        return;
    }
    std::memcpy(buffer.data() + fill, data, count);
    fill += count;
}

// Ends the packet being collected, whose last prefixBytesCollected bytes
// already belong to the next start code.
bool PesPacketSplitter::EndPacket(size_t prefixBytesCollected, PesPacketSink& sink) {
    if (m_collecting == Kind::None)
        return true;
    const bool video = m_collecting == Kind::Video;
    size_t& fill = video ? m_videoFill : m_audioFill;
    const bool overflow = m_overflow;
    const size_t length = fill - (prefixBytesCollected < fill ? prefixBytesCollected : fill);
    m_collecting = Kind::None;
    m_overflow = false;
    fill = 0;
    if (overflow) {
        ++m_counters.oversizePackets;
        return true;
    }
    ++(video ? m_counters.videoPackets : m_counters.audioPackets);
    return sink.WritePacket(video ? m_video.data() : m_audio.data(), length);
}

void PesPacketSplitter::Remember(const uint8_t* data, size_t count) {
    for (size_t i = count > 3 ? count - 3 : 0; i < count; ++i) {
        m_tail[0] = m_tail[1];
        m_tail[1] = m_tail[2];
        m_tail[2] = data[i];
    }
    m_seen = m_seen + count > 3 ? 3 : m_seen + count;
}

bool PesPacketSplitter::Feed(const uint8_t* data, size_t count, PesPacketSink& sink) {
    size_t next = 0;  // first byte not yet collected
    bool ok = true;
    while (ok && next < count) {
        const size_t x = NextStart(data, count, next);
        if (x == count)
            break;
        // The prefix begins at x - 3; what of it came with earlier blocks
        // was collected into the packet that ends here.
        const size_t prefixStart = x >= 3 ? x - 3 : 0;
        Append(data + next, prefixStart > next ? prefixStart - next : 0);
        ok = EndPacket(x >= 3 ? 0 : 3 - x, sink);
        m_collecting = IsVideo(data[x]) ? Kind::Video : Kind::Audio;
        static const uint8_t kPrefix[3] = {0x00, 0x00, 0x01};
        Append(kPrefix, 3);
        Append(data + x, 1);
        next = x + 1;
    }
    if (ok)
        Append(data + next, count - next);
    Remember(data, count);
    return ok;
}

bool PesPacketSplitter::Flush(PesPacketSink& sink) {
    return EndPacket(0, sink);
}
