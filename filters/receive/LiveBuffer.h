// The 2 MiB circular buffer through which a host hands the receive filter a
// live stream. The host copies bytes in at its own pace and then publishes
// the new write index; the stream reads behind it. The write index is
// published with release and read with acquire ordering (and the read index
// the other way round), so the bytes below an index are visible with it.
//
// The host never looks at the read index. A publication that moves the write
// index over unread bytes is an overrun: it is counted, and the reader drops
// what is left unread and goes on with what the host writes after it,
// instead of taking lapped bytes for new ones. The reader looks again once
// it has copied: an overrun published meanwhile may have written over the
// copy, which is then dropped as well. (What a host writes over unread bytes
// before it publishes the overrun cannot be seen.)
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class CLiveBuffer {
public:
    static constexpr int kSize = 0x200000;

    CLiveBuffer();
    CLiveBuffer(const CLiveBuffer&) = delete;
    CLiveBuffer& operator=(const CLiveBuffer&) = delete;

    uint8_t* Data() { return m_bytes.data(); }

    // Host side: bytes up to index are written. False for an index outside
    // the buffer (nothing changes then).
    bool SetWriteIndex(int index);

    // Reader side. Unread bytes; applies a pending overrun first (then the
    // result is 0 and *dropped is set).
    int Available(bool* dropped = nullptr);
    // Copies count bytes (at most Available) from the read index, wrapping
    // at the end of the buffer, and moves the read index past them. False
    // when an overrun came before the copy was done: the copy is not to be
    // used, and the next Available drops what is unread.
    bool Take(uint8_t* out, int count);

    int WriteIndex() const { return m_write.load(std::memory_order_acquire); }
    int ReadIndex() const { return m_read.load(std::memory_order_acquire); }
    // The reader skips what is unread and goes on with what the host writes
    // next (the filter's Stop): bytes served before never come again.
    void DropUnread();
    // Both indexes to 0 (the graph is being rebuilt).
    void Reset();

    uint64_t Overruns() const { return m_overruns.load(std::memory_order_relaxed); }

private:
    std::vector<uint8_t> m_bytes;
    std::atomic<int> m_write{0};
    std::atomic<int> m_read{0};
    // Where reading goes on after an overrun; -1: none pending.
    std::atomic<int> m_resumeAfterOverrun{-1};
    std::atomic<uint64_t> m_overruns{0};
};
