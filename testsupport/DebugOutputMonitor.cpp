/*
 * Collects debugger output by taking the listener's side of the system's debug buffer. A writer
 * waits for the buffer-ready event, fills the shared memory and sets data-ready; the thread then
 * copies process id and text into a list and hands the buffer back. TextsOf filters that list by
 * process under the same mutex.
 */
#include "testsupport/DebugOutputMonitor.h"

#include <cstring>

namespace lumarq::test {

DebugOutputMonitor::DebugOutputMonitor() {
    m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Starts out set, so that the first writer finds the buffer free.
    m_bufferReady = CreateEventA(nullptr, FALSE, TRUE, "DBWIN_BUFFER_READY");
    m_dataReady = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY");
    m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize, "DBWIN_BUFFER");
    if (m_mapping)
        m_view = static_cast<const char*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, kBufferSize));
    if (Listening())
        m_thread = std::thread([this] { Run(); });
}

DebugOutputMonitor::~DebugOutputMonitor() {
    if (m_stop)
        SetEvent(m_stop);
    // The thread reads the view, so it has to end before the view is unmapped.
    if (m_thread.joinable())
        m_thread.join();
    if (m_view)
        UnmapViewOfFile(m_view);
    for (HANDLE handle : {m_mapping, m_dataReady, m_bufferReady, m_stop}) {
        if (handle)
            CloseHandle(handle);
    }
}

std::vector<std::string> DebugOutputMonitor::TextsOf(DWORD processId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> texts;
    for (const Line& line : m_lines) {
        if (line.processId == processId)
            texts.push_back(line.text);
    }
    return texts;
}

void DebugOutputMonitor::Run() {
    // If both events are set, the lower index wins, so a stop goes before waiting output.
    const HANDLE wakers[] = {m_stop, m_dataReady};
    while (WaitForMultipleObjects(2, wakers, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        DWORD processId = 0;
        std::memcpy(&processId, m_view, sizeof(processId));
        const char* text = m_view + sizeof(processId);
        // The search for the end of the text stays within the buffer, even if no null is found.
        std::string line(text, strnlen(text, kBufferSize - sizeof(processId)));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back({processId, line});
        }
        // Set after the copy, since the next writer may overwrite the buffer from here on.
        SetEvent(m_bufferReady);
    }
}

}  // namespace lumarq::test
