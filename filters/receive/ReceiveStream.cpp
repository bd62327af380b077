/*
 * Serves reads from a loaded file when there is one and from the live buffer otherwise, and feeds
 * live bytes to the recorder on their way out. Read, the file calls, trick play and recording
 * share one recursive mutex. A Read keeps it through its sleeps, so the other calls can wait for
 * seconds behind a live read. Position, length and the state flags are atomics, which lets the
 * getters in the header answer without that lock.
 */
#include "filters/receive/ReceiveStream.h"

#include <algorithm>

namespace {

// A live read waits up to this many 10 ms sleeps for its bytes.
constexpr int kLiveWaits = 300;
constexpr DWORD kLiveWaitMs = 10;
// Pause after a read near or at the end of a recording.
constexpr DWORD kEndPauseMs = 200;

using Guard = std::lock_guard<std::recursive_mutex>;

HRESULT LastErrorResult() {
    const DWORD error = GetLastError();
    // A failed call can leave the last error at 0, which HRESULT_FROM_WIN32 would turn into S_OK,
    // so E_FAIL stands in for it.
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace

CReceiveStream::CReceiveStream() = default;

CReceiveStream::~CReceiveStream() {
    // The splitter may still hold the last packet; StopRecord writes it out before the file is
    // closed.
    if (m_recording.load())
        StopRecord();
}

HRESULT CReceiveStream::SetPointer(LONGLONG) { return S_OK; }

LONGLONG CReceiveStream::Size(LONGLONG* available) {
    if (available)
        *available = kReportedSize;
    return kReportedSize;
}

HRESULT CReceiveStream::Read(BYTE* buffer, LONG count, BOOL, LONG* bytesRead) {
    Guard guard(m_lock);
    *bytesRead = 0;
    if (count < 0)
        return E_INVALIDARG;
    if (!m_file)
        return ReadLive(buffer, count, bytesRead);
    if (m_forward.load() || m_rewind.load()) {
        bool end = false;
        LONGLONG position = m_position.load();
        const HRESULT hr = m_forward.load()
                               ? m_trick.ReadForward(*m_file, position, buffer, count, bytesRead, &end)
                               : m_trick.ReadRewind(*m_file, position, buffer, count, bytesRead, &end);
        // Stored also after a failure, so that the next read goes on from where the trick reader
        // left the file.
        m_position.store(position);
        if (end) {
            m_end.store(1);
            Sleep(kEndPauseMs);
        }
        return hr;
    }
    return ReadFileInOrder(buffer, count, bytesRead);
}

HRESULT CReceiveStream::ReadLive(BYTE* buffer, LONG count, LONG* bytesRead) {
    LONG take = 0;
    for (int wait = 0; wait < kLiveWaits; ++wait) {
        // The sleep comes before the first look, so even a read whose bytes are all there takes
        // one. With nothing arriving, 300 sleeps of 10 ms end the read after about 3 seconds.
        Sleep(kLiveWaitMs);
        bool dropped = false;
        const int available = m_live.Available(&dropped);
        // The host lapped the reader: the packet being collected lost bytes.
        if (dropped)
            m_splitter.Clear();
        // With count 1000 and 400 bytes there, passes 0 to 298 go on waiting; pass 299 takes the
        // 400 and the read ends in VFW_E_TIMEOUT.
        take = std::min<LONG>(available, count);
        // The last wait takes what there is.
        if (take < count && wait + 1 < kLiveWaits)
            continue;
        if (m_live.Take(buffer, take))
            break;
        // Lapped while copying: the copy is dropped, the wait goes on.
        take = 0;
    }
    *bytesRead = take;
    // Comes before the timeout return because the bytes of a short read are handed over too and
    // belong in the recording.
    if (m_recording.load())
        Record(buffer, take);
    if (take < count) {
        ++m_counters.liveTimeouts;
        return VFW_E_TIMEOUT;
    }
    return S_OK;
}

HRESULT CReceiveStream::ReadFileInOrder(BYTE* buffer, LONG count, LONG* bytesRead) {
    const LONGLONG position = m_position.load();
    const LONGLONG length = m_length.load();
    // A read that would touch the end delivers nothing and leaves the position alone; the byte
    // count stays at the 0 that Read set.
    if (position + count >= length)
        return S_OK;
    DWORD read = 0;
    if (!m_file->Read(buffer, static_cast<DWORD>(count), &read)) {
        ++m_counters.readErrors;
        return LastErrorResult();
    }
    if (read < static_cast<DWORD>(count))
        ++m_counters.shortReads;
    m_position.store(position + read);
    *bytesRead = static_cast<LONG>(read);
    // The end flag goes up while data is still left: with length 100000 and count 10000, a read
    // from 71000 leaves 19000, less than 20000.
    if (length - (position + read) < 2LL * count) {
        m_end.store(1);
        Sleep(kEndPauseMs);
    }
    return S_OK;
}

void CReceiveStream::Record(const BYTE* bytes, LONG count) {
    if (!m_splitter.Feed(bytes, static_cast<size_t>(count), m_writer))
        AbandonRecording();
}

// A write failed: the file is of no more use. The failure waits for
// StopRecord to report it.
void CReceiveStream::AbandonRecording() {
    OutputDebugStringA("Record write failed\n");
    // Once this is false, live reads no longer feed the closed writer, and StartRecord may begin
    // anew.
    m_recording.store(false);
    m_writer.Close();
    m_recordFailure = kRecordWriteFailed;
}

void CReceiveStream::DropLiveUnread() {
    Guard guard(m_lock);
    m_live.DropUnread();
    // The packet being collected for the recording ends with the stream.
    m_splitter.Clear();
}

void CReceiveStream::ResetLive() {
    Guard guard(m_lock);
    m_live.Reset();
}

HRESULT CReceiveStream::LoadFile(const char* path) {
    Guard guard(m_lock);
    // A loaded file is not replaced; CloseFile has to come first.
    if (m_file)
        return E_FAIL;
    auto file = std::make_unique<CLargeFile>();
    if (!file->Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING))
        return E_FAIL;
    const LONGLONG length = file->GetLength();
    if (length <= kHeldBack)
        return E_FAIL;
    // The members change only after all checks, so a failed load leaves the stream on the live
    // buffer.
    m_file = std::move(file);
    m_length.store(length);
    m_position.store(0);
    m_end.store(0);
    return S_OK;
}

HRESULT CReceiveStream::CloseFile() {
    Guard guard(m_lock);
    m_file.reset();
    m_position.store(0);
    m_length.store(0);
    m_end.store(0);
    return S_OK;
}

bool CReceiveStream::HasFile() {
    Guard guard(m_lock);
    return m_file != nullptr;
}

HRESULT CReceiveStream::MoveTo(LONGLONG position) {
    Guard guard(m_lock);
    if (!m_file)
        return E_FAIL;
    // In-order reads use the file's own pointer, so it must move together with m_position; if the
    // seek fails, m_position keeps its old value.
    if (m_file->Seek(position, CLargeFile::FromBegin, 1) != position)
        return LastErrorResult();
    m_position.store(position);
    return S_OK;
}

bool CReceiveStream::StartFastForward() {
    Guard guard(m_lock);
    // Start provides the block that trick reads fill, so the flag may be set only after it
    // succeeds.
    if (!m_trick.Start())
        return false;
    m_forward.store(true);
    return true;
}

void CReceiveStream::StopFastForward() {
    Guard guard(m_lock);
    m_forward.store(false);
    // Both directions share one trick reader, so its block is freed only when the other one is off
    // too.
    if (!m_rewind.load())
        m_trick.Stop();
}

bool CReceiveStream::StartRewind() {
    Guard guard(m_lock);
    if (!m_trick.Start())
        return false;
    m_rewind.store(true);
    return true;
}

void CReceiveStream::StopRewind() {
    Guard guard(m_lock);
    m_rewind.store(false);
    if (!m_forward.load())
        m_trick.Stop();
}

HRESULT CReceiveStream::StartRecord(const char* path, int mode) {
    Guard guard(m_lock);
    if (m_recording.load())
        return E_FAIL;
    // Bytes left from an earlier recording must not open the new file.
    m_splitter.Clear();
    if (m_writer.Open(path, mode <= 0 ? 1 : 0) != 0)
        return E_FAIL;
    m_recordFailure = S_OK;
    m_recording.store(true);
    return S_OK;
}

HRESULT CReceiveStream::StopRecord() {
    Guard guard(m_lock);
    if (!m_recording.load()) {
        const HRESULT failure = m_recordFailure;
        // A stored write failure is reported once; the next call without a recording gets E_FAIL.
        m_recordFailure = S_OK;
        return FAILED(failure) ? failure : E_FAIL;
    }
    m_recording.store(false);
    // The order matters: Flush needs the open file, and a failure to close shows in GetFailure
    // only after Close.
    m_splitter.Flush(m_writer);
    m_writer.Close();
    switch (m_writer.GetFailure()) {
    case ProgramStreamWriter::Failure::Write:
        OutputDebugStringA("Record write failed\n");
        return kRecordWriteFailed;
    case ProgramStreamWriter::Failure::Close:
        return kRecordCloseFailed;
    case ProgramStreamWriter::Failure::None:
        break;
    }
    return S_OK;
}

CReceiveStream::Counters CReceiveStream::GetCounters() {
    Guard guard(m_lock);
    Counters counters = m_counters;
    // The trick reader keeps this count itself, so it is filled in on the copy.
    counters.trickBlocks = m_trick.BlocksRead();
    return counters;
}
