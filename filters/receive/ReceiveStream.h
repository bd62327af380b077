// The byte stream behind the receive filter's output pin. Each read comes
// from one of four places: the live buffer a host fills (recorded as it is
// served while a recording runs), a loaded recording read in order, or the
// same recording in fast forward or reverse, of which only I-picture data is
// passed on. Reads never hand over bytes that were not read for them.
#pragma once

#include "framework/PortableSystem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "filters/pullsource/ByteStream.h"
#include "filters/receive/LargeFile.h"
#include "filters/receive/LiveBuffer.h"
#include "filters/receive/PesPacketSplitter.h"
#include "filters/receive/ProgramStreamWriter.h"
#include "filters/receive/TrickPlayReader.h"

class CReceiveStream : public IByteStream {
public:
    // What the stream reports as its size: the reader never reaches it.
    static constexpr LONGLONG kReportedSize = 214LL << 32;
    // Bytes at the end of a recording that playback holds back.
    static constexpr LONGLONG kHeldBack = 0x10000;
    // A write to the record file failed and stopped the recording
    // (HRESULT_FROM_WIN32 of ERROR_WRITE_FAULT).
    static constexpr HRESULT kRecordWriteFailed = static_cast<HRESULT>(0x8007001DL);
    // The record file could not be closed (of ERROR_CANNOT_MAKE).
    static constexpr HRESULT kRecordCloseFailed = static_cast<HRESULT>(0x80070052L);

    struct Counters {
        uint64_t liveTimeouts = 0;  // live reads that found too little data in time
        uint64_t shortReads = 0;    // file reads that got fewer bytes than asked
        uint64_t readErrors = 0;    // file reads that failed
        uint64_t trickBlocks = 0;   // blocks read for fast forward and reverse
    };

    CReceiveStream();
    ~CReceiveStream() override;

    // IByteStream. The stream is read in order: SetPointer has no effect. A
    // live read that finds too little in time hands over what there is and
    // answers VFW_E_TIMEOUT.
    HRESULT SetPointer(LONGLONG position) override;
    HRESULT Read(BYTE* buffer, LONG count, BOOL align, LONG* bytesRead) override;
    LONGLONG Size(LONGLONG* available) override;
    LONG Alignment() override { return 1; }
    void Lock() override { m_lock.lock(); }
    void Unlock() override { m_lock.unlock(); }

    // Live buffer.
    uint8_t* LiveData() { return m_live.Data(); }
    bool SetWriteIndex(int index) { return m_live.SetWriteIndex(index); }
    int WriteIndex() const { return m_live.WriteIndex(); }
    int ReadIndex() const { return m_live.ReadIndex(); }
    uint64_t LiveOverruns() const { return m_live.Overruns(); }
    // The filter stopped: what the host wrote so far is not served after it
    // runs again, reading goes on with what the host writes next.
    void DropLiveUnread();
    void ResetLive();

    // Recording file.
    HRESULT LoadFile(const char* path);
    HRESULT CloseFile();
    bool HasFile();
    LONGLONG Position() const { return m_position.load(); }
    // The size taken at load time; 0 without a file.
    LONGLONG FileLength() const { return m_length.load(); }
    // Moves the next read to position.
    HRESULT MoveTo(LONGLONG position);
    int EndFlag() const { return m_end.load(); }
    void SetEndFlag(int end) { m_end.store(end); }

    // Trick play; the Start methods fail when the trick block cannot be
    // allocated.
    bool StartFastForward();
    void StopFastForward();
    bool StartRewind();
    void StopRewind();
    bool IsForward() const { return m_forward.load(); }
    bool IsRewind() const { return m_rewind.load(); }

    // Recording of what is served from the live buffer. mode <= 0: the PES
    // packets unchanged, else a program stream. E_FAIL while recording or
    // when the file cannot be created.
    HRESULT StartRecord(const char* path, int mode);
    // Writes the last packet and closes the file: S_OK; E_FAIL when no
    // recording runs; kRecordWriteFailed when writing failed (also when that
    // already stopped the recording); kRecordCloseFailed.
    HRESULT StopRecord();
    bool IsRecording() const { return m_recording.load(); }

    Counters GetCounters();

private:
    HRESULT ReadLive(BYTE* buffer, LONG count, LONG* bytesRead);
    HRESULT ReadFileInOrder(BYTE* buffer, LONG count, LONG* bytesRead);
    void Record(const BYTE* bytes, LONG count);
    void AbandonRecording();

    std::recursive_mutex m_lock;
    CLiveBuffer m_live;
    std::unique_ptr<CLargeFile> m_file;
    std::atomic<LONGLONG> m_position{0};
    std::atomic<LONGLONG> m_length{0};
    std::atomic<int> m_end{1};
    std::atomic<bool> m_forward{false};
    std::atomic<bool> m_rewind{false};
    CTrickPlayReader m_trick;
    PesPacketSplitter m_splitter;
    ProgramStreamWriter m_writer;
    std::atomic<bool> m_recording{false};
    HRESULT m_recordFailure = S_OK;
    Counters m_counters;
};
