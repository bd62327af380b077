/*
 * Builds the PES packets, time stamps and recordings the tests feed in, and reads program streams
 * back for checking. MakePes and Timestamp encode single packets; WalkProgramStream and
 * ReadTimestamp undo that for the pack and packet layout. MakeRecording joins Picture, AddPacket
 * and AddAudio into a file image and notes where the intra pictures land in it. The file helpers
 * and FailingWriteTarget supply paths to write to, the latter one whose writes can be made to
 * fail.
 */
#include "filters/receive/tests/PesTestData.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "testsupport/TempFolder.h"

namespace rcvtest {

// Spreads the value over the five bytes as 3, 8, 7, 8 and 7 bits, with a marker bit of 1 closing
// bytes 0, 2 and 4. Bit 32 of the 33-bit field stays 0 because value has 32 bits. Prefix 2 with
// 90000 gives 21 00 05 BF 21.
Bytes Timestamp(uint8_t prefix, uint32_t value) {
    return {static_cast<uint8_t>((prefix << 4) | ((value >> 29) & 0x0E) | 1), static_cast<uint8_t>(value >> 22),
            static_cast<uint8_t>(((value >> 14) & 0xFE) | 1), static_cast<uint8_t>(value >> 7),
            static_cast<uint8_t>(((value << 1) & 0xFE) | 1)};
}

Bytes MakePes(uint8_t streamId, std::optional<uint64_t> pts, std::optional<uint64_t> dts, const Bytes& payload,
              std::optional<uint16_t> declaredLength) {
    Bytes header;
    uint8_t flags = 0;
    // The prefix tells the stamps apart: 2 for a PTS alone, 3 for a PTS with a DTS behind it, 1
    // for that DTS. A dts given without a pts is left out.
    if (pts && dts) {
        flags = 0xC0;
        Append(header, Timestamp(3, static_cast<uint32_t>(*pts)));
        Append(header, Timestamp(1, static_cast<uint32_t>(*dts)));
    } else if (pts) {
        flags = 0x80;
        Append(header, Timestamp(2, static_cast<uint32_t>(*pts)));
    }
    // The length field counts what follows it: 3 fixed bytes, the stamps and the payload. A PTS
    // and 100 payload bytes give 3 + 5 + 100 = 108, in a packet of 114 bytes.
    const size_t length = 3 + header.size() + payload.size();
    // A length above 65535 keeps its low 16 bits here, so packets that large are built with an
    // explicit declaredLength.
    const uint16_t declared = declaredLength ? *declaredLength : static_cast<uint16_t>(length);
    Bytes pes = {0x00, 0x00, 0x01, streamId, static_cast<uint8_t>(declared >> 8),
                 static_cast<uint8_t>(declared), 0x80, flags, static_cast<uint8_t>(header.size())};
    Append(pes, header);
    Append(pes, payload);
    return pes;
}

Bytes Filled(size_t size, uint8_t fill) { return Bytes(size, fill); }

// A size below 8 cuts the sequence header short.
Bytes SequencePayload(size_t size, uint8_t fill) {
    Bytes payload(size, fill);
    const uint8_t start[] = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x33};
    for (size_t i = 0; i < sizeof start && i < size; ++i)
        payload[i] = start[i];
    return payload;
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

namespace {

// Inverse of Timestamp; prefix and marker bits are masked out, not checked. The first byte is
// widened because its top bit moves to bit 32, which the cast then drops.
uint32_t ReadTimestamp(const uint8_t* p) {
    return static_cast<uint32_t>(((uint64_t{p[0]} & 0x0E) << 29) | (uint64_t{p[1]} << 22) |
                                 ((uint64_t{p[2]} & 0xFE) << 14) | (uint64_t{p[3]} << 7) | (p[4] >> 1));
}

}  // namespace

// Items are appended to the caller's list, and those read before an error stay in it. An empty
// stream is valid and adds nothing. An end code does not stop the walk.
bool WalkProgramStream(const Bytes& s, std::vector<PsItem>& items, std::string& error) {
    size_t at = 0;
    while (at < s.size()) {
        if (s.size() - at < 4 || s[at] != 0 || s[at + 1] != 0 || s[at + 2] != 1) {
            error = "no start code at " + std::to_string(at);
            return false;
        }
        PsItem item;
        item.code = s[at + 3];
        item.offset = at;
        if (item.code == 0xB9) {
            items.push_back(item);
            at += 4;
            continue;
        }
        if (item.code == 0xBA) {
            // Tests the leading bits 01 and the first marker bit. The low three bits of the last
            // byte count stuffing bytes; only packs with none are accepted, so a pack is 14 bytes
            // long.
            if (s.size() - at < 14 || (s[at + 4] & 0xC4) != 0x44 || (s[at + 13] & 0x07) != 0) {
                error = "bad pack header at " + std::to_string(at);
                return false;
            }
            const uint8_t* p = &s[at + 4];
            // Collects the 33-bit SCR base around its marker bits: 3 and 2 bits from the first
            // byte, 8, then 5 and 2, 8, and 5. The bytes 44 00 04 04 9C give 4 * 32 + 19 = 147.
            // The extension is not read.
            item.scr = ((uint64_t{p[0]} & 0x38) << 27) | ((uint64_t{p[0]} & 0x03) << 28) | (uint64_t{p[1]} << 20) |
                       ((uint64_t{p[2]} & 0xF8) << 12) | ((uint64_t{p[2]} & 0x03) << 13) | (uint64_t{p[3]} << 5) |
                       (p[4] >> 3);
            items.push_back(item);
            at += 14;
            continue;
        }
        if (s.size() - at < 6) {
            error = "cut packet at " + std::to_string(at);
            return false;
        }
        item.pesLength = static_cast<uint16_t>((s[at + 4] << 8) | s[at + 5]);
        const size_t end = at + 6 + item.pesLength;
        if (end > s.size()) {
            error = "packet runs past the end at " + std::to_string(at);
            return false;
        }
        size_t body = at + 6;
        // These three kinds have no flags or time stamps; their payload starts right behind the
        // length field.
        if (item.code != 0xBB && item.code != 0xBE && item.code != 0xBF) {
            // The upper flag bit announces a PTS, both bits a PTS and a DTS. The PTS takes five
            // bytes from offset 9, which puts the DTS at 14.
            const uint8_t flags = s[at + 7] >> 6;
            if (flags & 2)
                item.pts = ReadTimestamp(&s[at + 9]);
            if (flags == 3)
                item.dts = ReadTimestamp(&s[at + 14]);
            body = at + 9 + s[at + 8];
        }
        item.payload.assign(s.begin() + static_cast<std::ptrdiff_t>(body),
                            s.begin() + static_cast<std::ptrdiff_t>(end));
        items.push_back(item);
        at = end;
    }
    return true;
}

namespace {

const Bytes kPackHeader = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
constexpr size_t kVideoPiece = 2000;
constexpr size_t kAudioPayload = 400;

// The coding type sits in bits 3 to 5 of the sixth byte: 0x08 is type 1, intra, and 0x10 is type
// 2.
Bytes Picture(size_t index, bool intra, size_t size) {
    Bytes picture(size);
    const uint8_t header[] = {0x00, 0x00, 0x01, 0x00, static_cast<uint8_t>(0x40 | (index & 0x3F)),
                              static_cast<uint8_t>(intra ? 0x08 : 0x10)};
    // Filler bytes lie between 0x20 and 0xDF, so no start code can arise inside a picture. The
    // index shifts the pattern, which tells pictures apart.
    for (size_t i = 0; i < size; ++i)
        picture[i] = i < sizeof header ? header[i] : static_cast<uint8_t>(0x20 + (index * 7 + i * 13) % 0xC0);
    return picture;
}

// A packet without time stamps (header data length 0).
void AddPacket(Bytes& file, uint8_t id, const uint8_t* payload, size_t size) {
    // The pack header takes 14 bytes and the packet header 9, so a payload starts 23 bytes behind
    // the old end of file. MakeRecording relies on this sum for its offsets.
    Append(file, kPackHeader);
    const size_t length = 3 + size;
    Append(file, {0x00, 0x00, 0x01, id, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x80, 0x00,
                  0x00});
    file.insert(file.end(), payload, payload + size);
}

void AddAudio(Bytes& file) {
    const Bytes audio(kAudioPayload, 0x55);
    AddPacket(file, 0xC0, audio.data(), audio.size());
}

}  // namespace

Recording MakeRecording(const std::string& kinds, size_t intraSize, size_t otherSize, bool aligned) {
    Recording r;
    Bytes elementary;  // disc style: the video waits here to be cut
    std::vector<size_t> intraInElementary;
    // Writes waiting video in pieces of 2000 bytes until at most keep bytes are left. Pieces
    // shorter than that arise only with keep 0.
    auto flushElementary = [&](size_t keep) {
        size_t at = 0;
        size_t next = 0;
        while (elementary.size() - at > keep) {
            const size_t piece = std::min(kVideoPiece, elementary.size() - at);
            // Must run before AddPacket, while the file size still marks where this pack will
            // begin. A picture 300 bytes into the piece starts at the file size + 23 + 300.
            while (next < intraInElementary.size() && intraInElementary[next] < at + piece) {
                r.intraOffsets.push_back(r.file.size() + 14 + 9 + intraInElementary[next] - at);
                ++next;
            }
            AddPacket(r.file, 0xE0, elementary.data() + at, piece);
            AddAudio(r.file);
            at += piece;
        }
        elementary.erase(elementary.begin(), elementary.begin() + static_cast<std::ptrdiff_t>(at));
        // Rebases the offsets to the shortened buffer. Those of pictures already written are below
        // at and wrap round, but they are the first next entries, which are erased right after.
        for (size_t& offset : intraInElementary)
            offset -= at;
        intraInElementary.erase(intraInElementary.begin(),
                                intraInElementary.begin() + static_cast<std::ptrdiff_t>(next));
    };
    for (size_t index = 0; index < kinds.size(); ++index) {
        const char kind = kinds[index];
        if (kind == 'a') {
            // Waiting video goes out first, so the audio run lies behind the pictures that precede
            // it in kinds.
            flushElementary(0);
            // At 423 bytes a packet this writes 155 packets, 65565 bytes.
            for (size_t bytes = 0; bytes < 65536; bytes += 14 + 9 + kAudioPayload)
                AddAudio(r.file);
            continue;
        }
        const bool intra = kind == 'I';
        // Cuts fall at multiples of 2000, so a picture ending on one would let the next begin a
        // packet. With 500 bytes waiting, a size of 3500 becomes 3501.
        size_t size = intra ? intraSize : otherSize;
        // Disc style never starts a packet with a picture.
        if (!aligned && (elementary.size() + size) % kVideoPiece == 0)
            ++size;
        const Bytes picture = Picture(index, intra, size);
        if (intra)
            r.intraPictures.push_back(picture);
        if (aligned) {
            if (intra)
                r.intraOffsets.push_back(r.file.size() + 14 + 9);
            for (size_t at = 0; at < picture.size(); at += kVideoPiece) {
                AddPacket(r.file, 0xE0, picture.data() + at, std::min(kVideoPiece, picture.size() - at));
                AddAudio(r.file);
            }
        } else {
            if (intra)
                intraInElementary.push_back(elementary.size());
            Append(elementary, picture);
            flushElementary(kVideoPiece);
        }
    }
    flushElementary(0);
    return r;
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened reads as empty.
Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempPath(const std::string& name) {
    // One folder per test program, removed with what is left in it at exit.
    static const struct ProgramFolder {
        std::string path = lumarq::test::MakeTempFolder("qvrcv_");
        ~ProgramFolder() { lumarq::test::RemoveTree(path); }
    } folder;
    return lumarq::test::JoinPath(folder.path, name);
}

#ifdef _WIN32
// Process id and random number keep the pipe names of parallel runs apart.
FailingWriteTarget::FailingWriteTarget()
    : m_path("\\\\.\\pipe\\qvrcv_failing_" + std::to_string(GetCurrentProcessId()) + "_" +
             std::to_string(std::random_device{}())) {
    const HANDLE server = CreateNamedPipeA(m_path.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                           4096, 0, nullptr);
    // The failure value of CreateNamedPipeA is not null, so it is turned into null here; Break
    // closes whatever is not null.
    m_ready = server != INVALID_HANDLE_VALUE;
    m_server = m_ready ? server : nullptr;
}

FailingWriteTarget::~FailingWriteTarget() { Break(); }

void FailingWriteTarget::Break() {
    if (m_server)
        CloseHandle(static_cast<HANDLE>(m_server));
    // Makes a second Break, such as the destructor's after a test's own, do nothing.
    m_server = nullptr;
}
#else
FailingWriteTarget::FailingWriteTarget() : m_path("/dev/full"), m_ready(true) {}

FailingWriteTarget::~FailingWriteTarget() = default;

void FailingWriteTarget::Break() {}
#endif

}  // namespace rcvtest
