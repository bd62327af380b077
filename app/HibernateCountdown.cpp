/*
 * Counts up and holds at the limit, so later ticks still return true.
 */
#include "app/HibernateCountdown.h"

bool HibernateCountdown::Tick() {
    if (m_ticks < kSeconds) {
        ++m_ticks;
    }
    return Remaining() == 0;
}
