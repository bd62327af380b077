#include "filters/receive/TrickPlayReader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Bytes at the end of a block that the scanner leaves for the next one.
constexpr LONG kOverlap = 6;

bool IsVideoPesStart(const BYTE* p) { return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] >= 0xE0 && p[3] <= 0xEF; }

HRESULT LastErrorResult() {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace

bool CTrickPlayReader::Start() {
    if (!m_block) {
        m_block.reset(new (std::nothrow) BYTE[kBlockSize]);
        if (!m_block)
            return false;
    }
    m_loaded = false;
    m_scanner.Reset(0);
    m_scan = nullptr;
    m_chunk = nullptr;
    m_chunkLeft = 0;
    m_table.Clear();
    m_next = 0;
    m_offset = 0;
    m_firstPicture = nullptr;
    return true;
}

void CTrickPlayReader::Stop() {
    m_block.reset();
    m_loaded = false;
}

CTrickPlayReader::Fill CTrickPlayReader::ReadBlock(CLargeFile& file, LONGLONG position) {
    if (file.Seek(position, CLargeFile::FromBegin, 1) != position)
        return Fill::Failed;
    DWORD read = 0;
    if (!file.Read(m_block.get(), kBlockSize, &read))
        return Fill::Failed;
    ++m_blocksRead;
    return read < static_cast<DWORD>(kBlockSize) ? Fill::Short : Fill::Whole;
}

LONGLONG CTrickPlayReader::NextForwardBlock(LONGLONG blockStart, const BYTE* resume, int found) const {
    const LONGLONG wholeBlock = blockStart + kBlockSize - kOverlap;
    // Nothing found from resume on: all of it was looked at but the tail,
    // unless a packet that continues an I-picture has its header cut there.
    if (found == 0 && !(m_scanner.PictureState() == 1 && IsVideoPesStart(resume)))
        return wholeBlock;
    // An unfinished piece is read again with the next block, unless it
    // fills the block (then it cannot be carried and is passed over).
    const LONGLONG carried = blockStart + (resume - m_block.get()) - kOverlap;
    return carried > blockStart ? carried : wholeBlock;
}

HRESULT CTrickPlayReader::ReadForward(CLargeFile& file, LONGLONG& position, BYTE* out, LONG count,
                                      LONG* delivered, bool* end) {
    *end = false;
    LONG done = 0;
    const BYTE* blockEnd = m_block.get() + kBlockSize;
    for (;;) {
        if (m_chunkLeft > 0) {
            const LONG take = std::min(m_chunkLeft, count - done);
            std::memcpy(out + done, m_chunk, take);
            m_chunk += take;
            m_chunkLeft -= take;
            done += take;
            if (done == count) {
                *delivered = done;
                return S_OK;
            }
        }
        if (m_loaded) {
            const BYTE* chunk = m_scan;
            LONG length = static_cast<LONG>(blockEnd - m_scan);
            int iFlag = 0;
            const int found = m_scanner.FindChunk(chunk, length, &iFlag);
            if (found == 1 && length > 0) {
                m_scan = chunk + length;
                m_chunk = chunk;
                m_chunkLeft = length;
                continue;
            }
            position = NextForwardBlock(m_blockStart, chunk, found);
            m_loaded = false;
        }
        const Fill fill = ReadBlock(file, position);
        if (fill == Fill::Failed) {
            *delivered = done;
            return LastErrorResult();
        }
        if (fill == Fill::Short) {
            // Leave the file where the run ended.
            file.Seek(position, CLargeFile::FromBegin, 1);
            *delivered = done;
            *end = true;
            return E_FAIL;
        }
        m_blockStart = position;
        position += kBlockSize;
        m_scan = m_block.get();
        m_loaded = true;
    }
}

// The first picture start code of the block, found as the scanner finds
// them (with more than the overlap left behind it); null when there is none.
const BYTE* CTrickPlayReader::FirstPictureStart() const {
    const BYTE* block = m_block.get();
    for (LONG i = 0; kBlockSize - i > kOverlap; ++i) {
        if (block[i] == 0 && block[i + 1] == 0 && block[i + 2] == 1 && block[i + 3] == 0x00)
            return block + i;
    }
    return nullptr;
}

HRESULT CTrickPlayReader::ReadRewind(CLargeFile& file, LONGLONG& position, BYTE* out, LONG count,
                                     LONG* delivered, bool* end) {
    *end = false;
    LONG done = 0;
    for (;;) {
        if (!m_loaded || m_next >= m_table.Count()) {
            if (m_loaded) {
                // The next block ends just after the start code of this
                // one's first picture, so that the scanner sees it end the
                // I-picture before it; and it ends before this one does.
                m_loaded = false;
                if (m_firstPicture)
                    position += std::min<LONGLONG>((m_firstPicture - m_block.get()) + kOverlap + 1, kBlockSize - 1);
                if (position < kReverseStart) {
                    file.Seek(position, CLargeFile::FromBegin, 1);
                    *delivered = done;
                    *end = true;
                    return E_FAIL;
                }
                position -= kBlockSize;
            } else {
                // A run that starts within a block's length of the end
                // begins with the file's last block, not a short one.
                position = std::max<LONGLONG>(0, std::min(position, file.GetLength() - kBlockSize));
            }
            const Fill fill = ReadBlock(file, position);
            file.Seek(position, CLargeFile::FromBegin, 1);
            if (fill == Fill::Failed) {
                *delivered = done;
                return LastErrorResult();
            }
            if (fill == Fill::Short) {
                *delivered = done;
                *end = true;
                return E_FAIL;
            }
            // Whatever picture the last block ended in says nothing here.
            m_scanner.Reset(0);
            LONG length = kBlockSize;
            m_table.BuildChunkTable(m_scanner, m_block.get(), length);
            m_next = 0;
            m_offset = 0;
            m_firstPicture = FirstPictureStart();
            m_loaded = true;
            continue;
        }
        const CChunk& chunk = m_table.At(m_next);
        const LONG take = std::min(chunk.length - m_offset, count - done);
        std::memcpy(out + done, chunk.data + m_offset, take);
        m_offset += take;
        done += take;
        if (m_offset == chunk.length) {
            ++m_next;
            m_offset = 0;
        }
        if (done == count) {
            *delivered = done;
            return S_OK;
        }
    }
}
