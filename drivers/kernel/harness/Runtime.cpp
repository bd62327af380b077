// Pool with tags, probes of user addresses, strings and the debug trace.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "drivers/kernel/harness/HarnessInternal.h"
#include "drivers/kernel/harness/Win32Edge.h"

namespace kharness {
namespace {

// The highest user address of a 64-bit process (the kernel's
// MmUserProbeAddress) until a test sets another.
constexpr ULONG_PTR kDefaultUserLimit = 0x7FFFFFFF0000;
constexpr ULONG kUntagged = 0x656E6F4E;  // "None"
constexpr unsigned char kFreshPoolByte = 0xCD;

struct PoolRecord {
    ULONG tag;
    // The size asked for, so a block of zero bytes is listed as zero although one byte was taken.
    SIZE_T size;
};

std::map<PVOID, PoolRecord> g_pool;
// How many of the next allocations fail; each attempt counts it down by one.
ULONG g_failAllocations = 0;
ULONG_PTR g_userLimit = kDefaultUserLimit;
std::vector<std::string> g_debugLines;

// Does not return, so ExFreePoolWithTag can go on using its iterator after the checks.
[[noreturn]] void PoolFault(const char* what, PVOID block) {
    std::fprintf(stderr, "kernel harness: %s (block %p)\n", what, block);
    std::abort();
}

// Reads the tag from its low byte up, the order in which it lies in memory, so 0x656E6F4E gives
// "None". Bytes that do not print become question marks.
std::string TagText(ULONG tag) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

// A length of zero passes with any address, even null or misaligned. For reads only alignment and
// range are checked, so an unmapped user address gets through and faults when it is used.
void Probe(const volatile void* address, SIZE_T length, ULONG alignment, bool write) {
    if (length == 0)
        return;
    const auto start = reinterpret_cast<ULONG_PTR>(address);
    // The mask works only for powers of two: with alignment 4, address 0x1002 leaves 2 and is
    // refused.
    if (alignment > 1 && (start & (alignment - 1)))
        win32::RaiseStatus(static_cast<uint32_t>(STATUS_DATATYPE_MISALIGNMENT));
    const ULONG_PTR end = start + length;
    // The first test catches a length that wraps past the top of the address space. The end is
    // exclusive, so a range may end exactly at the limit.
    if (end < start || end > g_userLimit)
        win32::RaiseStatus(static_cast<uint32_t>(STATUS_ACCESS_VIOLATION));
    // The kernel touches each page of a range probed for writing.
    if (write && !win32::RangeAccessible(const_cast<const void*>(address), length, true))
        win32::RaiseStatus(static_cast<uint32_t>(STATUS_ACCESS_VIOLATION));
}

}  // namespace

std::vector<PoolBlock> OutstandingPool() {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    std::vector<PoolBlock> blocks;
    for (const auto& [block, record] : g_pool)
        blocks.push_back({record.tag, record.size});
    return blocks;
}

// Sums blocks and bytes by tag, in the form "Abcd: 2 blocks, 48 bytes" with semicolons between
// tags. The text is empty when no pool is outstanding.
std::string DescribeOutstandingPool() {
    std::map<ULONG, std::pair<size_t, SIZE_T>> byTag;
    for (const PoolBlock& block : OutstandingPool()) {
        auto& entry = byTag[block.tag];
        ++entry.first;
        entry.second += block.size;
    }
    std::string text;
    for (const auto& [tag, entry] : byTag) {
        if (!text.empty())
            text += "; ";
        text += TagText(tag) + ": " + std::to_string(entry.first) + " blocks, " + std::to_string(entry.second) +
                " bytes";
    }
    return text;
}

// Replaces the count rather than adding to it, so zero turns the failures off.
void FailPoolAllocations(ULONG count) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    g_failAllocations = count;
}

void SetUserAddressLimit(ULONG_PTR limit) {
    g_userLimit = limit;
}

// Hands out a copy, so it can be read while other threads go on printing.
std::vector<std::string> DebugLines() {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    return g_debugLines;
}

namespace detail {

// Answers where Probe raises. Unlike Probe it checks access for reads too, and it does not look at
// alignment.
bool UserRangeValid(const void* address, SIZE_T size, bool write) {
    if (size == 0)
        return true;
    const auto start = reinterpret_cast<ULONG_PTR>(address);
    const ULONG_PTR end = start + size;
    return end >= start && end <= g_userLimit && win32::RangeAccessible(address, size, write);
}

// Frees the blocks a driver left behind, so leaks have to be asked for before this runs, and
// pointers to them are dead afterwards.
void ResetPool() {
    std::lock_guard<std::recursive_mutex> lock(StateLock());
    for (const auto& entry : g_pool)
        std::free(entry.first);
    g_pool.clear();
    g_failAllocations = 0;
    g_userLimit = kDefaultUserLimit;
    g_debugLines.clear();
}

}  // namespace detail
}  // namespace kharness

using namespace kharness;

extern "C" {

PVOID NTAPI ExAllocatePoolWithTag(POOL_TYPE, SIZE_T size, ULONG tag) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    // A forced failure leaves no record, so there is nothing to free for it.
    if (g_failAllocations) {
        --g_failAllocations;
        return nullptr;
    }
    // Pool is not zeroed: fresh blocks carry a pattern, so code that relies
    // on zeros shows.
    PVOID block = std::malloc(size ? size : 1);
    if (!block)
        return nullptr;
    std::memset(block, kFreshPoolByte, size);
    g_pool[block] = {tag, size};
    return block;
}

PVOID NTAPI ExAllocatePool(POOL_TYPE type, SIZE_T size) {
    return ExAllocatePoolWithTag(type, size, kUntagged);
}

VOID NTAPI ExFreePoolWithTag(PVOID block, ULONG tag) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    // Looks for the exact start of a block: a pointer into its middle, or null, ends in PoolFault.
    const auto found = g_pool.find(block);
    if (found == g_pool.end())
        PoolFault("freeing a block that is not pool (or freed twice)", block);
    // A tag of zero skips the comparison, which is how ExFreePool frees a block of any tag.
    if (tag && found->second.tag != tag)
        PoolFault("freeing a block with another tag than it was allocated with", block);
    g_pool.erase(found);
    std::free(block);
}

VOID NTAPI ExFreePool(PVOID block) {
    ExFreePoolWithTag(block, 0);
}

VOID NTAPI ProbeForRead(CONST VOID* address, SIZE_T length, ULONG alignment) {
    Probe(address, length, alignment, false);
}

VOID NTAPI ProbeForWrite(PVOID address, SIZE_T length, ULONG alignment) {
    Probe(address, length, alignment, true);
}

// Formats before taking the lock and cuts the text at 1023 characters. Each call adds one entry,
// whether or not it ends in a newline.
ULONG __cdecl DbgPrint(PCSTR format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    g_debugLines.emplace_back(line);
    return STATUS_SUCCESS;
}

// Lengths are in bytes, and only the maximum counts the terminator: "ab" gives 4 and 6, a null
// source 0 and 0. The text is not copied, so it has to outlive the string.
VOID NTAPI RtlInitUnicodeString(PUNICODE_STRING target, PCWSTR source) {
    const size_t length = source ? std::wcslen(source) * sizeof(WCHAR) : 0;
    target->Buffer = const_cast<PWSTR>(source);
    target->Length = static_cast<USHORT>(length);
    target->MaximumLength = static_cast<USHORT>(source ? length + sizeof(WCHAR) : 0);
}

// Only for buffers that came from pool; a string set by RtlInitUnicodeString over a literal would
// end in PoolFault. Clearing the fields makes a second call do nothing.
VOID NTAPI RtlFreeUnicodeString(PUNICODE_STRING string) {
    if (string->Buffer)
        ExFreePool(string->Buffer);
    string->Buffer = nullptr;
    string->Length = string->MaximumLength = 0;
}

// Counts equal leading bytes and gives no order: "abcd" against "abxd" is 2. The blocks are equal
// when the result is the whole length.
SIZE_T NTAPI RtlCompareMemory(const VOID* first, const VOID* second, SIZE_T length) {
    const auto* a = static_cast<const unsigned char*>(first);
    const auto* b = static_cast<const unsigned char*>(second);
    SIZE_T same = 0;
    while (same < length && a[same] == b[same])
        ++same;
    return same;
}

}  // extern "C"
