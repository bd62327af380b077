// Dispatcher objects, waits on the virtual clock, locks, system threads,
// object references and handles.
//
// Every dispatcher object shares one lock and one condition: a change wakes
// all waiters, which look again. A wait with a time-out (and a delay) first
// lets the system threads run until each of the others is blocked in a
// harness wait or ended, then moves the clock to its deadline instead of
// sleeping; so a time-out happens at once in real time but only after
// whatever could still signal the object had its turn.

#include <algorithm>
#include <condition_variable>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "drivers/kernel/harness/HarnessInternal.h"
#include "drivers/kernel/harness/Win32Edge.h"

namespace kharness {
namespace {

constexpr UCHAR kThreadObject = 6;  // dispatcher type of a thread
constexpr LONGLONG kPerformanceFrequency = 10000000;

struct SystemThread {
    DISPATCHER_HEADER header;  // signalled when the thread ends
    PKSTART_ROUTINE start;
    PVOID context;
    void* win32Thread;
};

std::mutex g_dispatch;
std::condition_variable g_changed;
ULONGLONG g_clock = 0;
ULONG g_liveThreads = 0;  // system threads not ended
// Of those, the ones waiting in the harness, with the object each waits
// for (null for a delay).
std::map<SystemThread*, const DISPATCHER_HEADER*> g_blocked;
std::vector<SystemThread*> g_threads;
// Under StateLock:
ULONG g_processHandles = 0;
ULONG g_threadsStarted = 0;
std::multiset<ULONGLONG> g_deadlines;  // of the timed waits and delays under way
thread_local SystemThread* t_self = nullptr;

struct ObjectRecord {
    LONG references;
    void (*destroy)(PVOID);
};
std::map<PVOID, ObjectRecord> g_objects;

// The object types the kernel exports; only their addresses matter.
char g_threadTypeMarker;
char g_fileTypeMarker;
char g_eventTypeMarker;
POBJECT_TYPE g_threadType = reinterpret_cast<POBJECT_TYPE>(&g_threadTypeMarker);
POBJECT_TYPE g_fileType = reinterpret_cast<POBJECT_TYPE>(&g_fileTypeMarker);
POBJECT_TYPE g_eventType = reinterpret_cast<POBJECT_TYPE>(&g_eventTypeMarker);

struct HandleEntry {
    detail::HandleKind kind;
    PVOID target;
};
std::set<HandleEntry*> g_handles;

bool Signalled(const DISPATCHER_HEADER* header) {
    return header->SignalState > 0;
}

// What a satisfied wait does to the object: a synchronization event resets.
void Consume(DISPATCHER_HEADER* header) {
    if (header->Type == SynchronizationEvent)
        header->SignalState = 0;
}

// Whether no other system thread can run: each is waiting, and none for an
// object already signalled (it is about to wake). The calling thread, when
// it is a system thread, counts itself blocked.
bool OthersQuiet() {
    if (g_blocked.size() < g_liveThreads)
        return false;
    for (const auto& entry : g_blocked) {
        if (entry.second && entry.first != t_self && Signalled(entry.second))
            return false;
    }
    return true;
}

// A timed wait may end by its time-out once nothing else can run and no
// other timed wait is due earlier.
bool MayTimeOut(ULONGLONG deadline) {
    return OthersQuiet() && (g_deadlines.empty() || deadline <= *g_deadlines.begin());
}

class DeadlineHere {
public:
    explicit DeadlineHere(ULONGLONG deadline) : m_entry(g_deadlines.insert(deadline)) {}
    ~DeadlineHere() {
        g_deadlines.erase(m_entry);
        g_changed.notify_all();
    }

private:
    std::multiset<ULONGLONG>::iterator m_entry;
};

class BlockedHere {
public:
    explicit BlockedHere(const DISPATCHER_HEADER* header) {
        if (t_self) {
            g_blocked[t_self] = header;
            g_changed.notify_all();
        }
    }
    ~BlockedHere() {
        if (t_self)
            g_blocked.erase(t_self);
    }
};

// The deadline of a kernel time-out: negative relative, positive absolute.
ULONGLONG Deadline(LONGLONG timeout) {
    if (timeout < 0)
        return g_clock + static_cast<ULONGLONG>(-timeout);
    return static_cast<ULONGLONG>(timeout);
}

void AdvanceTo(ULONGLONG deadline) {
    g_clock = std::max(g_clock, deadline);
}

NTSTATUS Wait(DISPATCHER_HEADER* header, const LARGE_INTEGER* timeout) {
    std::unique_lock<std::mutex> lock(g_dispatch);
    if (Signalled(header)) {
        Consume(header);
        return STATUS_SUCCESS;
    }
    if (timeout && timeout->QuadPart == 0)
        return STATUS_TIMEOUT;
    const ULONGLONG deadline = timeout ? Deadline(timeout->QuadPart) : 0;
    BlockedHere blocked(header);
    if (!timeout) {
        g_changed.wait(lock, [&] { return Signalled(header); });
    } else {
        DeadlineHere due(deadline);
        g_changed.wait(lock, [&] { return Signalled(header) || MayTimeOut(deadline); });
        if (!Signalled(header)) {
            AdvanceTo(deadline);
            return STATUS_TIMEOUT;
        }
    }
    Consume(header);
    return STATUS_SUCCESS;
}

void EndThread(SystemThread* thread) {
    std::lock_guard<std::mutex> lock(g_dispatch);
    thread->header.SignalState = 1;
    --g_liveThreads;
    g_changed.notify_all();
}

void RunSystemThread(void* parameter) {
    auto* thread = static_cast<SystemThread*>(parameter);
    t_self = thread;
    thread->start(thread->context);
    EndThread(thread);
}

}  // namespace

ULONG ProcessHandlesMade() {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    return g_processHandles;
}

ULONG SystemThreadsStarted() {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    return g_threadsStarted;
}

ULONGLONG VirtualTime() {
    std::lock_guard<std::mutex> lock(g_dispatch);
    return g_clock;
}

namespace detail {

void RegisterObject(PVOID object, void (*destroy)(PVOID)) {
    std::lock_guard<std::recursive_mutex> lock(StateLock());
    g_objects[object] = {1, destroy};
}

void NoteHandleAttributes(const OBJECT_ATTRIBUTES* attributes) {
    std::lock_guard<std::recursive_mutex> lock(StateLock());
    if (attributes == nullptr || (attributes->Attributes & OBJ_KERNEL_HANDLE) == 0)
        ++g_processHandles;
}

HANDLE NewHandle(HandleKind kind, PVOID target) {
    std::lock_guard<std::recursive_mutex> lock(StateLock());
    auto* entry = new HandleEntry{kind, target};
    g_handles.insert(entry);
    return entry;
}

PVOID HandleTarget(HANDLE handle, HandleKind kind) {
    std::lock_guard<std::recursive_mutex> lock(StateLock());
    auto* entry = static_cast<HandleEntry*>(handle);
    if (!g_handles.count(entry) || entry->kind != kind)
        return nullptr;
    return entry->target;
}

bool CloseHandleEntry(HANDLE handle) {
    PVOID thread = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(StateLock());
        auto* entry = static_cast<HandleEntry*>(handle);
        if (!g_handles.erase(entry))
            return false;
        if (entry->kind == HandleKind::Thread)
            thread = entry->target;
        delete entry;
    }
    if (thread)
        ObfDereferenceObject(thread);
    return true;
}

void ResetSync() {
    std::vector<SystemThread*> threads;
    {
        std::lock_guard<std::mutex> lock(g_dispatch);
        threads.swap(g_threads);
    }
    // Threads a test left running end on their own; wait for them.
    for (SystemThread* thread : threads) {
        win32::WaitThread(thread->win32Thread);
        win32::CloseThread(thread->win32Thread);
    }
    std::lock_guard<std::recursive_mutex> state(StateLock());
    for (HandleEntry* entry : g_handles)
        delete entry;
    g_handles.clear();
    g_objects.clear();
    g_processHandles = 0;
    g_threadsStarted = 0;
    for (SystemThread* thread : threads)
        delete thread;
    std::lock_guard<std::mutex> lock(g_dispatch);
    g_clock = 0;
    g_liveThreads = 0;
    g_blocked.clear();
    g_deadlines.clear();
}

}  // namespace detail
}  // namespace kharness

using namespace kharness;

extern "C" {

POBJECT_TYPE* PsThreadType = &g_threadType;
POBJECT_TYPE* IoFileObjectType = &g_fileType;
POBJECT_TYPE* ExEventObjectType = &g_eventType;

VOID NTAPI KeInitializeEvent(PRKEVENT event, EVENT_TYPE type, BOOLEAN state) {
    event->Header.Type = static_cast<UCHAR>(type);
    event->Header.Size = sizeof(KEVENT) / sizeof(LONG);
    event->Header.SignalState = state ? 1 : 0;
    InitializeListHead(&event->Header.WaitListHead);
}

LONG NTAPI KeSetEvent(PRKEVENT event, KPRIORITY, BOOLEAN) {
    std::lock_guard<std::mutex> lock(g_dispatch);
    const LONG previous = event->Header.SignalState;
    event->Header.SignalState = 1;
    g_changed.notify_all();
    return previous;
}

VOID NTAPI KeClearEvent(PRKEVENT event) {
    std::lock_guard<std::mutex> lock(g_dispatch);
    event->Header.SignalState = 0;
}

LONG NTAPI KeResetEvent(PRKEVENT event) {
    std::lock_guard<std::mutex> lock(g_dispatch);
    const LONG previous = event->Header.SignalState;
    event->Header.SignalState = 0;
    return previous;
}

LONG NTAPI KeReadStateEvent(PRKEVENT event) {
    std::lock_guard<std::mutex> lock(g_dispatch);
    return event->Header.SignalState;
}

NTSTATUS NTAPI KeWaitForSingleObject(PVOID object, KWAIT_REASON, KPROCESSOR_MODE, BOOLEAN, PLARGE_INTEGER timeout) {
    return Wait(static_cast<DISPATCHER_HEADER*>(object), timeout);
}

NTSTATUS NTAPI KeDelayExecutionThread(KPROCESSOR_MODE, BOOLEAN, PLARGE_INTEGER interval) {
    std::unique_lock<std::mutex> lock(g_dispatch);
    const ULONGLONG deadline = Deadline(interval->QuadPart);
    {
        BlockedHere blocked(nullptr);
        DeadlineHere due(deadline);
        g_changed.wait(lock, [&] { return MayTimeOut(deadline); });
    }
    AdvanceTo(deadline);
    return STATUS_SUCCESS;
}

LARGE_INTEGER NTAPI KeQueryPerformanceCounter(PLARGE_INTEGER frequency) {
    if (frequency)
        frequency->QuadPart = kPerformanceFrequency;
    LARGE_INTEGER now;
    now.QuadPart = static_cast<LONGLONG>(VirtualTime());
    return now;
}

ULONGLONG NTAPI KeQueryUnbiasedInterruptTime(VOID) {
    return VirtualTime();
}

KIRQL NTAPI KeAcquireSpinLockRaiseToDpc(PKSPIN_LOCK lock) {
    while (__atomic_exchange_n(lock, 1, __ATOMIC_ACQUIRE))
        std::this_thread::yield();
    return PASSIVE_LEVEL;
}

VOID NTAPI KeReleaseSpinLock(PKSPIN_LOCK lock, KIRQL) {
    __atomic_store_n(lock, 0, __ATOMIC_RELEASE);
}

VOID NTAPI KeAcquireSpinLockAtDpcLevel(PKSPIN_LOCK lock) {
    KeAcquireSpinLockRaiseToDpc(lock);
}

VOID NTAPI KeReleaseSpinLockFromDpcLevel(PKSPIN_LOCK lock) {
    KeReleaseSpinLock(lock, PASSIVE_LEVEL);
}

// The fast mutex as the kit lays it out: bit 0 of Count set while free, the
// event wakes one waiter at a release.
VOID FASTCALL ExAcquireFastMutex(PFAST_MUTEX mutex) {
    for (;;) {
        if (__atomic_fetch_and(&mutex->Count, ~FM_LOCK_BIT, __ATOMIC_ACQUIRE) & FM_LOCK_BIT)
            return;
        KeWaitForSingleObject(&mutex->Event, Executive, KernelMode, FALSE, nullptr);
    }
}

VOID FASTCALL ExReleaseFastMutex(PFAST_MUTEX mutex) {
    __atomic_fetch_or(&mutex->Count, FM_LOCK_BIT, __ATOMIC_RELEASE);
    KeSetEvent(&mutex->Event, 0, FALSE);
}

VOID NTAPI KeEnterCriticalRegion(VOID) {}
VOID NTAPI KeLeaveCriticalRegion(VOID) {}

NTSTATUS NTAPI PsCreateSystemThread(PHANDLE handle, ULONG, POBJECT_ATTRIBUTES attributes, HANDLE, PCLIENT_ID,
                                    PKSTART_ROUTINE start, PVOID context) {
    auto* thread = new SystemThread{};
    thread->header.Type = kThreadObject;
    InitializeListHead(&thread->header.WaitListHead);
    thread->start = start;
    thread->context = context;
    {
        std::lock_guard<std::mutex> lock(g_dispatch);
        ++g_liveThreads;
        g_threads.push_back(thread);
    }
    // One reference for the handle; the thread object stays until Reset.
    detail::RegisterObject(thread, [](PVOID) {});
    thread->win32Thread = win32::StartThread(RunSystemThread, thread);
    if (!thread->win32Thread) {
        std::lock_guard<std::mutex> lock(g_dispatch);
        --g_liveThreads;
        g_threads.erase(std::find(g_threads.begin(), g_threads.end(), thread));
        delete thread;
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    *handle = detail::NewHandle(detail::HandleKind::Thread, thread);
    detail::NoteHandleAttributes(attributes);
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        ++g_threadsStarted;
    }
    return STATUS_SUCCESS;
}

NTSTATUS NTAPI PsTerminateSystemThread(NTSTATUS) {
    if (!t_self)
        return STATUS_INVALID_PARAMETER;
    EndThread(t_self);
    win32::ExitCurrentThread();
}

// Only thread handles are given out to be referenced.
NTSTATUS NTAPI ObReferenceObjectByHandle(HANDLE handle, ACCESS_MASK, POBJECT_TYPE type, KPROCESSOR_MODE,
                                         PVOID* object, POBJECT_HANDLE_INFORMATION) {
    PVOID target = detail::HandleTarget(handle, detail::HandleKind::Thread);
    if (!target)
        return STATUS_INVALID_HANDLE;
    if (type && type != g_threadType)
        return STATUS_OBJECT_TYPE_MISMATCH;
    ObfReferenceObject(target);
    *object = target;
    return STATUS_SUCCESS;
}

LONG_PTR FASTCALL ObfReferenceObject(PVOID object) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    const auto found = g_objects.find(object);
    if (found == g_objects.end())
        return 0;
    return ++found->second.references;
}

LONG_PTR FASTCALL ObfDereferenceObject(PVOID object) {
    void (*destroy)(PVOID) = nullptr;
    LONG left = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        const auto found = g_objects.find(object);
        if (found == g_objects.end())
            return 0;
        left = --found->second.references;
        if (left == 0) {
            destroy = found->second.destroy;
            g_objects.erase(found);
        }
    }
    if (destroy)
        destroy(object);
    return left;
}

NTSTATUS NTAPI ZwClose(HANDLE handle) {
    return detail::CloseHandleEntry(handle) ? STATUS_SUCCESS : STATUS_INVALID_HANDLE;
}

}  // extern "C"
