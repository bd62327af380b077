// The time-shift ring flat out: a transport stream of the simulated
// broadcast (the mux nearest 60 Mbit/s) is written into the ring of part
// files by the stream's writer thread and read back through the stream, and
// each rate is printed beside the disk's own sequential rate (1 MiB blocks,
// the same amount, the same folder) as a ratio. Reads go once in the disk
// test's block size and once in a splitter's 64 KiB requests; a last run
// reads while the writer writes. Disk and ring take turns, three rounds,
// and each side keeps its best figure. Both sides run on the page cache, so
// these are cached rates; the native ring_disk_bench measures past it.
//
//   timeshift_ring_bench [megabytes]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "filters/timeshift/TimeShiftStream.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr LONGLONG MiB = 1024 * 1024;
constexpr LONG kDiskBlock = 1024 * 1024;
constexpr LONG kSmallRead = 64 * 1024;  // a splitter's typical request
constexpr int kRounds = 3;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A live upstream that has its stream ready at once: the generated
// transport stream, over and over, up to a limit.
class PreparedUpstream : public IUpstreamSource {
public:
    PreparedUpstream(std::vector<BYTE> stream, LONGLONG limit) : m_stream(std::move(stream)), m_limit(limit) {}
    HRESULT Read(BYTE* buffer, LONG length, LONG* bytesRead) override {
        *bytesRead = 0;
        if (m_position >= m_limit)
            return S_FALSE;
        length = static_cast<LONG>(std::min<LONGLONG>(length, m_limit - m_position));
        for (LONG done = 0; done < length;) {
            size_t offset = static_cast<size_t>(m_position % static_cast<LONGLONG>(m_stream.size()));
            LONG n = static_cast<LONG>(std::min<size_t>(length - done, m_stream.size() - offset));
            memcpy(buffer + done, m_stream.data() + offset, n);
            done += n;
            m_position += n;
        }
        *bytesRead = length;
        return S_OK;
    }

private:
    std::vector<BYTE> m_stream;
    LONGLONG m_limit;
    LONGLONG m_position = 0;
};

struct DiskRates {
    double write = 0;
    double read = 0;
};

// The disk's own sequential rates: one file written and read in 1 MiB blocks.
DiskRates MeasureDisk(const std::string& path, LONGLONG bytes) {
    std::vector<BYTE> block(kDiskBlock, 0x47);
    DiskRates rates;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return rates;
    Clock::time_point start = Clock::now();
    for (LONGLONG done = 0; done < bytes; done += kDiskBlock) {
        DWORD written = 0;
        WriteFile(file, block.data(), kDiskBlock, &written, nullptr);
    }
    CloseHandle(file);
    rates.write = static_cast<double>(bytes) / Seconds(start);

    file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    start = Clock::now();
    DWORD got = 0;
    while (ReadFile(file, block.data(), kDiskBlock, &got, nullptr) && got > 0) {
    }
    CloseHandle(file);
    rates.read = static_cast<double>(bytes) / Seconds(start);
    DeleteFileA(path.c_str());
    return rates;
}

bool WaitForWriter(CTimeShiftStream& stream, LONGLONG bytes) {
    while (stream.WritePosition() < bytes) {
        if (!stream.IsActive())
            return false;
        Sleep(0);
    }
    return true;
}

// Reads through the stream as the request engine does, up to `until`.
LONGLONG ReadThrough(CTimeShiftStream& stream, LONGLONG until, LONG count) {
    std::vector<BYTE> buffer(count);
    LONGLONG total = 0;
    while (total < until) {
        LONG got = 0;
        stream.Lock();
        HRESULT hr = stream.SetPointer(0);
        if (hr == S_OK)
            hr = stream.Read(buffer.data(), count, FALSE, &got);
        stream.Unlock();
        if (FAILED(hr) || got <= 0)
            break;
        total += got;
    }
    return total;
}

struct RingRun {
    double write = 0;
    double smallReads = 0;
    double largeReads = 0;
    double concurrent = 0;
};

RingRun MeasureRing(const std::string& prefix, const std::vector<BYTE>& ts, LONGLONG bytes) {
    RingRun run;
    {
        CTimeShiftStream stream;
        stream.SetPathPrefix(prefix.c_str());
        stream.SetRingSize(bytes + 4 * MiB);
        stream.AttachUpstream(std::make_shared<PreparedUpstream>(ts, bytes));
        Clock::time_point start = Clock::now();
        if (FAILED(stream.StartTimeShifting()) || !WaitForWriter(stream, bytes))
            return run;
        run.write = static_cast<double>(bytes) / Seconds(start);

        // Everything is stored: the reader runs to within two reads of it,
        // once in a splitter's requests, once in the disk test's blocks.
        LONGLONG half = bytes / 2;
        start = Clock::now();
        LONGLONG read = ReadThrough(stream, half, kSmallRead);
        run.smallReads = static_cast<double>(read) / Seconds(start);
        start = Clock::now();
        read = ReadThrough(stream, bytes - half - 2 * kDiskBlock, kDiskBlock);
        run.largeReads = static_cast<double>(read) / Seconds(start);
        stream.StopTimeShifting();
    }
    {
        // Writer and reader at once, the reader close behind the writer.
        CTimeShiftStream stream;
        stream.SetPathPrefix(prefix.c_str());
        stream.SetRingSize(bytes + 4 * MiB);
        stream.AttachUpstream(std::make_shared<PreparedUpstream>(ts, bytes));
        Clock::time_point start = Clock::now();
        if (FAILED(stream.StartTimeShifting()))
            return run;
        LONGLONG read = ReadThrough(stream, bytes - 2 * kSmallRead, kSmallRead);
        run.concurrent = static_cast<double>(read) / Seconds(start);
        stream.StopTimeShifting();
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    LONGLONG megabytes = argc > 1 ? std::atoll(argv[1]) : 256;
    LONGLONG bytes = megabytes * MiB;

    const sim::ParseResult parsed = sim::LoadBroadcastFile(SIM_DEFAULT_BROADCAST_PATH);
    if (!parsed.Ok() || parsed.broadcast.muxes.empty()) {
        std::fprintf(stderr, "cannot read the broadcast description %s\n", SIM_DEFAULT_BROADCAST_PATH);
        return 1;
    }
    const sim::Mux* chosen = &parsed.broadcast.muxes.front();
    for (const sim::Mux& mux : parsed.broadcast.muxes) {
        if (std::fabs(static_cast<double>(sim::MuxBitRate(mux)) - 60e6) <
            std::fabs(static_cast<double>(sim::MuxBitRate(*chosen)) - 60e6))
            chosen = &mux;
    }
    sim::TransportStreamGenerator generator(parsed.broadcast, *chosen, sim::GeneratorOptions{});
    std::vector<BYTE> ts(sim::kTsPacketSize * 44620);  // about 8 MiB
    generator.NextPackets(ts.data(), ts.size() / sim::kTsPacketSize);
    const double streamRate = static_cast<double>(generator.BitRate()) / 8;

    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "timeshift_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);

    // Page cache and write-back make single runs noisy: disk and ring take
    // turns, and each keeps its best.
    DiskRates disk;
    RingRun ring;
    for (int round = 0; round < kRounds; ++round) {
        DiskRates d = MeasureDisk(folder + "\\disk.bin", bytes);
        RingRun r = MeasureRing(folder + "\\ring", ts, bytes);
        disk.write = std::max(disk.write, d.write);
        disk.read = std::max(disk.read, d.read);
        ring.write = std::max(ring.write, r.write);
        ring.largeReads = std::max(ring.largeReads, r.largeReads);
        ring.smallReads = std::max(ring.smallReads, r.smallReads);
        ring.concurrent = std::max(ring.concurrent, r.concurrent);
    }
    RemoveDirectoryA(folder.c_str());

    auto mb = [](double rate) { return rate / 1e6; };
    std::printf("stream: %s mux at %u kHz, %.2f Mbit/s; %lld MiB through a ring in %s, best of %d\n",
                sim::FamilyName(chosen->family), chosen->frequencyKhz, streamRate * 8 / 1e6, megabytes, temp,
                kRounds);
    std::printf("cached rates: ring and disk files stay in the page cache (native ring_disk_bench: past it)\n");
    std::printf("%-24s %12s %12s %8s %12s\n", "", "ring MB/s", "disk MB/s", "ratio", "x stream");
    std::printf("%-24s %12.1f %12.1f %7.0f%% %12.1f\n", "write (writer thread)", mb(ring.write), mb(disk.write),
                100 * ring.write / disk.write, ring.write / streamRate);
    std::printf("%-24s %12.1f %12.1f %7.0f%% %12.1f\n", "read (1 MiB requests)", mb(ring.largeReads),
                mb(disk.read), 100 * ring.largeReads / disk.read, ring.largeReads / streamRate);
    std::printf("%-24s %12.1f %12.1f %7.0f%% %12.1f\n", "read (64 KiB requests)", mb(ring.smallReads),
                mb(disk.read), 100 * ring.smallReads / disk.read, ring.smallReads / streamRate);
    std::printf("%-24s %12.1f %12.1f %7.0f%% %12.1f\n", "write and read at once", mb(ring.concurrent),
                mb(disk.write), 100 * ring.concurrent / disk.write, ring.concurrent / streamRate);
    return ring.write > 0 && ring.largeReads > 0 ? 0 : 1;
}
