// The live buffer between a host and the receive stream, driven by a host
// that writes numbered bytes and publishes indexes (some out of range) and a
// reader that takes, drops what is unread and resets. Checked against a model: the
// reader gets every published byte once and in order, except that after an
// overrun it goes on with what the host wrote after the overrunning
// publication.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filters/receive/LiveBuffer.h"

namespace {

constexpr int kSize = CLiveBuffer::kSize;

class Model {
public:
    explicit Model(CLiveBuffer& buffer) : m_buffer(buffer) {}

    // Writes count numbered bytes at the write index and publishes the end.
    void HostWrite(int count) {
        int write = m_buffer.WriteIndex();
        for (int i = 0; i < count; ++i) {
            m_buffer.Data()[write] = static_cast<uint8_t>(m_hostNext++);
            write = (write + 1) % kSize;
        }
        const uint64_t overruns = m_buffer.Overruns();
        if (!m_buffer.SetWriteIndex(write))
            std::abort();
        if (m_buffer.Overruns() != overruns)
            m_resumeNext = m_hostNext;
    }

    void Publish(int index) {
        // An index outside the buffer changes nothing; one inside it
        // publishes bytes of no known number.
        const bool inside = index >= 0 && index < kSize;
        if (m_buffer.SetWriteIndex(index) != inside)
            std::abort();
        if (inside)
            m_known = false;
    }

    void Read(int want) {
        bool dropped = false;
        const int available = m_buffer.Available(&dropped);
        if (available < 0 || available >= kSize)
            std::abort();
        if (dropped)
            m_readNext = m_resumeNext;
        const int count = want < available ? want : available;
        // Take copies into a real buffer, also for no bytes.
        std::vector<uint8_t> out(static_cast<size_t>(count) + 1);
        // A copy overrun while it was made is not to be used.
        if (!m_buffer.Take(out.data(), count))
            return;
        out.pop_back();
        for (uint8_t byte : out) {
            if (m_known && byte != static_cast<uint8_t>(m_readNext))
                std::abort();
            ++m_readNext;
        }
    }

    // The reader skips what is unread: it goes on with the host's next byte.
    void DropUnread() {
        m_buffer.DropUnread();
        m_readNext = m_hostNext;
        m_known = true;
    }

    void Reset() {
        m_buffer.Reset();
        m_readNext = m_hostNext;
        m_known = true;
    }

private:
    CLiveBuffer& m_buffer;
    uint64_t m_hostNext = 0;    // number of the next byte the host writes
    uint64_t m_readNext = 0;    // number of the next byte the reader must get
    uint64_t m_resumeNext = 0;  // where reading goes on after the last overrun
    bool m_known = true;        // whether the unread bytes have known numbers
};

int Count(FuzzedDataProvider& input) {
    return input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(0, 4096)
                               : input.ConsumeIntegralInRange<int>(0, kSize - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    CLiveBuffer buffer;
    Model model(buffer);
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
        case 1:
            model.HostWrite(Count(input));
            break;
        case 2:
            model.Read(Count(input));
            break;
        case 3:
            model.Publish(input.ConsumeIntegralInRange<int>(-2, kSize + 1));
            break;
        case 4:
            model.DropUnread();
            break;
        default:
            model.Reset();
            break;
        }
    }
    return 0;
}
