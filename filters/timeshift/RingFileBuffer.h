// The time-shifted stream on disk: a ring of a fixed size laid over a chain
// of part files named prefix + index ("%s%d"), raw bytes without header.
// One writer thread appends; the reading side (under the stream's lock)
// reads, seeks and steps back. The two sides use separate file handles
// without user-mode buffering, so a byte is readable once Write returned.
#pragma once

#include "framework/PortableSystem.h"

#include <atomic>
#include <string>
#include <vector>

class CRingFileBuffer {
public:
    static constexpr LONGLONG kPartSize = 0x7E000000;  // at most per part file
    static constexpr LONGLONG kGuard = 0x100000;       // kept free ahead of the writer
    static constexpr LONGLONG kDefaultSize = 0x2000000;

    // partSize: bytes per part file (tests use small ones).
    explicit CRingFileBuffer(LONGLONG partSize = kPartSize);
    ~CRingFileBuffer();
    CRingFileBuffer(const CRingFileBuffer&) = delete;
    CRingFileBuffer& operator=(const CRingFileBuffer&) = delete;

    // Takes the prefix; when not open yet, creates the first part for
    // writing and opens it for reading. False when it cannot be created,
    // also when a file of its name exists (parts are only ever made new).
    bool Open(const std::string& prefix);
    // The writer may change the size of an open ring before its first lap
    // (the reading side sees it at once).
    void SetSize(LONGLONG size) { m_size = size; }
    LONGLONG Size() const { return m_size; }
    bool IsOpen() const { return m_writeFile != INVALID_HANDLE_VALUE; }

    // Appends at the write position, wrapping at the ring end. False when
    // the ring is closed or a byte could not be stored (a failed or short
    // write, a part that cannot be opened): the write side is then closed
    // and the write position stays where the last stored byte left it.
    bool Write(const BYTE* data, LONG length);
    // Reads at the read position, wrapping at the ring end. *bytesRead is
    // the count really read; false when the read side is closed or fails.
    bool Read(BYTE* buffer, LONG length, LONG* bytesRead);
    // Positions the read side; false when it is closed or the part cannot
    // be opened.
    bool SeekRead(LONGLONG position);
    // Steps the read position back by n when the bytes there are still
    // valid (never into the guard ahead of the writer).
    bool SeekBack(LONGLONG n);
    // Closes both sides and deletes the part files this ring created.
    bool Delete();

    LONGLONG ReadPosition() const { return m_readPosition; }
    LONGLONG WritePosition() const { return m_writePosition; }
    bool Wrapped() const { return m_wrapped; }
    int HighestPartIndex() const { return m_highestPart; }
    std::string PartName(int index) const;
    // What went wrong so far.
    LONGLONG ShortReads() const { return m_shortReads; }
    LONGLONG FailedWrites() const { return m_failedWrites; }
    // The system's error code of the last failed write or open.
    DWORD LastError() const { return m_lastError; }

private:
    HANDLE OpenPart(int index, bool forWriting);
    void CloseWriteSide();
    void CloseReadSide();
    bool OpenNextWritePart();
    bool WriteAll(const BYTE* data, DWORD length);

    const LONGLONG m_partSize;
    std::atomic<LONGLONG> m_readPosition{0};
    HANDLE m_readFile = INVALID_HANDLE_VALUE;
    HANDLE m_writeFile = INVALID_HANDLE_VALUE;
    int m_highestPart = 0;
    std::string m_prefix;
    std::atomic<bool> m_wrapped{false};
    int m_readPart = 0;
    LONGLONG m_readFileOffset = 0;  // where the read handle stands in its part
    int m_writePart = 0;
    std::atomic<LONGLONG> m_writePosition{0};
    std::atomic<LONGLONG> m_size{kDefaultSize};
    // Names of the parts created since Open.
    std::vector<std::string> m_createdParts;
    LONGLONG m_shortReads = 0;
    LONGLONG m_failedWrites = 0;
    DWORD m_lastError = 0;
};
