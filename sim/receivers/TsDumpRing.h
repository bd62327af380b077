// How the "DVB TS Dump" stand-in hands its stream on: the dump writes every
// byte it receives into a ring in a named shared memory block, and a reader
// in the same process (the "DVB Source" stand-in) opens that block by the
// stream number that the dump's private interface gives out.
//
// Block layout: u32 magic "TSDR", u32 capacity in bytes (a whole number of
// 188-byte packets), u64 count of bytes ever written, then the ring. The
// writer copies data in first and publishes the new count after it; a
// reader that falls more than the capacity behind skips ahead and counts an
// overrun.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

// About a second and a half of a 38 Mbit/s multiplex.
constexpr uint32_t kTsDumpRingBytes = 188 * 40000;

// The block's name for a stream of this process.
std::wstring TsDumpRingName(int streamNumber);

class TsDumpRingWriter {
public:
    TsDumpRingWriter() = default;
    ~TsDumpRingWriter();
    TsDumpRingWriter(const TsDumpRingWriter&) = delete;
    TsDumpRingWriter& operator=(const TsDumpRingWriter&) = delete;

    // Makes the block under the next free stream number of this process.
    // An error when the block cannot be made.
    HRESULT Create(uint32_t capacity = kTsDumpRingBytes);
    // From 1; 0 before Create succeeded.
    int StreamNumber() const { return streamNumber_; }

    void Write(const uint8_t* data, std::size_t size);
    uint64_t BytesWritten() const;

private:
    HANDLE mapping_ = nullptr;
    uint8_t* view_ = nullptr;
    int streamNumber_ = 0;
};

class TsDumpRingReader {
public:
    TsDumpRingReader() = default;
    ~TsDumpRingReader();
    TsDumpRingReader(const TsDumpRingReader&) = delete;
    TsDumpRingReader& operator=(const TsDumpRingReader&) = delete;

    // Opens the stream; reading starts with the bytes written after this.
    bool Open(int streamNumber);
    // Copies at most `size` bytes that were written and not yet read;
    // returns how many.
    std::size_t Read(uint8_t* out, std::size_t size);
    // Times the reader fell behind by more than the ring holds.
    uint64_t Overruns() const { return overruns_; }

private:
    HANDLE mapping_ = nullptr;
    uint8_t* view_ = nullptr;
    uint64_t position_ = 0;
    uint64_t overruns_ = 0;
};

}  // namespace sim
