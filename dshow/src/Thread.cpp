/*
 * Runs a worker thread that takes one command at a time from its callers. CallWorker stores a
 * command, signals it and blocks until Reply supplies the result or the thread ends. Close only
 * waits, so the worker must first have been told to finish.
 */
#include "dshow/Thread.h"

CAMThread::CAMThread() = default;

CAMThread::~CAMThread() { Close(); }

BOOL CAMThread::Create() {
    if (m_thread)
        return FALSE;
    m_request.Reset();
    m_pending = false;
    m_thread = CreateThread(nullptr, 0, Start, this, 0, nullptr);
    return m_thread != nullptr;
}

void CAMThread::Close() {
    if (!m_thread)
        return;
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
}

DWORD WINAPI CAMThread::Start(void* self) { return static_cast<CAMThread*>(self)->ThreadProc(); }

DWORD CAMThread::CallWorker(DWORD command) {
    if (!m_thread)
        return static_cast<DWORD>(E_FAIL);
    CAutoLock lock(&m_callLock);
    m_command = command;
    m_pending = true;
    m_request.Set();
    // A worker that ended without replying must not hang the caller.
    HANDLE waits[] = {m_reply, m_thread};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
        return static_cast<DWORD>(E_FAIL);
    return m_result;
}

DWORD CAMThread::GetRequest() {
    m_request.Wait();
    DWORD command = m_command;
    m_pending = false;
    // The request is cleared before the worker replies, so the signal of the next command cannot
    // be wiped out.
    m_request.Reset();
    return command;
}

BOOL CAMThread::CheckRequest(DWORD* command) {
    if (!m_pending)
        return FALSE;
    if (command)
        *command = m_command;
    return TRUE;
}

void CAMThread::Reply(DWORD result) {
    m_result = result;
    m_reply.Set();
}
