/*
 * Turns channel records into fixed-size byte blocks and back, and reads and writes list files
 * through a 64 KB buffer. The field writers and readers come in mirrored pairs that set the file
 * layout by their order alone, since no field carries a tag. The reader hands out buffered slices
 * through Take and keeps count of what it has consumed, so that a record count can be checked
 * against the file's size. The writer works on a temporary file between Begin and Commit; the
 * target changes only when Commit moves that file over it, and any other ending deletes it.
 */
#include "device/ProgramListFile.h"

#include <cstring>

namespace {

// The most that Take can deliver in one piece, because it fills the buffer only up to this size; a
// record has to fit. For the writer it is the mark at which Put drains.
constexpr std::size_t kBufferSize = 64 * 1024;

struct KindHeader {
    uint32_t kind;
    const char* text;
};

// The texts are padded with spaces to the same 24 characters, because kHeaderSize bytes are copied
// and compared whatever the kind. A shorter new text would make those calls read past its end.
constexpr KindHeader kKindHeaders[] = {
    {kListFavorite, "QVPGLIST VERSION3.0  ALL"},
    {kListSatellite, "QVPGLIST VERSION3.0  DST"},
    {kListCable, "QVPGLIST VERSION3.0  DCT"},
    {kListTerrestrial, "QVPGLIST VERSION3.0  DTT"},
    {kListFm, "QVPGLIST VERSION3.0   FM"},
    {kListAnalog, "QVPGLIST VERSION3.0  ANA"},
    {kListAllAnalog, "QVPGLIST VERSION3.0 AANA"},
};

const char* HeaderTextOf(uint32_t kind) {
    for (const KindHeader& entry : kKindHeaders) {
        if (entry.kind == kind) {
            return entry.text;
        }
    }
    return nullptr;
}

// Writes the record's fields one after the other, little-endian.
class FieldWriter {
public:
    // No bounds are kept: out must have room for everything that will be written.
    explicit FieldWriter(uint8_t* out) : out_(out) {}

    void U8(uint8_t value) { out_[pos_++] = value; }
    void U32(uint32_t value) {
        // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
        out_[pos_++] = static_cast<uint8_t>(value);
        out_[pos_++] = static_cast<uint8_t>(value >> 8);
        out_[pos_++] = static_cast<uint8_t>(value >> 16);
        out_[pos_++] = static_cast<uint8_t>(value >> 24);
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void Bytes(const void* data, std::size_t count) {
        std::memcpy(out_ + pos_, data, count);
        pos_ += count;
    }
    void Zeros(std::size_t count) {
        std::memset(out_ + pos_, 0, count);
        pos_ += count;
    }
    std::size_t Position() const { return pos_; }

private:
    uint8_t* out_;
    std::size_t pos_ = 0;
};

// Reads fields in the order FieldWriter wrote them.
class FieldReader {
public:
    explicit FieldReader(const uint8_t* in) : in_(in) {}

    uint8_t U8() { return in_[pos_++]; }
    uint32_t U32() {
        // Each byte is widened before the shift; a top byte of 0x80 or more would otherwise be
        // shifted into the sign of an int.
        uint32_t value = static_cast<uint32_t>(in_[pos_]) |
                         static_cast<uint32_t>(in_[pos_ + 1]) << 8 |
                         static_cast<uint32_t>(in_[pos_ + 2]) << 16 |
                         static_cast<uint32_t>(in_[pos_ + 3]) << 24;
        pos_ += 4;
        return value;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    void Bytes(void* data, std::size_t count) {
        std::memcpy(data, in_ + pos_, count);
        pos_ += count;
    }
    void Skip(std::size_t count) { pos_ += count; }
    std::size_t Position() const { return pos_; }

private:
    const uint8_t* in_;
    std::size_t pos_ = 0;
};

// Writes field by field instead of copying the struct, so gaps the compiler leaves between members
// do not reach the file. A change of order or size here must be made in ReadTuning as well, or
// each later field of the record is read from the wrong place.
void WriteTuning(FieldWriter& w, const ScanTuneBlock& t) {
    w.I32(t.step);
    w.I32(t.lnbType);
    w.I32(t.lof1);
    w.I32(t.lof2);
    w.I32(t.frequency);
    w.I32(t.rate);
    w.I32(t.modulation);
    w.I32(t.tone22k);
    w.I32(t.simpleA);
    w.I32(t.simpleB);
    w.I32(t.switchPort);
    w.I32(t.power);
    w.I32(t.satModulation);
    w.Bytes(t.rest, sizeof t.rest);
}

void ReadTuning(FieldReader& r, ScanTuneBlock& t) {
    t.step = r.I32();
    t.lnbType = r.I32();
    t.lof1 = r.I32();
    t.lof2 = r.I32();
    t.frequency = r.I32();
    t.rate = r.I32();
    t.modulation = r.I32();
    t.tone22k = r.I32();
    t.simpleA = r.I32();
    t.simpleB = r.I32();
    t.switchPort = r.I32();
    t.power = r.I32();
    t.satModulation = r.I32();
    r.Bytes(t.rest, sizeof t.rest);
}

void WriteService1(FieldWriter& w, const ServicePart1& s) {
    w.Bytes(s.filterData1, sizeof s.filterData1);
    w.I32(s.identity1);
    w.I32(s.identity2);
    w.I32(s.identity3);
    w.I32(s.videoPid);
    for (int32_t pid : s.audioPids) {
        w.I32(pid);
    }
    // The byte arrays are copied whole, padding included, so a record that is read and written
    // again keeps bytes this code does not interpret.
    w.Bytes(s.audioLabels, sizeof s.audioLabels);
    w.Bytes(s.filterData2, sizeof s.filterData2);
    w.U32(s.inputCode);
    w.U8(s.scrambled);
    w.Bytes(s.programName, sizeof s.programName);
    w.Bytes(s.provider, sizeof s.provider);
    w.Bytes(s.padding, sizeof s.padding);
}

void ReadService1(FieldReader& r, ServicePart1& s) {
    r.Bytes(s.filterData1, sizeof s.filterData1);
    s.identity1 = r.I32();
    s.identity2 = r.I32();
    s.identity3 = r.I32();
    s.videoPid = r.I32();
    for (int32_t& pid : s.audioPids) {
        pid = r.I32();
    }
    r.Bytes(s.audioLabels, sizeof s.audioLabels);
    r.Bytes(s.filterData2, sizeof s.filterData2);
    s.inputCode = r.U32();
    s.scrambled = r.U8();
    r.Bytes(s.programName, sizeof s.programName);
    r.Bytes(s.provider, sizeof s.provider);
    r.Bytes(s.padding, sizeof s.padding);
}

void WriteService2(FieldWriter& w, const ServicePart2& s) {
    w.I32(s.videoPid);
    w.I32(s.audioPid);
    w.Bytes(s.nameCopy, sizeof s.nameCopy);
    w.I32(s.serviceId);
    w.Bytes(s.filterData1, sizeof s.filterData1);
    w.I32(s.pcrPid);
    w.Bytes(s.filterData2, sizeof s.filterData2);
    w.I32(s.streamKind);
    w.Bytes(s.filterData3, sizeof s.filterData3);
    w.U8(s.conditionalAccess);
    w.Bytes(s.padding, sizeof s.padding);
    w.U32(s.serviceValue);
    w.Bytes(s.filterData4, sizeof s.filterData4);
}

// Mirrors WriteService2 step by step. The sizes come from the struct's arrays, so resizing one
// changes the file layout on both sides.
void ReadService2(FieldReader& r, ServicePart2& s) {
    s.videoPid = r.I32();
    s.audioPid = r.I32();
    r.Bytes(s.nameCopy, sizeof s.nameCopy);
    s.serviceId = r.I32();
    r.Bytes(s.filterData1, sizeof s.filterData1);
    s.pcrPid = r.I32();
    r.Bytes(s.filterData2, sizeof s.filterData2);
    s.streamKind = r.I32();
    r.Bytes(s.filterData3, sizeof s.filterData3);
    s.conditionalAccess = r.U8();
    r.Bytes(s.padding, sizeof s.padding);
    s.serviceValue = r.U32();
    r.Bytes(s.filterData4, sizeof s.filterData4);
}

// Folder part of a path, "." when it has none.
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) {
        return ".";
    }
    // The slash is kept for a root: "C:\a.lst" gives "C:\", since "C:" alone would mean the
    // current folder of that drive. "C:\lists\a.lst" gives "C:\lists".
    if (slash == 0 || (slash == 2 && path[1] == ':')) {
        return path.substr(0, slash + 1);
    }
    return path.substr(0, slash);
}

}  // namespace

// A kind without a text in the table gets a header of zero bytes, not an error.
ProgramListFile::Header ProgramListFile::HeaderOf(uint32_t kind) {
    Header header{};
    if (const char* text = HeaderTextOf(kind)) {
        std::memcpy(header.data(), text, kHeaderSize);
    }
    return header;
}

bool ProgramListFile::AcceptsHeader(uint32_t kind, const Header& header) {
    // An FM scan list has no text in the table to compare with, so its header is taken as it is.
    // Other kinds missing from the table are refused.
    if (kind == kListFmScan) {
        return true;
    }
    const char* text = HeaderTextOf(kind);
    return text != nullptr && std::memcmp(header.data(), text, kHeaderSize) == 0;
}

// Fills exactly the layout that DecodeRecord reads; out must have room for kRecordSize bytes.
void ProgramListFile::EncodeRecord(const ChannelRecord& record, uint8_t* out) {
    FieldWriter w(out);
    w.Bytes(record.label, sizeof record.label);
    w.Bytes(record.secondName, sizeof record.secondName);
    w.U32(record.sourceType);
    w.U32(record.channelNumber);
    w.U32(record.shown);
    w.U32(record.parentalLock);
    w.U32(record.deviceSlot);
    w.U32(record.tunerInput);
    w.Bytes(record.reserved, sizeof record.reserved);
    WriteTuning(w, record.tuning);
    WriteService1(w, record.service1);
    // Each link takes four bytes whatever the size of a pointer in the program, which keeps the
    // record size the same for every build. DecodeRecord skips the same four.
    w.Zeros(4);  // part 1 link: an address of this process
    WriteService2(w, record.service2);
    w.Zeros(4);  // part 2 link
    w.Zeros(4);  // next
}

// The stored link bytes are passed over and the three pointers set to null, so a decoded record
// belongs to no chain until the caller links it.
void ProgramListFile::DecodeRecord(const uint8_t* in, ChannelRecord& record) {
    FieldReader r(in);
    r.Bytes(record.label, sizeof record.label);
    r.Bytes(record.secondName, sizeof record.secondName);
    record.sourceType = r.U32();
    record.channelNumber = r.U32();
    record.shown = r.U32();
    record.parentalLock = r.U32();
    record.deviceSlot = r.U32();
    record.tunerInput = r.U32();
    r.Bytes(record.reserved, sizeof record.reserved);
    ReadTuning(r, record.tuning);
    ReadService1(r, record.service1);
    r.Skip(4);
    record.part1Link = nullptr;
    ReadService2(r, record.service2);
    r.Skip(4);
    record.part2Link = nullptr;
    r.Skip(4);
    record.next = nullptr;
}

ProgramListReader::~ProgramListReader() {
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
    }
}

bool ProgramListReader::Open(const char* path) {
    // Others may read the file meanwhile but not write to it, so the size taken below stays true
    // while reading goes on.
    file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_, &size)) {
        // Resetting the handle matters as much as closing it: the read methods and the destructor
        // test it to see whether a file is open.
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        return false;
    }
    size_ = static_cast<uint64_t>(size.QuadPart);
    buffer_.resize(kBufferSize);
    return true;
}

// Makes count bytes available at data; false when the file ends before them.
bool ProgramListReader::Take(std::size_t count, const uint8_t*& data) {
    // Too little is left, so the unread bytes move to the front and the request can lie in one
    // piece. With 100 bytes left they go to offset 0 and the next read asks for 65436 more. This
    // also means that a pointer from an earlier Take no longer holds its data.
    if (end_ - begin_ < count) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        // ReadFile may deliver less than was asked for, so it is repeated until the request is
        // covered.
        while (end_ < count) {
            DWORD got = 0;
            DWORD want = static_cast<DWORD>(buffer_.size() - end_);
            if (!ReadFile(file_, buffer_.data() + end_, want, &got, nullptr) || got == 0) {
                // Leftover bytes mean that the file stopped inside an item, which is counted; an
                // end exactly between two items is not. A read error is handled like the end of
                // the file. The leftover counts as consumed and is dropped.
                if (end_ > 0) {
                    ++shortReads_;
                }
                consumed_ += end_;
                begin_ = end_ = 0;
                return false;
            }
            end_ += got;
        }
    }
    data = buffer_.data() + begin_;
    begin_ += count;
    consumed_ += count;
    return true;
}

bool ProgramListReader::ReadHeader(ProgramListFile::Header& header) {
    const uint8_t* data = nullptr;
    if (file_ == INVALID_HANDLE_VALUE || !Take(ProgramListFile::kHeaderSize, data)) {
        return false;
    }
    std::memcpy(header.data(), data, header.size());
    return true;
}

bool ProgramListReader::ReadCount(uint32_t& count) {
    const uint8_t* data = nullptr;
    if (file_ == INVALID_HANDLE_VALUE || !Take(ProgramListFile::kCountSize, data)) {
        return false;
    }
    count = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
            static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    // Keeps a damaged count from promising records the file cannot hold. If it says 10 and the
    // remaining bytes make 7 whole records, the caller gets 7 and countsCut_ goes up by one. The
    // cast loses nothing, since the value is below a 32-bit count.
    const uint64_t wholeRecordsLeft = BytesLeft() / ProgramListFile::kRecordSize;
    if (count > wholeRecordsLeft) {
        count = static_cast<uint32_t>(wholeRecordsLeft);
        ++countsCut_;
    }
    return true;
}

bool ProgramListReader::ReadRecord(ChannelRecord& record) {
    const uint8_t* data = nullptr;
    if (file_ == INVALID_HANDLE_VALUE || !Take(ProgramListFile::kRecordSize, data)) {
        return false;
    }
    // Decoded straight away, because data points into the buffer and the next Take may move it.
    ProgramListFile::DecodeRecord(data, record);
    return true;
}

ProgramListWriter::~ProgramListWriter() {
    // A writer that goes away without a Commit leaves the target as it was.
    Abandon();
}

bool ProgramListWriter::Begin(const char* path, Mode mode) {
    // Drops an unfinished earlier file, so one writer can be used for several lists in turn.
    Abandon();
    path_ = path;
    char temp[MAX_PATH];
    // With 0 as its number the call also creates the file. It lies in the target's own folder so
    // that Commit can finish with a rename on the same volume; the flags there do not allow a copy
    // to another one.
    if (GetTempFileNameA(FolderOf(path_).c_str(), "lst", 0, temp) == 0) {
        return false;
    }
    // Set only once the file exists, because Abandon deletes whatever is named here.
    tempPath_ = temp;
    // Appending works on a copy of the target. A missing target is no error: the empty temporary
    // file then serves as the start. Any other copy failure ends the attempt, as going on would
    // lose the old contents at Commit.
    if (mode == Mode::Append && !CopyFileA(path, temp, FALSE) &&
        GetLastError() != ERROR_FILE_NOT_FOUND) {
        Abandon();
        return false;
    }
    file_ = CreateFileA(temp, GENERIC_WRITE, 0, nullptr,
                        mode == Mode::Append ? OPEN_EXISTING : CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        Abandon();
        return false;
    }
    // Append mode opens at offset 0 like any file, and without this move new data would overwrite
    // the copied contents.
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(file_, zero, nullptr, FILE_END)) {
        Abandon();
        return false;
    }
    buffer_.reserve(kBufferSize);
    return true;
}

bool ProgramListWriter::Put(const void* data, std::size_t count) {
    if (file_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    // Drains before adding, so the buffer stays within its limit as long as single items do. A
    // larger item is still taken whole and makes the vector grow.
    if (buffer_.size() + count > kBufferSize && !Drain()) {
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    return true;
}

bool ProgramListWriter::Drain() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        DWORD wrote = 0;
        if (!WriteFile(file_, buffer_.data() + done, static_cast<DWORD>(buffer_.size() - done),
                       &wrote, nullptr) ||
            wrote == 0) {
            return false;
        }
        done += wrote;
    }
    buffer_.clear();
    return true;
}

bool ProgramListWriter::WriteHeader(uint32_t kind) {
    const ProgramListFile::Header header = ProgramListFile::HeaderOf(kind);
    return Put(header.data(), header.size());
}

// The number must be known beforehand, because Put only appends and cannot return to correct it.
bool ProgramListWriter::WriteCount(uint32_t count) {
    uint8_t bytes[ProgramListFile::kCountSize];
    FieldWriter(bytes).U32(count);
    return Put(bytes, sizeof bytes);
}

bool ProgramListWriter::WriteRecord(const ChannelRecord& record) {
    // Not cleared first, so the fields EncodeRecord writes must add up to kRecordSize; a gap would
    // put stray stack bytes in the file.
    uint8_t bytes[ProgramListFile::kRecordSize];
    ProgramListFile::EncodeRecord(record, bytes);
    return Put(bytes, sizeof bytes);
}

bool ProgramListWriter::Commit() {
    // The data is forced to disk before the file takes the target's name, so the name should not
    // come to stand for contents that were never stored.
    if (file_ == INVALID_HANDLE_VALUE || !Drain() || !FlushFileBuffers(file_)) {
        Abandon();
        return false;
    }
    // The file was opened without sharing, so it must be closed before it can be moved.
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (!MoveFileExA(tempPath_.c_str(), path_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Abandon();
        return false;
    }
    // The temporary name no longer belongs to this writer; if it stayed, a later Abandon would
    // delete any file that had since taken it.
    tempPath_.clear();
    return true;
}

// Can be called in any state and more than once, since each step checks or clears its own member.
// The handle is closed first, because the open file could not be deleted.
void ProgramListWriter::Abandon() {
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
    if (!tempPath_.empty()) {
        DeleteFileA(tempPath_.c_str());
        tempPath_.clear();
    }
    buffer_.clear();
}
