// Cuts a live program stream into whole PES packets of video (stream ids
// 0xE0-0xEF) and audio (0xC0-0xDF, and private stream 1, 0xBD) for the
// recorder. A packet ends where the next PES start code begins; other start
// codes (pack and system headers, padding) stay inside the packet before
// them. Start codes are found wherever the read blocks happen to cut the
// stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PesPacketSink {
public:
    virtual ~PesPacketSink() = default;
    // One whole packet, start code included. False when it could not be
    // stored (the recording has to stop).
    virtual bool WritePacket(const uint8_t* packet, size_t length) = 0;
};

class PesPacketSplitter {
public:
    static constexpr size_t kVideoCapacity = 0x80000;
    static constexpr size_t kAudioCapacity = 0x20000;

    struct Counters {
        uint64_t videoPackets = 0;  // handed to the sink
        uint64_t audioPackets = 0;
        uint64_t oversizePackets = 0;  // longer than their buffer: dropped
    };

    PesPacketSplitter();

    // Forgets the packet being collected.
    void Clear();
    // Hands every packet that ends in these bytes to the sink; false as soon
    // as the sink fails.
    bool Feed(const uint8_t* data, size_t count, PesPacketSink& sink);
    // Hands the packet being collected to the sink (the recording ends).
    bool Flush(PesPacketSink& sink);

    const Counters& GetCounters() const { return m_counters; }

private:
    enum class Kind { None, Video, Audio };

    size_t NextStart(const uint8_t* data, size_t count, size_t from) const;
    bool PrefixBefore(const uint8_t* data, size_t x) const;
    void Append(const uint8_t* data, size_t count);
    bool EndPacket(size_t prefixBytesCollected, PesPacketSink& sink);
    void Remember(const uint8_t* data, size_t count);

    std::vector<uint8_t> m_video;
    std::vector<uint8_t> m_audio;
    size_t m_videoFill = 0;
    size_t m_audioFill = 0;
    Kind m_collecting = Kind::None;
    bool m_overflow = false;
    // The last three bytes of the stream, oldest first, for start codes cut
    // by the end of a block; m_seen counts how many are real.
    uint8_t m_tail[3] = {};
    size_t m_seen = 0;
    Counters m_counters;
};
