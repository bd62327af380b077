// The byte stream behind the time-shift filter's output pin. Live, it passes
// the upstream bytes straight through; while time shifting, a writer thread
// copies the upstream stream into the ring of part files and reads are
// served from the ring, in the push states only the I-picture data through
// the trick-play FIFO. Plain C++ over Win32, no DirectShow or window code.
//
// Positions: W (written) and R (read) count stream bytes from the start of
// time shifting; the ring position of R is R mod S. The playable history is
// the last S - G bytes before W; offsets count from its oldest byte.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dshow/Sync.h"
#include "filters/pullsource/ByteStream.h"
#include "filters/timeshift/DvdBurner.h"
#include "filters/timeshift/MemoryFifo.h"
#include "filters/timeshift/RingFileBuffer.h"

// The stream coming in: read in order from its start.
class IUpstreamSource {
public:
    virtual ~IUpstreamSource() = default;
    // Reads the next bytes. *bytesRead counts only the bytes that arrived,
    // possibly fewer than length; S_FALSE once the stream has ended. With
    // nothing read: VFW_E_TIMEOUT when nothing came in time (reading again
    // goes on from the same position), else the failure.
    virtual HRESULT Read(BYTE* buffer, LONG length, LONG* bytesRead) = 0;
    // BeginCancel makes a Read that waits return at once and refuses reads
    // until EndCancel; a source whose reads never wait needs neither.
    virtual void BeginCancel() {}
    virtual void EndCancel() {}
};

// Told when time shifting stops by itself.
class ITimeShiftEvents {
public:
    virtual ~ITimeShiftEvents() = default;
    // hr: why (a ring that can no longer be written or read). Called on the
    // writer thread; the stream is live again when it comes.
    virtual void OnTimeShiftFailed(HRESULT hr) = 0;
};

class CTimeShiftStream : public IByteStream {
public:
    static constexpr LONGLONG kGuard = CRingFileBuffer::kGuard;
    static constexpr LONGLONG kDefaultRingSize = 0x6000000;
    static constexpr LONGLONG kConnectedLength = 0xD600000000;  // 214 x 2^32
    static constexpr LONG kWriterBlock = 0x6000;
    // The writer gathers upstream blocks for one write, at most this many
    // or for this long: small writes cost the disk a third of its rate.
    static constexpr LONG kWriteBatch = 10 * kWriterBlock;
    static constexpr DWORD kWriteBatchMs = 20;
    static constexpr LONG kTrickBlock = 0x40000;
    static constexpr LONGLONG kOverrunMargin = 0x80000;
    static constexpr DWORD kDataWaitMs = 6000;
    static constexpr DWORD kWriterStopWaitMs = 5000;
    static constexpr size_t kPathCapacity = 260;  // characters with the terminator

    enum PushStates { PushBackward = 0, PushForward = 1, PushNormal = 2 };

    // partSize: bytes per part file of the ring (tests use small ones).
    explicit CTimeShiftStream(LONGLONG partSize = CRingFileBuffer::kPartSize);
    ~CTimeShiftStream() override;
    CTimeShiftStream(const CTimeShiftStream&) = delete;
    CTimeShiftStream& operator=(const CTimeShiftStream&) = delete;

    // IByteStream
    HRESULT SetPointer(LONGLONG position) override;
    HRESULT Read(BYTE* buffer, LONG count, BOOL align, LONG* bytesRead) override;
    LONGLONG Size(LONGLONG* available) override;
    LONG Alignment() override { return 1; }
    void Lock() override { m_streamLock.Lock(); }
    void Unlock() override { m_streamLock.Unlock(); }

    // A new upstream (or none). Connecting sets the length and the rate so
    // that the size is in practice unbounded.
    void AttachUpstream(std::shared_ptr<IUpstreamSource> upstream);
    std::shared_ptr<IUpstreamSource> Upstream();
    void SetBurner(CDvdBurner* burner) { m_burner = burner; }
    void SetEvents(ITimeShiftEvents* events) { m_events = events; }

    // Settings for the next start of time shifting; a running ring takes a
    // new size before its first lap when what it holds fits in it.
    // SetPathPrefix refuses a text that does not fit; SetRingSize a size
    // not above the guard.
    bool SetPathPrefix(const char* prefix);
    std::string PathPrefix();
    bool SetRingSize(LONGLONG size);
    LONGLONG RingSize() const { return m_ringSize; }
    void SetAudioOnly(int audioOnly) { m_audioOnly = audioOnly; }
    int AudioOnly() const { return m_audioOnly; }

    // Opens the ring and starts the writer; on failure nothing is left
    // behind and the stream stays live.
    HRESULT StartTimeShifting();
    // Stops the writer, cancelling its upstream read, deletes the part
    // files and goes live. A writer that does not end within
    // kWriterStopWaitMs all the same is ended by force, as a last resort.
    void StopTimeShifting();
    bool IsActive() const { return m_active && m_failure == S_OK; }
    // A writer thread exists (it may have ended by itself after a failure).
    bool HasSession() const { return m_writerThread != nullptr; }

    // The position model.
    LONGLONG WritePosition() const { return m_writePosition; }
    LONGLONG ReadPosition() const { return m_readPosition; }
    // The size of the running ring (that of the next one while none runs).
    LONGLONG SessionRingSize() const { return m_sessionSize; }
    LONGLONG PlayableHistory() const;
    LONGLONG OldestPosition() const;
    LONGLONG PlayPosition() const;
    // Moves R to the oldest kept byte + offset: E_FAIL while not time
    // shifting, E_INVALIDARG outside 0..history.
    HRESULT SeekToOffset(LONGLONG offset);

    // Trick play. StartPush resets the FIFO with the scanning mode first;
    // SetPushState does not. EndPush goes back to normal play and drops
    // what the FIFO still holds.
    void StartPush(PushStates state, int mode);
    void SetPushState(PushStates state) { m_pushState = state; }
    void EndPush();
    int PushState() const { return m_pushState; }

    // What went wrong so far.
    LONGLONG UpstreamFailures() const { return m_upstreamFailures; }
    LONGLONG ReadTimeouts() const { return m_readTimeouts; }
    LONGLONG Overruns() const { return m_overruns; }
    LONGLONG ForcedWriterStops() const { return m_forcedStops; }
    const CRingFileBuffer& Ring() const { return m_ring; }
    const CMemoryFifo& Fifo() const { return m_fifo; }

    // How long a read waits for data, from the ring or, live, from the
    // upstream (tests change it).
    void SetDataWaitLimit(DWORD ms) { m_dataWaitMs = ms; }

private:
    enum class TrickResult { Delivered, Failed, Normal };

    static DWORD WINAPI WriterThreadProc(void* self);
    void WriterLoop();
    bool Store(const BYTE* data, LONG length);
    // Writer thread: gives a running ring the size asked for, when it can.
    void AdoptRingSize();
    void MoveReaderToOldest();
    void Fail(HRESULT hr);

    HRESULT ReadLive(BYTE* buffer, LONG count, LONG* bytesRead);
    HRESULT ReadNormal(BYTE* buffer, LONG count, LONG* bytesRead);
    TrickResult ReadForward(BYTE* buffer, LONG count, LONG* bytesRead);
    TrickResult ReadBackward(BYTE* buffer, LONG count, LONG* bytesRead);
    bool WaitForData(LONGLONG bytes);
    bool ReadRingBlock(LONG length);
    void LeavePush();

    CCritSec m_streamLock;
    CCritSec m_upstreamLock;  // guards only the upstream pointer
    std::shared_ptr<IUpstreamSource> m_upstream;
    std::atomic<LONGLONG> m_length{0};
    LONGLONG m_position = 0;
    DWORD m_startTime = 0;
    DWORD m_rate = 0;
    CDvdBurner* m_burner = nullptr;
    ITimeShiftEvents* m_events = nullptr;

    HANDLE m_writerThread = nullptr;
    HANDLE m_stopEvent = nullptr;
    std::atomic<bool> m_writerRunning{false};
    // Mirrors the stop event, so that the writer's check between blocks
    // needs no kernel call.
    std::atomic<bool> m_stopRequested{false};
    std::atomic<LONGLONG> m_writePosition{0};
    std::atomic<LONGLONG> m_readPosition{0};
    std::atomic<bool> m_active{false};
    std::atomic<HRESULT> m_failure{S_OK};
    std::atomic<LONGLONG> m_ringSize{kDefaultRingSize};
    std::atomic<LONGLONG> m_sessionSize{kDefaultRingSize};
    CCritSec m_pathLock;
    std::string m_pathPrefix = "c:\\timeshift";
    CRingFileBuffer m_ring;
    int m_audioOnly = 0;
    CMemoryFifo m_fifo;
    std::atomic<int> m_pushState{PushNormal};
    std::vector<BYTE> m_trickBuffer;
    DWORD m_dataWaitMs = kDataWaitMs;

    std::atomic<LONGLONG> m_upstreamFailures{0};
    LONGLONG m_readTimeouts = 0;
    std::atomic<LONGLONG> m_overruns{0};
    LONGLONG m_forcedStops = 0;
};
