/*
 * Buffers live bytes in a deque under one mutex. Write appends and makes room by dropping from the
 * front, so the sender does not wait for readers. Read sleeps on arrived_ until its bytes are
 * there, the time is up or a flush begins. Flushing lasts until EndFlush and keeps the bytes;
 * Clear removes them.
 */
#include "sim/sourcefilters/LiveByteQueue.h"

#include <algorithm>

namespace sim {

LiveByteQueue::LiveByteQueue(std::size_t capacity, std::size_t dropUnit)
    : capacity_(capacity), dropUnit_(std::max<std::size_t>(dropUnit, 1)) {}

void LiveByteQueue::Write(const uint8_t* data, std::size_t size) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_.insert(bytes_.end(), data, data + size);
        if (bytes_.size() > capacity_) {
            const std::size_t excess = bytes_.size() - capacity_;
            // Rounds up to whole units: 100 bytes over with a unit of 188 drops 188.
            const std::size_t drop = std::min(bytes_.size(), (excess + dropUnit_ - 1) / dropUnit_ * dropUnit_);
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(drop));
            dropped_ += drop;
        }
    }
    arrived_.notify_all();
}

LiveByteQueue::ReadResult LiveByteQueue::Read(uint8_t* out, std::size_t size, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool ready =
        arrived_.wait_for(lock, timeout, [this, size] { return flushing_ || bytes_.size() >= size; });
    // A flush wins even over bytes that are ready. A size above the capacity cannot complete,
    // since Write trims to the capacity.
    if (flushing_)
        return ReadResult::Flushing;
    if (!ready)
        return ReadResult::TimedOut;
    std::copy(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size), out);
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size));
    return ReadResult::Complete;
}

void LiveByteQueue::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_.clear();
}

void LiveByteQueue::BeginFlush() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        flushing_ = true;
    }
    arrived_.notify_all();
}

void LiveByteQueue::EndFlush() {
    std::lock_guard<std::mutex> lock(mutex_);
    flushing_ = false;
}

std::size_t LiveByteQueue::Held() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_.size();
}

uint64_t LiveByteQueue::DroppedBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

}  // namespace sim
