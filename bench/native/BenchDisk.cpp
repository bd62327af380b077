/*
 * Helpers built directly on Linux system calls, so that a bench can choose whether a file is read
 * from the device or from memory, and check which it was. A bench makes a scratch folder, writes
 * its files there, syncs or drops them, then asks how much is still cached. Each call opens the
 * file by path and closes it again, so no state is shared between them. Failures come back as
 * false, an empty value or a negative share, without an exception of their own.
 */
#include "bench/native/BenchDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

namespace {

// Closes a descriptor at the end of a scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() {
        if (m_descriptor != -1)
            close(m_descriptor);
    }
    // A copy would close the same number twice, and the second close could hit a file opened in
    // between.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_descriptor; }
    bool Valid() const { return m_descriptor != -1; }

private:
    int m_descriptor;
};

}  // namespace

// mkdir also fails when the path exists, so a folder left by someone else is never adopted and
// later emptied.
ScratchFolder::ScratchFolder(const std::string& parent, const std::string& stem) {
    const std::string path = parent + "/" + stem + std::to_string(getpid());
    if (mkdir(path.c_str(), 0700) == 0)
        m_path = path;
}

ScratchFolder::~ScratchFolder() {
    if (m_path.empty())
        return;
    if (DIR* folder = opendir(m_path.c_str())) {
        // The names are gathered before the first unlink, because removing entries during readdir
        // can disturb the listing. Subfolders are not descended into: unlink fails on them, and
        // then rmdir leaves the folder in place.
        std::vector<std::string> names;
        while (const dirent* entry = readdir(folder)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        }
        closedir(folder);
        for (const std::string& name : names)
            unlink(File(name).c_str());
    }
    rmdir(m_path.c_str());
}

std::string WorkFolder(const char* argument) {
    if (argument && *argument)
        return argument;
    const char* temp = std::getenv("TMPDIR");
    return temp && *temp ? temp : "/tmp";
}

std::string FileSystemName(const std::string& folder) {
    struct statfs info;
    if (statfs(folder.c_str(), &info) != 0)
        return "unknown file system";
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53:
        return "ext4";  // ext2, ext3 and ext4 share the number
    case 0x58465342:
        return "xfs";
    case 0x9123683E:
        return "btrfs";
    case 0x01021994:
        return "tmpfs";
    case 0x794C7630:
        return "overlay";
    case 0x6969:
        return "nfs";
    case 0x65735546:
        return "fuse";
    default: {
        char hex[32];
        std::snprintf(hex, sizeof hex, "file system 0x%lX", static_cast<unsigned long>(info.f_type));
        return hex;
    }
    }
}

bool SyncToDisk(const std::string& path) {
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return file.Valid() && fsync(file.Get()) == 0;
}

bool DropFromCache(const std::string& path) {
    // Length 0 means up to the end of the file. The call is only advice, so true does not prove
    // that the pages are gone; CachedShare tells.
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // Dirty pages cannot be dropped: they go to the disk first.
    return file.Valid() && fdatasync(file.Get()) == 0 &&
           posix_fadvise(file.Get(), 0, 0, POSIX_FADV_DONTNEED) == 0;
}

double CachedShare(const std::string& path) {
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (!file.Valid() || fstat(file.Get(), &info) != 0)
        return -1;
    // mmap refuses a length of 0, so an empty file is answered here.
    if (info.st_size == 0)
        return 0;
    const size_t size = static_cast<size_t>(info.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, file.Get(), 0);
    if (map == MAP_FAILED)
        return -1;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // One byte per page, rounded up: 4097 bytes with 4096-byte pages need 2 entries.
    std::vector<unsigned char> resident((size + page - 1) / page);
    double share = -1;
    if (mincore(map, size, resident.data()) == 0) {
        size_t cached = 0;
        // Only the lowest bit says that the page is resident.
        for (unsigned char flags : resident)
            cached += flags & 1;
        share = static_cast<double>(cached) / static_cast<double>(resident.size());
    }
    munmap(map, size);
    return share;
}

void AlignedFree::operator()(void* block) const { std::free(block); }

AlignedBuffer MakeAlignedBuffer(std::size_t size, std::size_t alignment) {
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size) != 0)
        return AlignedBuffer();
    // Filling the block also touches its pages, so their first-use faults do not fall into a later
    // timed step.
    std::memset(block, 0x47, size);
    return AlignedBuffer(static_cast<uint8_t*>(block));
}

bool DirectIoWorks(const std::string& folder) {
    const std::string path = folder + "/direct_io_probe";
    bool works = false;
    {
        // Opening alone is not enough: the probe also writes one aligned 4096-byte block, since
        // direct I/O restricts address, length and offset.
        Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_DIRECT | O_CLOEXEC, 0600));
        AlignedBuffer block = MakeAlignedBuffer(4096);
        works = file.Valid() && block && write(file.Get(), block.get(), 4096) == 4096;
    }
    unlink(path.c_str());
    return works;
}

}  // namespace bench
