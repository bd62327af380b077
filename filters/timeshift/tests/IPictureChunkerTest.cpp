// The I-picture chunker and the trick-play FIFO: which pieces of a stream
// come out forwards and backwards in both scanning modes, what is carried
// over between blocks, and that every limit refuses the excess.
#include <gtest/gtest.h>

#include <memory>

#include "filters/timeshift/MemoryFifo.h"
#include "filters/timeshift/tests/MpegBuilder.h"

using namespace timeshift_test;

namespace {

Bytes Drain(CMemoryFifo& fifo) {
    Bytes out(fifo.GetFill());
    LONG got = fifo.Get(out.data(), static_cast<LONG>(out.size()));
    out.resize(got);
    return out;
}

void PutForward(CMemoryFifo& fifo, const Bytes& bytes, size_t from, size_t to) {
    fifo.Put(bytes.data() + from, static_cast<LONG>(to - from), true);
}

// Pack, I1 (ended by a pack header), P, B, I4 (ended by the next picture),
// B, pack, filler.
struct FirstModeStream {
    Bytes bytes;
    Bytes expected;
    FirstModeStream() {
        MpegBuilder b;
        b.PackHeader().SequenceHeader();
        size_t i1 = b.Size();
        b.Picture(IPicture, 1, 100).Slice(50);
        size_t i1End = b.Size();
        b.PackHeader().Picture(PPicture, 2).Picture(BPicture, 3);
        size_t i4 = b.Size();
        b.Picture(IPicture, 4, 80);
        size_t i4End = b.Size();
        b.Picture(BPicture, 5).PackHeader().Filler(32);
        bytes = b.Get();
        expected = Slice(bytes, i1, i1End);
        AppendTo(expected, Slice(bytes, i4, i4End));
    }
};

TEST(IPictureChunker, FirstModeGivesIPictureHeaderPiecesWhereverTheBlocksSplit) {
    FirstModeStream stream;
    {
        CMemoryFifo fifo;
        PutForward(fifo, stream.bytes, 0, stream.bytes.size());
        EXPECT_EQ(stream.expected, Drain(fifo));
    }
    // A start code or a picture split between two blocks is found all the
    // same: the tail or the unfinished picture is carried over.
    for (size_t split = 1; split < stream.bytes.size(); ++split) {
        CMemoryFifo fifo;
        PutForward(fifo, stream.bytes, 0, split);
        PutForward(fifo, stream.bytes, split, stream.bytes.size());
        ASSERT_EQ(stream.expected, Drain(fifo)) << "split at " << split;
    }
}

TEST(IPictureChunker, PredictedPicturesNeverYieldAChunk) {
    MpegBuilder b;
    b.PackHeader().Picture(PPicture, 1).Picture(BPicture, 2).PackHeader().VideoPes().Picture(BPicture, 3);
    b.PackHeader().Filler(32);
    for (int mode : {1, 0}) {
        CMemoryFifo fifo;
        fifo.Reset(mode);
        PutForward(fifo, b.Get(), 0, b.Size());
        EXPECT_EQ(0, fifo.GetFill()) << "mode " << mode;
        fifo.Reset(mode);
        fifo.Put(b.Get().data(), static_cast<LONG>(b.Size()), false);
        EXPECT_EQ(0, fifo.GetFill()) << "backward, mode " << mode;
    }
}

// Program stream: the I-picture I1 continued by two video packets up to a
// P-picture, a B-picture in its own packets, then I4.
struct SecondModeStream {
    Bytes bytes;
    Bytes expected;
    size_t secondPesStart = 0;
    SecondModeStream() {
        MpegBuilder b;
        b.PackHeader().VideoPes(5);
        size_t i1 = b.Size();
        b.Picture(IPicture, 1, 100);
        size_t i1End = b.Size();
        secondPesStart = i1End;
        b.VideoPes(10);
        size_t p2 = b.Size();
        b.Slice(200);
        size_t p2End = b.Size();
        b.VideoPes(3);
        size_t p3 = b.Size();
        b.Slice(120);
        size_t p3End = b.Size();
        b.Picture(PPicture, 2, 50).PackHeader().VideoPes(5).Picture(BPicture, 3).VideoPes(4).Slice(40);
        b.PackHeader().VideoPes(5);
        size_t i4 = b.Size();
        b.Picture(IPicture, 4, 60);
        size_t i4End = b.Size();
        b.PackHeader().Filler(32);
        bytes = b.Get();
        expected = Slice(bytes, i1, i1End);
        AppendTo(expected, Slice(bytes, p2, p2End));
        AppendTo(expected, Slice(bytes, p3, p3End));
        AppendTo(expected, Slice(bytes, i4, i4End));
    }
};

TEST(IPictureChunker, SecondModeAddsTheContinuingPacketsWithoutTheirHeaders) {
    SecondModeStream stream;
    CMemoryFifo fifo;
    fifo.Reset(0);
    PutForward(fifo, stream.bytes, 0, stream.bytes.size());
    EXPECT_EQ(stream.expected, Drain(fifo));
}

TEST(IPictureChunker, APacketHeaderCutByTheBlockEndWaitsForTheNextBlock) {
    SecondModeStream stream;
    size_t split = stream.secondPesStart + 12;  // 12 of the 19 header bytes

    // The scanner, in the picture, meets the cut header: no chunk, and the
    // packet's start is what is carried over.
    CChunkScanner scanner(0);
    const BYTE* p = stream.bytes.data();
    LONG n = static_cast<LONG>(split);
    int iFlag = 0;
    ASSERT_EQ(1, scanner.FindChunk(p, n, &iFlag));
    ASSERT_GT(n, 0);
    const BYTE* rest = p + n;
    LONG left = static_cast<LONG>(stream.bytes.data() + split - rest);
    const BYTE* carried = rest;
    EXPECT_EQ(0, scanner.FindChunk(carried, left, &iFlag));
    EXPECT_EQ(stream.bytes.data() + stream.secondPesStart, carried);
    EXPECT_EQ(12, left);

    CMemoryFifo fifo;
    fifo.Reset(0);
    PutForward(fifo, stream.bytes, 0, split);
    PutForward(fifo, stream.bytes, split, stream.bytes.size());
    EXPECT_EQ(stream.expected, Drain(fifo));
}

// Pieces of I-pictures tagged `first`, `first + 1`, ... each ended by a pack
// header.
Bytes IPictures(uint32_t first, int count, std::vector<Bytes>* pieces, size_t sliceBytes = 40) {
    MpegBuilder b;
    for (int i = 0; i < count; ++i) {
        b.PackHeader();
        size_t start = b.Size();
        b.Picture(IPicture, first + i, sliceBytes);
        if (pieces)
            pieces->push_back(Slice(b.Get(), start, b.Size()));
    }
    b.PackHeader().Filler(16);
    return b.Get();
}

TEST(IPictureChunker, BackwardBlocksComeOutNewestFirstAndTheFirstDropsThePictureOnScreen) {
    std::vector<Bytes> later, earlier;
    Bytes laterBlock = IPictures(10, 3, &later);
    Bytes earlierBlock = IPictures(1, 2, &earlier);

    CMemoryFifo fifo;
    fifo.Reset(1);
    fifo.Put(laterBlock.data(), static_cast<LONG>(laterBlock.size()), false);
    Bytes expected = later[1];
    AppendTo(expected, later[0]);
    EXPECT_EQ(expected, Drain(fifo));

    fifo.Put(earlierBlock.data(), static_cast<LONG>(earlierBlock.size()), false);
    expected = earlier[1];
    AppendTo(expected, earlier[0]);
    EXPECT_EQ(expected, Drain(fifo)) << "later blocks keep all their pictures";
}

TEST(IPictureChunker, BackwardGroupsKeepTheirContinuationsInStreamOrder) {
    // Put first (it is the later one in the stream): I5 + s5, I6 + s6. It
    // ends inside I6, so the next block's leading packet looks like a
    // continuation; it belongs to a picture of an earlier block.
    MpegBuilder later;
    later.PackHeader().VideoPes(5);
    size_t i5 = later.Size();
    later.Picture(IPicture, 5);
    size_t i5End = later.Size();
    later.VideoPes(5);
    size_t s5 = later.Size();
    later.Slice(30);
    size_t s5End = later.Size();
    later.VideoPes(5).Picture(IPicture, 6).VideoPes(5).Slice(30).PackHeader().Filler(16);

    MpegBuilder earlier;
    earlier.VideoPes(5).Slice(20).VideoPes(5);
    size_t i1 = earlier.Size();
    earlier.Picture(IPicture, 1);
    size_t i1End = earlier.Size();
    earlier.VideoPes(5);
    size_t s1 = earlier.Size();
    earlier.Slice(30);
    size_t s1End = earlier.Size();
    earlier.VideoPes(5);
    size_t i2 = earlier.Size();
    earlier.Picture(IPicture, 2);
    size_t i2End = earlier.Size();
    earlier.VideoPes(5);
    size_t s2 = earlier.Size();
    earlier.Slice(30);
    size_t s2End = earlier.Size();
    earlier.PackHeader().Filler(16);

    CMemoryFifo fifo;
    fifo.Reset(0);
    fifo.Put(later.Get().data(), static_cast<LONG>(later.Size()), false);
    Bytes expected = Slice(later.Get(), i5, i5End);
    AppendTo(expected, Slice(later.Get(), s5, s5End));
    EXPECT_EQ(expected, Drain(fifo));

    fifo.Put(earlier.Get().data(), static_cast<LONG>(earlier.Size()), false);
    expected = Slice(earlier.Get(), i2, i2End);
    AppendTo(expected, Slice(earlier.Get(), s2, s2End));
    AppendTo(expected, Slice(earlier.Get(), i1, i1End));
    AppendTo(expected, Slice(earlier.Get(), s1, s1End));
    EXPECT_EQ(expected, Drain(fifo));
}

TEST(IPictureChunker, AFirstBackwardBlockWithoutAnIPictureGivesNothing) {
    MpegBuilder b;
    b.PackHeader().Picture(PPicture, 1).Picture(BPicture, 2).PackHeader().Filler(16);
    CChunkScanner scanner(1);
    CChunkTable table;
    LONG length = static_cast<LONG>(b.Size());
    table.BuildChunkTable(scanner, b.Get().data(), length);
    EXPECT_EQ(0, table.Count());
    EXPECT_EQ(0, length);
    EXPECT_FALSE(table.FirstBlock());

    std::vector<Bytes> pieces;
    Bytes block = IPictures(1, 2, &pieces);
    length = static_cast<LONG>(block.size());
    table.BuildChunkTable(scanner, block.data(), length);
    ASSERT_EQ(2, table.Count());
    EXPECT_EQ(pieces[1], Bytes(table.At(0).data, table.At(0).data + table.At(0).length));
}

TEST(IPictureChunker, EveryLimitRefusesTheExcess) {
    // Output ring: more I-picture data than it holds, nothing taken out.
    {
        std::vector<Bytes> pieces;
        Bytes stream = IPictures(1, 12, &pieces, 100 * 1024);
        CMemoryFifo fifo;
        for (size_t from = 0; from < stream.size(); from += 0x40000)
            PutForward(fifo, stream, from, std::min(stream.size(), from + 0x40000));
        EXPECT_LE(fifo.GetFill(), CMemoryFifo::kOutputSize);
        EXPECT_GT(fifo.RefusedChunks(), 0);
        Bytes out = Drain(fifo);
        Bytes expected;
        for (const Bytes& piece : pieces) {
            if (expected.size() + piece.size() > out.size())
                break;
            AppendTo(expected, piece);
        }
        EXPECT_EQ(expected, out) << "whole pictures, in order";
    }
    // Staging area: blocks without any chunk pile up in the second mode.
    {
        CMemoryFifo fifo;
        fifo.Reset(0);
        Bytes nothing(0x40000, 0xA5);
        for (int i = 0; i < 5; ++i)
            fifo.Put(nothing.data(), static_cast<LONG>(nothing.size()), true);
        EXPECT_EQ(0x40000, fifo.DroppedStagingBytes());
        std::vector<Bytes> pieces;
        Bytes block = IPictures(1, 1, &pieces);
        fifo.Put(block.data(), static_cast<LONG>(block.size()), true);
        EXPECT_EQ(pieces[0], Drain(fifo));
    }
    // Chunk table: one backward block records at most 512 chunks.
    {
        std::vector<Bytes> pieces;
        Bytes block = IPictures(1, 600, &pieces, 4);
        CMemoryFifo fifo;
        fifo.Reset(1);
        fifo.Put(block.data(), static_cast<LONG>(block.size()), false);
        EXPECT_GT(fifo.RefusedChunks(), 0);
        Bytes expected;
        for (int i = CChunkTable::kPerBlock - 2; i >= 0; --i)
            AppendTo(expected, pieces[i]);
        EXPECT_EQ(expected, Drain(fifo));
    }
}

TEST(IPictureChunker, ClearDropsUndeliveredOutputForGood) {
    std::vector<Bytes> first, second;
    Bytes a = IPictures(1, 2, &first);
    Bytes b = IPictures(20, 1, &second);
    CMemoryFifo fifo;
    PutForward(fifo, a, 0, a.size());
    BYTE some[8];
    fifo.Get(some, 8);
    fifo.Clear();
    EXPECT_EQ(0, fifo.GetFill());
    fifo.Reset(1);
    PutForward(fifo, b, 0, b.size());
    EXPECT_EQ(second[0], Drain(fifo));
}

}  // namespace
