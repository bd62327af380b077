// The dump's ring: what a reader gets of what the writer wrote.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/receivers/TsDumpRing.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Packets whose every byte is the packet's number.
Bytes Packets(uint8_t first, std::size_t count) {
    // A byte's value tells which packet it came from, so tests can see lost or reordered packets.
    // Numbers wrap after 255.
    Bytes bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.insert(bytes.end(), 188, static_cast<uint8_t>(first + i));
    return bytes;
}

// A read of 0 means that nothing is waiting at the moment, not that the stream has ended. The loop
// therefore ends only because no test writes while it runs.
Bytes ReadAll(sim::TsDumpRingReader& reader, std::size_t chunk) {
    Bytes all;
    Bytes buffer(chunk);
    for (;;) {
        const std::size_t count = reader.Read(buffer.data(), buffer.size());
        if (count == 0)
            return all;
        all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    }
}

// Opening places the reader at the writer's current position, so the three earlier packets are not
// delivered. The writer's total still counts them: 8 packets, 1504 bytes.
TEST(TsDumpRing, ReaderGetsWhatIsWrittenAfterItOpens) {
    sim::TsDumpRingWriter writer;
    ASSERT_EQ(S_OK, writer.Create());
    ASSERT_GT(writer.StreamNumber(), 0);
    const Bytes before = Packets(1, 3);
    writer.Write(before.data(), before.size());

    sim::TsDumpRingReader reader;
    ASSERT_TRUE(reader.Open(writer.StreamNumber()));
    const Bytes after = Packets(10, 5);
    writer.Write(after.data(), after.size());

    EXPECT_EQ(after, ReadAll(reader, 1000));
    EXPECT_EQ(0u, reader.Overruns());
    EXPECT_EQ(before.size() + after.size(), writer.BytesWritten());
}

// The ring holds 752 bytes and a round writes 564, so the second round already crosses the end,
// after 188 bytes. Draining it every round keeps the reader from being overtaken, and reads of 100
// bytes do not line up with packets or the ring's end.
TEST(TsDumpRing, WrapsAroundTheEndOfTheRing) {
    sim::TsDumpRingWriter writer;
    ASSERT_EQ(S_OK, writer.Create(188 * 4));
    sim::TsDumpRingReader reader;
    ASSERT_TRUE(reader.Open(writer.StreamNumber()));

    Bytes expected;
    Bytes read;
    for (uint8_t round = 0; round < 6; ++round) {
        const Bytes chunk = Packets(static_cast<uint8_t>(round * 3), 3);
        writer.Write(chunk.data(), chunk.size());
        expected.insert(expected.end(), chunk.begin(), chunk.end());
        const Bytes got = ReadAll(reader, 100);
        read.insert(read.end(), got.begin(), got.end());
    }
    EXPECT_EQ(expected, read);
    EXPECT_EQ(0u, reader.Overruns());
}

// Twenty packets into room for eight leave at most numbers 12 to 19. The overrun count goes up
// once for the skip, not once per lost packet.
TEST(TsDumpRing, SlowReaderSkipsAheadByWholePacketsAndCountsIt) {
    sim::TsDumpRingWriter writer;
    ASSERT_EQ(S_OK, writer.Create(188 * 8));
    sim::TsDumpRingReader reader;
    ASSERT_TRUE(reader.Open(writer.StreamNumber()));

    const Bytes flood = Packets(0, 20);
    writer.Write(flood.data(), flood.size());
    const Bytes got = ReadAll(reader, 188 * 20);

    EXPECT_EQ(1u, reader.Overruns());
    ASSERT_FALSE(got.empty());
    ASSERT_EQ(0u, got.size() % 188);
    EXPECT_LE(got.size(), 188u * 8);
    // What is left is the newest packets, in order, each whole.
    const uint8_t first = got.front();
    // Rebuilding the run from its first number proves that no packet is missing or mixed in
    // between.
    EXPECT_EQ(Packets(first, got.size() / 188), got);
    EXPECT_EQ(19, got.back());
}

// A single write of 1880 bytes goes into 752 bytes of room. BytesWritten counts all that was
// handed over, not what the ring could keep.
TEST(TsDumpRing, WriteLargerThanTheRingKeepsTheNewestBytes) {
    sim::TsDumpRingWriter writer;
    ASSERT_EQ(S_OK, writer.Create(188 * 4));
    sim::TsDumpRingReader reader;
    ASSERT_TRUE(reader.Open(writer.StreamNumber()));
    const Bytes big = Packets(0, 10);
    writer.Write(big.data(), big.size());

    EXPECT_EQ(big.size(), writer.BytesWritten());
    const Bytes got = ReadAll(reader, 188 * 10);
    EXPECT_GE(reader.Overruns(), 1u);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(9, got.back());
}

TEST(TsDumpRing, StreamsAreTheirOwnAndUnknownNumbersDoNotOpen) {
    sim::TsDumpRingWriter first;
    sim::TsDumpRingWriter second;
    ASSERT_EQ(S_OK, first.Create());
    ASSERT_EQ(S_OK, second.Create());
    EXPECT_NE(first.StreamNumber(), second.StreamNumber());

    sim::TsDumpRingReader reader;
    ASSERT_TRUE(reader.Open(second.StreamNumber()));
    const Bytes data = Packets(7, 2);
    first.Write(data.data(), data.size());
    uint8_t byte = 0;
    // The data went to the first stream, so a reader of the second must find nothing.
    EXPECT_EQ(0u, reader.Read(&byte, 1));

    sim::TsDumpRingReader none;
    // Created streams have numbers above 0, so 0 cannot name one. A reader that failed to open can
    // still be read and returns 0 bytes.
    EXPECT_FALSE(none.Open(0));
    EXPECT_FALSE(none.Open(second.StreamNumber() + 1000));
    EXPECT_EQ(0u, none.Read(&byte, 1));
}

}  // namespace
