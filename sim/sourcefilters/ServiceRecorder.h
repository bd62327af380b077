// Records a service of the live transport stream as an MPEG-2 program
// stream: the PES packets of its video PID as stream 0xE0 and of the chosen
// audio PID as stream 0xC0, each cut into pieces under a pack header; a
// radio service gives its audio alone. It counts what went wrong in each
// recording. Plain code: the source filter feeds it under its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ServiceRecorder {
public:
    struct Counters {
        uint64_t bytes = 0;
        uint64_t ccErrors = 0;
        // Packets that arrived while the recorder could not take them.
        uint64_t overruns = 0;
        bool writeFailed = false;
    };

    ServiceRecorder() = default;
    ~ServiceRecorder();
    ServiceRecorder(const ServiceRecorder&) = delete;
    ServiceRecorder& operator=(const ServiceRecorder&) = delete;

    // videoPid 0: audio only. failAfterBytes 0: writes never fail on
    // purpose; otherwise the bytes past that many are refused, as by a
    // full disk. False when the file cannot be made or a recording runs.
    bool Start(const std::string& path, uint16_t videoPid, uint16_t audioPid, uint64_t failAfterBytes);
    bool IsRecording() const { return file_ != nullptr; }
    // One 188-byte transport packet.
    void FeedPacket(const uint8_t* packet);
    // Writes what is buffered to the file.
    void Flush();
    // Closes the file; the counters of the recording.
    Counters Stop();
    const std::string& Path() const { return path_; }

    // "sim record end: <path> bytes=N cc_errors=N overruns=N write_failed=0|1"
    static std::string EndLine(const std::string& path, const Counters& counters);

private:
    struct Stream {
        uint16_t pid = 0;
        uint8_t streamId = 0;
        int lastCc = -1;
        std::vector<uint8_t> pes;  // being collected; empty: waiting for a start
    };

    void FeedStream(Stream& stream, const uint8_t* packet);
    void WritePes(Stream& stream);
    void Put(const uint8_t* bytes, std::size_t count);
    void PutPackHeader();

    std::FILE* file_ = nullptr;
    std::string path_;
    Stream video_;
    Stream audio_;
    uint64_t failAfter_ = 0;
    uint64_t lastTimestamp_ = 0;
    std::vector<uint8_t> out_;
    Counters counters_;
};
