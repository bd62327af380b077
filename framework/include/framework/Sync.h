// A critical section and the lock that holds one for a scope.
#pragma once

#include <windows.h>

class CCriticalSection {
public:
    CCriticalSection() { ::InitializeCriticalSection(&m_sect); }
    ~CCriticalSection() { ::DeleteCriticalSection(&m_sect); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    BOOL Lock() {
        ::EnterCriticalSection(&m_sect);
        return TRUE;
    }
    BOOL Unlock() {
        ::LeaveCriticalSection(&m_sect);
        return TRUE;
    }

    CRITICAL_SECTION m_sect;
};

// Holds the section from Lock (or construction with initialLock) until
// Unlock or the end of the scope.
class CSingleLock {
public:
    explicit CSingleLock(CCriticalSection* section, BOOL initialLock = FALSE) : m_pSection(section) {
        if (initialLock)
            Lock();
    }
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    BOOL Lock() {
        if (!m_bAcquired && m_pSection != nullptr)
            m_bAcquired = m_pSection->Lock();
        return m_bAcquired;
    }
    BOOL Unlock() {
        if (m_bAcquired) {
            m_pSection->Unlock();
            m_bAcquired = FALSE;
        }
        return TRUE;
    }
    BOOL IsLocked() const { return m_bAcquired; }

private:
    CCriticalSection* m_pSection;
    BOOL m_bAcquired = FALSE;
};
