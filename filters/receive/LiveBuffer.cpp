#include "filters/receive/LiveBuffer.h"

#include <cstring>

CLiveBuffer::CLiveBuffer() : m_bytes(kSize) {}

bool CLiveBuffer::SetWriteIndex(int index) {
    if (index < 0 || index >= kSize)
        return false;
    const int previous = m_write.load(std::memory_order_relaxed);
    const int read = m_read.load(std::memory_order_acquire);
    const int written = (index - previous + kSize) % kSize;
    const int unread = (previous - read + kSize) % kSize;
    // The read index seen here is never older than the one the host wrote
    // against, so an overrun found here really happened.
    const bool overran = written > kSize - 1 - unread;
    m_write.store(index, std::memory_order_release);
    if (overran) {
        m_overruns.fetch_add(1, std::memory_order_relaxed);
        m_resumeAfterOverrun.store(index, std::memory_order_release);
        // The host's next bytes go over unread ones: a reader whose copy
        // sees any of them sees this mark after it (the fence in Take).
        std::atomic_thread_fence(std::memory_order_release);
    }
    return true;
}

int CLiveBuffer::Available(bool* dropped) {
    const int resume = m_resumeAfterOverrun.exchange(-1, std::memory_order_acq_rel);
    if (resume >= 0) {
        m_read.store(resume, std::memory_order_release);
        if (dropped)
            *dropped = true;
    }
    const int write = m_write.load(std::memory_order_acquire);
    const int read = m_read.load(std::memory_order_relaxed);
    return write >= read ? write - read : kSize - read + write;
}

bool CLiveBuffer::Take(uint8_t* out, int count) {
    const int read = m_read.load(std::memory_order_relaxed);
    const int first = count < kSize - read ? count : kSize - read;
    std::memcpy(out, m_bytes.data() + read, first);
    std::memcpy(out + first, m_bytes.data(), count - first);
    // Until the read index moves the host may lap it; an overrun published
    // by now may have written over what was just copied.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (m_resumeAfterOverrun.load(std::memory_order_relaxed) >= 0)
        return false;
    m_read.store((read + count) % kSize, std::memory_order_release);
    return true;
}

void CLiveBuffer::DropUnread() {
    m_resumeAfterOverrun.store(-1, std::memory_order_relaxed);
    m_read.store(m_write.load(std::memory_order_acquire), std::memory_order_release);
}

void CLiveBuffer::Reset() {
    m_resumeAfterOverrun.store(-1, std::memory_order_relaxed);
    m_write.store(0, std::memory_order_release);
    m_read.store(0, std::memory_order_release);
}
