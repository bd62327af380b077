// Splitting a program's video and audio out of a transport or program
// stream, and what the splitter and the decoders read from them: formats,
// the colour of a picture, the samples of audio frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "sim/broadcast/MpegAudio.h"
#include "sim/broadcast/Mpeg2Video.h"
#include "sim/sourcefilters/DecoderCores.h"
#include "sim/sourcefilters/EsFormats.h"
#include "sim/sourcefilters/StreamSplitter.h"
#include "sim/sourcefilters/tests/CoreTestSupport.h"
#include "sim/tests/TsReader.h"

namespace {

using coretest::Bytes;

const Bytes& Terrestrial() {
    static const Bytes stream = coretest::Generate(coretest::MuxOf(sim::DeliveryFamily::Terrestrial), 1500);
    return stream;
}

// The stream of one service as the source passes it on.
Bytes ServiceStream(uint16_t pmtPid, std::set<uint16_t> streams) {
    // PID 0 carries the PAT, which names the PMT; without both the splitter finds no program and
    // chooses no stream.
    streams.insert({0x0000, pmtPid});
    return coretest::PacketsOfPids(Terrestrial(), streams);
}

// What the splitter delivered, kept by kind: a copy of each unit's bytes in order, and how many
// units had a time stamp. An entry appears only when a unit of that kind arrives or a test looks
// it up with [].
struct Split {
    std::map<sim::StreamKind, std::vector<Bytes>> units;
    std::map<sim::StreamKind, int> withPts;
};

// Sets a handler that writes into `split` and then feeds the stream in pieces of `chunk` bytes,
// the last one possibly shorter. The handler stays set after the return, so `split` has to live as
// long as the splitter is fed; another call replaces it.
void Feed(sim::StreamSplitter& splitter, Split& split, const Bytes& stream, std::size_t chunk) {
    splitter.SetUnitHandler([&split](sim::StreamKind kind, const sim::ElementaryUnit& unit) {
        split.units[kind].emplace_back(unit.data, unit.data + unit.size);
        split.withPts[kind] += unit.hasPts ? 1 : 0;
    });
    for (std::size_t at = 0; at < stream.size(); at += chunk)
        splitter.Feed(stream.data() + at, std::min(chunk, stream.size() - at));
}

// The colour expected of a service's pictures, taken through the same conversion to RGB that the
// EsFormats tests check against fixed values.
uint32_t ServiceRgb(uint16_t serviceId) {
    const sim::YCbCr colour = sim::ServiceColour(serviceId);
    return sim::RgbOf({colour.y, colour.cb, colour.cr});
}

// The colours of the pictures in a video elementary stream.
std::vector<uint32_t> PictureColours(const std::vector<Bytes>& units) {
    std::vector<uint32_t> colours;
    // One decoder takes all units, as a picture is given out only once later data shows its end.
    // The last picture of the stream is therefore missing from the result.
    sim::FlatPictureDecoder decoder;
    for (const Bytes& unit : units)
        decoder.Feed(unit.data(), unit.size(), [&](uint32_t rgb) { colours.push_back(rgb); });
    return colours;
}

TEST(StreamSplitter, TakesTheServiceOfAFilteredTransportStreamWithItsFormats) {
    sim::StreamSplitter splitter;
    Split split;
    // 3760 bytes are 20 packets of 188, so the pieces fall on packet boundaries; the tests with
    // pieces of 1000 cut through packets.
    Feed(splitter, split, ServiceStream(0x110, {0x111, 0x112}), 3760);
    EXPECT_EQ(sim::StreamSplitter::Container::Transport, splitter.GetContainer());
    ASSERT_TRUE(splitter.ProgramMap());
    EXPECT_EQ(202, splitter.ProgramMap()->programNumber);
    EXPECT_TRUE(splitter.StreamsKnown());
    ASSERT_TRUE(splitter.VideoFormat());
    EXPECT_EQ(720, splitter.VideoFormat()->width);
    EXPECT_EQ(576, splitter.VideoFormat()->height);
    EXPECT_EQ(2, splitter.VideoFormat()->aspectCode);
    EXPECT_TRUE(splitter.VideoFormat()->progressive);
    ASSERT_TRUE(splitter.AudioFormat());
    EXPECT_EQ(2, splitter.AudioFormat()->layer);
    EXPECT_EQ(48000u, splitter.AudioFormat()->sampleRate);
    EXPECT_EQ(2, splitter.AudioFormat()->channels);
    EXPECT_EQ(192000u, splitter.AudioFormat()->bitRate);

    // 1500 ms hold 37 pictures of 40 ms and 62 audio frames of 24 ms (1152 samples at 48000 Hz);
    // the lower bounds leave room for what passes before the PMT and for the unfinished end.
    EXPECT_GE(split.units[sim::StreamKind::Video].size(), 25u);
    EXPECT_GE(split.units[sim::StreamKind::Audio].size(), 40u);
    EXPECT_EQ(static_cast<int>(split.units[sim::StreamKind::Video].size()), split.withPts[sim::StreamKind::Video]);
    const std::vector<uint32_t> colours = PictureColours(split.units[sim::StreamKind::Video]);
    ASSERT_FALSE(colours.empty());
    for (uint32_t rgb : colours)
        EXPECT_EQ(ServiceRgb(202), rgb);
    // Filtering removes whole PIDs and keeps the order within the rest, so their continuity
    // counters still run without a jump.
    EXPECT_EQ(0u, splitter.TransportCounters().discontinuities);
}

TEST(StreamSplitter, ARadioServiceHasAudioOnly) {
    sim::StreamSplitter splitter;
    Split split;
    Feed(splitter, split, ServiceStream(0x120, {0x122}), 3760);
    // Only chosen streams count towards StreamsKnown, so the audio format alone is enough here.
    EXPECT_TRUE(splitter.StreamsKnown());
    EXPECT_FALSE(splitter.HasVideo());
    EXPECT_TRUE(splitter.HasAudio());
    EXPECT_TRUE(split.units[sim::StreamKind::Video].empty());
    EXPECT_FALSE(split.units[sim::StreamKind::Audio].empty());
}

TEST(StreamSplitter, ARestartChoosesTheProgramAgain) {
    sim::StreamSplitter splitter;
    Split split;
    Feed(splitter, split, ServiceStream(0x110, {0x111, 0x112}), 1000);
    splitter.Restart();
    // A second collector: the next Feed call replaces the handler, so units delivered before the
    // restart cannot mix with those after it.
    Split after;
    Feed(splitter, after, ServiceStream(0x100, {0x101, 0x102}), 1000);
    ASSERT_TRUE(splitter.ProgramMap());
    EXPECT_EQ(201, splitter.ProgramMap()->programNumber);
    const std::vector<uint32_t> colours = PictureColours(after.units[sim::StreamKind::Video]);
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(ServiceRgb(201), colours.back());
}

TEST(StreamSplitter, BytesOfNoKnownContainerGiveNothing) {
    sim::StreamSplitter splitter;
    Split split;
    // The byte 0x5A is neither the transport sync byte 0x47 nor part of a start code prefix, so
    // 300000 of them show neither container.
    Feed(splitter, split, Bytes(300000, 0x5A), 4096);
    EXPECT_EQ(sim::StreamSplitter::Container::Unknown, splitter.GetContainer());
    EXPECT_FALSE(splitter.StreamsKnown());
    EXPECT_TRUE(split.units.empty());
}

TEST(StreamSplitter, ReadsAProgramStreamAndCountsTheJunkInIt) {
    std::size_t packets = 0;
    const Bytes stream = coretest::ProgramStream(Terrestrial(), 0x101, 0x102, &packets);
    sim::StreamSplitter splitter;
    Split split;
    Feed(splitter, split, stream, 2000);
    EXPECT_EQ(sim::StreamSplitter::Container::Program, splitter.GetContainer());
    EXPECT_TRUE(splitter.StreamsKnown());
    EXPECT_EQ(packets, split.units[sim::StreamKind::Video].size() + split.units[sim::StreamKind::Audio].size());
    // Each junk run of five bytes is expected to add one bad packet and two skipped bytes: 25
    // packets would give two runs, so 2 and 4.
    EXPECT_EQ(packets / 10, splitter.ProgramStreamBadPackets());
    EXPECT_EQ(2 * (packets / 10), splitter.ProgramStreamSkippedBytes());
    const std::vector<uint32_t> colours = PictureColours(split.units[sim::StreamKind::Video]);
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(ServiceRgb(201), colours.front());
}

TEST(EsFormats, TheSequenceHeaderGivesSizeAspectRateAndScan) {
    for (sim::DeliveryFamily family : {sim::DeliveryFamily::Terrestrial, sim::DeliveryFamily::Atsc}) {
        const sim::VideoFormat format = sim::VideoFormatFor(family);
        const Bytes frame = sim::Mpeg2FrameMaker(format, sim::ServiceColour(1)).MakeFrame(0);
        sim::VideoSequence sequence;
        ASSERT_TRUE(sim::FindVideoSequence(frame.data(), frame.size(), sequence));
        EXPECT_EQ(format.width, sequence.width);
        EXPECT_EQ(format.height, sequence.height);
        EXPECT_EQ(2, sequence.aspectCode);
        EXPECT_EQ(format.frameRateCode, sequence.frameRateCode);
        EXPECT_TRUE(sequence.mpeg2);
        EXPECT_TRUE(sequence.progressive);
        // In units of 100 ns: 25 pictures a second last 400000 each, and at 30000/1001 a second
        // 10000000 * 1001 / 30000 = 333666.7, rounded to 333667.
        EXPECT_EQ(family == sim::DeliveryFamily::Atsc ? 333667 : 400000, sequence.FrameDuration());
        EXPECT_EQ(Bytes({0x00, 0x00, 0x01, 0xB3}), Bytes(sequence.headers.begin(), sequence.headers.begin() + 4));
        // A header cut before its extension shows is not taken.
        EXPECT_FALSE(sim::FindVideoSequence(frame.data(), 14, sequence));
    }
}

TEST(EsFormats, ThePictureColourIsThatOfItsFirstMacroblock) {
    for (uint16_t service = 0; service < 7; ++service) {
        const sim::YCbCr colour = sim::ServiceColour(service);
        const sim::VideoFormat format = sim::VideoFormatFor(sim::DeliveryFamily::Terrestrial);
        const Bytes frame = sim::Mpeg2FrameMaker(format, colour).MakeFrame(3);
        // Finds the picture start code 00 00 01 00, since the colour is read from the picture
        // onwards; without one the result is the frame size, which leaves an empty range.
        const std::size_t picture = [&] {
            for (std::size_t at = 0; at + 4 <= frame.size(); ++at) {
                if (frame[at] == 0 && frame[at + 1] == 0 && frame[at + 2] == 1 && frame[at + 3] == 0)
                    return at;
            }
            return frame.size();
        }();
        sim::PictureColour read;
        ASSERT_TRUE(sim::FirstMacroblockColour(frame.data() + picture, frame.size() - picture, read));
        EXPECT_EQ(colour.y, read.y);
        EXPECT_EQ(colour.cb, read.cb);
        EXPECT_EQ(colour.cr, read.cr);
    }
    // Fixed points of the conversion: with both colour differences at the neutral 128, luma 235 is
    // white and 16 is black; 81, 90, 240 is pure red.
    EXPECT_EQ(0x00FFFFFFu, sim::RgbOf({235, 128, 128}));
    EXPECT_EQ(0x00000000u, sim::RgbOf({16, 128, 128}));
    EXPECT_EQ(0x00FF0000u, sim::RgbOf({81, 90, 240}));
}

TEST(FlatPictureDecoder, GivesEachPictureOnceItEndsWhateverTheCuts) {
    const sim::VideoFormat format = sim::VideoFormatFor(sim::DeliveryFamily::Terrestrial);
    Bytes stream;
    for (uint16_t service = 1; service <= 4; ++service) {
        const Bytes frame = sim::Mpeg2FrameMaker(format, sim::ServiceColour(service)).MakeFrame(service);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // Pieces of 7 bytes can cut start codes and headers apart, 1000 cuts at other places, and the
    // last size feeds all at once; the result has to be the same.
    for (std::size_t chunk : {7u, 1000u, stream.size()}) {
        sim::FlatPictureDecoder decoder;
        std::vector<uint32_t> colours;
        for (std::size_t at = 0; at < stream.size(); at += chunk)
            decoder.Feed(stream.data() + at, std::min(chunk, stream.size() - at),
                         [&](uint32_t rgb) { colours.push_back(rgb); });
        // The last picture ends with the next sequence header.
        ASSERT_EQ(3u, colours.size()) << chunk;
        // A start code alone is enough to end the fourth picture; no sequence data has to follow
        // it.
        const Bytes next = {0x00, 0x00, 0x01, 0xB3};
        decoder.Feed(next.data(), next.size(), [&](uint32_t rgb) { colours.push_back(rgb); });
        ASSERT_EQ(4u, colours.size()) << chunk;
        for (uint16_t service = 1; service <= 4; ++service)
            EXPECT_EQ(ServiceRgb(service), colours[service - 1]) << chunk;
        EXPECT_EQ(0u, decoder.UnreadablePictures());
    }
}

TEST(FlatPictureDecoder, APictureItCannotReadIsGrey) {
    const sim::VideoFormat format = sim::VideoFormatFor(sim::DeliveryFamily::Terrestrial);
    Bytes frame = sim::Mpeg2FrameMaker(format, sim::ServiceColour(1)).MakeFrame(0);
    for (std::size_t at = 0; at + 6 <= frame.size(); ++at) {
        if (frame[at] == 0 && frame[at + 1] == 0 && frame[at + 2] == 1 && frame[at + 3] == 0) {
            frame[at + 5] = static_cast<uint8_t>((frame[at + 5] & ~0x38) | (2 << 3));  // a P picture
            break;
        }
    }
    // Ends the picture, as the decoder reports none before that.
    frame.insert(frame.end(), {0x00, 0x00, 0x01, 0xB3});
    sim::FlatPictureDecoder decoder;
    std::vector<uint32_t> colours;
    decoder.Feed(frame.data(), frame.size(), [&](uint32_t rgb) { colours.push_back(rgb); });
    ASSERT_EQ(1u, colours.size());
    // An unreadable picture still yields one colour, so the number of pictures is kept.
    EXPECT_EQ(sim::FlatPictureDecoder::kUnreadableColour, colours[0]);
    EXPECT_EQ(1u, decoder.UnreadablePictures());
}

struct AudioHeaderCase {
    uint8_t bytes[4];
    bool valid;
    int layer;
    uint32_t sampleRate;
    uint16_t channels;
    uint32_t samples;
    std::size_t frameBytes;
};

TEST(EsFormats, MpegAudioHeaders) {
    const AudioHeaderCase cases[] = {
        {{0xFF, 0xFD, 0xA4, 0x00}, true, 2, 48000, 2, 1152, 576},   // MPEG-1 layer II 192 kbit/s
        {{0xFF, 0xFB, 0x92, 0x00}, true, 3, 44100, 2, 1152, 418},   // MPEG-1 layer III 128 kbit/s, padded
        {{0xFF, 0xF3, 0x80, 0x00}, true, 3, 22050, 2, 576, 208},    // MPEG-2 layer III 64 kbit/s
        {{0xFF, 0xFF, 0x18, 0xC0}, true, 1, 32000, 1, 384, 48},     // MPEG-1 layer I 32 kbit/s mono
        {{0xFF, 0xFD, 0xF4, 0x00}, false, 0, 0, 0, 0, 0},           // bit rate index 15
        {{0xFF, 0xFD, 0xAC, 0x00}, false, 0, 0, 0, 0, 0},           // sample rate index 3
        {{0xFF, 0xED, 0xA4, 0x00}, false, 0, 0, 0, 0, 0},           // version 01
        {{0xFF, 0xF9, 0xA4, 0x00}, false, 0, 0, 0, 0, 0},           // layer 00
        {{0xFF, 0xFD, 0x04, 0x00}, false, 0, 0, 0, 0, 0},           // free bit rate
    };
    for (const AudioHeaderCase& test : cases) {
        sim::MpegAudioFrame frame;
        ASSERT_EQ(test.valid, sim::ParseMpegAudioHeader(test.bytes, 4, frame)) << std::hex << int(test.bytes[2]);
        if (!test.valid)
            continue;
        EXPECT_EQ(test.layer, frame.layer);
        EXPECT_EQ(test.sampleRate, frame.sampleRate);
        EXPECT_EQ(test.channels, frame.channels);
        EXPECT_EQ(test.samples, frame.samplesPerFrame);
        EXPECT_EQ(test.frameBytes, frame.frameBytes);
    }
}

TEST(SilentAudioDecoder, CountsTheSamplesOfWholeFramesAndSkipsJunk) {
    const Bytes frame = sim::MakeSilentLayer2Frame();
    Bytes stream;
    for (int i = 0; i < 10; ++i) {
        stream.insert(stream.end(), frame.begin(), frame.end());
        if (i == 4)
            stream.insert(stream.end(), {0x01, 0x02, 0x03});
    }
    sim::SilentAudioDecoder decoder;
    uint32_t samples = 0;
    for (std::size_t at = 0; at < stream.size(); at += 100)
        samples += decoder.Feed(stream.data() + at, std::min<std::size_t>(100, stream.size() - at));
    // Every frame counts in full although the pieces of 100 bytes do not follow frame boundaries:
    // 10 * 1152 = 11520.
    EXPECT_EQ(10u * 1152u, samples);
    EXPECT_EQ(3u, decoder.SkippedBytes());
    ASSERT_TRUE(decoder.LastFrame());
    EXPECT_EQ(48000u, decoder.LastFrame()->sampleRate);

    sim::MpegAudioFrame format;
    EXPECT_TRUE(sim::FindMpegAudioFormat(stream.data(), stream.size(), format));
    // A lone header that the next bytes do not confirm is not a format.
    const Bytes lone = {0xFF, 0xFD, 0xA4, 0x00, 0x00, 0x00, 0x00, 0x00};
    // This header declares a frame of 576 bytes, and only eight bytes are there.
    EXPECT_FALSE(sim::FindMpegAudioFormat(lone.data(), lone.size(), format));
}

}  // namespace
