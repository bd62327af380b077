/*
 * Checks that program lists survive the trip between disk and memory. A file is a 24-byte header,
 * a 4-byte count and that many 992-byte records; the satellite kind repeats count and records once
 * per group. The tests build such bytes by hand, write them to a temporary folder, load them
 * through CChannelList or the reader class, and compare the resulting chain, or the bytes saved
 * from it, with the input. Damaged files must yield the whole records they hold, and failed saves
 * must leave the previous file as it was. Loaded records are heap chains that the test has to
 * free, through ListOwner for flat lists and FreeGroups for grouped ones.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "device/ChannelList.h"
#include "device/ProgramListFile.h"
#include "device/tests/TestFiles.h"

namespace {

// Pairs a list kind with the header its file starts with, so one test body can run over the whole
// table.
struct KindCase {
    uint32_t kind;
    const char* header;  // null: 24 zero bytes
};

// Kinds whose file holds one count and one run of records. The satellite kind is absent because
// its file is grouped and has its own tests.
const KindCase kFlatKinds[] = {
    {kListFavorite, "QVPGLIST VERSION3.0  ALL"}, {kListCable, "QVPGLIST VERSION3.0  DCT"},
    {kListTerrestrial, "QVPGLIST VERSION3.0  DTT"}, {kListFm, "QVPGLIST VERSION3.0   FM"},
    {kListAnalog, "QVPGLIST VERSION3.0  ANA"}, {kListFmScan, nullptr},
    {kListAllAnalog, "QVPGLIST VERSION3.0 AANA"},
};

// kA and kB share their last three values and kC differs in them, so the grouped fixture can put
// the first two in one group and kC in another. The last value shows up as tuning.modulation in a
// record and as polarization in a group.
const FixtureValues kA{1, "Alpha One", 11778, 27500, 0};
const FixtureValues kB{2, "Beta Two", 11778, 27500, 0};
const FixtureValues kC{3, "Gamma Three", 12207, 22000, 1};

// The chain of a list, freed at the end of a test.
class ListOwner {
public:
    // Runs even when a failed ASSERT returns early from the test body, so the records are freed on
    // that path too.
    ~ListOwner() { list.Clear(); }
    CChannelList list;
};

// Collects the records in link order without taking ownership. The pointers are good only until
// the list is cleared or reloaded.
std::vector<ChannelRecord*> Chain(ChannelRecord* head) {
    std::vector<ChannelRecord*> records;
    for (ChannelRecord* record = head; record != nullptr; record = record->next) {
        records.push_back(record);
    }
    return records;
}

// Frees what LoadFavoriteFile returned. Each group has its own record chain, which a temporary
// list adopts just to clear it; next is read first because the group is gone after the delete.
void FreeGroups(TransponderGroup* group) {
    while (group != nullptr) {
        TransponderGroup* next = group->next;
        CChannelList cursor;
        cursor.SetHead(group->records);
        cursor.Clear();
        delete group;
        group = next;
    }
}

// Takes the count separately from the records so that a test can write a count that disagrees with
// what follows, such as 7 in front of a single record.
Bytes FlatFile(const char* header, uint32_t count, const std::vector<Bytes>& records) {
    Bytes file = HeaderBytes(header);
    Append(file, CountBytes(count));
    for (const Bytes& record : records) {
        Append(file, record);
    }
    return file;
}

// Header once, then a count and its records for each group. No field gives the number of groups,
// so a reader finds the last one by reaching the end of the file.
Bytes GroupedFixture() {
    Bytes file = HeaderBytes("QVPGLIST VERSION3.0  DST");
    Append(file, CountBytes(2));
    Append(file, FixtureRecord(kA));
    Append(file, FixtureRecord(kB));
    Append(file, CountBytes(1));
    Append(file, FixtureRecord(kC));
    return file;
}

}  // namespace

TEST(ProgramListFileTest, EachFlatKindLoadsItsFixtureAndSavesTheSameBytes) {
    for (const KindCase& kind : kFlatKinds) {
        SCOPED_TRACE(kind.kind);
        TempFolder folder;
        const std::vector<Bytes> records = {FixtureRecord(kA), FixtureRecord(kB), FixtureRecord(kC)};
        const Bytes fixture = FlatFile(kind.header, 3, records);
        WriteFileBytes(folder.File("in.lst"), fixture);

        ListOwner owner;
        // LoadFile returns the number of records it loaded. The second argument tells it to keep
        // the records already in the list; here the list starts out empty.
        ASSERT_EQ(owner.list.LoadFile(folder.File("in.lst").c_str(), FALSE, kind.kind), 3);
        const std::vector<ChannelRecord*> chain = Chain(owner.list.GetHead());
        // Fatal on purpose, since chain[2] is read below.
        ASSERT_EQ(chain.size(), 3u);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            EXPECT_TRUE(RecordMatches(*chain[i], records[i])) << "record " << i;
        }
        EXPECT_EQ(chain[2]->channelNumber, 3u);
        EXPECT_STREQ(chain[2]->service1.programName, "Gamma Three");
        EXPECT_EQ(chain[2]->tuning.frequency, 12207);
        EXPECT_EQ(chain[2]->tuning.rate, 22000);
        EXPECT_EQ(chain[2]->tuning.modulation, 1);
        EXPECT_EQ(chain[2]->next, nullptr);

        ASSERT_EQ(owner.list.SaveFile(folder.File("out.lst").c_str(), kind.kind, FALSE), 1);
        // Comparing whole files also covers the header, including the 24 zero bytes of the kind
        // with a null header.
        EXPECT_EQ(ReadFileBytes(folder.File("out.lst")), fixture);
    }
}

TEST(ProgramListFileTest, GroupedFixtureLoadsAsGroupsAndSavesTheSameBytes) {
    TempFolder folder;
    const Bytes fixture = GroupedFixture();
    WriteFileBytes(folder.File("sat.lst"), fixture);

    // Not a ListOwner: after the load this list's head is the last group's chain, which FreeGroups
    // frees, so an owner would clear the same records a second time.
    CChannelList list;
    TransponderGroup* groups = list.LoadFavoriteFile(folder.File("sat.lst").c_str(), FALSE);
    ASSERT_NE(groups, nullptr);
    ASSERT_NE(groups->next, nullptr);
    EXPECT_EQ(groups->next->next, nullptr);
    EXPECT_EQ(groups->count, 2u);
    // A group carries the tuning values that its records have in common, here 11778, 27500 and 0
    // from kA and kB.
    EXPECT_EQ(groups->frequency, 11778);
    EXPECT_EQ(groups->symbolRate, 27500);
    EXPECT_EQ(groups->polarization, 0);
    EXPECT_EQ(groups->next->count, 1u);
    EXPECT_EQ(groups->next->frequency, 12207);
    EXPECT_EQ(groups->next->symbolRate, 22000);
    EXPECT_EQ(groups->next->polarization, 1);
    EXPECT_EQ(list.GetHead(), groups->next->records);

    const std::vector<ChannelRecord*> first = Chain(groups->records);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(RecordMatches(*first[0], FixtureRecord(kA)));
    EXPECT_TRUE(RecordMatches(*first[1], FixtureRecord(kB)));
    EXPECT_TRUE(RecordMatches(*groups->next->records, FixtureRecord(kC)));

    // Borrows each group's chain in turn through SetHead; the records still belong to the groups.
    // The first save creates the file with its header, and the second appends only a count and
    // records, which is why the result equals the fixture.
    CChannelList writer;
    writer.SetHead(groups->records);
    ASSERT_EQ(writer.SaveFile(folder.File("out.lst").c_str(), kListSatellite, FALSE), 1);
    writer.SetHead(groups->next->records);
    ASSERT_EQ(writer.SaveFile(folder.File("out.lst").c_str(), kListSatellite, TRUE), 1);
    EXPECT_EQ(ReadFileBytes(folder.File("out.lst")), fixture);
    FreeGroups(groups);
}

TEST(ProgramListFileTest, AHeaderOfAnotherKindLoadsNothingAndLeavesTheListAlone) {
    TempFolder folder;
    WriteFileBytes(folder.File("cable.lst"),
                   FlatFile("QVPGLIST VERSION3.0  DCT", 1, {FixtureRecord(kA)}));
    ListOwner owner;
    const ChannelRecord kept = MakeRecord(9, "Kept");
    ChannelRecord* head = owner.list.Append(&kept);

    // The scan kind is left out because it accepts any header and would load the record.
    const uint32_t otherKinds[] = {kListFavorite, kListTerrestrial, kListFm, kListAnalog,
                                   kListAllAnalog, kListSatellite, 3, 128};
    for (uint32_t kind : otherKinds) {
        // Keep is FALSE here, yet the old record must survive: the list may be emptied only once
        // the header has been found to match.
        EXPECT_EQ(owner.list.LoadFile(folder.File("cable.lst").c_str(), FALSE, kind), 0) << kind;
        EXPECT_EQ(owner.list.GetHead(), head);
        EXPECT_EQ(head->next, nullptr);
    }
    EXPECT_EQ(owner.list.LoadFavoriteFile(folder.File("cable.lst").c_str(), FALSE), nullptr);
    EXPECT_EQ(owner.list.GetHead(), head);
}

// This kind has no header text of its own to compare with, so whatever fills the first 24 bytes is
// accepted and the count after it is used as usual.
TEST(ProgramListFileTest, TheFmScanKindLoadsAnyHeader) {
    for (const char* header : {"QVPGLIST VERSION3.0  DTT", "anything at all, 24 bytes"}) {
        TempFolder folder;
        WriteFileBytes(folder.File("scan.lst"), FlatFile(header, 1, {FixtureRecord(kA)}));
        ListOwner owner;
        EXPECT_EQ(owner.list.LoadFile(folder.File("scan.lst").c_str(), FALSE, kListFmScan), 1);
    }
}

// 24 header bytes plus a 4-byte count of 0 make 28. An empty list still saves successfully and
// returns 1.
TEST(ProgramListFileTest, AnEmptyCreateSaveIsExactly28Bytes) {
    TempFolder folder;
    CChannelList empty;
    ASSERT_EQ(empty.SaveFile(folder.File("t.lst").c_str(), kListTerrestrial, FALSE), 1);
    Bytes expected = HeaderBytes("QVPGLIST VERSION3.0  DTT");
    Append(expected, CountBytes(0));
    EXPECT_EQ(ReadFileBytes(folder.File("t.lst")), expected);

    ASSERT_EQ(empty.SaveFile(folder.File("s.lst").c_str(), kListFmScan, FALSE), 1);
    // The null header is written as zeros and so is the count, leaving nothing but 28 zero bytes.
    EXPECT_EQ(ReadFileBytes(folder.File("s.lst")), Bytes(28, 0));

    // A file with the right header and a count of 0 loads nothing.
    ListOwner owner;
    EXPECT_EQ(owner.list.LoadFile(folder.File("t.lst").c_str(), FALSE, kListTerrestrial), 0);
}

TEST(ProgramListFileTest, CreateThenAppendOfTheSatelliteKindGivesTwoGroups) {
    TempFolder folder;
    const std::string path = folder.File("19E.lst");
    ListOwner first;
    const ChannelRecord a = MakeRecord(1, "A", 11778, 27500, 0);
    const ChannelRecord b = MakeRecord(2, "B", 11778, 27500, 0);
    first.list.Append(&a);
    first.list.Append(&b);
    ASSERT_EQ(first.list.SaveFile(path.c_str(), kListSatellite, FALSE), 1);
    ListOwner second;
    const ChannelRecord c = MakeRecord(3, "C", 12207, 22000, 1);
    second.list.Append(&c);
    ASSERT_EQ(second.list.SaveFile(path.c_str(), kListSatellite, TRUE), 1);
    // One header, then a group of two and a group of one: 24 + 4 + 1984 + 4 + 992 = 3008 bytes. A
    // header repeated by the append would add 24 more.
    EXPECT_EQ(ReadFileBytes(path).size(), 24u + 4 + 2 * 992 + 4 + 992);

    CChannelList reader;
    TransponderGroup* groups = reader.LoadFavoriteFile(path.c_str(), FALSE);
    ASSERT_NE(groups, nullptr);
    ASSERT_NE(groups->next, nullptr);
    EXPECT_EQ(groups->count, 2u);
    EXPECT_EQ(groups->next->count, 1u);
    EXPECT_EQ(groups->next->frequency, 12207);
    EXPECT_EQ(groups->next->next, nullptr);
    FreeGroups(groups);
}

// The number loaded is the smaller of the stored count and the whole records present. With a count
// of 3, two records and 500 further bytes, 2484 bytes follow the count; divided by 992 that gives
// 2, and the cut record is dropped.
TEST(ProgramListFileTest, DamagedCountsAndLengthsLoadWhatTheFileHolds) {
    struct Case {
        const char* what;
        uint32_t count;
        std::size_t records;
        std::size_t extraBytes;  // bytes of a further record cut short
        int expected;
    };
    // The largest count times 992 does not fit in 32 bits, so a size check must not wrap. The zero
    // count shows the opposite limit: two whole records are there and none is loaded. The last row
    // stops one byte short of a record.
    const Case cases[] = {
        {"exact", 3, 3, 0, 3},
        {"ends inside the third record", 3, 2, 500, 2},
        {"count beyond the file", 1000000, 2, 0, 2},
        {"largest count", 0xFFFFFFFF, 2, 17, 2},
        {"zero count", 0, 2, 0, 0},
        {"count but no whole record", 5, 0, 991, 0},
    };
    const Bytes records[] = {FixtureRecord(kA), FixtureRecord(kB), FixtureRecord(kC)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        Bytes file = HeaderBytes("QVPGLIST VERSION3.0  DCT");
        Append(file, CountBytes(c.count));
        for (std::size_t i = 0; i < c.records; ++i) {
            Append(file, records[i]);
        }
        Append(file, Bytes(records[2].begin(), records[2].begin() + c.extraBytes));
        WriteFileBytes(folder.File("c.lst"), file);

        ListOwner owner;
        EXPECT_EQ(owner.list.LoadFile(folder.File("c.lst").c_str(), FALSE, kListCable), c.expected);
        const std::vector<ChannelRecord*> chain = Chain(owner.list.GetHead());
        ASSERT_EQ(chain.size(), static_cast<std::size_t>(c.expected));
        for (std::size_t i = 0; i < chain.size(); ++i) {
            EXPECT_TRUE(RecordMatches(*chain[i], records[i]));
        }
    }
}

// Drives the reader directly, in the order of the file's layout: open, header, count, then
// records.
TEST(ProgramListFileTest, TheReaderCountsCutCountsAndShortReads) {
    TempFolder folder;
    Bytes file = FlatFile("QVPGLIST VERSION3.0  DCT", 7, {FixtureRecord(kA)});
    Append(file, Bytes(100, 0x11));
    WriteFileBytes(folder.File("c.lst"), file);

    ProgramListReader reader;
    ASSERT_TRUE(reader.Open(folder.File("c.lst").c_str()));
    ProgramListFile::Header header;
    ASSERT_TRUE(reader.ReadHeader(header));
    uint32_t count = 0;
    ASSERT_TRUE(reader.ReadCount(count));
    // The file claims 7 records, but 992 + 100 bytes follow the count, room for one whole record.
    // ReadCount hands back the reduced value and notes the cut.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(reader.CountsCut(), 1u);
    ChannelRecord record;
    EXPECT_TRUE(reader.ReadRecord(record));
    // The 100 leftover bytes make this a short read. The further attempt below also fails but must
    // not be counted again.
    EXPECT_FALSE(reader.ReadRecord(record));
    EXPECT_EQ(reader.ShortReads(), 1u);
    EXPECT_FALSE(reader.ReadRecord(record));
    EXPECT_EQ(reader.ShortReads(), 1u);
}

TEST(ProgramListFileTest, FilesEndingInsideTheHeadLoadNothing) {
    const Bytes full = FlatFile("QVPGLIST VERSION3.0  DCT", 1, {FixtureRecord(kA)});
    // The lengths are an empty file, one ending inside the header, one with a full header but no
    // count, and one ending inside the count.
    for (std::size_t length : {0u, 10u, 24u, 26u}) {
        SCOPED_TRACE(length);
        TempFolder folder;
        WriteFileBytes(folder.File("c.lst"), Bytes(full.begin(), full.begin() + length));
        ListOwner owner;
        const ChannelRecord kept = MakeRecord(9, "Kept");
        owner.list.Append(&kept);
        // Keep is TRUE, so a failed load must neither add to nor remove the one record already
        // there.
        EXPECT_EQ(owner.list.LoadFile(folder.File("c.lst").c_str(), TRUE, kListCable), 0);
        EXPECT_EQ(owner.list.CountRecords(), 1u);
    }
    ListOwner owner;
    EXPECT_EQ(owner.list.LoadFile("Z:\\no\\such\\file.lst", FALSE, kListCable), 0);
}

// A group is kept with the whole records that could be read, and its count is lowered to match.
// One that ends up with no record is not added, so the last two rows expect just the first group
// with its count of 2.
TEST(ProgramListFileTest, GroupsCutShortKeepWhatWasReadWithAMatchingCount) {
    struct Case {
        const char* what;
        uint32_t secondCount;
        std::size_t secondRecords;
        std::size_t extraBytes;
        std::size_t groups;
        uint32_t lastCount;
    };
    const Case cases[] = {
        {"second group ends inside a record", 3, 1, 300, 2, 1},
        {"second group count beyond the file", 0xFFFFFFFF, 2, 0, 2, 2},
        {"second group without a whole record", 2, 0, 100, 1, 2},
        {"second group count of zero", 0, 0, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        Bytes file = HeaderBytes("QVPGLIST VERSION3.0  DST");
        Append(file, CountBytes(2));
        Append(file, FixtureRecord(kA));
        Append(file, FixtureRecord(kB));
        Append(file, CountBytes(c.secondCount));
        for (std::size_t i = 0; i < c.secondRecords; ++i) {
            Append(file, FixtureRecord(kC));
        }
        const Bytes partial = FixtureRecord(kC);
        Append(file, Bytes(partial.begin(), partial.begin() + c.extraBytes));
        WriteFileBytes(folder.File("s.lst"), file);

        CChannelList list;
        TransponderGroup* groups = list.LoadFavoriteFile(folder.File("s.lst").c_str(), FALSE);
        std::size_t count = 0;
        const TransponderGroup* last = nullptr;
        for (const TransponderGroup* g = groups; g != nullptr; g = g->next) {
            ++count;
            last = g;
            // Code that walks a group by its count relies on this agreeing with the chain length.
            EXPECT_EQ(Chain(g->records).size(), g->count);
        }
        EXPECT_EQ(count, c.groups);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->count, c.lastCount);
        FreeGroups(groups);
    }
}

TEST(ProgramListFileTest, PointerFieldsAreWrittenAsZeroAndReadAsNull) {
    TempFolder folder;
    // Plants nonzero values where the record stores its three links. They mean nothing in another
    // process, and a next taken from disk would send any walk of the chain to a wild address.
    Bytes record = FixtureRecord(kA);
    PutU32(record, 768, 0x12345678);
    PutU32(record, 984, 0x9ABCDEF0);
    PutU32(record, 988, 0x0BADF00D);
    WriteFileBytes(folder.File("f.lst"), FlatFile("QVPGLIST VERSION3.0  ALL", 1, {record}));

    ListOwner owner;
    ASSERT_EQ(owner.list.LoadFile(folder.File("f.lst").c_str(), FALSE, kListFavorite), 1);
    ChannelRecord* head = owner.list.GetHead();
    EXPECT_EQ(head->part1Link, nullptr);
    EXPECT_EQ(head->part2Link, nullptr);
    EXPECT_EQ(head->next, nullptr);

    // In memory the links point somewhere; on disk they are zero.
    head->part1Link = &head->service1;
    head->part2Link = &head->service2;
    ASSERT_EQ(owner.list.SaveFile(folder.File("out.lst").c_str(), kListFavorite, FALSE), 1);
    const Bytes saved = ReadFileBytes(folder.File("out.lst"));
    ASSERT_EQ(saved.size(), 28u + 992);
    for (std::size_t offset : {768u, 984u, 988u}) {
        // Record offsets start after the 28 bytes of header and count, so the link at 768 sits at
        // byte 796 of the file.
        EXPECT_EQ(Bytes(saved.begin() + 28 + offset, saved.begin() + 28 + offset + 4), Bytes(4, 0))
            << offset;
    }
}

TEST(ProgramListFileTest, LoadWithKeepAppendsAfterTheRecordsAlreadyThere) {
    TempFolder folder;
    WriteFileBytes(folder.File("c.lst"),
                   FlatFile("QVPGLIST VERSION3.0  DCT", 2, {FixtureRecord(kA), FixtureRecord(kB)}));
    ListOwner owner;
    const ChannelRecord kept = MakeRecord(9, "Kept");
    owner.list.Append(&kept);
    // The result counts the records loaded, 2, not the length of the chain, which is now 3 with
    // channel numbers 9, 1 and 2.
    EXPECT_EQ(owner.list.LoadFile(folder.File("c.lst").c_str(), TRUE, kListCable), 2);
    const std::vector<ChannelRecord*> chain = Chain(owner.list.GetHead());
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0]->channelNumber, 9u);
    EXPECT_EQ(chain[2]->channelNumber, 2u);

    // Without keep the load replaces the chain, so the pointers collected above must not be used
    // after this.
    EXPECT_EQ(owner.list.LoadFile(folder.File("c.lst").c_str(), FALSE, kListCable), 2);
    EXPECT_EQ(Chain(owner.list.GetHead()).size(), 2u);
}

TEST(ProgramListFileTest, ASaveThatStopsMidwayLeavesTheOldFile) {
    TempFolder folder;
    const std::string path = folder.File("Cable.lst");
    const Bytes old = FlatFile("QVPGLIST VERSION3.0  DCT", 1, {FixtureRecord(kA)});
    WriteFileBytes(path, old);

    for (ProgramListWriter::Mode mode :
         {ProgramListWriter::Mode::Create, ProgramListWriter::Mode::Append}) {
        // Held by pointer so that the writer can be destroyed at a chosen moment, before the
        // folder is inspected.
        auto writer = std::make_unique<ProgramListWriter>();
        ASSERT_TRUE(writer->Begin(path.c_str(), mode));
        ASSERT_TRUE(writer->WriteHeader(kListCable));
        ASSERT_TRUE(writer->WriteCount(2));
        const ChannelRecord record = MakeRecord(5, "Half");
        ASSERT_TRUE(writer->WriteRecord(record));
        // The writer goes away after one of the two announced records. Its destructor has to
        // discard the partial output, so the old bytes stay and no extra file remains in the
        // folder.
        writer.reset();
        EXPECT_EQ(ReadFileBytes(path), old);
        EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"Cable.lst"});
    }
}

TEST(ProgramListFileTest, ASaveThatCannotReplaceTheFileFailsAndLeavesIt) {
    TempFolder folder;
    const std::string path = folder.File("Cable.lst");
    const Bytes old = FlatFile("QVPGLIST VERSION3.0  DCT", 1, {FixtureRecord(kA)});
    WriteFileBytes(path, old);

    // Another reader holds the file without letting it be replaced.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ListOwner owner;
    const ChannelRecord a = MakeRecord(1, "A");
    const ChannelRecord b = MakeRecord(2, "B");
    owner.list.Append(&a);
    owner.list.Append(&b);
    // Creating and appending both have to report 0, and the name check further down shows that
    // neither leaves a working file behind.
    EXPECT_EQ(owner.list.SaveFile(path.c_str(), kListCable, FALSE), 0);
    EXPECT_EQ(owner.list.SaveFile(path.c_str(), kListSatellite, TRUE), 0);
    CloseHandle(held);

    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"Cable.lst"});
    // The folder in this path does not exist, so the save reports failure.
    EXPECT_EQ(owner.list.SaveFile(folder.File("missing\\Cable.lst").c_str(), kListCable, FALSE), 0);
}

// Sets a few fields to distinct values and expects zero in every other byte, so a field written at
// the wrong offset shows up as well as one left out.
TEST(ProgramListFileTest, EncodingPlacesNamedFieldsAtTheirOffsets) {
    ChannelRecord record{};
    std::strcpy(record.label, "L");
    record.channelNumber = 0x01020304;
    record.tuning.frequency = -2;
    record.tuning.satModulation = 23;
    record.service1.audioPids[4] = 0x1FFF;
    record.service1.scrambled = 1;
    std::strcpy(record.service1.provider, "P");
    record.service2.serviceId = 0x2A;
    record.service2.conditionalAccess = 1;
    record.service2.filterData4[107] = 0xEE;
    Bytes encoded(992);
    ProgramListFile::EncodeRecord(record, encoded.data());

    Bytes expected(992, 0);
    expected[0] = 'L';
    PutU32(expected, 64, 0x01020304);
    // The negative frequency is stored in two's complement, so -2 becomes 0xFFFFFFFE.
    PutU32(expected, 112, 0xFFFFFFFE);
    PutU32(expected, 144, 23);
    PutU32(expected, 200, 0x1FFF);
    expected[252] = 1;
    expected[509] = 'P';
    PutU32(expected, 840, 0x2A);
    expected[868] = 1;
    // The last element set sits directly before the link at offset 984, so an encoder running one
    // byte too far would disturb that link.
    expected[983] = 0xEE;
    EXPECT_EQ(encoded, expected);

    ChannelRecord decoded;
    // Fills the target with a nonzero pattern so that anything DecodeRecord fails to set, next
    // included, is not mistaken for a decoded zero.
    std::memset(&decoded, 0x5A, sizeof decoded);
    ProgramListFile::DecodeRecord(encoded.data(), decoded);
    EXPECT_TRUE(RecordMatches(decoded, encoded));
    EXPECT_EQ(decoded.next, nullptr);
}
