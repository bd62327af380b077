// The I-picture chunker of the time-shift filter: the scanner in both modes
// over blocks cut anywhere, the backward table, and the trick-play FIFO fed
// forwards and backwards.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filters/timeshift/IPictureChunker.h"
#include "filters/timeshift/MemoryFifo.h"

namespace {

// Every chunk must lie inside the block it was found in.
void CheckInside(const BYTE* chunk, LONG length, const BYTE* begin, const BYTE* end) {
    // A negative length is refused first, because chunk + length would then move backwards and
    // pass the end test. A chunk may finish exactly at end.
    if (length < 0 || chunk < begin || chunk + length > end)
        std::abort();
}

// One scanner serves all the blocks, so anything it keeps from one block meets the next, as when a
// start code is cut in two.
void ScanBlocks(FuzzedDataProvider& input) {
    CChunkScanner scanner(input.ConsumeIntegralInRange<int>(0, 1));
    while (input.remaining_bytes() > 0) {
        // Choosing the size already uses up input, so the outer loop ends even if every size is 0.
        // ConsumeBytes returns fewer bytes when less is left.
        std::vector<BYTE> block = input.ConsumeBytes<BYTE>(input.ConsumeIntegralInRange<size_t>(0, 4096));
        const BYTE* begin = block.data();
        const BYTE* end = begin + block.size();
        const BYTE* pointer = begin;
        // Each further turn starts at least one byte later, so 4096 turns are enough for the
        // largest block.
        for (int found = 0; found < 4096; ++found) {
            // Both values go in as the unsearched rest of the block and come back as the chunk
            // found. They are checked against pointer, not begin, so a chunk can't reach back into
            // one already returned.
            const BYTE* chunk = pointer;
            LONG length = static_cast<LONG>(end - pointer);
            int iFlag = 0;
            const int result = scanner.FindChunk(chunk, length, &iFlag);
            CheckInside(chunk, length, pointer, end);
            if (result == 0 || length == 0)
                break;
            // A chunk at offset 10 with length 30 makes the next search start at offset 40.
            pointer = chunk + length;
        }
    }
}

// Table and scanner are reused while each block is freed at the end of its turn, so every entry
// must point into the current block and none into an earlier one.
void BuildTables(FuzzedDataProvider& input) {
    CChunkScanner scanner(input.ConsumeIntegralInRange<int>(0, 1));
    CChunkTable table;
    table.Clear();
    while (input.remaining_bytes() > 0) {
        std::vector<BYTE> block = input.ConsumeBytes<BYTE>(input.ConsumeIntegralInRange<size_t>(0, 8192));
        LONG length = static_cast<LONG>(block.size());
        table.BuildChunkTable(scanner, block.data(), length);
        // BuildChunkTable counts length down as it works; 0 means the whole block was taken.
        if (length != 0 || table.Count() < 0 || table.Count() > CChunkTable::kPerBlock)
            std::abort();
        for (int i = 0; i < table.Count(); ++i)
            CheckInside(table.At(i).data, table.At(i).length, block.data(), block.data() + block.size());
    }
}

void FeedFifo(FuzzedDataProvider& input) {
    CMemoryFifo fifo;
    fifo.Reset(input.ConsumeIntegralInRange<int>(0, 1));
    std::vector<BYTE> out(0x10000);
    while (input.remaining_bytes() > 0) {
        const bool forward = input.ConsumeBool();
        std::vector<BYTE> block = input.ConsumeBytes<BYTE>(input.ConsumeIntegralInRange<size_t>(0, 8192));
        fifo.Put(block.data(), static_cast<LONG>(block.size()), forward);
        // The fill is read before Get, so it limits what Get may return: with 500 bytes there and
        // 800 wanted, got may be at most 500.
        const LONG fill = fifo.GetFill();
        const LONG want = input.ConsumeIntegralInRange<LONG>(0, static_cast<LONG>(out.size()));
        const LONG got = fifo.Get(out.data(), want);
        if (fill < 0 || fill > CMemoryFifo::kOutputSize || got < 0 || got > want || got > fill)
            std::abort();
        // One value in sixteen empties the FIFO, so later blocks also meet a cleared one.
        if (input.ConsumeIntegralInRange<int>(0, 15) == 0)
            fifo.Clear();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // FuzzedDataProvider takes this choice from the last input byte, modulo 3: a byte of 4 gives 1
    // and runs BuildTables. Block data comes from the front.
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        ScanBlocks(input);
        break;
    case 1:
        BuildTables(input);
        break;
    default:
        FeedFifo(input);
        break;
    }
    return 0;
}
