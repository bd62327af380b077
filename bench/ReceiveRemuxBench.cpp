// Remuxes a transport stream of a few hundred MB into a program stream
// through the receive filter's packet splitter and program-stream writer
// (the PES packets of the video and audio PIDs, as a live source hands them
// on), and the same file with ffmpeg in the same run, and prints both rates
// and their ratio.
//
//   qvrcv_remux_bench [megabytes]
//
// The stream (one programme: MPEG-2 video, MPEG audio) is made first in the
// build folder and removed at the end. ffmpeg is started through the Unix
// shell that Wine hands a non-Windows program to; what it says goes to
// ffmpeg.log beside the files. Input and outputs stay in the page cache:
// cached rates.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/RecorderRemux.h"
#include "sim/broadcast/Broadcast.h"
#include "sim/broadcast/Mpeg2Video.h"
#include "sim/broadcast/MpegAudio.h"
#include "sim/broadcast/Pes.h"
#include "sim/broadcast/Sections.h"
#include "sim/broadcast/TsPacket.h"

namespace {

constexpr uint16_t kPmtPid = 0x1000;
constexpr uint16_t kVideoPid = 0x100;
constexpr uint16_t kAudioPid = 0x101;
// About 1.3 Mbit/s at 25 frames/s: intra pictures much larger than this
// make ffmpeg's DVD muxer report buffer underflows all the time.
constexpr size_t kVideoFrameBytes = 6400;
constexpr uint64_t kFrameTicks = 3600;  // 90 kHz
constexpr uint64_t kAudioFrameTicks = 2160;
constexpr size_t kReadBlock = 1 << 20;

using Clock = std::chrono::steady_clock;

void PutTimestamp(sim::Bytes& out, uint8_t prefix, uint64_t value) {
    out.push_back(static_cast<uint8_t>((prefix << 4) | ((value >> 29) & 0x0E) | 1));
    out.push_back(static_cast<uint8_t>(value >> 22));
    out.push_back(static_cast<uint8_t>(((value >> 14) & 0xFE) | 1));
    out.push_back(static_cast<uint8_t>(value >> 7));
    out.push_back(static_cast<uint8_t>(((value << 1) & 0xFE) | 1));
}

// A video PES packet with PTS and DTS, as broadcasters send them.
sim::Bytes VideoPes(uint64_t pts, uint64_t dts, const sim::Bytes& frame) {
    const size_t length = 3 + 10 + frame.size();
    sim::Bytes pes = {0x00, 0x00, 0x01, 0xE0, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length),
                      0x84, 0xC0, 0x0A};
    PutTimestamp(pes, 3, pts);
    PutTimestamp(pes, 1, dts);
    pes.insert(pes.end(), frame.begin(), frame.end());
    return pes;
}

// Cuts PES packets and sections into transport packets of one PID.
class Packetizer {
public:
    explicit Packetizer(uint16_t pid) : m_pid(pid) {}

    void Pes(const sim::Bytes& pes, bool withPcr, uint64_t pcr27MHz, std::vector<uint8_t>& out) {
        for (size_t at = 0; at < pes.size();) {
            sim::TsPacketFields fields;
            fields.pid = m_pid;
            fields.payloadUnitStart = at == 0;
            fields.continuityCounter = m_counter++;
            fields.hasPcr = withPcr && at == 0;
            fields.pcr27MHz = pcr27MHz;
            const size_t room = fields.hasPcr ? sim::kTsPayloadSizeWithPcr : sim::kTsPayloadSize;
            const size_t take = std::min(room, pes.size() - at);
            out.resize(out.size() + sim::kTsPacketSize);
            sim::WriteTsPacket(out.data() + out.size() - sim::kTsPacketSize, fields, pes.data() + at, take);
            at += take;
        }
    }
    void Section(const sim::Section& section, std::vector<uint8_t>& out) {
        sim::Bytes payload(sim::kTsPayloadSize, 0xFF);
        payload[0] = 0;  // pointer field
        std::copy(section.begin(), section.end(), payload.begin() + 1);
        sim::TsPacketFields fields;
        fields.pid = m_pid;
        fields.payloadUnitStart = true;
        fields.continuityCounter = m_counter++;
        out.resize(out.size() + sim::kTsPacketSize);
        sim::WriteTsPacket(out.data() + out.size() - sim::kTsPacketSize, fields, payload.data(), payload.size());
    }

private:
    uint16_t m_pid;
    uint8_t m_counter = 0;
};

bool MakeTransportStream(const std::string& path, uint64_t bytes) {
    sim::Service service;
    service.serviceId = 1;
    service.name = "Bench";
    service.pmtPid = kPmtPid;
    service.pcrPid = kVideoPid;
    service.videoPid = kVideoPid;
    service.audio.push_back({kAudioPid, "eng"});
    sim::Mux mux;
    mux.transportStreamId = 1;
    mux.services.push_back(service);
    const sim::Section pat = sim::BuildPat(mux, 0);
    const sim::Section pmt = sim::BuildPmt(service, 0);

    // One picture, grown to the bit rate with user data.
    sim::Bytes frame = sim::Mpeg2FrameMaker(sim::VideoFormatFor(sim::DeliveryFamily::Satellite), {}).MakeFrame(0);
    frame.insert(frame.end(), {0x00, 0x00, 0x01, 0xB2});
    for (size_t i = 0; frame.size() < kVideoFrameBytes; ++i)
        frame.push_back(static_cast<uint8_t>(0x10 + (i * 37) % 0xE0));
    const sim::Bytes audioFrame = sim::MakeSilentLayer2Frame();

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    Packetizer patOut(0), pmtOut(kPmtPid), video(kVideoPid), audio(kAudioPid);
    std::vector<uint8_t> out;
    uint64_t written = 0;
    uint64_t audioPts = 0;
    for (uint64_t index = 0; written < bytes; ++index) {
        const uint64_t pts = 45000 + index * kFrameTicks;
        if (index % 3 == 0) {
            patOut.Section(pat, out);
            pmtOut.Section(pmt, out);
        }
        video.Pes(VideoPes(pts + kFrameTicks, pts, frame), true, (pts - 9000) * 300, out);
        for (; audioPts < (index + 1) * kFrameTicks; audioPts += kAudioFrameTicks)
            audio.Pes(sim::MakePesPacket(sim::kStreamIdAudio, 45000 + audioPts, audioFrame), false, 0, out);
        if (out.size() >= kReadBlock || written + out.size() >= bytes) {
            if (std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
                std::fclose(file);
                return false;
            }
            written += out.size();
            out.clear();
        }
    }
    return std::fclose(file) == 0;
}

// The receive filter's recorder over the PES packets of the stream; the
// seconds it took, or a negative value when it failed.
double RemuxWithRecorder(const std::string& input, const std::string& output) {
    FILE* in = std::fopen(input.c_str(), "rb");
    if (!in)
        return -1;
    const Clock::time_point start = Clock::now();
    const bool ok = bench::RemuxWithRecorder(in, output.c_str(), kVideoPid, kAudioPid);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::fclose(in);
    return ok ? seconds : -1;
}

// ffmpeg in the Unix shell: the seconds it reported for itself, or a
// negative value when it could not run.
double RemuxWithFfmpeg(const std::string& unixDir, const std::string& windowsDir) {
    const std::string timing = "ffmpeg_timing.txt";
    DeleteFileA((windowsDir + "\\" + timing).c_str());
    const std::string script =
        "cd '" + unixDir + "' && t0=$(date +%s.%N) && ffmpeg -nostdin -v error -y -i bench.ts -map 0:v -map 0:a "
        "-c copy -f vob ffmpeg.vob 2>ffmpeg.log; rc=$?; t1=$(date +%s.%N); echo $rc $t0 $t1 > " + timing +
        ".part && mv " + timing + ".part " + timing;
    std::string command = "/bin/sh -c \"" + script + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The shell is not a Windows process to wait for: its note says when it ended.
    for (int wait = 0; wait < 6000; ++wait) {
        FILE* note = std::fopen((windowsDir + "\\" + timing).c_str(), "r");
        if (note) {
            int rc = 1;
            double t0 = 0, t1 = 0;
            const int fields = std::fscanf(note, "%d %lf %lf", &rc, &t0, &t1);
            std::fclose(note);
            DeleteFileA((windowsDir + "\\" + timing).c_str());
            return fields == 3 && rc == 0 ? t1 - t0 : -1;
        }
        Sleep(50);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 220;
    const std::string unixDir = RECEIVE_BENCH_DIR;
    const std::string windowsDir = "Z:" + unixDir;
    const std::string ts = windowsDir + "\\bench.ts";
    const std::string ps = windowsDir + "\\bench.mpg";

    if (!MakeTransportStream(ts, megabytes << 20)) {
        std::fprintf(stderr, "qvrcv_remux_bench: cannot write %s\n", ts.c_str());
        return 1;
    }
    WIN32_FILE_ATTRIBUTE_DATA info = {};
    GetFileAttributesExA(ts.c_str(), GetFileExInfoStandard, &info);
    const double size = static_cast<double>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow) / 1e6;

    // The better of two runs each, on the same file.
    double ours = -1, theirs = -1;
    for (int run = 0; run < 2; ++run) {
        const double seconds = RemuxWithRecorder(ts, ps);
        if (seconds > 0 && (ours < 0 || seconds < ours))
            ours = seconds;
        const double ffmpeg = RemuxWithFfmpeg(unixDir, windowsDir);
        if (ffmpeg > 0 && (theirs < 0 || ffmpeg < theirs))
            theirs = ffmpeg;
    }
    std::printf("transport stream: %.1f MB; cached rates: input and outputs stay in the page cache\n", size);
    if (ours > 0)
        std::printf("qvRcv splitter and writer: %7.3f s %8.1f MB/s\n", ours, size / ours);
    else
        std::printf("qvRcv splitter and writer: failed\n");
    if (theirs > 0)
        std::printf("ffmpeg -c copy -f vob:     %7.3f s %8.1f MB/s\n", theirs, size / theirs);
    else
        std::printf("ffmpeg -c copy -f vob:     not run (no ffmpeg in the Unix shell)\n");
    if (ours > 0 && theirs > 0)
        std::printf("ratio (qvRcv speed / ffmpeg speed): %.2f\n", theirs / ours);

    DeleteFileA(ts.c_str());
    DeleteFileA(ps.c_str());
    DeleteFileA((windowsDir + "\\ffmpeg.vob").c_str());
    DeleteFileA((windowsDir + "\\ffmpeg.log").c_str());
    return ours > 0 ? 0 : 1;
}
