// Hands the pieces of one output stream from the thread that splits them to
// a delivery thread of its own, so that a downstream filter that holds its
// stream (a paused renderer waits with its first sample) does not hold the
// other streams. Bounded: a full queue makes the splitting thread wait.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {

class DeliveryQueue {
public:
    struct Item {
        bool endOfStream = false;
        std::vector<uint8_t> data;
        bool afterGap = false;
    };
    using Deliver = std::function<void(const Item& item)>;

    explicit DeliveryQueue(std::size_t capacity) : capacity_(capacity) {}
    ~DeliveryQueue() { Stop(); }
    DeliveryQueue(const DeliveryQueue&) = delete;
    DeliveryQueue& operator=(const DeliveryQueue&) = delete;

    // Starts the delivery thread (once until Stop).
    void Start(Deliver deliver);
    // Drops what waits, wakes a waiting Push and ends the thread once the
    // item it delivers now is done.
    void Stop();
    // Waits while the queue is full; false when the queue is stopped (the
    // item is dropped).
    bool Push(Item item);
    // Drops what waits.
    void Clear();

private:
    void Run();

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    bool running_ = false;
    Deliver deliver_;
    std::thread thread_;
};

}  // namespace sim
