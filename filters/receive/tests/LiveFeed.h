// A host of the receive filter's live buffer, as the burner is: copies bytes
// in at the write index and publishes each new index. It keeps the buffer
// from overflowing by what the consumer downstream has taken.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "lumarq/ReceiveInterfaces.h"
#include "testsupport/WaitFor.h"

namespace rcvtest {

class LiveFeed {
public:
    static constexpr size_t kBufferSize = 0x200000;

    explicit LiveFeed(IReceiveGraph* graph) : m_graph(graph) { graph->GetBuffer(&m_buffer); }

    // After ResetGraph the host starts at the buffer's start again.
    void Restart() {
        m_write = 0;
        m_published = 0;
    }

    // Writes the bytes in pieces; consumed() tells how many the consumer has
    // taken since the restart. False when the consumer stalls.
    bool Write(const std::vector<BYTE>& bytes, const std::function<size_t()>& consumed, size_t piece = 0x10000) {
        for (size_t at = 0; at < bytes.size();) {
            const size_t count = std::min(piece, bytes.size() - at);
            if (!lumarq::test::WaitFor([&] { return m_published + count - consumed() <= kBufferSize - 1 - 0x20000; }))
                return false;
            for (size_t done = 0; done < count;) {
                const size_t run = std::min(count - done, kBufferSize - m_write);
                std::memcpy(m_buffer + m_write, bytes.data() + at + done, run);
                m_write = (m_write + run) % kBufferSize;
                done += run;
            }
            if (FAILED(m_graph->SetWriteIndex(static_cast<int>(m_write))))
                return false;
            m_published += count;
            at += count;
        }
        return true;
    }

private:
    IReceiveGraph* m_graph;
    BYTE* m_buffer = nullptr;
    size_t m_write = 0;
    size_t m_published = 0;
};

}  // namespace rcvtest
