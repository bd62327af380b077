/*
 * Builds short MPEG streams byte by byte and checks how the probe classifies their headers, tells
 * TV from radio and measures play length. The packet builders return byte vectors, which are
 * joined with filler and passed on either from memory or through a file in a temporary folder.
 * Where a header lies relative to the block size decides several rows, so the filler lengths are
 * part of what is tested.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "recordings/RecordFileProbe.h"
#include "testsupport/TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;
using lumarq::test::TempFolder;

constexpr std::size_t kBlock = 0x80000;

// Spreads the 33-bit PTS over five bytes as 3, 8, 7, 8 and 7 bits, with a marker bit of 1 ending
// the first, third and fifth byte. With prefix 0x20 and pts 90000 the bytes are 21 00 05 BF 21.
void PutPts(Bytes& out, unsigned char prefix, uint64_t pts) {
    out.push_back(static_cast<unsigned char>(prefix | ((pts >> 29) & 0x0E) | 1));
    out.push_back(static_cast<unsigned char>(pts >> 22));
    out.push_back(static_cast<unsigned char>(((pts >> 14) & 0xFE) | 1));
    out.push_back(static_cast<unsigned char>(pts >> 7));
    out.push_back(static_cast<unsigned char>(((pts << 1) & 0xFE) | 1));
}

// An MPEG-2 PES packet with a PTS and a few payload bytes.
Bytes Mpeg2Pes(unsigned char id, uint64_t pts) {
    // The length 13 counts what follows the length field: three header bytes, five PTS bytes and
    // five payload bytes. It must change if the payload does.
    Bytes out{0, 0, 1, id, 0, 13, 0x80, 0x80, 5};
    PutPts(out, 0x20, pts);
    out.insert(out.end(), {0x11, 0x22, 0x33, 0x44, 0x55});
    return out;
}

// An MPEG-1 packet: buffer field, then the PTS.
Bytes Mpeg1Pes(unsigned char id, uint64_t pts) {
    // Here the length 12 is two buffer bytes, five PTS bytes and five payload bytes.
    Bytes out{0, 0, 1, id, 0, 12, 0x60, 0x00};
    PutPts(out, 0x20, pts);
    out.insert(out.end(), {0x11, 0x22, 0x33, 0x44, 0x55});
    return out;
}

// An MPEG-2 PES packet without PTS.
Bytes BarePes(unsigned char id) { return Bytes{0, 0, 1, id, 0, 8, 0x80, 0x00, 0, 0x66, 0x66, 0x66, 0x66, 0x66}; }

// The filler byte is never zero, so no run of it can form a 00 00 01 start code.
Bytes Filler(std::size_t count) { return Bytes(count, 0xA5); }

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

std::string Write(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    const std::string path = folder.File(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller probes the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Expected values are 1 for MPEG-2, 0 for MPEG-1 and 3 for neither. Byte 6 of the first accepted
// header decides, even if a good packet follows. In the row with a leading 0xA5 the header starts
// at index 1, so that byte would be index 7 of a 7-byte buffer and the answer is 3.
TEST(RecordFileProbeTest, ClassifiesTheFirstPesHeader) {
    const struct {
        const char* what;
        Bytes data;
        int expected;
    } cases[] = {
        {"MPEG-2 video", Mpeg2Pes(0xE0, 1), 1},
        {"MPEG-2 private stream", Mpeg2Pes(0xBD, 1), 1},
        {"MPEG-1 audio buffer field", Mpeg1Pes(0xC0, 1), 0},
        {"MPEG-1 stuffing", {0, 0, 1, 0xC0, 0, 4, 0xFF}, 0},
        {"other marker", {0, 0, 1, 0xE0, 0, 4, 0x0F}, 3},
        {"first header decides", Join({{0, 0, 1, 0xC0, 0, 4, 0x0F}, Mpeg2Pes(0xE0, 1)}), 3},
        {"id 0xEF is not looked at", Join({{0, 0, 1, 0xEF, 0, 4, 0x0F}, Mpeg2Pes(0xE0, 1)}), 1},
        {"pack header skipped", Join({{0, 0, 1, 0xBA, 0x44, 0, 4}, Mpeg1Pes(0xE0, 1)}), 0},
        {"byte 6 outside the buffer", {0xA5, 0, 0, 1, 0xE0, 0, 4}, 3},
        {"no start code", Filler(64), 3},
        {"empty", {}, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, ClassifyPesHeader(c.data.data(), static_cast<int>(c.data.size()))) << c.what;
    }
    EXPECT_EQ(3, ClassifyPesHeader(nullptr, 100));
}

// In the row past the first block, the filler ends three bytes short of it: 00 00 01 still fits,
// but the stream id falls into the next block, so the file counts as radio.
TEST(RecordFileProbeTest, DetectsTvByAnMpeg2VideoHeaderInTheFirstBlock) {
    TempFolder folder;
    const struct {
        const char* what;
        Bytes data;
        const char* expected;
    } cases[] = {
        {"video", Join({Mpeg2Pes(0xC0, 9), Mpeg2Pes(0xE0, 9)}), "TV"},
        {"audio only", Join({Mpeg2Pes(0xC0, 9), Mpeg2Pes(0xBD, 9)}), "RADIO"},
        {"MPEG-1 video", Mpeg1Pes(0xE0, 9), "RADIO"},
        {"video past the first block", Join({Filler(kBlock - 3), Mpeg2Pes(0xE0, 9)}), "RADIO"},
        {"video header cut by the end", {0xA5, 0, 0, 1, 0xE0, 0, 4}, "RADIO"},
        {"empty", {}, "RADIO"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = Write(folder, "f" + std::to_string(n++) + ".mpg", c.data);
        EXPECT_STREQ(c.expected, DetectFileType(CString(path.c_str())).GetString()) << c.what;
    }
    // An unreadable file gives an empty type, unlike an empty but existing file, which is radio.
    EXPECT_STREQ("", DetectFileType(CString(folder.File("missing.mpg").c_str())).GetString());
    EXPECT_STREQ("", DetectFileType(CString()).GetString());
}

// The wrapped row passes 2^33: 8589934592 - 8580000000 + 900000 is 10834592 ticks, or 120 whole
// seconds. In the row with the uncovered start, the last block begins at byte 38, right after both
// packets, and the remaining start is not searched, so the length is 0.
TEST(RecordFileProbeTest, MeasuresThePlayLengthBetweenFirstAndLastPts) {
    TempFolder folder;
    // PTS values count a 90 kHz clock, so k is one second.
    constexpr uint64_t k = 90000;
    const struct {
        const char* what;
        Bytes data;
        int expected;
    } cases[] = {
        {"video, one block", Join({Mpeg2Pes(0xE0, 10 * k), Filler(1000), Mpeg2Pes(0xE0, 70 * k), Filler(20)}), 60},
        {"wrapped PTS", Join({Mpeg2Pes(0xE0, 8580000000ull), Filler(1000), Mpeg2Pes(0xE0, 900000), Filler(20)}), 120},
        {"fractions cut", Join({Mpeg2Pes(0xE0, 0), Mpeg2Pes(0xE0, 3 * k - 1), Filler(20)}), 2},
        {"MPEG-1", Join({Mpeg1Pes(0xC0, 5 * k), Filler(500), Mpeg1Pes(0xC0, 50 * k), Filler(20)}), 45},
        {"radio measured on audio", Join({BarePes(0xE0), Mpeg2Pes(0xC0, k), Mpeg2Pes(0xE0, 900 * k),
                                          Mpeg2Pes(0xC0, 31 * k), Mpeg2Pes(0xE0, 999 * k), Filler(20)}), 30},
        {"video measured on video", Join({Mpeg2Pes(0xE0, k), Mpeg2Pes(0xE0, 11 * k), Mpeg2Pes(0xBD, 900 * k),
                                          Filler(20)}), 10},
        {"no PTS of the kind at the end", Join({Mpeg2Pes(0xE0, k), Mpeg2Pes(0xC0, 90 * k), Filler(100000)}), 0},
        {"last header without room for its PTS", Join({Mpeg2Pes(0xE0, k), Filler(200), Mpeg2Pes(0xE0, 9 * k),
                                                       Filler(100), Bytes{0, 0, 1, 0xE0, 0, 8, 0x80, 0x80, 5}}), 8},
        {"no PTS at all", Join({BarePes(0xE0), Filler(100)}), 0},
        {"last PTS in the second block from the end",
         Join({Mpeg2Pes(0xE0, k), Filler(kBlock), Mpeg2Pes(0xE0, 41 * k), Filler(kBlock)}), 40},
        {"last PTS only in the uncovered start", Join({Mpeg2Pes(0xE0, k), Mpeg2Pes(0xE0, 7 * k), Filler(kBlock)}), 0},
        {"not MPEG", Filler(5000), -1},
        {"empty", {}, -1},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = Write(folder, "p" + std::to_string(n++) + ".mpg", c.data);
        EXPECT_EQ(c.expected, ProbePlayLength(CString(path.c_str()))) << c.what;
    }
}

// A missing file, a folder and an empty path all give -2, which keeps them apart from -1 for a
// readable file without MPEG data.
TEST(RecordFileProbeTest, AFileThatCannotBeReadGivesMinusTwo) {
    TempFolder folder;
    EXPECT_EQ(-2, ProbePlayLength(CString(folder.File("missing.mpg").c_str())));
    EXPECT_EQ(-2, ProbePlayLength(CString(folder.Path().c_str())));
    EXPECT_EQ(-2, ProbePlayLength(CString()));
}

}  // namespace
