// The teletext decoder of the stand-ins: TS packets of one teletext PID in,
// whole pages out as page files (lumarq/TeletextPageFile.h). PES packets of
// EBU data units carry the VBI lines; each line's Hamming 8/4 address gives
// magazine and row; a page starts with its header row and ends at the next
// header of its magazine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "lumarq/TeletextPageFile.h"

namespace sim {

// Hamming 8/4 decoding with single-bit correction; -1 for two errors or more.
int DecodeHamming84(uint8_t code);

struct CompletedPage {
    int page = 0;     // 100 to 899
    int subPage = 0;  // 0 to 99
    std::array<uint8_t, lumarq::ttx::kPageFileSize> bytes{};
};

struct TeletextCollectorCounts {
    uint64_t packets = 0;
    uint64_t continuityErrors = 0;
    uint64_t pesPackets = 0;
    uint64_t badPes = 0;
    uint64_t lines = 0;
    uint64_t hammingErrors = 0;
    uint64_t pages = 0;
};

class CTeletextPageCollector {
public:
    using PageSink = std::function<void(const CompletedPage&)>;
    CTeletextPageCollector(uint16_t pid, PageSink sink);

    // One 188-byte packet; packets of other PIDs are ignored.
    void AddPacket(const uint8_t* packet);
    const TeletextCollectorCounts& Counts() const { return m_counts; }

private:
    struct Magazine {
        bool active = false;
        int tensUnits = 0;
        int subCode = 0;
        uint8_t controlBits = 0;
        int nationalOption = 0;
        std::array<uint8_t, lumarq::ttx::kCells> cells{};
    };
    void FinishPes();
    void AddLine(const uint8_t* line);
    void Complete(int magazine);

    uint16_t m_pid;
    PageSink m_sink;
    int m_continuity = -1;
    bool m_inPes = false;
    std::vector<uint8_t> m_pes;
    Magazine m_magazines[8];
    TeletextCollectorCounts m_counts;
};

}  // namespace sim
