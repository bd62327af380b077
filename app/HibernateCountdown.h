// The seconds left before the system hibernates after a scheduled
// recording: the count starts at 180 and goes down by one a tick.
#pragma once

#include <string>

class HibernateCountdown {
public:
    static constexpr int kSeconds = 180;

    // Counts one tick; true when the count reached 0.
    bool Tick();
    int Remaining() const { return kSeconds - m_ticks; }
    std::string Text() const { return std::to_string(Remaining()); }

private:
    int m_ticks = 0;
};
