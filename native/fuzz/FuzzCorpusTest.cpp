// Writes the seed corpus of each fuzz target (the fuzz runs need it: fixture
// fuzz_corpus), and checks that the deliberately broken seeds among them are
// refused with a clear error by the class they are for.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "device/ChannelList.h"
#include "device/ProgramListFile.h"
#include "device/tests/TestFiles.h"
#include "drivers/remote/RemoteRequests.h"
#include "drivers/tuner/PrivateRequests.h"
#include "drivers/tuner/SatelliteFrontEnd.h"
#include "drivers/tuner/tests/ArenaCaller.h"
#include "filters/receive/LargeFile.h"
#include "guide/EpgRecordStore.h"
#include "filters/receive/LiveBuffer.h"
#include "filters/receive/PesPacketSplitter.h"
#include "filters/receive/ProgramStreamWriter.h"
#include "filters/receive/TrickPlayReader.h"
#include "filters/receive/tests/PesTestData.h"
#include "filters/timeshift/MemoryFifo.h"
#include "filters/timeshift/tests/MpegBuilder.h"
#include "lumarq/DriverRequestCodes.h"
#include "TeletextFont.h"
#include "sim/bridge/BridgeModel.h"
#include "sim/bridge/VirtualTunerPlatform.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "teletext/BmpReader.h"
#include "teletext/TtxCollection.h"
#include "teletext/tests/PageFileFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using timeshift_test::IPicture;
using timeshift_test::MpegBuilder;
using timeshift_test::PPicture;

// The values a fuzzer takes from the end of its input (as FuzzedDataProvider
// hands them out), in the order it takes them; each in as many bytes as its
// range needs, the most significant taken first.
class Controls {
public:
    Controls& Integral(int64_t value, int64_t min, int64_t max) {
        const uint64_t range = static_cast<uint64_t>(max - min);
        const uint64_t offset = static_cast<uint64_t>(value - min);
        std::vector<uint8_t> bytes;
        for (int shift = 0; shift < 64 && (range >> shift) > 0; shift += 8)
            bytes.insert(bytes.begin(), static_cast<uint8_t>(offset >> shift));
        m_taken.insert(m_taken.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Controls& Bool(bool value) { return Integral(value ? 1 : 0, 0, 255); }

    // The seed: front bytes, then the controls backwards.
    Bytes After(Bytes front) const {
        front.insert(front.end(), m_taken.rbegin(), m_taken.rend());
        return front;
    }

private:
    Bytes m_taken;
};

std::string SeedFolder(const char* target) {
    const std::string folder = std::string(LUMARQ_FUZZ_SEEDS) + "/" + target;
    std::filesystem::create_directories(folder);
    return folder;
}

void WriteSeed(const char* target, const char* name, const Bytes& bytes) {
    const std::string path = SeedFolder(target) + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// A small program stream: pack and sequence headers, I- and P-pictures in
// video packets.
Bytes ProgramStream() {
    MpegBuilder stream;
    stream.PackHeader().VideoPes().SequenceHeader().Picture(IPicture, 1, 300).Picture(PPicture, 2, 200);
    stream.PackHeader().VideoPes().Filler(100).Picture(PPicture, 3, 150);
    stream.PackHeader().VideoPes().Picture(IPicture, 4, 400).Slice(100);
    stream.PackHeader().VideoPes(0).Filler(120).Picture(IPicture, 5, 80);
    return stream.Get();
}

TEST(FuzzCorpus, RecordFileProbe) {
    WriteSeed("record_file_probe", "program-stream", ProgramStream());
    // Two MPEG-2 audio packets whose PTS wrapped between them.
    WriteSeed("record_file_probe", "wrapped-audio",
              Bytes{0, 0, 1, 0xC0, 0, 13, 0x80, 0x80, 5, 0x2F, 0xFF, 0xFF, 0xFF, 0xFF, 0x55,
                    0, 0, 1, 0xC0, 0, 13, 0x80, 0x80, 5, 0x21, 0x00, 0x01, 0x00, 0x01, 0x55});
    WriteSeed("record_file_probe", "broken-mpeg1-cut", Bytes{0, 0, 1, 0xE0, 0, 12, 0x60, 0x00, 0x21, 0x00});
}

// Runs of the list file fuzzer: the files themselves.
TEST(FuzzCorpus, ListFiles) {
    const Bytes a = FixtureRecord({1, "Alpha", 11778, 27500, 0});
    const Bytes b = FixtureRecord({2, "Beta", 12207, 22000, 1});
    WriteSeed("list_file", "cable.lst", Joined({HeaderBytes("QVPGLIST VERSION3.0  DCT"), CountBytes(2), a, b}));
    WriteSeed("list_file", "satellite.lst",
              Joined({HeaderBytes("QVPGLIST VERSION3.0  DST"), CountBytes(2), a, b, CountBytes(1), a}));
    WriteSeed("list_file", "fmscan.lst", Joined({HeaderBytes(nullptr), CountBytes(1), b}));

    // A header of no list kind: nothing is read, and the list keeps what it had.
    const Bytes badHeader = Joined({HeaderBytes("QVPGLIST VERSION9.9  DCT"), CountBytes(1), a});
    WriteSeed("list_file", "broken-header.lst", badHeader);
    // A count beyond the records, and the last record cut short.
    const Bytes cut = Joined({HeaderBytes("QVPGLIST VERSION3.0  DCT"), CountBytes(3), a, Bytes(b.begin(), b.begin() + 500)});
    WriteSeed("list_file", "broken-truncated.lst", cut);

    TempFolder folder;
    WriteFileBytes(folder.File("header.lst"), badHeader);
    CChannelList list;
    const ChannelRecord kept = MakeRecord(7, "Kept");
    list.Append(&kept);
    EXPECT_EQ(0, list.LoadFile(folder.File("header.lst").c_str(), FALSE, kListCable));
    EXPECT_EQ(1u, list.CountRecords());
    list.Clear();

    WriteFileBytes(folder.File("cut.lst"), cut);
    ProgramListReader reader;
    ASSERT_TRUE(reader.Open(folder.File("cut.lst").c_str()));
    ProgramListFile::Header header;
    ASSERT_TRUE(reader.ReadHeader(header));
    uint32_t count = 0;
    ASSERT_TRUE(reader.ReadCount(count));
    EXPECT_EQ(1u, count) << "the count is cut to the whole records there";
    EXPECT_EQ(1u, reader.CountsCut());
    ChannelRecord record;
    EXPECT_TRUE(reader.ReadRecord(record));
    EXPECT_FALSE(reader.ReadRecord(record));
    EXPECT_EQ(1u, reader.ShortReads());
    EXPECT_EQ(1, list.LoadFile(folder.File("cut.lst").c_str(), FALSE, kListCable));
    list.Clear();
}

// Runs of the chunker fuzzer: the scanner, the backward table and the FIFO,
// each over the stream cut into a few blocks.
// Runs of the channel list fuzzer: a control byte (analog source, sort
// direction, device state, answer, layout, devices stopped), then records.
TEST(FuzzCorpus, FavoriteRows) {
    const Bytes a = FixtureRecord({1, "Alpha", 11778, 27500, 0});
    const Bytes b = FixtureRecord({2, "Beta", 12207, 22000, 1});
    const struct {
        const char* name;
        uint8_t control;
    } seeds[] = {{"live.bin", 0x05}, {"recording-yes.bin", 0x31}, {"recording-no.bin", 0x11},
                 {"time-shift-layout.bin", 0xD8}, {"stopped-descending.bin", 0x0A}};
    for (const auto& seed : seeds)
        WriteSeed("favorite_rows", seed.name, Joined({Bytes{seed.control}, a, b, a}));
}

TEST(FuzzCorpus, Chunker) {
    const Bytes stream = ProgramStream();
    for (int mode = 0; mode < 2; ++mode) {
        const std::string suffix = "-mode" + std::to_string(mode);
        WriteSeed("chunker", ("scan" + suffix).c_str(),
                  Controls().Integral(0, 0, 2).Integral(mode, 0, 1).Integral(700, 0, 4096).Integral(900, 0, 4096).After(stream));
        WriteSeed("chunker", ("table" + suffix).c_str(),
                  Controls().Integral(1, 0, 2).Integral(mode, 0, 1).Integral(1200, 0, 8192).After(stream));
        WriteSeed("chunker", ("fifo" + suffix).c_str(),
                  Controls()
                      .Integral(2, 0, 2)
                      .Integral(mode, 0, 1)
                      .Bool(true).Integral(800, 0, 8192).Integral(300, 0, 0x10000).Integral(1, 0, 15)
                      .Bool(false).Integral(900, 0, 8192).Integral(5000, 0, 0x10000).Integral(3, 0, 15)
                      .After(stream));
    }

    // A picture start code whose header the stream cuts off: no chunk.
    const Bytes cut = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    WriteSeed("chunker", "broken-cut-picture",
              Controls().Integral(2, 0, 2).Integral(1, 0, 1).Bool(true).Integral(cut.size(), 0, 8192).After(cut));
    CMemoryFifo fifo;
    fifo.Reset(1);
    fifo.Put(cut.data(), static_cast<LONG>(cut.size()), true);
    EXPECT_EQ(0, fifo.GetFill());
    EXPECT_EQ(0, fifo.RefusedChunks());
}

// Runs of the trick-play fuzzer: a pattern laid over files of a few blocks.
TEST(FuzzCorpus, TrickReader) {
    const int64_t maxSize = 5 * CTrickPlayReader::kBlockSize + 0x1234;
    const Bytes pattern = ProgramStream();
    WriteSeed("trick_reader", "three-blocks",
              Controls()
                  .Integral(0x8000, 0x100, 0x20000)
                  .Integral(2 * CTrickPlayReader::kBlockSize + 100, 0, maxSize)
                  .Integral(3 * CTrickPlayReader::kBlockSize + 77, 0, maxSize)
                  .After(pattern));
    WriteSeed("trick_reader", "five-blocks-small-reads",
              Controls()
                  .Integral(0x100, 0x100, 0x20000)
                  .Integral(4 * CTrickPlayReader::kBlockSize, 0, maxSize)
                  .Integral(maxSize, 0, maxSize)
                  .After(pattern));

    // A recording shorter than one block: fast forward ends at once.
    const Bytes garbage(1000, 0xA5);
    WriteSeed("trick_reader", "broken-short",
              Controls().Integral(0x1000, 0x100, 0x20000).Integral(0, 0, maxSize).Integral(1000, 0, maxSize).After(garbage));
    TempFolder folder;
    WriteFileBytes(folder.File("short.mpg"), garbage);
    CLargeFile file;
    ASSERT_EQ(1, file.Open(folder.File("short.mpg").c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    CTrickPlayReader reader;
    ASSERT_TRUE(reader.Start());
    LONGLONG position = 0;
    BYTE out[0x1000];
    LONG delivered = -1;
    bool end = false;
    EXPECT_EQ(E_FAIL, reader.ReadForward(file, position, out, sizeof out, &delivered, &end));
    EXPECT_TRUE(end);
    EXPECT_EQ(0, delivered);
    EXPECT_EQ(0, position);
}

// Runs of the recorder fuzzer: video, MPEG audio and AC-3 packets, raw and
// repacked, cut into blocks of a few sizes.
TEST(FuzzCorpus, PesSplitter) {
    using rcvtest::Filled;
    using rcvtest::MakePes;
    Bytes mpegAudio = Filled(200, 0x44);
    mpegAudio[3] = 0xFF;
    mpegAudio[4] = 0xFC;
    Bytes ac3 = Filled(100, 0x55);
    ac3[5] = 0x0B;
    ac3[6] = 0x77;
    const Bytes pack = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
    const Bytes stream = Joined({pack, MakePes(0xC0, 90000, {}, Filled(100, 0x22)),
                                 MakePes(0xE0, 100000, 96400, rcvtest::SequencePayload(600)), pack,
                                 MakePes(0xC0, 101000, {}, mpegAudio), MakePes(0xBD, 50000, {}, ac3),
                                 MakePes(0xE0, 103600, {}, Filled(900, 0x33))});
    for (bool raw : {false, true}) {
        WriteSeed("pes_splitter", raw ? "raw" : "repacked",
                  Controls().Bool(raw).Integral(333, 1, 2048).Integral(1000, 1, 2048).Integral(2048, 1, 2048).After(stream));
    }

    // A packet whose header is not MPEG-2's (the marker bits of an MPEG-1
    // header): counted as malformed, and the recording goes on.
    Bytes broken = MakePes(0xE0, 100000, {}, rcvtest::SequencePayload(300));
    broken[6] = 0x40;
    const Bytes brokenStream = Joined({broken, MakePes(0xC0, 90000, {}, Filled(100, 0x22))});
    WriteSeed("pes_splitter", "broken-header", Controls().Bool(false).Integral(2048, 1, 2048).After(brokenStream));
    const std::string path = rcvtest::TempPath("fuzz_corpus_broken.mpg");
    ProgramStreamWriter writer;
    ASSERT_EQ(0, writer.Open(path.c_str(), 0));
    PesPacketSplitter splitter;
    EXPECT_TRUE(splitter.Feed(brokenStream.data(), brokenStream.size(), writer));
    EXPECT_TRUE(splitter.Flush(writer));
    EXPECT_EQ(1u, writer.GetCounters().malformed);
    EXPECT_EQ(ProgramStreamWriter::Failure::None, writer.GetFailure());
    writer.Close();
    std::filesystem::remove(path);
}

// Runs of the live buffer fuzzer: a host and a reader at their paces, one
// overrun, a drop of what is unread and a reset.
TEST(FuzzCorpus, LiveBuffer) {
    const int size = CLiveBuffer::kSize;
    enum Op { Write = 0, Read = 2, Publish = 3, DropUnread = 4, Reset = 5 };
    auto op = [](Controls& controls, Op code) -> Controls& { return controls.Integral(code, 0, 5); };
    auto small = [](Controls& controls, int count) -> Controls& {
        return controls.Bool(true).Integral(count, 0, 4096);
    };
    auto large = [](Controls& controls, int count) -> Controls& {
        return controls.Bool(false).Integral(count, 0, CLiveBuffer::kSize - 1);
    };
    Controls steady;
    small(op(steady, Write), 1000);
    small(op(steady, Read), 600);
    small(op(steady, Read), 4000);
    large(op(steady, Write), size - 10);
    large(op(steady, Read), size - 1);
    WriteSeed("live_buffer", "steady", steady.After({}));

    Controls overrun;
    small(op(overrun, Write), 3000);
    large(op(overrun, Write), size - 100);
    small(op(overrun, Read), 4096);
    op(overrun, DropUnread);
    small(op(overrun, Read), 10);
    op(overrun, Reset);
    small(op(overrun, Write), 5);
    small(op(overrun, Read), 5);
    WriteSeed("live_buffer", "overrun", overrun.After({}));

    // Indexes outside the buffer are refused and change nothing.
    Controls outside;
    small(op(outside, Write), 100);
    op(outside, Publish).Integral(-1, -2, size + 1);
    op(outside, Publish).Integral(size, -2, size + 1);
    small(op(outside, Read), 200);
    WriteSeed("live_buffer", "broken-indexes", outside.After({}));
    CLiveBuffer buffer;
    ASSERT_TRUE(buffer.SetWriteIndex(100));
    EXPECT_FALSE(buffer.SetWriteIndex(-1));
    EXPECT_FALSE(buffer.SetWriteIndex(size));
    EXPECT_EQ(100, buffer.WriteIndex());
    EXPECT_EQ(100, buffer.Available());
    EXPECT_EQ(0u, buffer.Overruns());
}

// The broadcast fuzzer reads the descriptions kept beside it and the sample
// the receivers use; the broken ones there name each faulty line.
TEST(FuzzCorpus, Broadcast) {
    std::filesystem::copy_file(SIM_DEFAULT_BROADCAST_PATH, SeedFolder("broadcast") + "/default.broadcast",
                               std::filesystem::copy_options::overwrite_existing);

    const sim::ParseResult small = sim::LoadBroadcastFile(std::string(LUMARQ_FUZZ_CORPUS) + "/broadcast/small.broadcast");
    EXPECT_TRUE(small.Ok()) << (small.errors.empty() ? "" : small.errors[0].ToString());
    EXPECT_EQ(2u, small.broadcast.muxes.size());

    const sim::ParseResult broken =
        sim::LoadBroadcastFile(std::string(LUMARQ_FUZZ_CORPUS) + "/broadcast/broken-statements.broadcast");
    EXPECT_FALSE(broken.Ok());
    std::vector<int> lines;
    for (const sim::ParseError& error : broken.errors) {
        EXPECT_FALSE(error.message.empty());
        if (lines.empty() || lines.back() != error.line)
            lines.push_back(error.line);
    }
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 6, 7}), lines);

    const sim::ParseResult cut = sim::LoadBroadcastFile(std::string(LUMARQ_FUZZ_CORPUS) + "/broadcast/broken-cut.broadcast");
    ASSERT_FALSE(cut.Ok());
    EXPECT_EQ(1, cut.errors[0].line) << cut.errors[0].ToString();
}

// Pagora's page files, fonts and collections, and the teletext PID of the
// generator's stream.
TEST(FuzzCorpus, Teletext) {
    teletext::test::PageFixture page(150, 1);
    page.Put(1, 0, "\x0D\x03\x1D" "Double").Put(3, 0, "\x12\x21\x1E\x11\x1A\x7F").Put(5, 0, "see 101 #[]");
    page.Put(24, 0, "\x0D" "last");
    WriteSeed("teletext_page", "page-150", page.bytes);
    Bytes parityErrors = page.bytes;
    parityErrors[60] = 'A';
    WriteSeed("teletext_page", "broken-parity", parityErrors);
    WriteSeed("teletext_page", "broken-52-bytes", Bytes(page.bytes.begin(), page.bytes.begin() + 52));

    std::ifstream glyphs(TELETEXT_GLYPHS_PATH);
    const Bytes font = fontgen::EncodeBmp1(fontgen::BuildFontImage(fontgen::ReadGlyphSources(glyphs), "English"),
                                           fontgen::kImageWidth, fontgen::kImageHeight);
    WriteSeed("font_bmp", "English.b", font);
    Bytes compressed = font;
    compressed[30] = 1;
    WriteSeed("font_bmp", "broken-compressed.b", compressed);
    teletext::CBmpReader reader;
    EXPECT_TRUE(reader.ReadBmpBytes(compressed.data(), compressed.size()).empty());
    EXPECT_EQ("This is a compressed file.", reader.Message());

    std::vector<teletext::TtxRecord> records(2);
    records[0].page = 150;
    records[1].page = 151;
    const Bytes collection = teletext::EncodeTtx(teletext::kTtxKindPage, records);
    WriteSeed("ttx_collection", "two-records.ttx", collection);
    Bytes pastEnd = collection;
    pastEnd[4] = 9;
    WriteSeed("ttx_collection", "broken-count.ttx", pastEnd);

    const sim::ParseResult parsed = sim::ParseBroadcast(
        "network id=0x201 name=\"N\"\n"
        "mux family=cable frequency=346000 symbolrate=6900 modulation=qam256 network=0x201 tsid=1\n"
        "service id=1 name=\"T\" pmt=0x100 video=0x101 teletext=0x104\n");
    ASSERT_TRUE(parsed.Ok());
    sim::GeneratorOptions options;
    options.startUtc = 1262304000;
    options.guideBaseUtc = options.startUtc;
    sim::TransportStreamGenerator generator(parsed.broadcast, parsed.broadcast.muxes.front(), options);
    Bytes packets(4000 * sim::kTsPacketSize);
    generator.NextPackets(packets.data(), 4000);
    Bytes teletextPackets;
    for (size_t at = 0; at < packets.size(); at += sim::kTsPacketSize) {
        if (((packets[at + 1] & 0x1F) << 8 | packets[at + 2]) == 0x104)
            teletextPackets.insert(teletextPackets.end(), packets.begin() + at, packets.begin() + at + 188);
    }
    ASSERT_FALSE(teletextPackets.empty());
    WriteSeed("teletext_ts", "pages", teletextPackets);
}

// The key source's answers (code, remote type, then the user's key values
// four bytes each from byte 8) and remote type requests.
TEST(FuzzCorpus, RemoteRequests) {
    auto answer = [](uint8_t code, uint32_t type, uint32_t size) {
        Bytes bytes(size, 0);
        bytes[0] = code;
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<uint8_t>(type >> (8 * i));
        return bytes;
    };
    WriteSeed("remote_requests", "type4-code54", answer(0x54, 4, 28));
    WriteSeed("remote_requests", "no-table", answer(0x03, 0xFFFF, 28));
    Bytes user = answer(0x10, 5, 8 + 127 * 4);
    user[8 + 0x10 * 4] = 0x41;
    user[8 + 0x10 * 4 + 3] = 0x01;
    WriteSeed("remote_requests", "user-table", user);
    WriteSeed("remote_requests", "set-type", Bytes{0xA1, 0x05});

    const Bytes cut = answer(0x54, 4, 27);
    WriteSeed("remote_requests", "broken-short-answer", cut);
    remote::KeySourceAnswer parsed = {};
    EXPECT_FALSE(remote::ParseKeySourceAnswer(cut.data(), static_cast<uint32_t>(cut.size()), &parsed));
}

// The tuner's input: a 16-byte DiSEqC request, the tuning values (frequency,
// rate, three LNB frequencies in kHz as little-endian words; polarity, LNB
// type, DiSEqC port, tone mode, burst, emulation flag), then the register
// answers the bus gives.
TEST(FuzzCorpus, TunerInput) {
    auto input = [](uint32_t length, Bytes answers) {
        Bytes bytes = {static_cast<uint8_t>(length), 0, 0, 0, 0xE0, 0x10, 0x38, 0xFB, 0, 0, 0, 0, 0, 0, 0, 0};
        for (const uint32_t word : {11778000u, 27500u, 9750000u, 10600000u, 11700000u})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
        for (const uint8_t value : {1, 0, 3, 0, 0, 0})
            bytes.push_back(value);
        bytes.insert(bytes.end(), answers.begin(), answers.end());
        return bytes;
    };
    WriteSeed("tuner", "port3-locked", input(4, {0x13, 110, 120, 0x00, 0x00, 0x40, 0x1E}));
    WriteSeed("tuner", "five-bytes-no-signal", input(5, {0x00, 20, 10}));

    const Bytes broken = input(7, {});
    WriteSeed("tuner", "broken-length-7", broken);
    tuner::DiseqcRecord record;
    EXPECT_FALSE(tuner::ParseDiseqcRecord(broken.data(), 16, &record));
}

// The saved guide store: two services, and a file that ends inside its
// second block, which loads its first block alone and reports the cut.
TEST(FuzzCorpus, EpgRecordFile) {
    EpgServiceEntry news{"BBC One", 101, std::vector<EpgEvent>(2)};
    EpgServiceEntry film{"ZDF", 7, std::vector<EpgEvent>(1)};
    std::strcpy(news.events[0].startText, "108,05,12  20:00:00");
    std::strcpy(news.events[0].durationText, "00:30:00");
    std::strcpy(news.events[0].title, "News");
    news.events[0].flag = 1;
    std::strcpy(film.events[0].title, "Film");
    const Bytes file = EpgRecordStore::Encode({news, film});
    WriteSeed("epg_record_file", "two-services", file);
    const Bytes cut(file.begin(), file.end() - 100);
    WriteSeed("epg_record_file", "broken-cut", cut);

    EpgLoadReport report;
    EXPECT_EQ(1u, EpgRecordStore::Decode(cut.data(), cut.size(), report).size());
    EXPECT_TRUE(report.truncated);
    EXPECT_EQ(2, report.headerCount);
}

// Private requests: form byte (0 the 40-byte record, 1 the 64-byte one, 2
// inline), flags byte (1 privileged), then the caller's memory with the
// record at its start (address 0x10000) and the buffers after it.
TEST(FuzzCorpus, PrivateRequestInput) {
    constexpr uint32_t kBase = 0x10000;
    uint8_t guid[16];
    std::memcpy(guid, &kQvbdaCommandGuid.data1, 4);
    std::memcpy(guid + 4, &kQvbdaCommandGuid.data2, 2);
    std::memcpy(guid + 6, &kQvbdaCommandGuid.data3, 2);
    std::memcpy(guid + 8, kQvbdaCommandGuid.data4, 8);
    auto put = [](Bytes& bytes, size_t at, uint64_t value, int width) {
        if (bytes.size() < at + width)
            bytes.resize(at + width);
        for (int i = 0; i < width; ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    // Buffers: input at 0x80, output at 0x200, bytes returned at 0x400.
    auto pointer = [&](bool wide, uint32_t code, Bytes input, uint32_t outSize) {
        Bytes bytes = {static_cast<uint8_t>(wide ? 1 : 0), 1};
        Bytes memory(guid, guid + 16);
        put(memory, 16, code, 4);
        const uint64_t in = input.empty() ? 0 : kBase + 0x80, out = outSize ? kBase + 0x200 : 0;
        if (wide) {
            put(memory, 24, in, 8);
            put(memory, 32, input.size(), 4);
            put(memory, 40, out, 8);
            put(memory, 48, outSize, 4);
            put(memory, 56, kBase + 0x400, 8);
        } else {
            put(memory, 20, in, 4);
            put(memory, 24, input.size(), 4);
            put(memory, 28, out, 4);
            put(memory, 32, outSize, 4);
            put(memory, 36, kBase + 0x400, 4);
        }
        memory.resize(0x404 + outSize, 0);
        std::copy(input.begin(), input.end(), memory.begin() + 0x80);
        bytes.insert(bytes.end(), memory.begin(), memory.end());
        return bytes;
    };
    WriteSeed("private_requests", "device-info-32", pointer(false, QVBDA_IOCTL_GET_DEVICE_INFO, {}, 240));
    WriteSeed("private_requests", "diseqc-64", pointer(true, QVBDA_IOCTL_SEND_DISEQC,
                                                       {6, 0, 0, 0, 0xE0, 0x31, 0x6B, 1, 2, 3, 0, 0, 0, 0, 0, 0}, 0));
    Bytes mapping(48, 0);
    put(mapping, 0, 7, 4);
    put(mapping, 8, 11778000, 4);
    WriteSeed("private_requests", "set-mapping-64", pointer(true, QVBDA_IOCTL_SET_T2S_MAPPING, mapping, 0));
    WriteSeed("private_requests", "eeprom-32", pointer(false, QVBDA_IOCTL_WRITE_EEPROM, Bytes(10, 0x5A), 0));

    Bytes inlineRecord = {2, 0};
    Bytes memory(guid, guid + 16);
    put(memory, 16, QVBDA_IOCTL_GET_LNB_DATA, 4);
    put(memory, 8216, 20, 4);
    memory.resize(8224, 0);
    inlineRecord.insert(inlineRecord.end(), memory.begin(), memory.end());
    WriteSeed("private_requests", "lnb-data-inline", inlineRecord);

    // A wrong GUID: not the channel's record.
    Bytes broken = pointer(false, QVBDA_IOCTL_GET_DEVICE_INFO, {}, 240);
    broken[2 + 15] ^= 1;
    WriteSeed("private_requests", "broken-guid", broken);
    tunertest::ArenaCaller caller;
    const uint64_t record = caller.Put(Bytes(broken.begin() + 2, broken.end()));
    ASSERT_EQ(record, kBase);
    struct NoStore : tuner::DriverDataStore {
        bool WriteTsGenSimulator(uint32_t) override { return false; }
    } store;
    static const sim::Broadcast empty;
    sim::BridgeModel bridge(empty, sim::DishSetup{}, {0, 0, 0, 0, 0, 0});
    sim::VirtualTunerPlatform platform;
    sim::StdLock busLock, valuesLock;
    tuner::CDVBSDemod frontEnd(bridge, busLock, &bridge, platform, valuesLock, tuner::DriverDataValues{});
    tuner::PrivateRequestChannel channel(frontEnd, store);
    EXPECT_EQ(channel.Handle(tuner::RequestCall{record, 40, true}, caller), tuner::RequestOutcome::NotRecognised);
}

}  // namespace
