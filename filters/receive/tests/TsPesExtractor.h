// Takes the PES packets of some PIDs out of a transport stream, whole and in
// the order they end, as a live program-stream source hands them on. For
// the recorder's tests, the record tool and the bench.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rcvtest {

class TsPesExtractor {
public:
    explicit TsPesExtractor(std::vector<uint16_t> pids);

    // Appends to out every PES packet that these bytes complete; a packet
    // cut by the end of the bytes waits for the next call.
    void Feed(const uint8_t* ts, size_t size, std::vector<uint8_t>& out);
    // Appends the packets still being collected.
    void Finish(std::vector<uint8_t>& out);

    uint64_t Packets() const { return m_packets; }

private:
    struct Stream {
        uint16_t pid = 0;
        bool started = false;
        std::vector<uint8_t> pes;
    };
    void Packet(const uint8_t* p, std::vector<uint8_t>& out);

    std::vector<Stream> m_streams;
    uint8_t m_partial[188] = {};
    size_t m_partialSize = 0;
    uint64_t m_packets = 0;
};

}  // namespace rcvtest
