// The channel-list file (".lst"): a 24-byte header naming the list kind, a
// uint32 record count and the 992-byte records in list order. The satellite
// kind holds one or more groups, each a count followed by its records.
//
// Records are read and written field by field; the three pointer fields are
// written as zero and read back as null. A save writes the new content to a
// file of its own beside the list file and puts it in place only once it is
// complete on disk, so a failed or interrupted save leaves the old file.
#pragma once

#include "framework/PortableSystem.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lumarq/ChannelRecord.h"

// List kinds: a bit value chosen by the caller.
enum ProgramListKind : uint32_t {
    kListFavorite = 0,      // "QVPGLIST VERSION3.0  ALL"
    kListSatellite = 1,     // "QVPGLIST VERSION3.0  DST", grouped
    kListCable = 2,         // "QVPGLIST VERSION3.0  DCT"
    kListTerrestrial = 4,   // "QVPGLIST VERSION3.0  DTT"
    kListFm = 8,            // "QVPGLIST VERSION3.0   FM"
    kListAnalog = 16,       // "QVPGLIST VERSION3.0  ANA"
    kListFmScan = 32,       // 24 zero bytes; any header is accepted on reading
    kListAllAnalog = 64,    // "QVPGLIST VERSION3.0 AANA"
};

class ProgramListFile {
public:
    static constexpr std::size_t kHeaderSize = 24;
    static constexpr std::size_t kCountSize = 4;
    static constexpr std::size_t kRecordSize = kChannelRecordSize;

    using Header = std::array<char, kHeaderSize>;

    // The header written for a kind: its text, or zero bytes for a kind
    // without one (the FM scan list and kinds that are not list kinds).
    static Header HeaderOf(uint32_t kind);
    // Whether a file with this header may be read as a list of the kind. The
    // FM scan kind takes any header; a value that is no list kind takes none.
    static bool AcceptsHeader(uint32_t kind, const Header& header);

    static void EncodeRecord(const ChannelRecord& record, uint8_t* out);
    // Fills every field; the pointer fields become null.
    static void DecodeRecord(const uint8_t* in, ChannelRecord& record);
};

// Reads a list file front to back through a buffer of its own.
class ProgramListReader {
public:
    ProgramListReader() = default;
    ~ProgramListReader();
    ProgramListReader(const ProgramListReader&) = delete;
    ProgramListReader& operator=(const ProgramListReader&) = delete;

    // Opens an existing file for reading, shared for reading.
    bool Open(const char* path);
    bool ReadHeader(ProgramListFile::Header& header);
    // A count larger than the whole records left in the file is cut to them.
    bool ReadCount(uint32_t& count);
    // False when the file holds no whole record more.
    bool ReadRecord(ChannelRecord& record);

    // What the reader met: counts cut to the file, and reads that ended in
    // the middle of a field or record.
    uint32_t CountsCut() const { return countsCut_; }
    uint32_t ShortReads() const { return shortReads_; }

private:
    bool Take(std::size_t count, const uint8_t*& data);
    uint64_t BytesLeft() const { return size_ - consumed_; }

    HANDLE file_ = INVALID_HANDLE_VALUE;
    uint64_t size_ = 0;
    uint64_t consumed_ = 0;
    std::vector<uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    uint32_t countsCut_ = 0;
    uint32_t shortReads_ = 0;
};

// Writes a list file's new content beside it and puts it in place on Commit.
// Destroying the writer before Commit leaves the list file as it was.
class ProgramListWriter {
public:
    enum class Mode { Create, Append };

    ProgramListWriter() = default;
    ~ProgramListWriter();
    ProgramListWriter(const ProgramListWriter&) = delete;
    ProgramListWriter& operator=(const ProgramListWriter&) = delete;

    // Create starts from an empty file; Append from the file's present
    // content (empty when it does not exist yet).
    bool Begin(const char* path, Mode mode);
    bool WriteHeader(uint32_t kind);
    bool WriteCount(uint32_t count);
    bool WriteRecord(const ChannelRecord& record);
    // Replaces the list file with the new content; false leaves the old file.
    bool Commit();
    // Drops the new content; the list file stays as it was.
    void Abandon();

private:
    bool Put(const void* data, std::size_t count);
    bool Drain();

    std::string path_;
    std::string tempPath_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::vector<uint8_t> buffer_;
};
