// What the native benches need of the disk beyond the file calls of the
// code they measure: getting a file's data onto the disk and out of the
// page cache, telling how much of a file is still cached, and the name of
// the file system a folder lies on. Linux only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The figures mean nothing from a sanitised build.
#if defined(__SANITIZE_ADDRESS__)
#error "the benches are built without sanitizers"
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#error "the benches are built without sanitizers"
#endif
#endif

namespace bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A fresh folder "<parent>/<stem><pid>", removed with what is left in it
// when the object goes. Empty Path() when it could not be made.
class ScratchFolder {
public:
    ScratchFolder(const std::string& parent, const std::string& stem);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The parent folder a bench works in: the argument when given, else TMPDIR,
// else /tmp.
std::string WorkFolder(const char* argument);

// "ext4", "tmpfs", "overlay", ... or the magic number in hex.
std::string FileSystemName(const std::string& folder);

// fsync of the file: its data and size are on the disk afterwards.
bool SyncToDisk(const std::string& path);

// Writes the file's dirty pages back and drops its pages from the page
// cache, so that the next read comes from the device.
bool DropFromCache(const std::string& path);

// The share of the file's pages in the page cache, 0 to 1; negative when it
// cannot be told.
double CachedShare(const std::string& path);

// A buffer aligned for direct I/O.
struct AlignedFree {
    void operator()(void* block) const;
};
using AlignedBuffer = std::unique_ptr<uint8_t, AlignedFree>;
AlignedBuffer MakeAlignedBuffer(std::size_t size, std::size_t alignment = 4096);

// Whether files in the folder can be opened for direct I/O (O_DIRECT):
// tmpfs and some overlay file systems refuse it.
bool DirectIoWorks(const std::string& folder);

}  // namespace bench
