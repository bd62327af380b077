// Critical sections and events with scope-bound ownership.
#pragma once

#include <windows.h>

class CCritSec {
public:
    CCritSec() { InitializeCriticalSection(&m_section); }
    ~CCritSec() { DeleteCriticalSection(&m_section); }
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;

    void Lock() { EnterCriticalSection(&m_section); }
    void Unlock() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

// Holds a critical section for the life of the object.
class CAutoLock {
public:
    explicit CAutoLock(CCritSec* lock) : m_lock(lock) { m_lock->Lock(); }
    ~CAutoLock() { m_lock->Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CCritSec* m_lock;
};

// A Win32 event owned by the object; auto-reset unless asked otherwise.
class CAMEvent {
public:
    explicit CAMEvent(BOOL manualReset = FALSE)
        : m_event(CreateEventW(nullptr, manualReset, FALSE, nullptr)) {}
    ~CAMEvent() {
        if (m_event)
            CloseHandle(m_event);
    }
    CAMEvent(const CAMEvent&) = delete;
    CAMEvent& operator=(const CAMEvent&) = delete;

    operator HANDLE() const { return m_event; }
    BOOL IsValid() const { return m_event != nullptr; }
    void Set() { SetEvent(m_event); }
    void Reset() { ResetEvent(m_event); }
    BOOL Wait(DWORD timeoutMs = INFINITE) { return WaitForSingleObject(m_event, timeoutMs) == WAIT_OBJECT_0; }
    // TRUE when signalled; does not wait.
    BOOL Check() { return Wait(0); }

private:
    HANDLE m_event;
};
