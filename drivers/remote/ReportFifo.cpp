/*
 * Ring buffer that stores only the oldest place and the count, and derives the next free place
 * from them.
 */
#include "drivers/remote/ReportFifo.h"

namespace remote {

bool ReportFifo::PushPair(const RemoteReport& press, const RemoteReport& release) {
    if (kCapacity - m_count < 2) {
        ++m_droppedPairs;
        return false;
    }
    m_reports[(m_first + m_count) % kCapacity] = press;
    // With m_first 15 and m_count 0, the press takes place 15 and the release wraps to 0.
    m_reports[(m_first + m_count + 1) % kCapacity] = release;
    m_count += 2;
    return true;
}

bool ReportFifo::Pop(RemoteReport* report) {
    if (m_count == 0)
        return false;
    *report = m_reports[m_first];
    m_first = (m_first + 1) % kCapacity;
    --m_count;
    return true;
}

}  // namespace remote
