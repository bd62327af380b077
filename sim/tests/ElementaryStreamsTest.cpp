#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sim/broadcast/DvbSubtitle.h"
#include "sim/broadcast/MpegAudio.h"
#include "sim/broadcast/Mpeg2Video.h"
#include "sim/broadcast/Pes.h"
#include "sim/broadcast/RealTimePacer.h"
#include "sim/broadcast/Teletext.h"
#include "sim/tests/TsReader.h"

namespace {

TEST(Teletext, CodingTables) {
    // Hamming 8/4 of 0 to 15 as the teletext standard lists them.
    const uint8_t hamming[16] = {0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                                 0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};
    for (uint8_t nibble = 0; nibble < 16; ++nibble) {
        EXPECT_EQ(hamming[nibble], sim::Hamming84(nibble)) << int(nibble);
    }
    EXPECT_EQ(0xC1, sim::OddParity('A'));  // two bits set: parity bit added
    EXPECT_EQ(0x43, sim::OddParity('C'));  // three bits: odd already
    EXPECT_EQ(0xC4, sim::OddParity('D' | 0x80));
    EXPECT_EQ(0xE4, sim::ReverseBits(0x27));      // the framing code as sent
    EXPECT_EQ(0x01, sim::ReverseBits(0x80));
}

TEST(Teletext, PesFillsWholePacketsAndCarriesThePage) {
    sim::Service service;
    service.name = "Sim One";
    service.provider = "Prov";
    sim::GuideEvent now;
    now.title = "News";
    const sim::TeletextPageText page = sim::MakeServicePage(service, "12:34:56", &now, nullptr);
    const Bytes pes = sim::MakePesPacket(sim::kStreamIdPrivate1, 0, sim::MakeTeletextPayload(page),
                                         sim::kTeletextHeaderDataLength);
    ASSERT_EQ(2u * 184, pes.size());
    EXPECT_EQ(0x24, pes[8]);
    EXPECT_EQ(0x10, pes[45]);  // data identifier: EBU data
    // Header of page 100, rows 1 to 5, and a time-filling header (page FF)
    // that ends the page.
    const int rows[7] = {0, 1, 2, 3, 4, 5, 0};
    for (int unit = 0; unit < 7; ++unit) {
        SCOPED_TRACE(unit);
        const uint8_t* u = &pes[46 + 46 * unit];
        EXPECT_EQ(0x02, u[0]);
        EXPECT_EQ(0x2C, u[1]);
        EXPECT_EQ(0xE4, u[3]);
        // Magazine 1 and the row, Hamming coded, in sent bit order.
        const int row = rows[unit];
        EXPECT_EQ(sim::Hamming84(static_cast<uint8_t>(1 | ((row & 1) << 3))), sim::ReverseBits(u[4]));
        EXPECT_EQ(sim::Hamming84(static_cast<uint8_t>(row >> 1)), sim::ReverseBits(u[5]));
        if (row == 0) {
            const uint8_t page = unit == 0 ? 0x00 : 0xFF;
            EXPECT_EQ(sim::Hamming84(page & 0x0F), sim::ReverseBits(u[6]));
            EXPECT_EQ(sim::Hamming84(page >> 4), sim::ReverseBits(u[7]));
        }
    }
    // Header text: columns 8 on after the page address and control bytes.
    std::string header;
    for (int i = 0; i < 32; ++i) {
        header += static_cast<char>(sim::ReverseBits(pes[46 + 4 + 10 + i]) & 0x7F);
    }
    EXPECT_EQ("P100 Sim One            12:34:56", header);
    std::string row4;
    for (int i = 0; i < 40; ++i) {
        row4 += static_cast<char>(sim::ReverseBits(pes[46 + 46 * 4 + 4 + 2 + i]) & 0x7F);
    }
    EXPECT_EQ("Now:  News", row4.substr(0, 10));
}

TEST(ElementaryStreams, AudioFrameHeaderAndSubtitleSegments) {
    const Bytes frame = sim::MakeSilentLayer2Frame();
    ASSERT_EQ(576u, frame.size());
    // Sync, MPEG-1 Layer II without CRC, 192 kbit/s, 48 kHz, stereo.
    EXPECT_EQ(0xFFFDA400u, ReadU32(frame.data()));

    const Bytes subtitles = sim::MakeEmptySubtitleDisplaySet(17);
    const Bytes expected = {0x20, 0x00, 0x0F, 0x10, 0x00, 0x01, 0x00, 0x02, 0x05, 0x1B,
                            0x0F, 0x80, 0x00, 0x01, 0x00, 0x00, 0xFF};
    EXPECT_EQ(expected, subtitles);
}

TEST(ElementaryStreams, PesHeaderCarriesThePts) {
    const uint64_t pts = (uint64_t{1} << 32) + 0x12345678;
    const Bytes pes = sim::MakePesPacket(sim::kStreamIdAudio, pts, Bytes(10, 0xAA));
    ASSERT_EQ(24u, pes.size());
    EXPECT_EQ(Bytes({0x00, 0x00, 0x01, 0xC0, 0x00, 0x12, 0x84, 0x80, 0x05}), Bytes(pes.begin(), pes.begin() + 9));
    EXPECT_EQ(pts, PesPts(pes));
    // Longer than the length field tells: length 0.
    const Bytes video = sim::MakePesPacket(sim::kStreamIdVideo, 0, Bytes(70000, 0));
    EXPECT_EQ(0, ReadU16(&video[4]));
}

TEST(Mpeg2Video, FrameHeadersDescribeThePicture) {
    const sim::VideoFormat format = sim::VideoFormatFor(sim::DeliveryFamily::Atsc);
    const sim::Mpeg2FrameMaker maker(format, sim::YCbCr{180, 128, 128});
    const Bytes frame = maker.MakeFrame(30 * 61 + 7);  // 00:01:01 frame 7

    ASSERT_EQ(0x000001B3u, ReadU32(&frame[0]));
    EXPECT_EQ(720, (frame[4] << 4) | (frame[5] >> 4));
    EXPECT_EQ(480, ((frame[5] & 0x0F) << 8) | frame[6]);
    EXPECT_EQ(0x24, frame[7]);  // 4:3, 29.97 Hz
    ASSERT_EQ(0x000001B5u, ReadU32(&frame[12]));
    EXPECT_EQ(0x14, frame[16]);  // sequence extension, profile and level escape bit clear
    EXPECT_EQ(0x8A, frame[17]);  // main profile and level, progressive, 4:2:0

    // GOP header: closed, time code 00:01:01 picture 7.
    ASSERT_EQ(0x000001B8u, ReadU32(&frame[22]));
    const uint32_t gop = ReadU32(&frame[26]);
    EXPECT_EQ(0u, (gop >> 26) & 0x1F);  // hours
    EXPECT_EQ(1u, (gop >> 20) & 0x3F);  // minutes
    EXPECT_EQ(1u, (gop >> 13) & 0x3F);  // seconds
    EXPECT_EQ(7u, (gop >> 7) & 0x3F);   // pictures
    EXPECT_EQ(1u, (gop >> 6) & 1);      // closed GOP

    // An I picture, then one slice per macroblock row.
    ASSERT_EQ(0x00000100u, ReadU32(&frame[30]));
    EXPECT_EQ(1, (frame[35] >> 3) & 7);
    int slices = 0;
    int lastRow = 0;
    for (std::size_t i = 0; i + 3 < frame.size(); ++i) {
        if (frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 1 && frame[i + 3] >= 0x01 && frame[i + 3] <= 0xAF) {
            ++slices;
            EXPECT_EQ(lastRow + 1, frame[i + 3]);
            lastRow = frame[i + 3];
        }
    }
    EXPECT_EQ(30, slices);

    sim::VideoFormat wide = format;
    wide.aspectCode = 3;
    EXPECT_EQ(0x34, sim::Mpeg2FrameMaker(wide, sim::YCbCr{}).MakeFrame(0)[7]);  // 16:9, 29.97 Hz
}

// Only lower bounds on the time passed, less what a sleep may wake early:
// a busy machine may add to any wait.
TEST(RealTimePacer, WaitsForTheMuxRateAndStartsAfreshWhenFarBehind) {
    using Clock = std::chrono::steady_clock;
    // 20 packets a second: 5 packets are due after a quarter second.
    const Clock::time_point begin = Clock::now();
    sim::RealTimePacer pacer(20 * 188 * 8);
    pacer.WaitUntilDue(5);
    EXPECT_GE(Clock::now() - begin, std::chrono::milliseconds(240));
    EXPECT_EQ(0u, pacer.Slips());

    // More than a second behind: no wait, and the count starts afresh.
    std::this_thread::sleep_until(Clock::now() + std::chrono::milliseconds(1300));
    const Clock::time_point resumed = Clock::now();
    pacer.WaitUntilDue(6);
    EXPECT_EQ(1u, pacer.Slips());
    pacer.WaitUntilDue(8);
    EXPECT_GE(Clock::now() - resumed, std::chrono::milliseconds(90));
}

}  // namespace
