/*
 * Cuts the input into 188-byte transport packets and collects the payloads of the wanted PIDs, one
 * buffer per PID. A unit start on a PID moves its finished buffer to the output and begins a new
 * one. The end of a PES packet thus shows only at the next start, so Finish must follow the last
 * Feed.
 */
#include "filters/receive/tests/TsPesExtractor.h"

#include <algorithm>
#include <cstring>

namespace rcvtest {

TsPesExtractor::TsPesExtractor(std::vector<uint16_t> pids) {
    for (uint16_t pid : pids) {
        Stream stream;
        stream.pid = pid;
        stream.pes.reserve(1 << 20);
        m_streams.push_back(std::move(stream));
    }
}

void TsPesExtractor::Feed(const uint8_t* ts, size_t size, std::vector<uint8_t>& out) {
    const uint8_t* end = ts + size;
    // A packet cut by the previous call is completed first; a call too short to fill it only adds
    // to it.
    if (m_partialSize > 0) {
        const size_t take = std::min(size, sizeof m_partial - m_partialSize);
        std::memcpy(m_partial + m_partialSize, ts, take);
        m_partialSize += take;
        ts += take;
        if (m_partialSize < sizeof m_partial)
            return;
        Packet(m_partial, out);
        m_partialSize = 0;
    }
    for (; end - ts >= 188; ts += 188)
        Packet(ts, out);
    std::memcpy(m_partial, ts, end - ts);
    m_partialSize = end - ts;
}

void TsPesExtractor::Packet(const uint8_t* p, std::vector<uint8_t>& out) {
    if (p[0] != 0x47 || !(p[3] & 0x10))
        return;
    const uint16_t pid = static_cast<uint16_t>(((p[1] & 0x1F) << 8) | p[2]);
    Stream* stream = nullptr;
    for (Stream& candidate : m_streams) {
        if (candidate.pid == pid)
            stream = &candidate;
    }
    // Payload begins after the 4-byte header and any adaptation field: with p[4] = 7 the offset is
    // 4 + 1 + 7 = 12.
    size_t offset = 4;
    if (p[3] & 0x20)
        offset += 1 + p[4];
    if (!stream || offset >= 188)
        return;
    if (p[1] & 0x40) {
        if (stream->started) {
            out.insert(out.end(), stream->pes.begin(), stream->pes.end());
            ++m_packets;
        }
        stream->pes.clear();
        stream->started = true;
    }
    // Payload ahead of a PID's first unit start is dropped, as its PES packet has no beginning.
    if (stream->started)
        stream->pes.insert(stream->pes.end(), p + offset, p + 188);
}

void TsPesExtractor::Finish(std::vector<uint8_t>& out) {
    for (Stream& stream : m_streams) {
        if (stream.started && !stream.pes.empty()) {
            out.insert(out.end(), stream.pes.begin(), stream.pes.end());
            ++m_packets;
        }
        stream.pes.clear();
        stream.started = false;
    }
}

}  // namespace rcvtest
