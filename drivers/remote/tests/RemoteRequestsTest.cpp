// The report FIFO between the key timer and the read requests, and the
// checks of the HID class's and the lower driver's buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "drivers/remote/RemoteKeyTables.h"
#include "drivers/remote/RemoteReport.h"
#include "drivers/remote/RemoteRequests.h"
#include "drivers/remote/ReportFifo.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Press report of a consumer key whose byte 1 is the number n.
remote::RemoteReport Press(uint8_t n) {
    // The upper byte of the second field becomes the report number and the lower byte becomes byte
    // 1: for n = 5 the field is 0x0205 and the report starts 2, 5.
    return remote::PressReport({0, 0x0200u | n, 0});
}

TEST(ReportFifoTest, PairsWaitInOrderAndDropWholeWhenFull) {
    remote::ReportFifo fifo;
    // A pair takes two places, so this many pairs fill the ring exactly.
    constexpr uint32_t kPairs = remote::ReportFifo::kCapacity / 2;
    for (uint8_t n = 1; n <= kPairs; ++n)
        EXPECT_TRUE(fifo.PushPair(Press(n), remote::ReleaseReport(Press(n))));
    // A refused pair leaves the queue as it was and is counted once, though it holds two reports.
    EXPECT_FALSE(fifo.PushPair(Press(99), remote::ReleaseReport(Press(99))));
    EXPECT_EQ(fifo.DroppedPairs(), 1u);

    // One place free is not enough for a pair.
    remote::RemoteReport report;
    ASSERT_TRUE(fifo.Pop(&report));
    EXPECT_EQ(report.bytes[1], 1);
    EXPECT_FALSE(fifo.PushPair(Press(98), remote::ReleaseReport(Press(98))));
    EXPECT_EQ(fifo.DroppedPairs(), 2u);

    // The release of the press already taken comes next; then the pairs in
    // order, across the wrap of the ring.
    ASSERT_TRUE(fifo.Pop(&report));
    EXPECT_EQ(Bytes(report.bytes, report.bytes + report.length), (Bytes{2, 0, 0, 0, 0}));
    // Both reports of the first pair are out by now, so two places are free and this pair takes
    // them.
    EXPECT_TRUE(fifo.PushPair(Press(kPairs + 1), remote::ReleaseReport(Press(kPairs + 1))));
    // Half a pair queued or lost would shift the sequence, and a release would show up where a
    // press is expected.
    for (uint8_t n = 2; n <= kPairs + 1; ++n) {
        ASSERT_TRUE(fifo.Pop(&report));
        EXPECT_EQ(report.bytes[1], n);
        ASSERT_TRUE(fifo.Pop(&report));
        EXPECT_EQ(report.bytes[1], 0);
    }
    EXPECT_FALSE(fifo.Pop(&report));
    EXPECT_EQ(fifo.Count(), 0u);
}

TEST(RemoteRequestsTest, KeySourceAnswerGivesCodeAndType) {
    // Byte 0 is the code and bytes 4 to 7 are the type, lowest byte first: FF FF 00 00 reads as
    // 0xFFFF.
    Bytes answer(28, 0);
    answer[0] = 0x54;
    answer[4] = 0xFF;
    answer[5] = 0xFF;
    remote::KeySourceAnswer parsed = {};
    ASSERT_TRUE(remote::ParseKeySourceAnswer(answer.data(), 28, &parsed));
    EXPECT_EQ(parsed.code, 0x54);
    EXPECT_EQ(parsed.remoteType, 0xFFFF);

    // Sets the top bit of the type, which shows that the highest byte counts and that the result
    // may be negative.
    answer[7] = 0x80;
    ASSERT_TRUE(remote::ParseKeySourceAnswer(answer.data(), 28, &parsed));
    EXPECT_EQ(parsed.remoteType, static_cast<int32_t>(0x8000FFFF));

    // One byte short of 28 fails. The values set beforehand show that a failed parse leaves the
    // output alone.
    parsed = {0x11, 7};
    EXPECT_FALSE(remote::ParseKeySourceAnswer(answer.data(), 27, &parsed));
    EXPECT_EQ(parsed.code, 0x11);
    EXPECT_EQ(parsed.remoteType, 7);
}

TEST(RemoteRequestsTest, RemoteTypeRequestsAnswerOrSetTheType) {
    using remote::RemoteTypeCommand;
    // 0xA0 asks for the type and 0xA1 sets it from the second byte; a newType of -1 means it was
    // not written. The size passed decides, not the vector: {0xA1, 0x05} with size 1 fails. A set
    // byte of 0xFF arrives as 255, not as -1.
    const struct {
        Bytes buffer;
        uint32_t size;
        RemoteTypeCommand result;
        Bytes after;
        int32_t newType;
    } cases[] = {
        {{0xA0, 0x00}, 2, RemoteTypeCommand::kAnswered, {0xA0, 0x04}, -1},
        {{0xA1, 0x10, 0x33}, 3, RemoteTypeCommand::kSet, {0xA1, 0x10, 0x33}, 0x10},
        {{0xA1, 0xFF}, 2, RemoteTypeCommand::kSet, {0xA1, 0xFF}, 0xFF},
        {{0xA0}, 1, RemoteTypeCommand::kFailed, {0xA0}, -1},
        {{0xA1, 0x05}, 1, RemoteTypeCommand::kFailed, {0xA1, 0x05}, -1},
        {{}, 0, RemoteTypeCommand::kFailed, {}, -1},
        {{0xA2, 0x01}, 2, RemoteTypeCommand::kFailed, {0xA2, 0x01}, -1},
        {{0x00, 0x01}, 2, RemoteTypeCommand::kFailed, {0x00, 0x01}, -1},
    };
    for (const auto& c : cases) {
        Bytes buffer = c.buffer;
        int32_t newType = -1;
        // The current type is 0x104, but the answer has one byte for it, hence the 0x04 expected.
        EXPECT_EQ(remote::HandleRemoteTypeRequest(buffer.data(), c.size, 0x104, &newType), c.result);
        EXPECT_EQ(buffer, c.after);
        EXPECT_EQ(newType, c.newType);
    }
}

TEST(RemoteRequestsTest, ReadsNeedAKeyboardReportAndAStartedDevice) {
    using remote::ReadReportCheck;
    // Nine bytes hold a keyboard report with its number. Size is judged before the device's state:
    // 8 bytes on a stopped device give kBufferTooSmall, not kNotReady.
    const struct {
        uint32_t size;
        bool started;
        ReadReportCheck result;
    } cases[] = {{0, true, ReadReportCheck::kBufferTooSmall},  {8, true, ReadReportCheck::kBufferTooSmall},
                 {8, false, ReadReportCheck::kBufferTooSmall}, {9, false, ReadReportCheck::kNotReady},
                 {9, true, ReadReportCheck::kAccepted},        {64, true, ReadReportCheck::kAccepted}};
    for (const auto& c : cases)
        EXPECT_EQ(remote::CheckReadReport(c.size, c.started), c.result) << c.size << " " << c.started;
}

}  // namespace
