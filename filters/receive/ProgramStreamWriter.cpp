/*
 * Turns whole PES packets into a recording file, passed through in raw mode or rebuilt as a
 * program stream. WritePacket parses a packet, Repack learns a packet size from audio and hands
 * the packet to PackVideo or PackAudio, and these emit headers and payload through Put. Put only
 * appends to m_out and advances m_written, from which PutPackHeader derives its clock, so bytes
 * must be put in file order; FlushOutput does the disk writes. Repacked output begins with a video
 * packet that has a sequence header and a PTS, once audio has given the packet size, and that PTS
 * is the base for later time stamps.
 */
#include "filters/receive/ProgramStreamWriter.h"

#include <atomic>

namespace {

// The writer's output goes to the file in blocks of about this size.
constexpr size_t kOutputBlock = 0x100000;
// Moved time stamps start a third of a second after the first picture.
constexpr uint32_t kPtsOffset = 30000;
// Packet size learnt from the audio once it reaches this.
constexpr uint32_t kMinPacketSize = 100;
// Bytes of a PES header from the length field on: flags, header length and
// ten bytes of time stamps or stuffing.
constexpr uint32_t kPesHeaderAfterLength = 13;
constexpr uint32_t kMaxPesLength = 0xFFFF;

// Rate bound 25200, audio bound 1, CSPS; audio and video lock, video bound
// 1; buffer bounds of all video, all audio, private streams 1 and 2.
constexpr uint8_t kSystemHeader[24] = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4,
                                       0xE1, 0x05, 0xE1, 0xFF, 0xB9, 0xE0, 0xE8, 0xB8,
                                       0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
// Presentation control (length 980, sub-stream 0) and data search (length
// 1018, sub-stream 1) packets of the navigation pack; their bodies are zero.
constexpr uint8_t kPresentationControl[7] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00};
// The length 980 less the sub-stream byte, which kPresentationControl already holds.
constexpr size_t kPresentationControlZeros = 979;
constexpr uint8_t kDataSearch[7] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01};
constexpr size_t kDataSearchZeros = 1017;
constexpr uint8_t kZeros[1024] = {};
constexpr uint8_t kPaddingHeader[6] = {0x00, 0x00, 0x01, 0xBE, 0x00, 0x00};
constexpr uint8_t kProgramEnd[4] = {0x00, 0x00, 0x01, 0xB9};
constexpr size_t kSectorSize = 2048;
constexpr size_t kPaddingFromSectorOffset = 7;

constexpr uint8_t kPtsAndDtsPrefix = 0x3;
constexpr uint8_t kDtsPrefix = 0x1;
constexpr uint8_t kPtsOnlyPrefix = 0x2;

// One recording per process, as the recording's state once was module-wide.
std::atomic<bool> g_recordingOpen{false};

bool IsVideo(uint8_t id) { return id >= 0xE0 && id <= 0xEF; }
bool IsMpegAudio(uint8_t id) { return id >= 0xC0 && id <= 0xDF; }
bool IsAc3(uint8_t id) { return id == 0xBD; }

// Joins the 33-bit time stamp from its five bytes, shifting out the marker bits, and keeps the low
// 32 bits. Bytes 21 00 05 BF 21 give 65536 + 24448 + 16 = 90000, one second. Losing the top bit is
// harmless to callers that only use differences modulo 2^32.
uint32_t ReadTimestamp(const uint8_t* p) {
    const uint64_t value = (uint64_t{(p[0] >> 1) & 0x07u} << 30) | (uint64_t{p[1]} << 22) |
                           (uint64_t{p[2]} >> 1 << 15) | (uint64_t{p[3]} << 7) | (p[4] >> 1u);
    return static_cast<uint32_t>(value);
}

// A payload that begins with a sequence header: 00 00 01 ending within the
// first 9 bytes, followed by B3.
bool BeginsWithSequenceHeader(const uint8_t* payload, size_t length) {
    // i runs to 6 at most, so the 01 is at index 8 or before and the B3 at index 9 or before; the
    // second condition keeps short payloads from being read past their end.
    for (size_t i = 0; i + 2 <= 8 && i + 3 < length; ++i) {
        if (payload[i] == 0x00 && payload[i + 1] == 0x00 && payload[i + 2] == 0x01 && payload[i + 3] == 0xB3)
            return true;
    }
    return false;
}

}  // namespace

// View of one parsed packet. payload points into the caller's bytes, so a Pes must not outlive the
// WritePacket call that made it.
struct ProgramStreamWriter::Pes {
    uint8_t streamId = 0;
    size_t length = 0;          // bytes collected, start code included
    uint32_t declaredLength = 0;
    bool hasPts = false;
    bool hasDts = false;
    uint32_t pts = 0;           // low 32 bits
    uint32_t dts = 0;
    const uint8_t* payload = nullptr;
    size_t payloadLength = 0;

    // False when the bytes are no MPEG-2 PES packet.
    bool Parse(const uint8_t* p, size_t n) {
        // Nine bytes are the fixed part of the header, up to and including the header length. The
        // top bits 10 of byte 6 mark an MPEG-2 header.
        if (n < 9 || p[0] != 0x00 || p[1] != 0x00 || p[2] != 0x01 || (p[6] & 0xC0) != 0x80)
            return false;
        const size_t headerLength = p[8];
        if (9 + headerLength > n)
            return false;
        streamId = p[3];
        length = n;
        declaredLength = (uint32_t{p[4]} << 8) | p[5];
        const uint8_t flags = p[7] >> 6;
        // A flag alone is not enough: the header must also be long enough to hold the 5 bytes of a
        // PTS, or 10 for PTS and DTS, or payload would be read as a time stamp.
        hasPts = (flags & 0x2) && headerLength >= 5;
        hasDts = flags == 0x3 && headerLength >= 10;
        pts = hasPts ? ReadTimestamp(p + 9) : 0;
        dts = hasDts ? ReadTimestamp(p + 14) : 0;
        payload = p + 9 + headerLength;
        payloadLength = n - 9 - headerLength;
        return true;
    }
};

ProgramStreamWriter::~ProgramStreamWriter() {
    // A recording left open must be closed here, as Close also gives up g_recordingOpen; otherwise
    // no later Open in this process would succeed.
    if (m_file)
        Close();
}

int ProgramStreamWriter::Open(const char* path, int raw) {
    if (m_file)
        return -1;
    bool expected = false;
    // Claims the process-wide slot in one atomic step, so of two writers opening at once only one
    // goes on. Each later way out must release it: the failed fopen below, or Close.
    if (!g_recordingOpen.compare_exchange_strong(expected, true))
        return -1;
    m_file = std::fopen(path, "wb");
    if (!m_file) {
        g_recordingOpen.store(false);
        return -1;
    }
    // The writer keeps its own blocks; the stream needs none of its own.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    m_raw = raw != 0;
    m_written = 0;
    m_basePts = 0;
    m_packetSize = 0;
    m_audioSync = true;
    m_headerBlockDue = true;
    m_failure = Failure::None;
    m_counters = Counters();
    m_out.clear();
    // Less than one block is waiting when a packet arrives, so a block plus the largest video
    // packet is about the most m_out has to hold.
    m_out.reserve(kOutputBlock + PesPacketSplitter::kVideoCapacity);
    return 0;
}

int ProgramStreamWriter::Close() {
    if (!m_file)
        return -1;
    // Taken before the end code is put, because Put raises m_written and an empty recording would
    // then count as one with data.
    const bool wroteData = m_written > 0;
    if (wroteData && m_failure == Failure::None)
        Put(kProgramEnd, sizeof kProgramEnd);
    if (m_failure == Failure::None)
        FlushOutput();
    // fclose runs even after a failed write, to free the handle, but an earlier failure is kept as
    // the reason.
    if (std::fclose(m_file) != 0 && m_failure == Failure::None)
        m_failure = Failure::Close;
    m_file = nullptr;
    m_raw = false;
    m_out.clear();
    g_recordingOpen.store(false);
    return wroteData ? 0 : -1;
}

// Malformed or dropped packets are counted and still return true; false comes only from a closed
// writer or a failed write. As output is buffered, a write failure shows up with the packet that
// fills the block, not with the one whose bytes were lost.
bool ProgramStreamWriter::WritePacket(const uint8_t* packet, size_t length) {
    if (!m_file || m_failure != Failure::None)
        return false;
    if (m_raw) {
        Put(packet, length);
    } else {
        Pes pes;
        if (pes.Parse(packet, length))
            Repack(pes);
        else
            ++m_counters.malformed;
    }
    if (m_out.size() >= kOutputBlock)
        return FlushOutput();
    return true;
}

bool ProgramStreamWriter::Repack(const Pes& pes) {
    // Runs before the time base is known, so even audio that PackAudio then drops teaches the
    // size. An audio packet of 2028 bytes gives 2025. Once the size has reached the minimum it
    // stays fixed for the recording.
    if (m_packetSize < kMinPacketSize && (IsMpegAudio(pes.streamId) || IsAc3(pes.streamId))) {
        // The packet's length after its start code, plus 1; a PES length
        // field cannot tell more than 0xFFFF.
        const size_t size = pes.length - 3;
        m_packetSize = static_cast<uint32_t>(size < kMaxPesLength ? size : kMaxPesLength);
    }
    if (IsVideo(pes.streamId))
        return PackVideo(pes);
    return PackAudio(pes);
}

bool ProgramStreamWriter::PackVideo(const Pes& pes) {
    const bool sequence = BeginsWithSequenceHeader(pes.payload, pes.payloadLength);
    if (m_basePts == 0) {
        // A PTS of 0 cannot become the base, because 0 in m_basePts means that there is none. The
        // size is needed too, since the piece capacity below is derived from it.
        if (m_packetSize <= kMinPacketSize || !sequence || !pes.hasPts || pes.pts == 0) {
            ++m_counters.beforeBase;
            return true;
        }
        m_basePts = pes.pts;
    }
    auto moved = [this](bool present, uint32_t value) -> uint32_t {
        // The unsigned sum wraps and the cast makes it signed, so a wrap of the 32-bit clock does
        // no harm. With base 900000, a PTS of 903600 becomes 33600, while 860000 gives -10000 and
        // is returned as 0, which PutPesHeader takes as no time stamp.
        const int32_t shifted = static_cast<int32_t>(value + kPtsOffset - m_basePts);
        return present && shifted > 0 ? static_cast<uint32_t>(shifted) : 0;
    };
    const uint32_t pts = moved(pes.hasPts, pes.pts);
    const uint32_t dts = moved(pes.hasDts, pes.dts);

    if (m_headerBlockDue && sequence) {
        PutHeaderBlock();
        m_headerBlockDue = false;
    }
    ++m_counters.videoPackets;

    // Cannot underflow, as the base is only set with a size above 100. With size 2025 a piece
    // holds 2012 bytes, so a payload of 5000 is cut into 2012, 2012 and 976.
    const size_t pieceCapacity = m_packetSize - kPesHeaderAfterLength;
    const uint8_t* payload = pes.payload;
    size_t left = pes.payloadLength;
    if (left <= pieceCapacity) {
        PutPackHeader();
        if (sequence)
            PutSystemHeader();
        PutPesHeader(0xE0, static_cast<uint16_t>(left + kPesHeaderAfterLength), pts, dts);
        Put(payload, left);
        return true;
    }
    bool first = true;
    while (left > 0) {
        const size_t piece = left < pieceCapacity ? left : pieceCapacity;
        PutPackHeader();
        // Only the first piece carries the time stamps, since the pieces continue the same source
        // packet.
        PutPesHeader(0xE0, static_cast<uint16_t>(piece + kPesHeaderAfterLength), first ? pts : 0,
                     first ? dts : 0);
        Put(payload, piece);
        payload += piece;
        left -= piece;
        first = false;
    }
    return true;
}

bool ProgramStreamWriter::PackAudio(const Pes& pes) {
    if (m_basePts == 0) {
        ++m_counters.beforeBase;
        return true;
    }
    // The length field does not count the 6 bytes up to its own end, so a declared 2012 needs 2018
    // collected bytes. A declared 0 means the length is left open and cannot be checked.
    if (pes.declaredLength != 0 && pes.length != pes.declaredLength + 6) {
        ++m_counters.incompleteAudio;
        return true;
    }
    const int32_t shifted = static_cast<int32_t>(pes.pts + kPtsOffset - m_basePts);
    const uint32_t pts = pes.hasPts && shifted > 0 ? static_cast<uint32_t>(shifted) : 0;
    const uint8_t* payload = pes.payload;
    size_t length = pes.payloadLength;

    if (IsMpegAudio(pes.streamId)) {
        if (m_audioSync) {
            // Drops what precedes the first FF FC so that the audio starts on a frame. If the pair
            // is not found, the payload is written whole and the search goes on in the next
            // packet.
            for (size_t i = 0; i + 1 < length; ++i) {
                if (payload[i] == 0xFF && payload[i + 1] == 0xFC) {
                    payload += i;
                    length -= i;
                    m_audioSync = false;
                    break;
                }
            }
        }
        if (length + kPesHeaderAfterLength > kMaxPesLength) {
            ++m_counters.tooLong;
            return true;
        }
        ++m_counters.audioPackets;
        PutPackHeader();
        PutPesHeader(0xC0, static_cast<uint16_t>(length + kPesHeaderAfterLength), pts, 0);
        Put(payload, length);
        return true;
    }

    constexpr size_t kSubstreamHeader = 4;
    if (length + kPesHeaderAfterLength + kSubstreamHeader > kMaxPesLength) {
        ++m_counters.tooLong;
        return true;
    }
    unsigned frames = 0;
    size_t firstFrame = 0;
    // Counts the AC-3 sync words for the sub-stream header. The pointer to the first one is
    // counted from 1: offset 0 gives 1, offset 300 gives 301, stored as 01 2D, and 0 means no
    // frame begins here.
    for (size_t i = 0; i + 1 < length; ++i) {
        if (payload[i] == 0x0B && payload[i + 1] == 0x77) {
            if (frames == 0)
                firstFrame = i + 1;
            ++frames;
        }
    }
    ++m_counters.audioPackets;
    PutPackHeader();
    PutPesHeader(0xBD, static_cast<uint16_t>(length + kPesHeaderAfterLength + kSubstreamHeader), pts, 0);
    PutByte(0x80);
    PutByte(static_cast<uint8_t>(frames));
    PutByte(static_cast<uint8_t>(firstFrame >> 8));
    PutByte(static_cast<uint8_t>(firstFrame));
    Put(payload, length);
    return true;
}

// SCR: the arrival of the end of the SCR field at the mux rate of 1,260,000
// bytes/s, counted from the start of the file.
void ProgramStreamWriter::PutPackHeader() {
    // Must be read before the header is put. The SCR field ends 10 bytes into the pack, and 1800 /
    // 25200 is 1/14 tick of the 90 kHz clock per byte: at offset 126000 the result is 126010 / 14,
    // cut to 9000, or 0.1 s.
    const double ticks = static_cast<double>(m_written + 10) * (1.0 / 25200) * 1800;
    const uint32_t scr = static_cast<uint32_t>(static_cast<uint64_t>(ticks));
    // The SCR bits are spread around marker bits, with bit 32 and the extension left 0. 01 89 C3
    // is the mux rate 25200 shifted left by 2 with two marker bits set, and F8 announces no
    // stuffing.
    const uint8_t header[14] = {
        0x00, 0x00, 0x01, 0xBA,
        static_cast<uint8_t>(0x44 | ((scr >> 27) & 0x18) | ((scr >> 28) & 0x03)),
        static_cast<uint8_t>(scr >> 20),
        static_cast<uint8_t>(((scr >> 12) & 0xF8) | 0x04 | ((scr >> 13) & 0x03)),
        static_cast<uint8_t>(scr >> 5),
        static_cast<uint8_t>(((scr << 3) & 0xF8) | 0x04),
        0x01,
        0x01, 0x89, 0xC3, 0xF8,
    };
    Put(header, sizeof header);
}

void ProgramStreamWriter::PutSystemHeader() {
    Put(kSystemHeader, sizeof kSystemHeader);
}

// The pack header (14), system header (24) and the two navigation packets (986 and 1024) add up to
// exactly one 2048-byte sector.
void ProgramStreamWriter::PutHeaderBlock() {
    if (m_written % kSectorSize >= kPaddingFromSectorOffset)
        Put(kPaddingHeader, sizeof kPaddingHeader);
    PutPackHeader();
    PutSystemHeader();
    Put(kPresentationControl, sizeof kPresentationControl);
    Put(kZeros, kPresentationControlZeros);
    Put(kDataSearch, sizeof kDataSearch);
    Put(kZeros, kDataSearchZeros);
}

// The header is 19 bytes whatever time stamps it has, unused ones staying FF stuffing; this is why
// callers can add a fixed 13 to the payload size for length. A DTS is written only together with a
// PTS.
void ProgramStreamWriter::PutPesHeader(uint8_t streamId, uint16_t length, uint32_t pts, uint32_t dts) {
    uint8_t header[19] = {0x00, 0x00, 0x01, streamId, static_cast<uint8_t>(length >> 8),
                          static_cast<uint8_t>(length), 0x81, 0x00, 0x0A};
    auto timestamp = [&header](size_t at, uint8_t prefix, uint32_t value) {
        // Reverse of ReadTimestamp, with bit 32 as 0 and the marker bits set. A lone PTS of 30000
        // becomes 21 00 01 EA 61.
        header[at] = static_cast<uint8_t>((prefix << 4) | ((value >> 29) & 0x0E) | 0x01);
        header[at + 1] = static_cast<uint8_t>(value >> 22);
        header[at + 2] = static_cast<uint8_t>(((value >> 14) & 0xFE) | 0x01);
        header[at + 3] = static_cast<uint8_t>(value >> 7);
        header[at + 4] = static_cast<uint8_t>(((value << 1) & 0xFE) | 0x01);
    };
    for (size_t i = 9; i < sizeof header; ++i)
        header[i] = 0xFF;
    if (pts != 0 && dts != 0) {
        header[7] = 0xC0;
        timestamp(9, kPtsAndDtsPrefix, pts);
        timestamp(14, kDtsPrefix, dts);
    } else if (pts != 0) {
        header[7] = 0x80;
        timestamp(9, kPtsOnlyPrefix, pts);
    }
    Put(header, sizeof header);
}

void ProgramStreamWriter::Put(const uint8_t* bytes, size_t count) {
    m_out.insert(m_out.end(), bytes, bytes + count);
    m_written += count;
}

bool ProgramStreamWriter::FlushOutput() {
    if (m_failure != Failure::None)
        return false;
    // A short write counts as failure. The block is dropped either way, and the failure stays set
    // until the next Open, so nothing is written after a gap.
    if (!m_out.empty() && std::fwrite(m_out.data(), 1, m_out.size(), m_file) != m_out.size())
        m_failure = Failure::Write;
    m_out.clear();
    return m_failure == Failure::None;
}
