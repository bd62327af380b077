// The bytes of a live stream between the thread that receives them and the
// readers of the output pin: bounded, the oldest dropped first (whole
// transport packets, so that readers keep the packet phase), a read waits
// for all its bytes up to a time-out, and a flush ends waiting reads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace sim {

class LiveByteQueue {
public:
    enum class ReadResult { Complete, TimedOut, Flushing };

    // capacity: bytes held at most; dropUnit: bytes dropped at a time.
    LiveByteQueue(std::size_t capacity, std::size_t dropUnit);

    void Write(const uint8_t* data, std::size_t size);
    // Copies exactly `size` bytes once they are there.
    ReadResult Read(uint8_t* out, std::size_t size, std::chrono::milliseconds timeout);
    void Clear();
    // While flushing, reads end at once.
    void BeginFlush();
    void EndFlush();

    std::size_t Held() const;
    // Bytes dropped because nobody read them in time.
    uint64_t DroppedBytes() const;

private:
    const std::size_t capacity_;
    const std::size_t dropUnit_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<uint8_t> bytes_;
    bool flushing_ = false;
    uint64_t dropped_ = 0;
};

}  // namespace sim
