/*
 * Maps a ring position to part position / m_partSize and offset position % m_partSize, and keeps a
 * separate handle and position for writing and for reading. Write fills the parts in turn and goes
 * back to part 0 when it reaches m_size; from then on m_wrapped tells OpenPart to reuse the files
 * and SeekBack that an older lap exists. Open must come before Write and Read, which otherwise
 * return false. Positions, size and lap flag are atomic because the two sides share them.
 */
#include "filters/timeshift/RingFileBuffer.h"

#include <algorithm>

CRingFileBuffer::CRingFileBuffer(LONGLONG partSize) : m_partSize(partSize) {}

CRingFileBuffer::~CRingFileBuffer() {
    CloseWriteSide();
    CloseReadSide();
}

std::string CRingFileBuffer::PartName(int index) const { return m_prefix + std::to_string(index); }

HANDLE CRingFileBuffer::OpenPart(int index, bool forWriting) {
    std::string name = PartName(index);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (!forWriting)
        return CreateFileA(name.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Later laps overwrite our own parts in place. The first lap makes each
    // part new: a file that already has the name is someone else's and is
    // neither truncated nor, by Delete, removed; the part fails instead
    // (ERROR_FILE_EXISTS).
    if (m_wrapped)
        return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Delete removes what is on this list, so only files created here get onto it, each name once.
    if (file != INVALID_HANDLE_VALUE &&
        std::find(m_createdParts.begin(), m_createdParts.end(), name) == m_createdParts.end())
        m_createdParts.push_back(name);
    return file;
}

void CRingFileBuffer::CloseWriteSide() {
    if (m_writeFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_writeFile);
    m_writeFile = INVALID_HANDLE_VALUE;
}

void CRingFileBuffer::CloseReadSide() {
    if (m_readFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_readFile);
    m_readFile = INVALID_HANDLE_VALUE;
}

bool CRingFileBuffer::Open(const std::string& prefix) {
    m_prefix = prefix;
    // An open ring still takes the new prefix, which then names the parts opened later.
    if (IsOpen())
        return true;
    m_writeFile = OpenPart(m_writePart, true);
    if (m_writeFile == INVALID_HANDLE_VALUE) {
        m_lastError = GetLastError();
        return false;
    }
    m_highestPart = std::max(m_highestPart, m_writePart);
    // Reading uses OPEN_EXISTING, so the write side has to create the part first. m_readPosition
    // is left alone: if it differs from this part and offset, Read seeks.
    m_readFile = OpenPart(m_writePart, false);
    m_readPart = m_writePart;
    m_readFileOffset = 0;
    return true;
}

bool CRingFileBuffer::WriteAll(const BYTE* data, DWORD length) {
    while (length > 0) {
        DWORD written = 0;
        // WriteFile may store less than asked, so the rest is tried again; a write of no bytes
        // counts as a failure, or the loop might not end.
        if (!WriteFile(m_writeFile, data, length, &written, nullptr) || written == 0)
            return false;
        data += written;
        length -= written;
    }
    return true;
}

bool CRingFileBuffer::OpenNextWritePart() {
    CloseWriteSide();
    m_writeFile = OpenPart(m_writePart, true);
    if (m_writeFile == INVALID_HANDLE_VALUE)
        return false;
    m_highestPart = std::max(m_highestPart, m_writePart);
    return true;
}

bool CRingFileBuffer::Write(const BYTE* data, LONG length) {
    if (!IsOpen() || m_size <= 0 || length < 0)
        return false;
    LONGLONG position = m_writePosition;
    while (length > 0) {
        // No chunk crosses a part or ring end. With parts of 100, a ring of 250 and position 180,
        // a write of 100 bytes becomes 20 in part 1, 50 in part 2 and, after the wrap, 30 in part
        // 0.
        LONGLONG room = std::min(m_partSize - position % m_partSize, m_size - position);
        DWORD chunk = static_cast<DWORD>(std::min<LONGLONG>(length, room));
        if (!WriteAll(data, chunk)) {
            // A full disk or a failing device: nothing pretends to be stored.
            m_lastError = GetLastError();
            ++m_failedWrites;
            CloseWriteSide();
            return false;
        }
        position += chunk;
        data += chunk;
        length -= static_cast<LONG>(chunk);
        // The ring end is tested before the part end, because a size that is a multiple of the
        // part size meets both and must lead to part 0. m_wrapped has to be set before the part is
        // opened: without it OpenPart would ask for a new file and fail on the existing one.
        if (position == m_size) {
            m_wrapped = true;
            m_writePart = 0;
            position = 0;
            m_writePosition = position;
            if (!OpenNextWritePart()) {
                m_lastError = GetLastError();
                ++m_failedWrites;
                return false;
            }
        } else if (position % m_partSize == 0) {
            ++m_writePart;
            // Stored before the next part is opened, so that a failure there still leaves the
            // position just after the last stored byte.
            m_writePosition = position;
            if (!OpenNextWritePart()) {
                m_lastError = GetLastError();
                ++m_failedWrites;
                return false;
            }
        }
        m_writePosition = position;
    }
    return true;
}

bool CRingFileBuffer::Read(BYTE* buffer, LONG length, LONG* bytesRead) {
    *bytesRead = 0;
    if (m_readFile == INVALID_HANDLE_VALUE)
        return false;
    LONGLONG position = m_readPosition;
    while (length > 0) {
        if (position >= m_size)
            position = 0;
        // The handle moves when the next byte lies elsewhere (another part,
        // or the start after a wrap), so a read that ends on a boundary never
        // opens a part not written yet.
        int part = static_cast<int>(position / m_partSize);
        if ((part != m_readPart || position % m_partSize != m_readFileOffset) && !SeekRead(position))
            return false;
        LONGLONG room = std::min(m_partSize - position % m_partSize, m_size - position);
        DWORD chunk = static_cast<DWORD>(std::min<LONGLONG>(length, room));
        DWORD got = 0;
        BOOL ok = ReadFile(m_readFile, buffer, chunk, &got, nullptr);
        position += got;
        m_readFileOffset += got;
        buffer += got;
        length -= static_cast<LONG>(got);
        *bytesRead += static_cast<LONG>(got);
        // The position is stored wrapped while m_readPart and m_readFileOffset still describe the
        // old place. After the last byte of a 250-byte ring with parts of 100 they say part 2,
        // offset 50, so the next read at 0 sees the difference and seeks.
        m_readPosition = position >= m_size ? 0 : position;
        if (!ok) {
            CloseReadSide();
            return false;
        }
        // In the first lap a part file ends where the writer stands, so a reader that catches up
        // gets fewer bytes, not an error.
        if (got < chunk) {
            // The bytes are not there: the caller learns the real count.
            ++m_shortReads;
            return true;
        }
    }
    return true;
}

bool CRingFileBuffer::SeekRead(LONGLONG position) {
    if (m_readFile == INVALID_HANDLE_VALUE)
        return false;
    // If the part cannot be opened or positioned, the read side stays closed, and Read and the
    // seeks return false until Open opens a part again.
    CloseReadSide();
    int part = static_cast<int>(position / m_partSize);
    m_readFile = OpenPart(part, false);
    if (m_readFile == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER offset;
    offset.QuadPart = position % m_partSize;
    if (!SetFilePointerEx(m_readFile, offset, nullptr, FILE_BEGIN)) {
        CloseReadSide();
        return false;
    }
    m_readPart = part;
    m_readFileOffset = position % m_partSize;
    m_readPosition = position;
    return true;
}

bool CRingFileBuffer::SeekBack(LONGLONG n) {
    LONGLONG read = m_readPosition;
    LONGLONG write = m_writePosition;
    // With the writer ahead, everything from 0 to the read position belongs to the current lap. A
    // longer step counts on from the ring end: size 0x2000000, read 0x100000 and n 0x300000 give
    // 0x1E00000, allowed while that is above write + kGuard.
    if (write > read) {
        if (n <= read)
            return SeekRead(read - n);
        // Into the previous lap, while the target stays clear of the writer.
        if (m_wrapped && m_size - n + read > write + kGuard)
            return SeekRead(m_size - n + read);
        return false;
    }
    // Here the reader is still in the lap before the writer's, and what lies below the write
    // position is already overwritten, so the target must stay above it by more than the guard.
    if (read - n > write + kGuard)
        return SeekRead(read - n);
    return false;
}

bool CRingFileBuffer::Delete() {
    CloseWriteSide();
    CloseReadSide();
    for (const std::string& name : m_createdParts)
        DeleteFileA(name.c_str());
    m_createdParts.clear();
    m_readPosition = 0;
    m_writePosition = 0;
    m_readPart = 0;
    m_writePart = 0;
    m_highestPart = 0;
    // Back in the first lap, OpenPart creates its files anew, which matches the parts just
    // deleted. Size and prefix are kept.
    m_wrapped = false;
    return true;
}
