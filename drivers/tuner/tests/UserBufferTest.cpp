// The guarded user-buffer unit under Wine: copies from and to good memory
// work; a range the probes refuse, a page that cannot be read or written,
// and a range running into such a page fail instead of faulting.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "drivers/tuner/UserBuffer.h"

namespace {

// The probes as the kernel makes them: a range reaching past the user
// address space (or wrapping) raises an access violation.
constexpr uint64_t kUserLimit = 0x7FFFFFFF0000;

void Probe(const volatile void* address, size_t length) {
    const auto start = reinterpret_cast<uint64_t>(address);
    if (length != 0 && (start + length < start || start + length > kUserLimit))
        RaiseException(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), 0, 0, nullptr);
}

}  // namespace

extern "C" void ProbeForRead(const volatile void* address, size_t length, unsigned long) { Probe(address, length); }
extern "C" void ProbeForWrite(volatile void* address, size_t length, unsigned long) { Probe(address, length); }

namespace {

// Two pages: the first readable and writable, the second as asked.
class Pages {
public:
    explicit Pages(DWORD secondProtection) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_pageSize = info.dwPageSize;
        m_base = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * m_pageSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old = 0;
        EXPECT_TRUE(VirtualProtect(m_base + m_pageSize, m_pageSize, secondProtection, &old));
    }
    ~Pages() { VirtualFree(m_base, 0, MEM_RELEASE); }

    uint8_t* Good() { return m_base; }
    uint8_t* Second() { return m_base + m_pageSize; }
    uint8_t* LastBytesOfGood(size_t count) { return m_base + m_pageSize - count; }

private:
    uint8_t* m_base = nullptr;
    size_t m_pageSize = 0;
};

TEST(UserBufferTest, GoodMemoryIsCopiedBothWays) {
    Pages pages(PAGE_READWRITE);
    const uint8_t pattern[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(tuner::WriteUser(pages.Good(), pattern, sizeof(pattern)));
    uint8_t back[8] = {};
    EXPECT_TRUE(tuner::ReadUser(pages.Good(), back, sizeof(back)));
    EXPECT_EQ(std::memcmp(back, pattern, sizeof(pattern)), 0);
    EXPECT_TRUE(tuner::ProbeUserRead(pages.Good(), 16));
    EXPECT_TRUE(tuner::ProbeUserWrite(pages.Good(), 16));
    EXPECT_TRUE(tuner::ReadUser(pages.Good(), back, 0)) << "nothing to copy";
}

TEST(UserBufferTest, RefusedRangesAndMissingPagesFail) {
    struct Case {
        const char* what;
        DWORD secondPage;
        bool (*access)(Pages&, uint8_t*);
    };
    static uint8_t local[64];
    const Case cases[] = {
        {"reading a page that cannot be read", PAGE_NOACCESS,
         [](Pages& p, uint8_t* to) { return tuner::ReadUser(p.Second(), to, 16); }},
        {"reading into a page that cannot be read", PAGE_NOACCESS,
         [](Pages& p, uint8_t* to) { return tuner::ReadUser(p.LastBytesOfGood(8), to, 16); }},
        {"writing a read-only page", PAGE_READONLY,
         [](Pages& p, uint8_t*) { return tuner::WriteUser(p.Second(), local, 16); }},
        {"writing into a read-only page", PAGE_READONLY,
         [](Pages& p, uint8_t*) { return tuner::WriteUser(p.LastBytesOfGood(4), local, 16); }},
        {"reading beyond the user address space", PAGE_READWRITE,
         [](Pages&, uint8_t* to) { return tuner::ReadUser(reinterpret_cast<void*>(kUserLimit - 8), to, 16); }},
        {"writing a kernel address", PAGE_READWRITE,
         [](Pages&, uint8_t*) { return tuner::WriteUser(reinterpret_cast<void*>(0xFFFF800000001000), local, 4); }},
        {"probing a wrapping range", PAGE_READWRITE,
         [](Pages& p, uint8_t*) { return tuner::ProbeUserRead(p.Good(), ~size_t{0}); }},
        {"probing for writing past the limit", PAGE_READWRITE,
         [](Pages&, uint8_t*) { return tuner::ProbeUserWrite(reinterpret_cast<void*>(kUserLimit), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pages pages(c.secondPage);
        std::vector<uint8_t> to(64, 0xCC);
        EXPECT_FALSE(c.access(pages, to.data()));
        // And the thread goes on working.
        EXPECT_TRUE(tuner::ReadUser(pages.Good(), to.data(), 16));
    }
}

}  // namespace
