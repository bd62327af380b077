// The live buffer with its host and its reader on two threads.
#include "filters/receive/LiveBuffer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/WaitFor.h"

namespace {

// The host writes in chunks; the buffer holds a whole number of them.
constexpr int kChunk = 256;
static_assert(CLiveBuffer::kSize % kChunk == 0, "chunks tile the buffer");

// Chunk n: its number, then bytes that follow from it.
void FillChunk(uint8_t* at, uint64_t n) {
    std::memcpy(at, &n, sizeof n);
    for (int i = sizeof n; i < kChunk; ++i)
        at[i] = static_cast<uint8_t>(n * 31 + i);
}

// False for a chunk that is not whole (parts of two laps).
bool ReadChunk(const uint8_t* at, uint64_t* n) {
    std::memcpy(n, at, sizeof *n);
    for (int i = sizeof *n; i < kChunk; ++i) {
        if (at[i] != static_cast<uint8_t>(*n * 31 + i))
            return false;
    }
    return true;
}

// A host that never waits laps its reader again and again, also while the
// reader copies. Every copy the buffer lets through is sound: its chunks are
// whole and follow on from the last ones, unless the buffer said it dropped
// bytes in between.
TEST(LiveBuffer, LappedBytesAreNeverDeliveredAsValid) {
    auto buffer = std::make_unique<CLiveBuffer>();
    std::atomic<bool> stop{false};
    std::thread host([&] {
        int write = 0;
        for (uint64_t n = 0; !stop.load(std::memory_order_relaxed); ++n) {
            FillChunk(buffer->Data() + write, n);
            write = (write + kChunk) % CLiveBuffer::kSize;
            buffer->SetWriteIndex(write);
        }
    });

    std::vector<uint8_t> out(CLiveBuffer::kSize);
    // Short copies and long ones, the longest of nearly the whole buffer.
    const int lengths[] = {kChunk, 64 * 1024, CLiveBuffer::kSize};
    uint64_t next = 0;
    bool follows = false;  // the next chunk must be `next`
    int lappedCopies = 0;
    uint64_t checked = 0;
    std::string fault;
    const DWORD start = GetTickCount();
    for (int round = 0; fault.empty() && (lappedCopies < 20 || checked < 100000); ++round) {
        ASSERT_LT(GetTickCount() - start, lumarq::test::kHangLimitMs) << lappedCopies << " copies lapped";
        bool dropped = false;
        const int available = buffer->Available(&dropped);
        if (dropped)
            follows = false;
        const int count = std::min(available, lengths[round % 3]);
        if (count == 0)
            continue;
        if (!buffer->Take(out.data(), count)) {
            ++lappedCopies;
            follows = false;
            continue;
        }
        for (int at = 0; at < count && fault.empty(); at += kChunk) {
            uint64_t n = 0;
            if (!ReadChunk(out.data() + at, &n))
                fault = "a chunk of two laps at " + std::to_string(at) + " of " + std::to_string(count);
            else if (follows && n != next)
                fault = "chunk " + std::to_string(n) + " where " + std::to_string(next) + " was due";
            next = n + 1;
            follows = true;
            ++checked;
        }
    }
    stop = true;
    host.join();
    EXPECT_EQ("", fault);
    EXPECT_GT(buffer->Overruns(), 0u);
}

}  // namespace
