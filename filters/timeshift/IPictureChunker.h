// Cuts the intra-coded pictures (I-pictures) of an MPEG-2 program or video
// elementary stream out of stored blocks for fast forward and fast backward,
// and orders them for backward play. Plain C++, no DirectShow.
//
// A start code is 00 00 01 followed by a code byte. Picture start (0x00),
// system codes (0xB9-0xBB, 0xBD-0xBF) and PES packets (0xC0 and above) end
// a chunk; slices and the other headers do not.
#pragma once

#include "framework/PortableTypes.h"

struct CChunk {
    const BYTE* data = nullptr;
    LONG length = 0;
    int iPicture = 0;  // 1 when the chunk begins an I-picture
};

class CChunkScanner {
public:
    // Non-zero mode: I-picture header pieces only (up to the first
    // terminator). Zero: I-pictures with the payloads of the video packets
    // that continue them, without their PES headers.
    explicit CChunkScanner(int mode = 1) : m_mode(mode) {}

    void Reset(int mode) {
        m_mode = mode;
        m_pictureState = 0;
    }
    int Mode() const { return m_mode; }
    int PictureState() const { return m_pictureState; }

    // Looks for the next chunk in [pointer, pointer + length). Returns 1
    // with (pointer, length) the chunk, or with length 0 as an end marker
    // (nothing more usable in this block); returns 0 when it found nothing,
    // with (pointer, length) the bytes to carry over to the next block.
    // *iFlag is set when the chunk begins an I-picture.
    int FindChunk(const BYTE*& pointer, LONG& length, int* iFlag);

private:
    int FindInFirstMode(const BYTE*& pointer, LONG& length, int* iFlag);
    int FindInSecondMode(const BYTE*& pointer, LONG& length, int* iFlag);

    int m_mode;
    int m_pictureState = 0;  // inside an I-picture (second mode)
};

// The chunks of one block, turned round for backward play: the groups (an
// I-picture's header chunk and its continuations) in reverse order, each
// group's chunks in stream order.
class CChunkTable {
public:
    static constexpr int kEntries = 1024;
    static constexpr int kPerBlock = kEntries / 2;  // each entry is held twice while turning

    // Empties the table and marks the next block as the first of a run.
    void Clear();
    // Fills the table from one block and sets length to 0 (nothing of a
    // block is carried over). The first block of a run drops its newest
    // I-picture (the one on screen) and what follows it.
    void BuildChunkTable(CChunkScanner& scanner, const BYTE* pointer, LONG& length);

    int Count() const { return m_count; }
    const CChunk& At(int index) const { return m_entries[index]; }
    bool FirstBlock() const { return m_firstBlock; }
    // Chunks beyond the table's room, dropped.
    LONGLONG RefusedChunks() const { return m_refused; }

private:
    CChunk m_entries[kEntries];
    int m_count = 0;
    bool m_firstBlock = true;
    LONGLONG m_refused = 0;
};
