#include "filters/timeshift/IPictureChunker.h"

namespace {

// Scans stop this many bytes before the block end: a picture header needs
// them, and a start code split between blocks is found with the next one.
constexpr LONG kTail = 6;

bool IsStartCode(const BYTE* p) { return p[0] == 0 && p[1] == 0 && p[2] == 1; }

bool IsTerminator(BYTE code) {
    return code == 0xB9 || code == 0xBA || code == 0xBB || code == 0xBD || code == 0xBE || code == 0xBF ||
           code >= 0xC0;
}

// picture_coding_type 1 in bits 5..3 of the byte at offset 5.
bool IsIPictureStart(const BYTE* p) { return p[3] == 0x00 && (p[5] & 0x38) == 0x08; }

// The next start code from `from` that ends a picture piece, or null.
const BYTE* FindPieceEnd(const BYTE* from, const BYTE* end) {
    for (const BYTE* q = from; end - q > kTail; ++q) {
        if (IsStartCode(q) && (q[3] == 0x00 || IsTerminator(q[3])))
            return q;
    }
    return nullptr;
}

}  // namespace

int CChunkScanner::FindChunk(const BYTE*& pointer, LONG& length, int* iFlag) {
    return m_mode ? FindInFirstMode(pointer, length, iFlag) : FindInSecondMode(pointer, length, iFlag);
}

int CChunkScanner::FindInFirstMode(const BYTE*& pointer, LONG& length, int* iFlag) {
    const BYTE* end = pointer + length;
    const BYTE* start = nullptr;
    for (const BYTE* q = pointer; end - q > kTail; ++q) {
        if (IsStartCode(q) && IsIPictureStart(q)) {
            start = q;
            break;
        }
    }
    if (!start) {
        // Only the tail can still hold the start of a picture header.
        if (length > kTail)
            pointer = end - kTail;
        length = static_cast<LONG>(end - pointer);
        return 0;
    }
    *iFlag = 1;
    pointer = start;
    const BYTE* pieceEnd = FindPieceEnd(start + 1, end);
    if (!pieceEnd) {
        // An unfinished picture is carried over whole.
        length = static_cast<LONG>(end - start);
        return 0;
    }
    length = static_cast<LONG>(pieceEnd - start);
    return 1;
}

int CChunkScanner::FindInSecondMode(const BYTE*& pointer, LONG& length, int* iFlag) {
    const BYTE* end = pointer + length;
    for (const BYTE* q = pointer; end - q > kTail; ++q) {
        if (!IsStartCode(q))
            continue;
        BYTE code = q[3];
        if (code == 0x00) {
            if (!IsIPictureStart(q)) {
                m_pictureState = 0;
                continue;
            }
            m_pictureState = 1;
            *iFlag = 1;
            const BYTE* pieceEnd = FindPieceEnd(q + 1, end);
            pointer = q;
            length = pieceEnd ? static_cast<LONG>(pieceEnd - q) : 0;
            return 1;
        }
        if (code >= 0xE0 && code <= 0xEF && m_pictureState == 1) {
            // A packet whose header is not all in this block waits for the
            // next one: no chunk is made of it.
            if (end - q < 9 || end - q < 9 + q[8]) {
                pointer = q;
                length = static_cast<LONG>(end - q);
                return 0;
            }
            const BYTE* payload = q + 9 + q[8];
            const BYTE* pieceEnd = FindPieceEnd(payload, end);
            if (!pieceEnd) {
                pointer = q;
                length = 0;
                return 1;
            }
            if (pieceEnd == payload) {
                // A packet that starts with the next picture continues
                // nothing: scanning goes on at that picture.
                q = pieceEnd - 1;
                continue;
            }
            if (pieceEnd[3] == 0x00)
                m_pictureState = 0;
            pointer = payload;
            length = static_cast<LONG>(pieceEnd - payload);
            return 1;
        }
    }
    return 0;
}

void CChunkTable::Clear() {
    m_count = 0;
    m_firstBlock = true;
}

void CChunkTable::BuildChunkTable(CChunkScanner& scanner, const BYTE* pointer, LONG& length) {
    const BYTE* end = pointer + length;
    m_count = 0;
    for (;;) {
        int iFlag = 0;
        const BYTE* chunk = pointer;
        LONG chunkLength = static_cast<LONG>(end - pointer);
        if (scanner.FindChunk(chunk, chunkLength, &iFlag) == 0 || chunkLength == 0)
            break;
        if (m_count >= kPerBlock) {
            ++m_refused;
            break;
        }
        m_entries[m_count].data = chunk;
        m_entries[m_count].length = chunkLength;
        m_entries[m_count].iPicture = iFlag;
        ++m_count;
        pointer = chunk + chunkLength;
    }

    if (m_firstBlock) {
        // The newest I-picture of the first block is the one on screen; a
        // block without any I-picture has nothing to show.
        int lastI = -1;
        for (int i = 0; i < m_count; ++i) {
            if (m_entries[i].iPicture)
                lastI = i;
        }
        m_count = lastI < 0 ? 0 : lastI;
        m_firstBlock = false;
    }

    // Turn the groups round through a copy in the upper half. Chunks before
    // the block's first I-picture continue a picture whose header lies in
    // an earlier block; they belong to no group here and are left out.
    for (int i = 0; i < m_count; ++i)
        m_entries[m_count + i] = m_entries[i];
    int next = 0;
    int groupEnd = 2 * m_count;
    for (int i = 2 * m_count - 1; i >= m_count; --i) {
        if (!m_entries[i].iPicture)
            continue;
        for (int k = i; k < groupEnd; ++k)
            m_entries[next++] = m_entries[k];
        groupEnd = i;
    }
    m_count = next;
    length = 0;
}
