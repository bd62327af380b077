// The ring of part files: laps over several parts, part boundaries and the
// ring end, stepping back, making and deleting only its own parts, and
// refusing what it cannot store or open.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "filters/timeshift/RingFileBuffer.h"
#include "filters/timeshift/tests/TempFolder.h"

using namespace timeshift_test;

namespace {

constexpr LONGLONG KiB = 1024;
constexpr LONGLONG MiB = 1024 * 1024;

// The 13 * position term alone repeats every 256 bytes; position / 509 shifts it, so data
// misplaced by a whole part or lap still differs. Position 0 gives 0, while position 1024 gives
// 13312 + 2, cut to 2. The whole pattern repeats only after 256 * 509 = 130304 bytes, a distance
// that no part or ring size used here is a multiple of.
BYTE PatternByte(LONGLONG position) { return static_cast<BYTE>((position * 13 + position / 509) & 0xFF); }

std::vector<BYTE> Pattern(LONGLONG from, LONG length) {
    std::vector<BYTE> bytes(length);
    for (LONG i = 0; i < length; ++i)
        bytes[i] = PatternByte(from + i);
    return bytes;
}

// Each test gets its own instance, hence its own folder and prefix. The folder must stay declared
// before the prefix, which is built from it. Part files are named by the prefix followed by the
// part index.
struct RingFixture : ::testing::Test {
    TempFolder folder;
    std::string prefix = folder.File("ring");

    // Stream position `stream` written so far: appends the next length bytes.
    static void Append(CRingFileBuffer& ring, LONGLONG& stream, LONG length) {
        // The content follows from the stream position, not the ring position, so bytes of
        // different laps can be told apart. A failed ASSERT leaves just this helper: stream then
        // stays where it was and the calling test runs on.
        std::vector<BYTE> bytes = Pattern(stream, length);
        ASSERT_TRUE(ring.Write(bytes.data(), length));
        stream += length;
    }
    // Reads length bytes and checks that they are the stream's from `from`.
    static void ExpectRead(CRingFileBuffer& ring, LONGLONG from, LONG length) {
        // The argument from selects only the expected bytes. The read itself starts at the ring's
        // current read position, so a test that wants another place calls SeekRead first.
        std::vector<BYTE> bytes(length);
        LONG got = 0;
        ASSERT_TRUE(ring.Read(bytes.data(), length, &got));
        ASSERT_EQ(length, got);
        ASSERT_EQ(Pattern(from, length), bytes) << "read from stream position " << from;
    }
};

TEST_F(RingFixture, LapsOverSeveralPartsLoseAndRepeatNothing) {
    const LONGLONG part = 256 * KiB;
    CRingFileBuffer ring(part);
    // 1309720 bytes: four full parts and a fifth that is 1000 bytes short, so the ring end is not
    // a part boundary of the usual size.
    ring.SetSize(5 * part - 1000);
    ASSERT_TRUE(ring.Open(prefix));

    LONGLONG written = 0;
    LONGLONG read = 0;
    ULONGLONG checksum = 0;
    ULONGLONG expected = 0;
    std::vector<BYTE> buffer(7777);
    while (read < 6 * MiB) {
        // 24576-byte writes and 7777-byte reads divide neither the part nor the ring size, so both
        // kinds of call straddle part boundaries and the ring end at changing offsets. The loop
        // covers more than four laps.
        Append(ring, written, 0x6000);
        // The reader stays behind the writer by at least one read.
        while (written - read >= 2 * static_cast<LONGLONG>(buffer.size())) {
            LONG got = 0;
            ASSERT_TRUE(ring.Read(buffer.data(), static_cast<LONG>(buffer.size()), &got));
            ASSERT_EQ(static_cast<LONG>(buffer.size()), got);
            for (LONG i = 0; i < got; ++i) {
                // Each step multiplies what came before, so the sum depends on order as well as on
                // values: a lost, repeated or swapped byte changes it. Unsigned overflow simply
                // wraps, alike on both sides.
                checksum = checksum * 31 + buffer[i];
                expected = expected * 31 + PatternByte(read + i);
            }
            read += got;
        }
    }
    EXPECT_EQ(expected, checksum);
    EXPECT_TRUE(ring.Wrapped());
    EXPECT_EQ(4, ring.HighestPartIndex());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(part, FileSize(ring.PartName(i))) << "part " << i;
    EXPECT_EQ(part - 1000, FileSize(ring.PartName(4)));
    EXPECT_FALSE(FileExists(ring.PartName(5)));
    EXPECT_EQ(0, ring.ShortReads());
}

TEST_F(RingFixture, ABlockEndingOnAPartBoundaryOpensTheNextPartAtOnce) {
    CRingFileBuffer ring(64 * KiB);
    ring.SetSize(MiB);
    ASSERT_TRUE(ring.Open(prefix));
    LONGLONG written = 0;
    Append(ring, written, 40 * KiB);
    EXPECT_FALSE(FileExists(ring.PartName(1)));
    Append(ring, written, 24 * KiB);
    EXPECT_TRUE(FileExists(ring.PartName(1)));
    // 40 + 24 KiB fill part 0 exactly. Part 1 must exist already, still empty, before any byte
    // belongs to it.
    EXPECT_EQ(0, FileSize(ring.PartName(1)));
    EXPECT_EQ(64 * KiB, FileSize(ring.PartName(0)));
    // A read that ends on the boundary and one that crosses it.
    ExpectRead(ring, 0, 64 * KiB);
    Append(ring, written, 10 * KiB);
    ExpectRead(ring, 64 * KiB, 10 * KiB);
}

TEST_F(RingFixture, TheTailOfABlockPassingTheRingEndOverwritesPartZeroInPlace) {
    CRingFileBuffer ring;
    ring.SetSize(100 * KiB);
    ASSERT_TRUE(ring.Open(prefix));
    LONGLONG written = 0;
    Append(ring, written, 90 * KiB);
    // 90 + 20 KiB pass the 100 KiB end by 10: the first 10 KiB of this block finish the lap and
    // the other 10 go to the ring start.
    Append(ring, written, 20 * KiB);
    EXPECT_TRUE(ring.Wrapped());
    EXPECT_EQ(10 * KiB, ring.WritePosition());
    EXPECT_EQ(100 * KiB, FileSize(ring.PartName(0))) << "part 0 was truncated";

    // Ring positions 0..10K hold stream bytes 100K..110K, the rest is the
    // first lap's.
    ASSERT_TRUE(ring.SeekRead(10 * KiB));
    ExpectRead(ring, 10 * KiB, 90 * KiB);
    // The previous read stopped exactly at the ring end, so this one must go on at ring position
    // 0.
    ExpectRead(ring, 100 * KiB, 10 * KiB);
}

TEST_F(RingFixture, SteppingBackStaysClearOfTheWriter) {
    CRingFileBuffer ring(MiB);
    ring.SetSize(3 * MiB);
    ASSERT_TRUE(ring.Open(prefix));
    LONGLONG written = 0;
    for (int i = 0; i < 10; ++i)
        Append(ring, written, 256 * KiB);  // 2.5 MiB, first lap

    ASSERT_TRUE(ring.SeekRead(2 * MiB));
    EXPECT_TRUE(ring.SeekBack(512 * KiB));
    EXPECT_EQ(1536 * KiB, ring.ReadPosition());
    // 1536 - 2048 KiB is negative and no previous lap exists yet; the refused step must leave the
    // read position alone.
    EXPECT_FALSE(ring.SeekBack(2 * MiB)) << "before the start of the first lap";
    EXPECT_EQ(1536 * KiB, ring.ReadPosition());
    ExpectRead(ring, 1536 * KiB, 4 * KiB);

    for (int i = 0; i < 3; ++i)
        Append(ring, written, 256 * KiB);  // wraps: W = 0.25 MiB
    ASSERT_EQ(256 * KiB, ring.WritePosition());

    // The reader in the previous lap may go back while it stays more than
    // the guard ahead of the writer.
    ASSERT_TRUE(ring.SeekRead(2560 * KiB));
    // 2560 - 1024 = 1536 KiB, which is 1280 KiB ahead of the writer at 256 KiB and allowed.
    // Another 300 KiB back would leave 980 KiB and is refused, so the guard lies between these two
    // distances.
    EXPECT_TRUE(ring.SeekBack(MiB));
    EXPECT_EQ(1536 * KiB, ring.ReadPosition());
    EXPECT_FALSE(ring.SeekBack(300 * KiB));
    EXPECT_EQ(1536 * KiB, ring.ReadPosition());

    // In the writer's lap a step may cross the ring start into the
    // previous lap, which holds the older bytes.
    ASSERT_TRUE(ring.SeekRead(100 * KiB));
    EXPECT_TRUE(ring.SeekBack(512 * KiB));
    // 100 - 512 = -412 KiB, counted back from the ring end. The two reads below then cross from
    // the first lap's tail into the second lap, which starts at stream position 3 MiB.
    EXPECT_EQ(3 * MiB - 412 * KiB, ring.ReadPosition());
    ExpectRead(ring, 3 * MiB - 412 * KiB, 412 * KiB);
    ExpectRead(ring, 3 * MiB, 100 * KiB);
    ASSERT_TRUE(ring.SeekRead(100 * KiB));
    // 100 - 2048 KiB wraps to 1124 KiB, only 868 KiB ahead of the writer.
    EXPECT_FALSE(ring.SeekBack(2 * MiB)) << "into the guard ahead of the writer";
}

TEST_F(RingFixture, DeleteRemovesOnlyThePartsItCreated) {
    const std::string stray = prefix + "3";
    const std::string neighbour = folder.File("other0");
    const char text[] = "not ours";
    WriteWholeFile(stray, text, sizeof(text));
    WriteWholeFile(neighbour, text, sizeof(text));

    CRingFileBuffer ring(64 * KiB);
    ring.SetSize(MiB);
    ASSERT_TRUE(ring.Open(prefix));
    LONGLONG written = 0;
    // 150 KiB take parts 0, 1 and 2 (64 + 64 + 22), so the ring stops just short of the stray
    // file, which bears the name of part 3.
    Append(ring, written, 150 * KiB);
    EXPECT_EQ(2, ring.HighestPartIndex());
    ASSERT_TRUE(ring.Delete());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(FileExists(prefix + std::to_string(i))) << "part " << i;
    EXPECT_TRUE(FileExists(stray));
    EXPECT_TRUE(FileExists(neighbour));
    EXPECT_FALSE(ring.IsOpen());
    EXPECT_EQ(0, ring.WritePosition());

    // Deleted, the ring starts over at part 0.
    ASSERT_TRUE(ring.Open(prefix));
    Append(ring, written, KiB);
    EXPECT_EQ(KiB, FileSize(prefix + "0"));
    ring.Delete();
}

TEST_F(RingFixture, AClosedRingRefusesEverything) {
    CRingFileBuffer ring;
    ring.SetSize(MiB);
    EXPECT_FALSE(ring.Open(folder.File("missing\\ring")));
    BYTE byte = 0;
    // A nonzero start value shows that a refused Read still sets the count to 0.
    LONG got = 7;
    EXPECT_FALSE(ring.Write(&byte, 1));
    EXPECT_FALSE(ring.Read(&byte, 1, &got));
    EXPECT_EQ(0, got);
    EXPECT_FALSE(ring.SeekRead(0));
    EXPECT_FALSE(ring.SeekBack(0));
    EXPECT_EQ(0, ring.WritePosition());
    EXPECT_NE(0u, ring.LastError());
}

TEST_F(RingFixture, AFileWithTheFirstPartsNameIsNeitherTruncatedNorDeleted) {
    const char text[] = "a file of the user's";
    WriteWholeFile(prefix + "0", text, sizeof(text));
    CRingFileBuffer ring;
    ring.SetSize(MiB);
    EXPECT_FALSE(ring.Open(prefix));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), ring.LastError());
    BYTE byte = 0;
    EXPECT_FALSE(ring.Write(&byte, 1));
    // Delete after a failed Open must not take the file for a part of the ring.
    ring.Delete();
    EXPECT_EQ(static_cast<LONGLONG>(sizeof(text)), FileSize(prefix + "0"));
}

TEST_F(RingFixture, APartThatCannotBeMadeStopsTheWriterWhereItStands) {
    const char text[] = "a file of the user's";
    struct Case {
        const char* what;
        bool directory;
    };
    // Both cases use the same name, so each pass removes its obstacle at the end.
    for (const Case& c : {Case{"a folder of the part's name", true}, Case{"a file of the part's name", false}}) {
        SCOPED_TRACE(c.what);
        const std::string inTheWay = prefix + "1";
        if (c.directory)
            ASSERT_TRUE(std::filesystem::create_directory(inTheWay));
        else
            WriteWholeFile(inTheWay, text, sizeof(text));
        CRingFileBuffer ring(64 * KiB);
        ring.SetSize(MiB);
        ASSERT_TRUE(ring.Open(prefix));
        std::vector<BYTE> bytes = Pattern(0, 100 * KiB);
        EXPECT_FALSE(ring.Write(bytes.data(), 100 * KiB));
        // The write fails as a whole, yet the 64 KiB that fitted into part 0 stay stored and
        // readable; the position counts them and not the other 36.
        EXPECT_EQ(64 * KiB, ring.WritePosition());
        EXPECT_EQ(1, ring.FailedWrites());
        EXPECT_FALSE(ring.Write(bytes.data(), 1));
        ExpectRead(ring, 0, 64 * KiB);
        ring.Delete();
        EXPECT_FALSE(FileExists(prefix + "0"));
        if (c.directory) {
            std::filesystem::remove(inTheWay);
        } else {
            EXPECT_EQ(static_cast<LONGLONG>(sizeof(text)), FileSize(inTheWay)) << "the user's file was changed";
            std::filesystem::remove(inTheWay);
        }
    }
}

TEST_F(RingFixture, AReadOfBytesNotStoredReportsTheRealCount) {
    CRingFileBuffer ring;
    ring.SetSize(MiB);
    ASSERT_TRUE(ring.Open(prefix));
    LONGLONG written = 0;
    Append(ring, written, 10 * KiB);
    std::vector<BYTE> buffer(20 * KiB, 0xCC);
    LONG got = 0;
    // A short read succeeds: the caller has to look at got, not at the result, to learn that 10 of
    // the 20 KiB came.
    EXPECT_TRUE(ring.Read(buffer.data(), 20 * KiB, &got));
    EXPECT_EQ(10 * KiB, got);
    EXPECT_EQ(1, ring.ShortReads());
    EXPECT_EQ(10 * KiB, ring.ReadPosition());
    // The first byte past the real count keeps its fill value, so nothing was written beyond it.
    EXPECT_EQ(0xCC, buffer[10 * KiB]);
    ring.Delete();
}

}  // namespace
