// The time-shift ring against the disk, natively and past the page cache.
//
// Ring: CRingFileBuffer as the time-shift writer thread drives it flat out,
// a transport stream of the simulated broadcast (the mux nearest 60 Mbit/s)
// appended in the thread's batches of ten 24 KiB upstream blocks, read back
// through the ring's read handle in a splitter's 64 KiB requests and in the
// trick reader's 256 KiB blocks. Its part files are plain files: no
// write-through, no direct I/O.
// Disk: one file through the same system calls (the backend's CreateFileA,
// WriteFile, ReadFile), the same bytes in the same blocks with the same
// flags.
//
// Past the page cache, for both: a write counts until its data is on the
// disk (fsync of every file written), and before each read from the disk the
// files are dropped from the page cache (what is left is printed). Each such
// read reads what was written just before it, once, so that every side meets
// its file in the same state: a second read of a file from the disk can run
// at twice the rate of the first (seen here on ext4). A last read
// without dropping gives the cached rates that the Wine bench measures. The
// device's own rates with O_DIRECT and the same blocks stand beside them as
// a reference, where the file system takes direct I/O.
//
// The sides take turns pass by pass, who goes first changes with each
// round, and each side keeps its best figure.
//
//   ring_disk_bench [MiB] [folder] [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/native/BenchDisk.h"
#include "filters/timeshift/RingFileBuffer.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"

namespace {

constexpr LONGLONG MiB = 1024 * 1024;
// What the time-shift writer hands the ring at a time when the upstream
// keeps up: ten blocks of 24 KiB.
constexpr LONG kWriteBatch = 10 * 0x6000;
constexpr LONG kSplitterRead = 64 * 1024;
constexpr LONG kTrickRead = 0x40000;
constexpr LONGLONG kRingSlack = 4 * MiB;  // the ring never wraps in a pass
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The generated stream over and over.
class RepeatedStream {
public:
    explicit RepeatedStream(std::vector<BYTE> stream) : m_stream(std::move(stream)) {}
    void Fill(BYTE* out, LONGLONG position, LONG length) const {
        for (LONG done = 0; done < length;) {
            const size_t offset = static_cast<size_t>((position + done) % static_cast<LONGLONG>(m_stream.size()));
            const size_t n = std::min<size_t>(static_cast<size_t>(length - done), m_stream.size() - offset);
            std::memcpy(out + done, m_stream.data() + offset, n);
            done += static_cast<LONG>(n);
        }
    }

private:
    std::vector<BYTE> m_stream;
};

// Hands the stream out in the writer's batches to write(bytes, length),
// which answers whether they were stored.
template <typename Write>
bool WriteBatches(const RepeatedStream& stream, LONGLONG bytes, BYTE* batch, Write write) {
    for (LONGLONG done = 0; done < bytes;) {
        const LONG n = static_cast<LONG>(std::min<LONGLONG>(kWriteBatch, bytes - done));
        stream.Fill(batch, done, n);
        if (!write(batch, n))
            return false;
        done += n;
    }
    return true;
}

// One side of the comparison: writes the stream until it is on the disk,
// and reads it back from the start in blocks.
class Side {
public:
    virtual ~Side() = default;
    virtual bool Write(const RepeatedStream& stream, LONGLONG bytes) = 0;
    // The bytes read.
    virtual LONGLONG Read(LONGLONG bytes, LONG block) = 0;
    // The files to drop from the page cache before a read from the disk;
    // none for a side without cache.
    virtual std::vector<std::string> Files() const = 0;
    virtual bool HasCache() const { return true; }
};

class RingSide : public Side {
public:
    explicit RingSide(std::string prefix) : m_prefix(std::move(prefix)) {}
    ~RingSide() override { m_ring.Delete(); }

    bool Write(const RepeatedStream& stream, LONGLONG bytes) override {
        std::vector<BYTE> batch(kWriteBatch);
        m_ring.Delete();  // a new start of time shifting
        m_ring.SetSize(bytes + kRingSlack);
        if (!m_ring.Open(m_prefix) ||
            !WriteBatches(stream, bytes, batch.data(), [this](BYTE* data, LONG n) { return m_ring.Write(data, n); }))
            return false;
        bool synced = true;
        for (const std::string& part : Files())
            synced = bench::SyncToDisk(part) && synced;
        return synced;
    }
    LONGLONG Read(LONGLONG bytes, LONG block) override {
        std::vector<BYTE> buffer(static_cast<size_t>(block));
        if (!m_ring.SeekRead(0))
            return 0;
        LONGLONG total = 0;
        while (total < bytes) {
            LONG got = 0;
            if (!m_ring.Read(buffer.data(), static_cast<LONG>(std::min<LONGLONG>(block, bytes - total)), &got) ||
                got <= 0)
                break;
            total += got;
        }
        return total;
    }
    std::vector<std::string> Files() const override {
        std::vector<std::string> parts;
        for (int index = 0; index <= m_ring.HighestPartIndex(); ++index)
            parts.push_back(m_ring.PartName(index));
        return parts;
    }

private:
    std::string m_prefix;
    CRingFileBuffer m_ring;
};

// One file, opened as the ring opens a new part.
class DiskSide : public Side {
public:
    explicit DiskSide(std::string path) : m_path(std::move(path)) {}
    ~DiskSide() override { DeleteFileA(m_path.c_str()); }

    bool Write(const RepeatedStream& stream, LONGLONG bytes) override {
        std::vector<BYTE> batch(kWriteBatch);
        DeleteFileA(m_path.c_str());
        HANDLE file = CreateFileA(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const bool ok = WriteBatches(stream, bytes, batch.data(),
                                     [file](BYTE* data, LONG n) {
                                         DWORD written = 0;
                                         return WriteFile(file, data, static_cast<DWORD>(n), &written, nullptr) &&
                                                written == static_cast<DWORD>(n);
                                     }) &&
                        FlushFileBuffers(file);
        CloseHandle(file);
        return ok;
    }
    LONGLONG Read(LONGLONG bytes, LONG block) override {
        HANDLE file = CreateFileA(m_path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 0;
        std::vector<BYTE> buffer(static_cast<size_t>(block));
        LONGLONG total = 0;
        DWORD got = 0;
        while (total < bytes && ReadFile(file, buffer.data(), static_cast<DWORD>(block), &got, nullptr) && got > 0)
            total += got;
        CloseHandle(file);
        return total;
    }
    std::vector<std::string> Files() const override { return {m_path}; }

private:
    std::string m_path;
};

// The device itself: the same blocks with O_DIRECT from an aligned buffer.
class DirectSide : public Side {
public:
    explicit DirectSide(std::string path)
        : m_path(std::move(path)), m_buffer(bench::MakeAlignedBuffer(std::max(kWriteBatch, kTrickRead))) {}
    ~DirectSide() override { unlink(m_path.c_str()); }

    bool Write(const RepeatedStream& stream, LONGLONG bytes) override {
        unlink(m_path.c_str());
        const int file = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_DIRECT | O_CLOEXEC, 0600);
        if (file == -1 || !m_buffer)
            return false;
        const bool ok = WriteBatches(stream, bytes, m_buffer.get(),
                                     [file](BYTE* data, LONG n) { return write(file, data, static_cast<size_t>(n)) == n; });
        // The file's size and block map still have to reach the disk.
        const bool synced = fsync(file) == 0;
        close(file);
        return ok && synced;
    }
    LONGLONG Read(LONGLONG bytes, LONG block) override {
        const int file = open(m_path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
        if (file == -1 || !m_buffer)
            return 0;
        LONGLONG total = 0;
        ssize_t got = 0;
        while (total < bytes && (got = read(file, m_buffer.get(), static_cast<size_t>(block))) > 0)
            total += got;
        close(file);
        return total;
    }
    std::vector<std::string> Files() const override { return {}; }
    bool HasCache() const override { return false; }

private:
    std::string m_path;
    bench::AlignedBuffer m_buffer;
};

// Best rates in bytes per second, by pass; 0 where a pass failed or did
// not run.
enum Pass { kWrite, kSplitterReads, kTrickReads, kCachedReads, kPasses };
using Rates = std::vector<double>;

const sim::Mux* MuxNearest(const sim::Broadcast& broadcast, double bitsPerSecond) {
    const sim::Mux* chosen = &broadcast.muxes.front();
    for (const sim::Mux& mux : broadcast.muxes) {
        if (std::fabs(static_cast<double>(sim::MuxBitRate(mux)) - bitsPerSecond) <
            std::fabs(static_cast<double>(sim::MuxBitRate(*chosen)) - bitsPerSecond))
            chosen = &mux;
    }
    return chosen;
}

std::string Cell(double rate) {
    char text[32];
    if (rate > 0)
        std::snprintf(text, sizeof text, "%10.1f", rate / 1e6);
    else
        std::snprintf(text, sizeof text, "%10s", "-");
    return text;
}

void PrintRow(const std::string& what, double ring, double disk, double direct, double streamRate) {
    char ratio[32] = "         -";
    if (ring > 0 && disk > 0)
        std::snprintf(ratio, sizeof ratio, "%9.0f%%", 100 * ring / disk);
    std::printf("%-30s %s %s %s %8.1f %s\n", what.c_str(), Cell(ring).c_str(), Cell(disk).c_str(), ratio,
                ring / streamRate, Cell(direct).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const long long mebibytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    const std::string parent = bench::WorkFolder(argc > 2 ? argv[2] : nullptr);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const LONGLONG bytes = mebibytes * MiB;
    if (bytes <= 0) {
        std::fprintf(stderr, "usage: ring_disk_bench [MiB] [folder] [rounds]\n");
        return 2;
    }

    const sim::ParseResult parsed = sim::LoadBroadcastFile(SIM_DEFAULT_BROADCAST_PATH);
    if (!parsed.Ok() || parsed.broadcast.muxes.empty()) {
        std::fprintf(stderr, "cannot read the broadcast description %s\n", SIM_DEFAULT_BROADCAST_PATH);
        return 1;
    }
    const sim::Mux* mux = MuxNearest(parsed.broadcast, 60e6);
    sim::TransportStreamGenerator generator(parsed.broadcast, *mux, sim::GeneratorOptions{});
    std::vector<BYTE> ts(sim::kTsPacketSize * 44620);  // about 8 MiB
    generator.NextPackets(ts.data(), ts.size() / sim::kTsPacketSize);
    const double streamRate = static_cast<double>(generator.BitRate()) / 8;
    const RepeatedStream stream(std::move(ts));

    bench::ScratchFolder folder(parent, "ring_disk_bench_");
    if (folder.Path().empty()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", parent.c_str());
        return 1;
    }
    const bool direct = bench::DirectIoWorks(folder.Path());

    enum { kRing, kDisk, kDirect };
    std::vector<Rates> best(3, Rates(kPasses, 0));
    double stillCached = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::pair<int, std::unique_ptr<Side>>> sides;
        sides.emplace_back(kRing, std::make_unique<RingSide>(folder.File("ring")));
        sides.emplace_back(kDisk, std::make_unique<DiskSide>(folder.File("disk.bin")));
        if (direct)
            sides.emplace_back(kDirect, std::make_unique<DirectSide>(folder.File("direct.bin")));
        std::rotate(sides.begin(), sides.begin() + round % sides.size(), sides.end());

        auto keep = [&best](int side, Pass pass, LONGLONG done, LONGLONG bytes, bench::Clock::time_point start) {
            if (done == bytes)
                best[side][pass] = std::max(best[side][pass], static_cast<double>(bytes) / bench::SecondsSince(start));
        };
        // Each read from the disk reads what was written just before it.
        for (auto [pass, block] : {std::pair<Pass, LONG>{kSplitterReads, kSplitterRead},
                                   std::pair<Pass, LONG>{kTrickReads, kTrickRead}}) {
            for (auto& [id, side] : sides) {
                const bench::Clock::time_point start = bench::Clock::now();
                keep(id, kWrite, side->Write(stream, bytes) ? bytes : 0, bytes, start);
            }
            for (auto& [id, side] : sides) {
                bool dropped = true;
                for (const std::string& file : side->Files()) {
                    dropped = bench::DropFromCache(file) && dropped;
                    stillCached = std::max(stillCached, bench::CachedShare(file));
                }
                const bench::Clock::time_point start = bench::Clock::now();
                if (dropped)
                    keep(id, pass, side->Read(bytes, block), bytes, start);
            }
        }
        for (auto& [id, side] : sides) {
            if (!side->HasCache())
                continue;
            const bench::Clock::time_point start = bench::Clock::now();
            keep(id, kCachedReads, side->Read(bytes, kSplitterRead), bytes, start);
        }
    }

    std::printf("ring_disk_bench: %lld MiB of the %s mux at %u kHz (%.2f Mbit/s) in %s (%s), best of %d\n", mebibytes,
                sim::FamilyName(mux->family), mux->frequencyKhz, streamRate * 8 / 1e6, parent.c_str(),
                bench::FileSystemName(folder.Path()).c_str(), rounds);
    std::printf("ring: CRingFileBuffer as the time-shift writer drives it: %d KiB writes to its part files (plain, no\n"
                "      write-through, no direct I/O), reads through its read handle\n",
                kWriteBatch / 1024);
    std::printf("disk: one file through the same calls, same bytes, same blocks, same flags\n");
    std::printf("past the page cache: writes end with an fsync of each file written; before each read from the disk\n"
                "      the files are dropped from the page cache (still cached then: at most %.1f%%); each is read\n"
                "      once, right after it was written\n",
                100 * stillCached);
    if (direct)
        std::printf("direct I/O: the device itself, O_DIRECT with the same blocks from an aligned buffer (a reference)\n");
    else
        std::printf("direct I/O: not taken by this file system; no reference figures\n");
    if (stillCached > 0.01)
        std::printf("the file system kept the files in memory: the figures from the disk and with direct I/O are\n"
                    "memory rates\n");
    std::printf("%-30s %10s %10s %10s %8s %10s\n", "MB/s", "ring", "disk", "ring/disk", "x stream", "direct I/O");
    const Rates& ring = best[kRing];
    const Rates& disk = best[kDisk];
    const Rates& device = best[kDirect];
    PrintRow("write " + std::to_string(kWriteBatch / 1024) + " KiB blocks + fsync", ring[kWrite], disk[kWrite],
             device[kWrite], streamRate);
    PrintRow("read 64 KiB, from the disk", ring[kSplitterReads], disk[kSplitterReads], device[kSplitterReads],
             streamRate);
    PrintRow("read 256 KiB, from the disk", ring[kTrickReads], disk[kTrickReads], device[kTrickReads], streamRate);
    PrintRow("read 64 KiB, cached", ring[kCachedReads], disk[kCachedReads], 0, streamRate);
    const bool complete = std::all_of(ring.begin(), ring.end(), [](double rate) { return rate > 0; }) &&
                          std::all_of(disk.begin(), disk.end(), [](double rate) { return rate > 0; });
    if (!complete)
        std::printf("some passes failed (shown as -)\n");
    return complete ? 0 : 1;
}
