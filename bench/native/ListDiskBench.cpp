// A channel-list file saved and loaded against the disk, natively and past
// the page cache.
//
// List: CChannelList::SaveFile and LoadFile on a list of cable records. The
// save encodes the records field by field into 64 KiB blocks written with
// write-through to a temporary file beside the list, flushes it, and renames
// it over the list with the folder synced; the load reads through a 64 KiB
// buffer and makes one heap block per record.
// Raw: the same number of bytes through the same system calls and steps:
// temporary file, write-through, 64 KiB writes, flush, rename with the
// folder synced; read back in 64 KiB blocks with the sequential hint.
//
// Writes with write-through reach the disk before each call returns. Before
// a load or read "from the disk" the file is dropped from the page cache
// (what is left is printed), and each such read reads a file written just
// before it, once (a second read of a file from the disk can be faster than
// the first). The cached load is the rate the Wine bench measures. The
// sides take turns, who goes first changes with each round, and each keeps
// its best time.
//
//   list_disk_bench [records] [folder] [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/native/BenchDisk.h"
#include "device/ChannelList.h"
#include "device/ProgramListFile.h"

namespace {

constexpr std::size_t kBlock = 64 * 1024;

bool RawSave(const std::string& folder, const std::string& path, const std::vector<uint8_t>& bytes) {
    char temp[MAX_PATH];
    if (GetTempFileNameA(folder.c_str(), "raw", 0, temp) == 0)
        return false;
    HANDLE file = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileA(temp);
        return false;
    }
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min(kBlock, bytes.size() - done));
        DWORD wrote = 0;
        ok = WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) && wrote == chunk;
        done += wrote;
    }
    ok = ok && FlushFileBuffers(file);
    CloseHandle(file);
    ok = ok && MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
        DeleteFileA(temp);
    return ok;
}

bool RawLoad(const std::string& path, std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::size_t done = 0;
    DWORD got = 0;
    while (done < bytes.size() &&
           ReadFile(file, bytes.data() + done, static_cast<DWORD>(std::min(kBlock, bytes.size() - done)), &got,
                    nullptr) &&
           got > 0)
        done += got;
    CloseHandle(file);
    return done == bytes.size();
}

// The best time of each step of one side.
struct Times {
    double save = 1e9;
    double loadFromDisk = 1e9;
    double loadCached = 1e9;
};

// Times work() and keeps the time in best when it succeeded; false when it
// failed.
template <typename Work>
bool Time(double& best, Work work) {
    const bench::Clock::time_point start = bench::Clock::now();
    if (!work())
        return false;
    best = std::min(best, bench::SecondsSince(start));
    return true;
}

std::string Row(const char* what, double list, double raw) {
    char text[128];
    std::snprintf(text, sizeof text, "%-24s %10.2f %10.2f %9.2f\n", what, list * 1e3, raw * 1e3, list / raw);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const long records = argc > 1 ? std::atol(argv[1]) : 10000;
    const std::string parent = bench::WorkFolder(argc > 2 ? argv[2] : nullptr);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
    if (records < 1) {
        std::fprintf(stderr, "usage: list_disk_bench [records] [folder] [rounds]\n");
        return 2;
    }
    bench::ScratchFolder folder(parent, "list_disk_bench_");
    if (folder.Path().empty()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", parent.c_str());
        return 1;
    }
    const std::string listPath = folder.File("Bench.lst");
    const std::string rawPath = folder.File("Raw.bin");

    CChannelList source;
    for (long i = 0; i < records; ++i) {
        ChannelRecord record{};
        record.channelNumber = static_cast<uint32_t>(i + 1);
        record.tuning.frequency = 474000 + static_cast<int32_t>(i % 50) * 8000;
        std::snprintf(record.service1.programName, sizeof record.service1.programName, "Program %ld", i + 1);
        source.Append(&record);
    }
    const std::size_t size = ProgramListFile::kHeaderSize + ProgramListFile::kCountSize +
                             static_cast<std::size_t>(records) * ProgramListFile::kRecordSize;
    std::vector<uint8_t> rawBytes(size, 0x5A);
    std::vector<uint8_t> rawRead(size);
    CChannelList loaded;

    struct Side {
        std::string path;
        Times times;
        std::function<bool()> save;
        std::function<bool()> load;
    };
    std::vector<Side> sides;
    sides.push_back({listPath, Times(), [&] { return source.SaveFile(listPath.c_str(), kListCable, FALSE) == 1; },
                     [&] {
                         loaded.Clear();
                         return loaded.LoadFile(listPath.c_str(), FALSE, kListCable) == records;
                     }});
    sides.push_back({rawPath, Times(), [&] { return RawSave(folder.Path(), rawPath, rawBytes); },
                     [&] { return RawLoad(rawPath, rawRead); }});

    double stillCached = 0;
    bool ok = true;
    for (int round = 0; ok && round < rounds; ++round) {
        std::vector<Side*> order = {&sides[0], &sides[1]};
        if (round % 2)
            std::swap(order[0], order[1]);
        for (Side* side : order)
            ok = ok && Time(side->times.save, side->save);
        for (Side* side : order) {
            ok = ok && bench::DropFromCache(side->path);
            stillCached = std::max(stillCached, bench::CachedShare(side->path));
            ok = ok && Time(side->times.loadFromDisk, side->load);
        }
        for (Side* side : order)
            ok = ok && Time(side->times.loadCached, side->load);
    }
    loaded.Clear();
    if (!ok) {
        std::fprintf(stderr, "a timed step failed\n");
        return 1;
    }

    // Each record of a list is its own heap block; this is that part alone.
    std::vector<ChannelRecord*> blocks(static_cast<std::size_t>(records));
    double allocate = 1e9;
    for (int round = 0; round < rounds; ++round) {
        Time(allocate, [&] {
            for (ChannelRecord*& block : blocks)
                block = new ChannelRecord;
            return true;
        });
        for (ChannelRecord*& block : blocks) {
            delete block;
            block = nullptr;
        }
    }

    const Times& list = sides[0].times;
    const Times& raw = sides[1].times;
    std::printf("list_disk_bench: channel-list file of %ld records (%zu bytes) in %s (%s), best of %d\n", records,
                size, parent.c_str(), bench::FileSystemName(folder.Path()).c_str(), rounds);
    std::printf("list: CChannelList::SaveFile and LoadFile: records encoded field by field into 64 KiB blocks, written\n"
                "      with write-through (O_DSYNC) to a temporary file, flushed, renamed over the list with the\n"
                "      folder synced; loaded through a 64 KiB buffer, one heap block per record\n");
    std::printf("raw:  the same bytes and file steps: temporary file, write-through, 64 KiB writes, flush, rename,\n"
                "      folder synced; read in 64 KiB blocks\n");
    std::printf("from the disk: dropped from the page cache before reading (still cached then: at most %.1f%%);\n"
                "      each file read once, right after it was written\n",
                100 * stillCached);
    if (stillCached > 0.01)
        std::printf("      the file system kept the files in memory: \"from the disk\" are memory rates\n");
    std::printf("%-24s %10s %10s %9s\n", "ms", "list", "raw", "list/raw");
    std::printf("%s", Row("save (write-through)", list.save, raw.save).c_str());
    std::printf("%s", Row("load, from the disk", list.loadFromDisk, raw.loadFromDisk).c_str());
    std::printf("%s", Row("load, cached", list.loadCached, raw.loadCached).c_str());
    std::printf("of the load, allocating the %ld records one by one: %.2f ms\n", records, allocate * 1e3);
    source.Clear();
    return 0;
}
