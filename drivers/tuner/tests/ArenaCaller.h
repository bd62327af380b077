// A calling process for the private request channel: its memory is one
// arena whose addresses start at kBase (below 4 GB, so that 40-byte records
// can name them); every address outside it fails the probes, as a bad user
// address fails them in the driver.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "drivers/tuner/PrivateRequests.h"

namespace tunertest {

class ArenaCaller : public tuner::RequestCaller {
public:
    static constexpr uint64_t kBase = 0x10000;

    explicit ArenaCaller(uint32_t size = 64 * 1024) : m_memory(size, 0) {}

    bool Read(uint64_t address, void* to, uint32_t size) override {
        if (!CanRead(address, size))
            return false;
        std::memcpy(to, At(address), size);
        return true;
    }
    bool Write(uint64_t address, const void* from, uint32_t size) override {
        if (!CanWrite(address, size))
            return false;
        std::memcpy(At(address), from, size);
        return true;
    }
    bool CanRead(uint64_t address, uint32_t size) override { return Inside(address, size); }
    bool CanWrite(uint64_t address, uint32_t size) override { return Inside(address, size); }
    bool MayChangeDevice() override { return privileged; }

    // Places bytes at an address of the arena and gives it.
    uint64_t Put(const std::vector<uint8_t>& bytes) {
        const uint64_t address = kBase + m_next;
        std::copy(bytes.begin(), bytes.end(), m_memory.begin() + static_cast<std::ptrdiff_t>(m_next));
        m_next += (bytes.size() + 15) / 16 * 16 + 16;
        return address;
    }
    // count bytes at the address.
    std::vector<uint8_t> Get(uint64_t address, uint32_t count) const {
        const uint8_t* at = m_memory.data() + (address - kBase);
        return std::vector<uint8_t>(at, at + count);
    }
    uint32_t U32(uint64_t address) const {
        uint32_t value;
        std::memcpy(&value, m_memory.data() + (address - kBase), 4);
        return value;
    }
    // The first address beyond the arena.
    uint64_t End() const { return kBase + m_memory.size(); }

    bool privileged = false;

private:
    bool Inside(uint64_t address, uint32_t size) const {
        return address >= kBase && address - kBase <= m_memory.size() && size <= m_memory.size() - (address - kBase);
    }
    uint8_t* At(uint64_t address) { return m_memory.data() + (address - kBase); }

    std::vector<uint8_t> m_memory;
    size_t m_next = 0;
};

}  // namespace tunertest
