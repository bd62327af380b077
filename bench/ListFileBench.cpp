// Time to save and load a channel-list file of 10,000 records beside the time
// to write and read the same number of bytes raw (the raw write with the same
// write-through and flush), and the ratio of the two. These are cached
// rates: Wine opens write-through files without O_DSYNC, so only the flush
// waits for the disk, and loads and raw reads come from the page cache (the
// native list_disk_bench goes past it).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/ChannelList.h"
#include "device/ProgramListFile.h"

namespace {

constexpr uint32_t kRecords = 10000;
constexpr int kRounds = 5;

// Returns seconds. The counter's frequency is fixed while the system runs, so it is queried once,
// on the first call, before the counter is read.
double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Best time of the work; prepare runs before each round, untimed.
template <typename Prepare, typename Work>
double BestOf(Prepare prepare, Work work) {
    // Starts at a billion seconds, so the first round replaces it. The minimum is kept because
    // other activity on the machine can only lengthen a round.
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        prepare();
        const double start = Now();
        // A failed step ends the program with exit code 1, so the time of incomplete work never
        // becomes the best.
        if (!work()) {
            std::fprintf(stderr, "a timed step failed\n");
            std::exit(1);
        }
        best = std::min(best, Now() - start);
    }
    return best;
}

bool RawWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = true;
    // Writes at most 64 KiB per call, and the last chunk takes the remainder. An empty vector
    // skips the loop and leaves an empty file.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(64 * 1024, bytes.size() - done));
        DWORD wrote = 0;
        // A short write counts as failure and ends the loop through ok.
        ok = WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) && wrote == chunk;
        done += wrote;
    }
    // The flush belongs to the timed work and is skipped after a failed write, while the handle is
    // closed either way.
    ok = ok && FlushFileBuffers(file);
    CloseHandle(file);
    return ok;
}

// The size of the vector on entry sets how many bytes are wanted; the vector is filled in place
// and never resized.
bool RawRead(const std::string& path, std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::size_t done = 0;
    DWORD got = 0;
    // Ends when the buffer is full, when a read fails, or when a read succeeds with zero bytes,
    // which means end of file. Without that last test a file that is too short would loop forever.
    while (done < bytes.size() &&
           ReadFile(file, bytes.data() + done,
                    static_cast<DWORD>(std::min<std::size_t>(64 * 1024, bytes.size() - done)), &got,
                    nullptr) &&
           got > 0) {
        done += got;
    }
    CloseHandle(file);
    return done == bytes.size();
}

}  // namespace

int main() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps the folders of two benches running at once apart.
    const std::string folder =
        std::string(temp) + "lumarq_list_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string listPath = folder + "\\Bench.lst";
    const std::string rawPath = folder + "\\Raw.bin";

    CChannelList source;
    for (uint32_t i = 0; i < kRecords; ++i) {
        ChannelRecord record{};
        record.channelNumber = i + 1;
        // Cycles through 50 frequencies, from 474000 to 474000 + 49 * 8000 = 866000; record 50
        // starts again at 474000, so each value occurs 200 times.
        record.tuning.frequency = 474000 + static_cast<int32_t>(i % 50) * 8000;
        std::snprintf(record.service1.programName, sizeof record.service1.programName,
                      "Program %u", i + 1);
        source.Append(&record);
    }

    // Has to run before the load measurement, which reads the file that the last round leaves
    // behind.
    const double save =
        BestOf([] {}, [&] { return source.SaveFile(listPath.c_str(), kListCable, FALSE) == 1; });
    CChannelList loaded;
    // Emptying the list is the untimed part, so each round loads into an empty list. The returned
    // count must equal kRecords, so a partial load fails the bench instead of looking fast.
    const double load = BestOf([&] { loaded.Clear(); }, [&] {
        return loaded.LoadFile(listPath.c_str(), FALSE, kListCable) == static_cast<int>(kRecords);
    });
    loaded.Clear();

    // Each record of a list is its own heap block; this is that part alone.
    std::vector<ChannelRecord*> records(kRecords);
    const double allocate = BestOf(
        [&] {
            // Frees the previous round's blocks outside the timing. In the first round the
            // pointers are null, and deleting null does nothing.
            for (ChannelRecord*& record : records) {
                delete record;
                record = nullptr;
            }
        },
        [&] {
            for (ChannelRecord*& record : records) {
                record = new ChannelRecord;
            }
            return true;
        });
    // Preparation runs only before a round, so the blocks of the last round are still held here.
    for (ChannelRecord* record : records) {
        delete record;
    }

    // Adds up header, count field and records, so that the raw transfers move as many bytes as the
    // list file holds.
    const std::size_t size = ProgramListFile::kHeaderSize + ProgramListFile::kCountSize +
                             std::size_t{kRecords} * ProgramListFile::kRecordSize;
    std::vector<uint8_t> bytes(size, 0x5A);
    const double rawWrite = BestOf([] {}, [&] { return RawWrite(rawPath, bytes); });
    // Needs the file from the raw write and reuses its buffer, whose size tells RawRead how much
    // to expect.
    const double rawRead = BestOf([] {}, [&] { return RawRead(rawPath, bytes); });

    std::printf("channel-list file, %u records, %zu bytes, best of %d\n", kRecords, size, kRounds);
    std::printf("cached rates: Wine's write-through waits for the disk only at the flush; loads and raw reads\n"
                "come from the page cache (native list_disk_bench: past it)\n");
    // The times are in seconds, hence the factor 1e3. The ratio needs no scaling: 2.00 means that
    // saving the list took twice as long as the raw write.
    std::printf("save %8.2f ms   raw write %8.2f ms   ratio %5.2f\n", save * 1e3, rawWrite * 1e3,
                save / rawWrite);
    std::printf("load %8.2f ms   raw read  %8.2f ms   ratio %5.2f\n", load * 1e3, rawRead * 1e3,
                load / rawRead);
    std::printf("of the load, allocating the %u records one by one: %.2f ms\n", kRecords,
                allocate * 1e3);

    source.Clear();
    // Both files go first, because RemoveDirectoryA removes only an empty folder.
    DeleteFileA(listPath.c_str());
    DeleteFileA(rawPath.c_str());
    RemoveDirectoryA(folder.c_str());
    return 0;
}
