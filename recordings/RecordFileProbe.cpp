// The probes of a recorded program stream. Every scan tests only positions
// whose examined bytes lie inside the data read.
#include "recordings/RecordFileProbe.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr DWORD kProbeBlock = 0x80000;
constexpr uint64_t kPtsWrap = uint64_t{1} << 33;
constexpr uint64_t kPtsPerSecond = 90000;
// A header is only searched for a PTS with this many bytes from its start
// code on: up to the end of an MPEG-2 header's PTS field.
constexpr std::size_t kPtsHeaderBytes = 14;

bool IsStartCode(const unsigned char* at) { return at[0] == 0 && at[1] == 0 && at[2] == 1; }
bool IsVideoId(unsigned char id) { return id >= 0xE0 && id <= 0xEF; }
bool IsAudioId(unsigned char id) { return id == 0xBD || (id >= 0xC0 && id <= 0xDF); }

enum class StreamKind { kVideo, kAudio };

bool IsOfKind(unsigned char id, StreamKind kind) {
    return kind == StreamKind::kVideo ? IsVideoId(id) : IsAudioId(id);
}

uint64_t PtsAt(const unsigned char* b) {
    const uint64_t top = (b[0] >> 1) & 7u;
    const uint64_t middle = b[2] >> 1;
    const uint64_t low = b[4] >> 1;
    return (top << 30) | (uint64_t{b[1]} << 22) | (middle << 15) | (uint64_t{b[3]} << 7) | low;
}

bool HasMpeg1BufferField(const unsigned char* header) { return (header[6] & 0xC0) == 0x40; }
bool HasMpeg2PtsFlags(const unsigned char* header) { return (header[7] & 0x80) && (header[9] & 0x20); }

// The PTS of the header at `header` with `left` bytes from its start code to
// the end of the data; false when the header carries none that fits.
bool DecodePts(const unsigned char* header, std::size_t left, uint64_t& pts) {
    if (left >= 13 && HasMpeg1BufferField(header) && (header[8] & 0xF0) == 0x20) {
        pts = PtsAt(header + 8);
        return true;
    }
    if (left >= kPtsHeaderBytes && HasMpeg2PtsFlags(header)) {
        pts = PtsAt(header + 9);
        return true;
    }
    return false;
}

class ProbeFile {
public:
    explicit ProbeFile(const CString& path)
        : file_(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr)) {}
    ~ProbeFile() {
        if (IsOpen()) {
            ::CloseHandle(file_);
        }
    }
    ProbeFile(const ProbeFile&) = delete;
    ProbeFile& operator=(const ProbeFile&) = delete;

    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
    bool Size(uint64_t& size) const {
        LARGE_INTEGER value{};
        if (!::GetFileSizeEx(file_, &value)) {
            return false;
        }
        size = static_cast<uint64_t>(value.QuadPart);
        return true;
    }
    // Reads exactly `count` bytes at `offset`; false on any error or a file
    // that ends early.
    bool ReadAt(uint64_t offset, unsigned char* buffer, DWORD count) const {
        LARGE_INTEGER distance{};
        distance.QuadPart = static_cast<LONGLONG>(offset);
        if (!::SetFilePointerEx(file_, distance, nullptr, FILE_BEGIN)) {
            return false;
        }
        DWORD total = 0;
        while (total < count) {
            DWORD got = 0;
            if (!::ReadFile(file_, buffer + total, count - total, &got, nullptr) || got == 0) {
                return false;
            }
            total += got;
        }
        return true;
    }

private:
    HANDLE file_;
};

// The first PTS of the block and the kind of the stream whose header was
// looked at last; 0 when the block holds none.
uint64_t FirstPts(const std::vector<unsigned char>& block, StreamKind& kind) {
    const std::size_t size = block.size();
    for (std::size_t pos = 0; pos + 4 <= size; ++pos) {
        const unsigned char* header = block.data() + pos;
        const unsigned char id = header[3];
        if (!IsStartCode(header) || !(id == 0xBD || (id >= 0xC0 && id <= 0xEF))) {
            continue;
        }
        kind = IsVideoId(id) ? StreamKind::kVideo : StreamKind::kAudio;
        uint64_t pts = 0;
        if (DecodePts(header, size - pos, pts)) {
            return pts;
        }
    }
    return 0;
}

// The last position of the block, above its first byte, that starts a
// header of the kind with a PTS marker and room for the PTS; 0 for none.
std::size_t LastPtsHeader(const std::vector<unsigned char>& block, StreamKind kind) {
    if (block.size() < kPtsHeaderBytes) {
        return 0;
    }
    for (std::size_t pos = block.size() - kPtsHeaderBytes; pos > 0; --pos) {
        const unsigned char* header = block.data() + pos;
        if (IsStartCode(header) && IsOfKind(header[3], kind) &&
            (HasMpeg1BufferField(header) || HasMpeg2PtsFlags(header))) {
            return pos;
        }
    }
    return 0;
}

void Trace(const char* format, unsigned long long value) {
    char line[64];
    std::snprintf(line, sizeof line, format, value);
    ::OutputDebugStringA(line);
}

}  // namespace

int ClassifyPesHeader(const unsigned char* data, int length) {
    if (!data || length < 7) {
        return 3;
    }
    for (int pos = 0; pos + 7 <= length; ++pos) {
        const unsigned char* header = data + pos;
        const unsigned char id = header[3];
        if (!IsStartCode(header) || !(id == 0xBD || (id >= 0xC0 && id <= 0xEE))) {
            continue;
        }
        const unsigned char marker = header[6];
        if (marker >= 0x80 && marker <= 0xBF) {
            return 1;
        }
        if (marker == 0xFF || (marker >= 0x40 && marker <= 0x7F)) {
            return 0;
        }
        return 3;
    }
    return 3;
}

CString DetectFileType(const CString& path) {
    if (path.IsEmpty()) {
        return CString();
    }
    ProbeFile file(path);
    uint64_t size = 0;
    if (!file.IsOpen() || !file.Size(size)) {
        return CString();
    }
    std::vector<unsigned char> data(static_cast<std::size_t>(size < kProbeBlock ? size : kProbeBlock));
    if (!data.empty() && !file.ReadAt(0, data.data(), static_cast<DWORD>(data.size()))) {
        return CString();
    }
    for (std::size_t pos = 0; pos + 7 <= data.size(); ++pos) {
        const unsigned char* header = data.data() + pos;
        if (IsStartCode(header) && IsVideoId(header[3]) && header[6] >= 0x80 && header[6] <= 0xBF) {
            return CString("TV");
        }
    }
    return CString("RADIO");
}

int ProbePlayLength(const CString& path) {
    ProbeFile file(path);
    uint64_t size = 0;
    if (!file.IsOpen() || !file.Size(size)) {
        return -2;
    }
    const DWORD blockSize = static_cast<DWORD>(size < kProbeBlock ? size : kProbeBlock);
    std::vector<unsigned char> block(blockSize);
    if (blockSize > 0 && !file.ReadAt(0, block.data(), blockSize)) {
        return -2;
    }
    Trace("ProbePlayLength: block of %llu bytes\n", blockSize);
    const int headerKind = ClassifyPesHeader(block.data(), static_cast<int>(block.size()));
    if (headerKind != 0 && headerKind != 1) {
        return -1;
    }
    StreamKind kind = StreamKind::kAudio;
    const uint64_t first = FirstPts(block, kind);

    uint64_t last = 0;
    for (uint64_t back = blockSize;; back += blockSize) {
        if (back > size) {
            return 0;
        }
        if (!file.ReadAt(size - back, block.data(), blockSize)) {
            return -2;
        }
        const std::size_t pos = LastPtsHeader(block, kind);
        if (pos > 0) {
            if (!DecodePts(block.data() + pos, block.size() - pos, last)) {
                last = first;
            }
            break;
        }
    }
    Trace("ProbePlayLength: first PTS %llu\n", first);
    Trace("ProbePlayLength: last PTS %llu\n", last);
    const uint64_t span = last >= first ? last - first : last + kPtsWrap - first;
    return static_cast<int>(span / kPtsPerSecond);
}
