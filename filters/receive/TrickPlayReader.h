// Fast forward and reverse over a loaded recording: blocks of 0x80000 bytes
// are read from the file and only their I-picture data is passed on (the
// second scanning mode: I-picture headers with the payloads of the video
// packets that continue them). Forward reads blocks in stream order with a
// 6-byte overlap; reverse reads blocks that step backwards, each ending just
// after the start code of the first picture of the block that followed it
// (so that the I-picture before that one is found whole), and hands on the
// I-pictures newest first.
//
// Every block read moves on, also one without any I-picture (an audio-only
// recording, a long group of pictures): forward never re-reads more than
// the piece it has to carry over, reverse always ends the next block
// before this one's start.
#pragma once

#include "framework/PortableSystem.h"

#include <cstdint>
#include <memory>

#include "filters/receive/LargeFile.h"
#include "filters/timeshift/IPictureChunker.h"

class CTrickPlayReader {
public:
    static constexpr LONG kBlockSize = 0x80000;
    // Reverse play ends once it gets below this position.
    static constexpr LONGLONG kReverseStart = 0x100000;

    // Allocates the block and starts a run; false when memory runs out.
    bool Start();
    // Frees the block.
    void Stop();

    // Up to count bytes of I-picture data; position is the file position,
    // kept equal to the file's pointer. *end is set when the run reached the
    // end (forward) or the start (reverse) of the file: then the bytes so
    // far are reported and E_FAIL returned. A failed file read returns its
    // error.
    HRESULT ReadForward(CLargeFile& file, LONGLONG& position, BYTE* out, LONG count, LONG* delivered, bool* end);
    HRESULT ReadRewind(CLargeFile& file, LONGLONG& position, BYTE* out, LONG count, LONG* delivered, bool* end);

    uint64_t BlocksRead() const { return m_blocksRead; }

private:
    enum class Fill { Whole, Short, Failed };
    Fill ReadBlock(CLargeFile& file, LONGLONG position);
    // Where the next forward block starts after scanning the block at
    // blockStart stopped at resume (with its scan result).
    LONGLONG NextForwardBlock(LONGLONG blockStart, const BYTE* resume, int found) const;
    const BYTE* FirstPictureStart() const;

    std::unique_ptr<BYTE[]> m_block;
    bool m_loaded = false;
    CChunkScanner m_scanner{0};
    // Forward: where scanning goes on, and the rest of a chunk that the last
    // read could not take.
    LONGLONG m_blockStart = 0;
    const BYTE* m_scan = nullptr;
    const BYTE* m_chunk = nullptr;
    LONG m_chunkLeft = 0;
    // Reverse: the turned-round chunks of the block, the next one to hand
    // on and how much of it went out, and the block's first picture.
    CChunkTable m_table;
    int m_next = 0;
    LONG m_offset = 0;
    const BYTE* m_firstPicture = nullptr;
    uint64_t m_blocksRead = 0;
};
