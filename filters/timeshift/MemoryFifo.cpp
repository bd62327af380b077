/*
 * Gathers blocks in a staging area, lets the chunk scanner pick the I-picture data out of them and
 * queues it in a ring buffer that Get empties. Forward blocks are scanned in stream order, and an
 * unfinished end stays staged for the next one. Backward blocks go through the chunk table, which
 * turns the groups round, and leave nothing staged.
 */
#include "filters/timeshift/MemoryFifo.h"

#include <algorithm>
#include <cstring>

CMemoryFifo::CMemoryFifo() : m_staging(kStagingSize), m_output(kOutputSize) {}

void CMemoryFifo::Reset(int mode) {
    m_scanner.Reset(mode);
    m_table.Clear();
}

void CMemoryFifo::Put(const BYTE* data, LONG length, bool forward) {
    if (length <= 0)
        return;
    if (forward)
        PutForward(data, length);
    else
        PutBackward(data, length);
}

void CMemoryFifo::PutForward(const BYTE* data, LONG length) {
    // Of a block larger than the staging area, only the newest bytes, its end, are kept.
    if (length > kStagingSize) {
        m_droppedStaging += length - kStagingSize;
        data += length - kStagingSize;
        length = kStagingSize;
    }
    if (m_stagingFill + length > kStagingSize) {
        // Carried-over bytes that found no chunk in a whole staging area
        // make room for the new block: the oldest go.
        LONG keep = kStagingSize - length;
        // With 0xF0000 bytes staged and a block of 0x40000, keep is 0xC0000 and the oldest 0x30000
        // bytes go.
        m_droppedStaging += m_stagingFill - keep;
        std::memmove(m_staging.data(), m_staging.data() + m_stagingFill - keep, keep);
        m_stagingFill = keep;
    }
    std::memcpy(m_staging.data() + m_stagingFill, data, length);
    m_stagingFill += length;

    const BYTE* p = m_staging.data();
    const BYTE* end = p + m_stagingFill;
    for (;;) {
        int iFlag = 0;
        const BYTE* chunk = p;
        LONG chunkLength = static_cast<LONG>(end - p);
        // On 0 the scanner has set chunk and chunkLength to the bytes to carry over. They move to
        // the front, where the next block is joined to them; the ranges can overlap, hence
        // memmove.
        if (m_scanner.FindChunk(chunk, chunkLength, &iFlag) == 0) {
            std::memmove(m_staging.data(), chunk, chunkLength);
            m_stagingFill = chunkLength;
            return;
        }
        Sleep(1);
        if (chunkLength == 0) {
            m_stagingFill = 0;
            return;
        }
        Append(chunk, chunkLength);
        p = chunk + chunkLength;
    }
}

void CMemoryFifo::PutBackward(const BYTE* data, LONG length) {
    // The new block comes before the bytes already staged in the stream.
    if (length > kStagingSize) {
        m_droppedStaging += length - kStagingSize;
        length = kStagingSize;
    }
    if (m_stagingFill + length > kStagingSize) {
        m_droppedStaging += m_stagingFill + length - kStagingSize;
        m_stagingFill = kStagingSize - length;
    }
    // The staged bytes must move up before the block is copied in, or it would overwrite them.
    std::memmove(m_staging.data() + length, m_staging.data(), m_stagingFill);
    std::memcpy(m_staging.data(), data, length);
    LONG staged = m_stagingFill + length;

    m_table.BuildChunkTable(m_scanner, m_staging.data(), staged);
    Sleep(1);
    // The table's entries point into m_staging, so they must be appended before the next Put
    // changes it.
    for (int i = 0; i < m_table.Count(); ++i)
        Append(m_table.At(i).data, m_table.At(i).length);
    m_stagingFill = 0;
}

void CMemoryFifo::Append(const BYTE* data, LONG length) {
    // A chunk that does not fit whole is refused: half a picture helps no
    // decoder.
    if (length > kOutputSize - m_outputFill) {
        ++m_refusedChunks;
        return;
    }
    // The copy is split at the ring end: at write index 0xFFF00 a chunk of 0x300 bytes puts 0x100
    // at the end and 0x200 at the start, and the index becomes 0x200.
    LONG first = std::min(length, kOutputSize - m_writeIndex);
    std::memcpy(m_output.data() + m_writeIndex, data, first);
    std::memcpy(m_output.data(), data + first, length - first);
    m_writeIndex = (m_writeIndex + length) % kOutputSize;
    m_outputFill += length;
}

LONG CMemoryFifo::Get(BYTE* buffer, LONG length) {
    LONG count = std::min(length, m_outputFill);
    if (count <= 0)
        return 0;
    LONG first = std::min(count, kOutputSize - m_readIndex);
    std::memcpy(buffer, m_output.data() + m_readIndex, first);
    std::memcpy(buffer + first, m_output.data(), count - first);
    m_readIndex = (m_readIndex + count) % kOutputSize;
    m_outputFill -= count;
    return count;
}
