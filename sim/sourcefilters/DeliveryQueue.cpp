/*
 * A bounded queue between the threads that call Push and one thread in Run, which passes the items
 * to deliver_ in order. mutex_ guards items_ and running_. Both sides wait on the one condition
 * variable changed_, hence notify_all and not notify_one.
 */
#include "sim/sourcefilters/DeliveryQueue.h"

#include <utility>

namespace sim {

void DeliveryQueue::Start(Deliver deliver) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_)
        return;
    deliver_ = std::move(deliver);
    running_ = true;
    thread_ = std::thread(&DeliveryQueue::Run, this);
}

void DeliveryQueue::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        items_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool DeliveryQueue::Push(Item item) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !running_ || items_.size() < capacity_; });
    if (!running_)
        return false;
    items_.push_back(std::move(item));
    lock.unlock();
    changed_.notify_all();
    return true;
}

void DeliveryQueue::Clear() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.clear();
    }
    changed_.notify_all();
}

void DeliveryQueue::Run() {
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !running_ || !items_.empty(); });
            if (!running_)
                return;
            item = std::move(items_.front());
            items_.pop_front();
        }
        changed_.notify_all();
        // The callback runs without mutex_, so a slow delivery does not keep Push, Clear or Stop
        // waiting for the lock.
        deliver_(item);
    }
}

}  // namespace sim
