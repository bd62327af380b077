#include "filters/timeshift/TimeShiftStream.h"

#include "framework/ForcedThreadEnd.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstring>

#include <vfwmsgs.h>

CTimeShiftStream::CTimeShiftStream(LONGLONG partSize) : m_ring(partSize), m_trickBuffer(kTrickBlock) {}

CTimeShiftStream::~CTimeShiftStream() { StopTimeShifting(); }

HRESULT CTimeShiftStream::SetPointer(LONGLONG position) {
    if (position < 0 || position > m_length)
        return S_FALSE;
    m_position = position;
    return S_OK;
}

LONGLONG CTimeShiftStream::Size(LONGLONG* available) {
    LONGLONG length = m_length;
    if (available) {
        // Grows with the time since connection at the (huge) rate: in
        // practice the whole length.
        ULONGLONG elapsed = static_cast<DWORD>(timeGetTime() - m_startTime);
        ULONGLONG grown = elapsed * m_rate;
        *available = grown < static_cast<ULONGLONG>(length) ? static_cast<LONGLONG>(grown) : length;
    }
    return length;
}

void CTimeShiftStream::AttachUpstream(std::shared_ptr<IUpstreamSource> upstream) {
    CAutoLock lock(&m_upstreamLock);
    if (upstream) {
        m_length = kConnectedLength;
        m_rate = 0xFFFFFFFF;
        m_startTime = timeGetTime();
    }
    m_upstream = std::move(upstream);
}

std::shared_ptr<IUpstreamSource> CTimeShiftStream::Upstream() {
    CAutoLock lock(&m_upstreamLock);
    return m_upstream;
}

bool CTimeShiftStream::SetPathPrefix(const char* prefix) {
    if (!prefix || std::strlen(prefix) >= kPathCapacity)
        return false;
    CAutoLock lock(&m_pathLock);
    m_pathPrefix = prefix;
    return true;
}

std::string CTimeShiftStream::PathPrefix() {
    CAutoLock lock(&m_pathLock);
    return m_pathPrefix;
}

bool CTimeShiftStream::SetRingSize(LONGLONG size) {
    if (size <= kGuard)
        return false;
    // A running ring takes the size from its writer (AdoptRingSize).
    m_ringSize = size;
    if (!HasSession())
        m_sessionSize = size;
    return true;
}

void CTimeShiftStream::AdoptRingSize() {
    const LONGLONG wanted = m_ringSize;
    if (wanted == m_sessionSize)
        return;
    // Before its first lap a ring holds every stream position at the same
    // place whatever its size, so it can take a size that still holds what
    // is written: the writer laps at the new size from here on. This is how
    // the ring that starts as large as the free disk is cut to the span of
    // time kept. Otherwise its positions depend on its size, and the next
    // session takes the new one.
    if (m_ring.Wrapped() || m_writePosition >= wanted)
        return;
    m_ring.SetSize(wanted);
    m_sessionSize = wanted;
}

// ---------------------------------------------------------------- positions

LONGLONG CTimeShiftStream::PlayableHistory() const {
    LONGLONG written = m_writePosition;
    return std::min(written, m_sessionSize - kGuard);
}

LONGLONG CTimeShiftStream::OldestPosition() const {
    LONGLONG written = m_writePosition;
    return std::max<LONGLONG>(0, written - (m_sessionSize - kGuard));
}

LONGLONG CTimeShiftStream::PlayPosition() const {
    LONGLONG oldest = OldestPosition();
    LONGLONG read = m_readPosition;
    return std::max<LONGLONG>(0, read - oldest);
}

HRESULT CTimeShiftStream::SeekToOffset(LONGLONG offset) {
    CAutoLock lock(&m_streamLock);
    if (!IsActive())
        return E_FAIL;
    LONGLONG written = m_writePosition;
    LONGLONG history = std::min(written, m_sessionSize - kGuard);
    if (offset < 0 || offset > history)
        return E_INVALIDARG;
    LONGLONG target = std::max<LONGLONG>(0, written - (m_sessionSize - kGuard)) + offset;
    if (!m_ring.SeekRead(target % m_sessionSize)) {
        Fail(E_FAIL);
        return E_FAIL;
    }
    m_readPosition = target;
    m_fifo.Clear();
    return S_OK;
}

// ---------------------------------------------------------------- trick play

void CTimeShiftStream::StartPush(PushStates state, int mode) {
    CAutoLock lock(&m_streamLock);
    m_fifo.Reset(mode);
    m_pushState = state;
}

void CTimeShiftStream::EndPush() {
    CAutoLock lock(&m_streamLock);
    LeavePush();
}

void CTimeShiftStream::LeavePush() {
    m_pushState = PushNormal;
    m_fifo.Clear();
}

// ---------------------------------------------------------------- start and stop

HRESULT CTimeShiftStream::StartTimeShifting() {
    // A session that ended by itself after a failure is cleared away first.
    if (HasSession())
        StopTimeShifting();

    LONGLONG size = m_ringSize;
    m_sessionSize = size;
    m_ring.SetSize(size);
    if (!m_ring.Open(PathPrefix())) {
        DWORD error = m_ring.LastError();
        m_ring.Delete();
        return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    m_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_stopEvent) {
        HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
        m_ring.Delete();
        return FAILED(hr) ? hr : E_FAIL;
    }
    {
        CAutoLock lock(&m_streamLock);
        m_writePosition = 0;
        m_readPosition = 0;
        m_failure = S_OK;
        m_stopRequested = false;
        m_writerRunning = true;
        m_active = true;
    }
    DWORD id = 0;
    m_writerThread = CreateThread(nullptr, 0, WriterThreadProc, this, 0, &id);
    if (!m_writerThread) {
        HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
        {
            CAutoLock lock(&m_streamLock);
            m_active = false;
            m_writerRunning = false;
            m_ring.Delete();
        }
        CloseHandle(m_stopEvent);
        m_stopEvent = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    return S_OK;
}

void CTimeShiftStream::StopTimeShifting() {
    if (!HasSession())
        return;
    // A read waiting for data gives up at once.
    m_writerRunning = false;
    m_stopRequested = true;
    SetEvent(m_stopEvent);
    // A writer waiting for the upstream gets its read handed back, also when
    // it leaves on the stop while its read is out. A writer that ended by
    // itself (a failure) has already handed the upstream to the live reads,
    // which may be using it now: theirs is not cancelled.
    bool writerHasUpstream = false;
    {
        CAutoLock lock(&m_streamLock);
        writerHasUpstream = m_active;
    }
    std::shared_ptr<IUpstreamSource> upstream = writerHasUpstream ? Upstream() : nullptr;
    if (upstream)
        upstream->BeginCancel();
    if (WaitForSingleObject(m_writerThread, kWriterStopWaitMs) == WAIT_TIMEOUT) {
        // Only a writer stuck where the cancel does not reach (an upstream
        // that ignores it, a hung disk) gets here. The writer takes our
        // locks only for moments; where it can block for long (the
        // upstream, the disk) it holds none, so ending it cannot leave this
        // stream locked.
        lumarq::ForceEndThread(m_writerThread, 1, "time-shift writer");
        ++m_forcedStops;
    }
    CloseHandle(m_writerThread);
    CloseHandle(m_stopEvent);
    m_writerThread = nullptr;
    m_stopEvent = nullptr;
    // Live reads hold the stream lock for their whole read, so taking back
    // the writer's read cannot overlap one.
    CAutoLock lock(&m_streamLock);
    if (upstream)
        upstream->EndCancel();
    m_active = false;
    m_fifo.Clear();
    m_ring.Delete();
    m_sessionSize = m_ringSize.load();
}

// ---------------------------------------------------------------- writer

DWORD WINAPI CTimeShiftStream::WriterThreadProc(void* self) {
    static_cast<CTimeShiftStream*>(self)->WriterLoop();
    return 0;
}

void CTimeShiftStream::WriterLoop() {
    std::vector<BYTE> batch(kWriteBatch);
    LONG batched = 0;
    DWORD batchStart = 0;
    while (!m_stopRequested && m_failure == S_OK) {
        std::shared_ptr<IUpstreamSource> upstream = Upstream();
        LONG got = 0;
        DWORD readStart = GetTickCount();
        HRESULT hr = upstream ? upstream->Read(batch.data() + batched, kWriterBlock, &got) : VFW_E_NOT_CONNECTED;
        DWORD now = GetTickCount();
        if (got > 0) {
            if (batched == 0)
                batchStart = now;
            batched += got;
            // The batch goes to the ring when it is full, when it has waited
            // long enough, at the end of what the upstream has, and at once
            // when the upstream is slow: waiting for its next block would
            // hold this one back from the reader.
            bool full = batched + kWriterBlock > kWriteBatch;
            bool slowUpstream = now - readStart >= kWriteBatchMs;
            if (!full && !slowUpstream && got == kWriterBlock && now - batchStart < kWriteBatchMs)
                continue;
        }
        if (batched > 0) {
            if (!Store(batch.data(), batched))
                break;
            batched = 0;
        }
        // Nothing in time: the upstream's wait was the pause; ask again.
        if (got <= 0 && hr != VFW_E_TIMEOUT) {
            // Nothing came (the upstream may be stopped while a seek rebuilds
            // the graph, or our stop cancelled the read): try again shortly,
            // unless told to stop.
            if (FAILED(hr) && !m_stopRequested)
                ++m_upstreamFailures;
            WaitForSingleObject(m_stopEvent, 10);
        }
    }
    HRESULT failure = m_failure;
    if (failure == S_OK)
        return;
    // Time shifting has stopped: the stream goes live again, and the owner
    // is told instead of a recording that does not happen.
    {
        CAutoLock lock(&m_streamLock);
        m_active = false;
        m_writerRunning = false;
        LeavePush();
    }
    if (m_events)
        m_events->OnTimeShiftFailed(failure);
}

bool CTimeShiftStream::Store(const BYTE* data, LONG length) {
    AdoptRingSize();
    if (m_writePosition - m_readPosition > m_sessionSize - kOverrunMargin)
        MoveReaderToOldest();
    if (!m_ring.Write(data, length)) {
        DWORD error = m_ring.LastError();
        Fail(error ? HRESULT_FROM_WIN32(error) : E_FAIL);
        return false;
    }
    // W moves only over bytes that are in the file.
    m_writePosition += length;
    return true;
}

void CTimeShiftStream::MoveReaderToOldest() {
    CAutoLock lock(&m_streamLock);
    LONGLONG written = m_writePosition;
    if (written - m_readPosition <= m_sessionSize - kOverrunMargin)
        return;
    ++m_overruns;
    // The reader fell a whole ring behind: it goes on from the oldest byte
    // kept, and a push in progress ends there.
    LeavePush();
    LONGLONG oldest = written - (m_sessionSize - kGuard);
    if (!m_ring.SeekRead(oldest % m_sessionSize)) {
        Fail(E_FAIL);
        return;
    }
    m_readPosition = oldest;
}

void CTimeShiftStream::Fail(HRESULT hr) {
    HRESULT expected = S_OK;
    m_failure.compare_exchange_strong(expected, hr);
}

// ---------------------------------------------------------------- reading

HRESULT CTimeShiftStream::Read(BYTE* buffer, LONG count, BOOL, LONG* bytesRead) {
    CAutoLock lock(&m_streamLock);
    *bytesRead = 0;
    if (count <= 0)
        return S_OK;
    if (!m_active)
        return ReadLive(buffer, count, bytesRead);
    if (m_failure != S_OK)
        return m_failure;
    for (;;) {
        WaitForData(2LL * count);
        int state = m_pushState;
        if (state == PushNormal)
            return ReadNormal(buffer, count, bytesRead);
        TrickResult result =
            state == PushForward ? ReadForward(buffer, count, bytesRead) : ReadBackward(buffer, count, bytesRead);
        if (result == TrickResult::Delivered)
            return S_OK;
        if (result == TrickResult::Failed)
            return m_failure;
        // The push ended without data: a normal read, after the wait.
    }
}

HRESULT CTimeShiftStream::ReadLive(BYTE* buffer, LONG count, LONG* bytesRead) {
    std::shared_ptr<IUpstreamSource> upstream = Upstream();
    if (!upstream)
        return VFW_E_NOT_CONNECTED;
    // The upstream answers in pieces and may have nothing yet: ask on until
    // the count is there, its stream ends, it fails or the wait for data
    // runs out.
    LONG total = 0;
    HRESULT hr = S_OK;
    DWORD start = GetTickCount();
    while (total < count) {
        LONG got = 0;
        hr = upstream->Read(buffer + total, count - total, &got);
        total += got;
        if (hr == S_FALSE || (FAILED(hr) && hr != VFW_E_TIMEOUT))
            break;
        if (got <= 0 && GetTickCount() - start >= m_dataWaitMs)
            break;
    }
    if (total <= 0)
        return FAILED(hr) ? hr : S_OK;
    if (m_burner)
        m_burner->PutData(buffer, total);
    *bytesRead = total;
    // Short of the count only because nothing more came in time: that is a
    // time-out with what came, not the end of the stream.
    return total < count && (hr == S_OK || hr == VFW_E_TIMEOUT) ? VFW_E_TIMEOUT : S_OK;
}

bool CTimeShiftStream::WaitForData(LONGLONG bytes) {
    DWORD start = GetTickCount();
    while (m_writePosition - m_readPosition < bytes) {
        if (!m_writerRunning || GetTickCount() - start >= m_dataWaitMs)
            return false;
        Sleep(1);
    }
    return true;
}

HRESULT CTimeShiftStream::ReadNormal(BYTE* buffer, LONG count, LONG* bytesRead) {
    // Normally the reader stays a request behind the writer; after a wait
    // that timed out it takes what is there, and never anything that is not.
    LONGLONG stored = m_writePosition - m_readPosition;
    LONG wanted = count;
    if (stored < 2LL * count) {
        ++m_readTimeouts;
        if (stored <= 0)
            return VFW_E_TIMEOUT;
        wanted = static_cast<LONG>(std::min<LONGLONG>(count, stored));
    }
    LONG got = 0;
    bool ok = m_ring.Read(buffer, wanted, &got);
    m_readPosition += got;
    *bytesRead = got;
    if (!ok || got < wanted) {
        Fail(E_FAIL);
        return got > 0 ? S_OK : E_FAIL;
    }
    // What was stored is handed over as a time-out, so the reader goes on.
    return got < count ? VFW_E_TIMEOUT : S_OK;
}

bool CTimeShiftStream::ReadRingBlock(LONG length) {
    LONG got = 0;
    if (!m_ring.Read(m_trickBuffer.data(), length, &got) || got < length) {
        Fail(E_FAIL);
        return false;
    }
    return true;
}

CTimeShiftStream::TrickResult CTimeShiftStream::ReadForward(BYTE* buffer, LONG count, LONG* bytesRead) {
    for (;;) {
        if (m_fifo.GetFill() >= count) {
            *bytesRead = m_fifo.Get(buffer, count);
            if (m_writePosition - m_readPosition < kTrickBlock)
                LeavePush();
            return TrickResult::Delivered;
        }
        // Caught up with the live edge: normal play from here.
        if (m_writePosition - m_readPosition < kTrickBlock) {
            LeavePush();
            return TrickResult::Normal;
        }
        if (!ReadRingBlock(kTrickBlock))
            return TrickResult::Failed;
        m_readPosition += kTrickBlock;
        m_fifo.Put(m_trickBuffer.data(), kTrickBlock, true);
    }
}

CTimeShiftStream::TrickResult CTimeShiftStream::ReadBackward(BYTE* buffer, LONG count, LONG* bytesRead) {
    for (;;) {
        bool atOldest = m_writePosition - m_readPosition > m_sessionSize - kGuard || m_readPosition <= kTrickBlock;
        if (m_fifo.GetFill() >= count) {
            *bytesRead = m_fifo.Get(buffer, count);
            if (atOldest)
                LeavePush();
            return TrickResult::Delivered;
        }
        if (atOldest) {
            // Normal play goes on after the last block shown, but never past
            // what is written; the ring follows R.
            LeavePush();
            LONGLONG resume = std::min<LONGLONG>(m_readPosition + kTrickBlock, m_writePosition);
            if (!m_ring.SeekRead(resume % m_sessionSize)) {
                Fail(E_FAIL);
                return TrickResult::Failed;
            }
            m_readPosition = resume;
            return TrickResult::Normal;
        }
        // A step the ring refuses ends the push where the reader stands.
        if (!m_ring.SeekBack(2LL * kTrickBlock)) {
            LeavePush();
            return TrickResult::Normal;
        }
        if (!ReadRingBlock(kTrickBlock))
            return TrickResult::Failed;
        m_readPosition -= kTrickBlock;
        m_fifo.Put(m_trickBuffer.data(), kTrickBlock, false);
    }
}
