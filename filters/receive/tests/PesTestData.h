// PES packets and program-stream walking for the recorder's tests, written
// from the MPEG-2 layouts independently of the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rcvtest {

using Bytes = std::vector<uint8_t>;

// An MPEG-2 PES packet; declaredLength is its PES_packet_length field, by
// default the real one.
Bytes MakePes(uint8_t streamId, std::optional<uint64_t> pts, std::optional<uint64_t> dts, const Bytes& payload,
              std::optional<uint16_t> declaredLength = std::nullopt);
// A video payload that begins with a sequence header, size bytes long.
Bytes SequencePayload(size_t size, uint8_t fill = 0x11);
Bytes Filled(size_t size, uint8_t fill);
void Append(Bytes& to, const Bytes& more);

// The 5-byte time stamp with its 4-bit prefix.
Bytes Timestamp(uint8_t prefix, uint32_t value);

// One pack or packet of a program stream as read back.
struct PsItem {
    uint8_t code = 0;             // 0xBA pack, 0xBB system header, else a stream id; 0xB9 end
    size_t offset = 0;
    uint64_t scr = 0;             // packs
    uint16_t pesLength = 0;       // packets
    std::optional<uint32_t> pts;  // packets
    std::optional<uint32_t> dts;
    Bytes payload;                // packets: the bytes after the header
};

// Walks a program stream item by item; false (with a reason) at the first
// thing that does not follow the layout.
bool WalkProgramStream(const Bytes& stream, std::vector<PsItem>& items, std::string& error);

// A recorded program stream for trick play: pictures ('I' intra, 'P'
// other) of an MPEG-2 video stream in video PES packets with pack headers
// and audio packets between them, and 'a' for 64 KiB of audio packets only.
// aligned: every picture starts a PES packet (broadcast style); otherwise
// the video is cut into packets regardless of pictures (disc style, never
// at a picture start).
struct Recording {
    Bytes file;
    std::vector<Bytes> intraPictures;  // stream order
    std::vector<size_t> intraOffsets;  // file offset of each one's start code
};
Recording MakeRecording(const std::string& kinds, size_t intraSize, size_t otherSize, bool aligned);

Bytes ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const Bytes& bytes);
std::string TempPath(const std::string& name);

// A file that takes writes until Break and fails them after it: the client
// end of a pipe whose server goes away (Windows), or natively /dev/full,
// where every write fails for want of space.
class FailingWriteTarget {
public:
    FailingWriteTarget();
    ~FailingWriteTarget();
    FailingWriteTarget(const FailingWriteTarget&) = delete;
    FailingWriteTarget& operator=(const FailingWriteTarget&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& Path() const { return m_path; }
    void Break();

private:
    std::string m_path;
#ifdef _WIN32
    void* m_server = nullptr;
#endif
    bool m_ready = false;
};

}  // namespace rcvtest
