// Writes the PES packets of a live recording to a file, either unchanged
// (raw) or repacked as an MPEG-2 program stream of the DVD kind: a pack
// header before every packet, a header block (system header and navigation
// pack) before the first picture, time stamps moved to start near 0, MPEG
// audio as stream 0xC0 and AC-3 as private stream 1 with the DVD sub-stream
// header. One recording runs at a time in a process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "filters/receive/PesPacketSplitter.h"

class ProgramStreamWriter : public PesPacketSink {
public:
    enum class Failure { None, Write, Close };

    struct Counters {
        uint64_t videoPackets = 0;    // packed (before splitting)
        uint64_t audioPackets = 0;
        uint64_t beforeBase = 0;      // dropped while no video time base was known
        uint64_t incompleteAudio = 0; // audio whose length disagrees with its header
        uint64_t malformed = 0;       // too short, or not an MPEG-2 PES header
        uint64_t tooLong = 0;         // repacked it would not fit a PES length field
    };

    ProgramStreamWriter() = default;
    ~ProgramStreamWriter() override;
    ProgramStreamWriter(const ProgramStreamWriter&) = delete;
    ProgramStreamWriter& operator=(const ProgramStreamWriter&) = delete;

    // Starts a recording into a new file: 0, or -1 when the file cannot be
    // created or another recording of this process is open. raw non-zero:
    // packets are written unchanged.
    int Open(const char* path, int raw);
    // Ends the recording with the program end code when anything was
    // written and closes the file: 0 when data had been written, else -1.
    // GetFailure tells whether writing or closing failed.
    int Close();
    bool IsOpen() const { return m_file != nullptr; }

    // One whole PES packet from the splitter; false when writing failed (the
    // recording is useless from then on).
    bool WritePacket(const uint8_t* packet, size_t length) override;

    Failure GetFailure() const { return m_failure; }
    const Counters& GetCounters() const { return m_counters; }
    uint64_t BytesWritten() const { return m_written; }

private:
    struct Pes;

    bool Repack(const Pes& pes);
    bool PackVideo(const Pes& pes);
    bool PackAudio(const Pes& pes);

    void PutPackHeader();
    void PutSystemHeader();
    void PutHeaderBlock();
    void PutPesHeader(uint8_t streamId, uint16_t length, uint32_t pts, uint32_t dts);
    void Put(const uint8_t* bytes, size_t count);
    void PutByte(uint8_t byte) { Put(&byte, 1); }
    bool FlushOutput();

    FILE* m_file = nullptr;
    bool m_raw = false;
    uint64_t m_written = 0;       // bytes written; drives the SCR
    uint32_t m_basePts = 0;       // first video PTS accepted; 0: none yet
    uint32_t m_packetSize = 0;    // PES length of full video packets, learnt from audio
    bool m_audioSync = true;      // the first audio frame sync is still to be found
    bool m_headerBlockDue = true; // before the first picture of the recording
    Failure m_failure = Failure::None;
    std::vector<uint8_t> m_out;   // written in large blocks
    Counters m_counters;
};
