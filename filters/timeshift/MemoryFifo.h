// The trick-play FIFO of the time-shift stream: takes 0x40000-byte blocks
// of the ring, forwards or backwards, and hands on only their I-picture
// data as one continuous stream. No lock of its own: the stream calls it
// under its lock.
#pragma once

#include "framework/PortableSystem.h"

#include <vector>

#include "filters/timeshift/IPictureChunker.h"

class CMemoryFifo {
public:
    static constexpr LONG kStagingSize = 0x100000;
    static constexpr LONG kOutputSize = 0x100000;

    CMemoryFifo();

    // Starts a trick-play run in a scanning mode (see CChunkScanner); the
    // next block counts as the first.
    void Reset(int mode);
    // Ends a run: undelivered output is dropped, so that none of it comes
    // out of a later run.
    void Clear() {
        m_outputFill = 0;
        m_readIndex = m_writeIndex;
    }
    LONG GetFill() const { return m_outputFill; }

    // One block in stream order (forward) or the block before the previous
    // one (backward).
    void Put(const BYTE* data, LONG length, bool forward);
    // Takes up to length bytes of output; returns the count taken.
    LONG Get(BYTE* buffer, LONG length);

    // What did not fit and was dropped.
    LONGLONG DroppedStagingBytes() const { return m_droppedStaging; }
    LONGLONG RefusedChunks() const { return m_refusedChunks + m_table.RefusedChunks(); }

private:
    void PutForward(const BYTE* data, LONG length);
    void PutBackward(const BYTE* data, LONG length);
    void Append(const BYTE* data, LONG length);

    std::vector<BYTE> m_staging;
    LONG m_stagingFill = 0;
    std::vector<BYTE> m_output;
    LONG m_readIndex = 0;
    LONG m_writeIndex = 0;
    LONG m_outputFill = 0;
    CChunkScanner m_scanner;
    CChunkTable m_table;
    LONGLONG m_droppedStaging = 0;
    LONGLONG m_refusedChunks = 0;
};
