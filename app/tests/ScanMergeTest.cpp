/*
 * Builds record lists in memory, runs the scanmerge functions on them and compares what is left
 * with plain value lists. The helpers chain programs into records, groups and satellite nodes;
 * Contents and NodeContents flatten the result again for comparison. A found list is handed over
 * to the merge, so the tests release only the stored list afterwards. The counter passed along
 * holds the highest number given out so far, and new programs count up from it. The fixture at the
 * end runs the same merges between loading and saving list files and compares the written bytes.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ChannelListFiles.h"
#include "app/ScanMerge.h"
#include "device/ProgramListFile.h"
#include "device/tests/TestFiles.h"

namespace {

using lumarq::test::JoinPath;

// A program: number, name, frequency and audio PID (the PID tells programs
// of one transponder apart).
struct Program {
    uint32_t number;
    const char* name;
    int32_t frequency;
    int32_t audioPid;
};

// MakeRecord is given no audio PID, so it is set here. The name goes into service2 as well,
// because Contents expects both name fields to agree.
ChannelRecord* NewRecord(const Program& program) {
    ChannelRecord* record = new ChannelRecord(MakeRecord(program.number, program.name, program.frequency));
    record->service1.audioPids[0] = program.audioPid;
    std::strncpy(record->service2.nameCopy, program.name, sizeof record->service2.nameCopy - 1);
    return record;
}

// Keeps the given order by holding a pointer to the link to fill next, first head and then each
// record's next. An empty list gives nullptr, which the merge functions take as "no programs". The
// caller owns the chain.
ChannelRecord* Chain(std::initializer_list<Program> programs) {
    ChannelRecord* head = nullptr;
    ChannelRecord** link = &head;
    for (const Program& program : programs) {
        *link = NewRecord(program);
        link = &(*link)->next;
    }
    return head;
}

// The fields a merge result is judged by. The audio PID is left out, so a match by PID shows only
// through the number or name a record ends up with.
struct Seen {
    uint32_t number;
    std::string name;
    int32_t frequency;
    bool operator==(const Seen& other) const {
        return number == other.number && name == other.name && frequency == other.frequency;
    }
};

// GoogleTest finds this function by argument-dependent lookup and uses it to show readable records
// when a comparison fails.
void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "{" << seen.number << ", \"" << seen.name << "\", " << seen.frequency << "}";
}

// Flattens a chain without changing it, and checks on the way that each record's two name fields
// agree. EXPECT does not stop the walk, so one bad copy still leaves a full list to compare.
std::vector<Seen> Contents(const ChannelRecord* list) {
    std::vector<Seen> seen;
    for (; list; list = list->next) {
        EXPECT_STREQ(list->service1.programName, list->service2.nameCopy) << "the name copy follows the name";
        seen.push_back({list->channelNumber, list->service1.programName, list->tuning.frequency});
    }
    return seen;
}

// The count is taken from the finished chain, so it matches the chain's length. The symbol rate is
// the same for all groups, which leaves the frequency to tell them apart in these tests.
TransponderGroup* Group(int32_t frequency, std::initializer_list<Program> programs) {
    TransponderGroup* group = new TransponderGroup{};
    group->frequency = frequency;
    group->symbolRate = 27500;
    group->records = Chain(programs);
    for (const ChannelRecord* record = group->records; record; record = record->next)
        ++group->count;
    return group;
}

// Links the groups in the given order. The node takes them over, so one FreeSatelliteNodes call on
// the first node ends the life of the whole structure.
SatelliteListNode* Node(const char* key, std::initializer_list<TransponderGroup*> groups) {
    SatelliteListNode* node = new SatelliteListNode;
    node->listName = key;
    TransponderGroup** link = &node->groups;
    for (TransponderGroup* group : groups) {
        *link = group;
        link = &group->next;
    }
    return node;
}

// Every record of a satellite node, group after group; -1 marks a group's end.
std::vector<Seen> NodeContents(const SatelliteListNode* node) {
    std::vector<Seen> seen;
    for (const TransponderGroup* group = node->groups; group; group = group->next) {
        for (const Seen& record : Contents(group->records))
            seen.push_back(record);
        // The marker makes group borders part of the comparison: the same records spread
        // differently over the groups would not compare equal.
        seen.push_back({0, "-", -1});
    }
    return seen;
}

TEST(ScanMergeNamingTest, NamelessProgramsAreNamedByTheirNewNumber) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Blanks before the text and its letter case are ignored, but one blank after "No Name" makes
    // it a real name here. The cable rescan below differs: there " no name " still counts as
    // nameless.
    const Case cases[] = {
        {"", "TV 17"},          {"   ", "TV 17"},        {"No Name", "TV 17"},
        {"  nO nAME", "TV 17"}, {"No Name ", "No Name "}, {"News", "News"},
        {"No Names", "No Names"},
    };
    for (const Case& c : cases) {
        ChannelRecord record = MakeRecord(3, c.name);
        std::strcpy(record.service2.nameCopy, c.name);
        // The counter is raised before it is used, so 16 gives the record number 17, replacing its
        // 3. A program that keeps its own name uses up a number too.
        uint32_t counter = 16;
        scanmerge::NameNewProgram(record, counter);
        EXPECT_EQ(17u, counter) << c.name;
        EXPECT_EQ(17u, record.channelNumber) << c.name;
        EXPECT_STREQ(c.expected, record.service1.programName) << "'" << c.name << "'";
        EXPECT_STREQ(c.expected, record.service2.nameCopy) << "'" << c.name << "'";
    }
    // A full name field without terminator is a name.
    ChannelRecord full = MakeRecord(3, "");
    // Fills the field to its last byte, so a string function without a length limit would read
    // past it. The 'A' still standing at index 255 shows that neither a new name nor a terminator
    // was written.
    std::memset(full.service1.programName, 'A', sizeof full.service1.programName);
    uint32_t counter = 0;
    scanmerge::NameNewProgram(full, counter);
    EXPECT_EQ('A', full.service1.programName[255]);
}

// The maximum runs over all groups of a satellite and both other lists: 55 comes from the
// terrestrial chain, and without it 40 from the first group wins over 7 and 12. With no lists the
// result is 0, so numbering would begin at 1.
TEST(ScanMergeNamingTest, HighestNumberSpansTheDigitalLists) {
    SatelliteListNode* satellites = Node("0192", {Group(11778, {{40, "A", 11778, 1}}), Group(12110, {{7, "B", 12110, 2}})});
    ChannelRecord* cable = Chain({{12, "C", 330000, 1}});
    ChannelRecord* terrestrial = Chain({{55, "T", 650000, 1}, {3, "U", 650000, 2}});
    EXPECT_EQ(55u, scanmerge::HighestProgramNumber(satellites, cable, terrestrial));
    EXPECT_EQ(40u, scanmerge::HighestProgramNumber(satellites, cable, nullptr));
    EXPECT_EQ(0u, scanmerge::HighestProgramNumber(nullptr, nullptr, nullptr));
    FreeSatelliteNodes(satellites);
    FreeProgramList(cable);
    FreeProgramList(terrestrial);
}

// The stored list starts as nullptr and is set through the reference. From 16 the counter gives 17
// and 18; only the nameless program takes its number as its name, "Arte" keeps its own.
TEST(ScanMergeSatelliteTest, FirstScanNumbersAndNamesEveryProgram) {
    SatelliteListNode* lists = nullptr;
    uint32_t counter = 16;
    ASSERT_EQ(1, scanmerge::MergeSatelliteList(
                     lists, Node("0192", {Group(11778, {{0, "No Name", 11778, 1}, {0, "Arte", 11778, 2}})}), counter));
    ASSERT_NE(nullptr, lists);
    EXPECT_EQ((std::vector<Seen>{{17, "TV 17", 11778}, {18, "Arte", 11778}, {0, "-", -1}}), NodeContents(lists));
    // Another satellite goes after it, named the same way.
    ASSERT_EQ(1, scanmerge::MergeSatelliteList(lists, Node("0130", {Group(10992, {{0, " ", 10992, 1}})}), counter));
    ASSERT_NE(nullptr, lists->next);
    EXPECT_EQ((std::vector<Seen>{{19, "TV 19", 10992}, {0, "-", -1}}), NodeContents(lists->next));
    EXPECT_EQ(nullptr, lists->next->next);
    FreeSatelliteNodes(lists);
}

TEST(ScanMergeSatelliteTest, RescanKeepsNumbersReplacesTranspondersAndAppendsNewOnes) {
    SatelliteListNode* lists = Node("0192", {Group(11778, {{5, "Old A", 11778, 1}, {6, "Old B", 11778, 2}}),
                                             Group(12110, {{7, "Kept", 12110, 1}})});
    // Matches the highest number stored above, so the first new program gets 8 and collides with
    // none.
    uint32_t counter = 7;
    // The key's letter case does not matter; the stored transponder 11778
    // comes back with a changed name, a lost and a new program; 12603 is new.
    SatelliteListNode* found = Node("0192", {Group(11778, {{0, "New B", 11778, 2}, {0, "No Name", 11778, 3}}),
                                             Group(12603, {{0, "", 12603, 1}}),
                                             Group(12603, {{0, "Again", 12603, 1}})});
    // The digits given to Node have no letter case, so both keys are replaced by ones that differ
    // in nothing else. If they did not match, the result would become a second satellite node,
    // which the check of lists->next rules out.
    found->listName = "SAT1";
    lists->listName = "sat1";
    ASSERT_EQ(1, scanmerge::MergeSatelliteList(lists, found, counter));
    // The second 12603 group matches the first, now stored, and takes its
    // numbers; scanned names stay, even "No Name".
    EXPECT_EQ((std::vector<Seen>{{6, "New B", 11778},
                                 {8, "No Name", 11778},
                                 {0, "-", -1},
                                 {7, "Kept", 12110},
                                 {0, "-", -1},
                                 {9, "Again", 12603},
                                 {0, "-", -1}}),
              NodeContents(lists));
    EXPECT_EQ(nullptr, lists->next);
    // Only two numbers were drawn, 8 for PID 3 and 9 for the first 12603 group. "New B" took over
    // 6 through PID 2, and "Again" took over the 9 just given.
    EXPECT_EQ(9u, counter);
    FreeSatelliteNodes(lists);
}

// A satellite that is stored but has no groups still counts as known: the result is neither put
// into it nor added as a second node, the return value is 0 and no number is used. A null result
// also returns 0.
TEST(ScanMergeSatelliteTest, StoredSatelliteWithoutGroupsMergesNothing) {
    SatelliteListNode* lists = Node("0192", {});
    uint32_t counter = 3;
    EXPECT_EQ(0, scanmerge::MergeSatelliteList(lists, Node("0192", {Group(11778, {{0, "A", 11778, 1}})}), counter));
    EXPECT_EQ(nullptr, lists->groups);
    EXPECT_EQ(nullptr, lists->next);
    EXPECT_EQ(3u, counter);
    EXPECT_EQ(0, scanmerge::MergeSatelliteList(lists, nullptr, counter));
    FreeSatelliteNodes(lists);
}

// Each node of the result is merged against the list as the earlier ones left it. The first
// matches group 11778 and keeps number 5, the second adds group 12110 to the same satellite with
// 6, and the third becomes a new satellite with 7.
TEST(ScanMergeSatelliteTest, EveryNodeOfAResultIsMerged) {
    SatelliteListNode* lists = Node("0192", {Group(11778, {{5, "A", 11778, 1}})});
    uint32_t counter = 5;
    SatelliteListNode* result = Node("0192", {Group(11778, {{0, "A", 11778, 1}})});
    result->next = Node("0192", {Group(12110, {{0, "B", 12110, 1}})});
    result->next->next = Node("0282", {Group(10714, {{0, "C", 10714, 1}})});
    EXPECT_EQ(1, scanmerge::MergeSatelliteNodes(lists, result, counter));
    EXPECT_EQ((std::vector<Seen>{{5, "A", 11778}, {0, "-", -1}, {6, "B", 12110}, {0, "-", -1}}),
              NodeContents(lists));
    ASSERT_NE(nullptr, lists->next);
    EXPECT_EQ((std::vector<Seen>{{7, "C", 10714}, {0, "-", -1}}), NodeContents(lists->next));
    // The three result nodes were linked to each other. Only one may show up behind the stored
    // node, so the old links must not bring the merged ones along.
    EXPECT_EQ(nullptr, lists->next->next);
    FreeSatelliteNodes(lists);
}

// Cable records are matched by frequency and audio PID anywhere in the list. A match keeps the
// stored place and number and takes the found name unless that is empty or a placeholder.
TEST(ScanMergeCableTest, RescanKeepsStoredNumbersAndNamesWhereverTheyStand) {
    struct Case {
        const char* what;
        // The arrays behind these lists live as long as the cases, because brace initialisation of
        // an aggregate extends their lifetime. A constructor taking the lists would leave them
        // dangling.
        std::initializer_list<Program> stored;
        std::initializer_list<Program> found;
        std::vector<Seen> expected;
        uint32_t counterAfter;
    };
    // In the second case Film is found first but stays second with number 9, and no number is
    // drawn, so the counter remains 20. In the last case the first copy takes over the stored
    // record with number 4; the second finds no partner left and is appended as 21.
    const Case cases[] = {
        {"first scan",
         {},
         {{0, "No Name", 330000, 1}, {0, "Das Erste", 330000, 2}},
         {{21, "TV 21", 330000}, {22, "Das Erste", 330000}},
         22},
        {"a nameless comeback keeps the stored name and number",
         {{4, "Sport", 330000, 1}, {9, "Film", 330000, 2}},
         {{0, " no name ", 330000, 2}, {0, "Sport 2", 330000, 1}},
         {{4, "Sport 2", 330000}, {9, "Film", 330000}},
         20},
        {"a program behind another frequency is still found",
         {{4, "Sport", 330000, 1}, {9, "Film", 346000, 1}, {11, "Kids", 330000, 2}},
         {{0, "", 330000, 2}, {0, "Film HD", 346000, 1}},
         {{4, "Sport", 330000}, {9, "Film HD", 346000}, {11, "Kids", 330000}},
         20},
        {"new programs are appended",
         {{4, "Sport", 330000, 1}},
         {{0, "", 354000, 1}, {0, "Kids", 330000, 7}},
         {{4, "Sport", 330000}, {21, "TV 21", 354000}, {22, "Kids", 330000}},
         22},
        {"a program found twice keeps its first copy",
         {{4, "Sport", 330000, 1}},
         {{0, "Sport", 330000, 1}, {0, "Sport", 330000, 1}},
         {{4, "Sport", 330000}, {21, "Sport", 330000}},
         21},
    };
    for (const Case& c : cases) {
        ChannelRecord* list = Chain(c.stored);
        // Higher than every number in the cases, the largest being 11, so any record numbered from
        // 21 on is recognisably new.
        uint32_t counter = 20;
        EXPECT_EQ(1, scanmerge::MergeCableList(list, Chain(c.found), counter)) << c.what;
        EXPECT_EQ(c.expected, Contents(list)) << c.what;
        EXPECT_EQ(c.counterAfter, counter) << c.what;
        FreeProgramList(list);
    }
    // A null result returns 0 and must leave the stored list as it was.
    ChannelRecord* list = Chain({{4, "Sport", 330000, 1}});
    uint32_t counter = 20;
    EXPECT_EQ(0, scanmerge::MergeCableList(list, nullptr, counter));
    EXPECT_EQ((std::vector<Seen>{{4, "Sport", 330000}}), Contents(list));
    FreeProgramList(list);
}

// Unlike cable, this merge drops every stored record on a frequency that was found again, then
// appends the found records. So A2 on 506000 disappears though only A1 came back, and A1 gets 6
// instead of its old 1. The records on 522000 keep their numbers and order and move to the front.
TEST(ScanMergeTerrestrialTest, RescannedFrequenciesAreReplacedWithFreshNumbers) {
    ChannelRecord* list = Chain({{1, "A1", 506000, 1}, {2, "K1", 522000, 1}, {3, "B1", 650000, 1},
                                 {4, "A2", 506000, 2}, {5, "K2", 522000, 2}});
    uint32_t counter = 5;
    ASSERT_EQ(1, scanmerge::MergeTerrestrialList(
                     list, Chain({{0, "A1", 506000, 1}, {0, "No Name", 650000, 1}, {0, "New", 650000, 3}}), counter));
    EXPECT_EQ((std::vector<Seen>{{2, "K1", 522000},
                                 {5, "K2", 522000},
                                 {6, "A1", 506000},
                                 {7, "TV 7", 650000},
                                 {8, "New", 650000}}),
              Contents(list));
    // Nothing left of the stored list: the found one becomes the list.
    ASSERT_EQ(1, scanmerge::MergeTerrestrialList(list, Chain({{0, "X", 522000, 1}, {0, "Y", 506000, 1},
                                                              {0, "Z", 650000, 1}}),
                                                 counter));
    // The three found frequencies cover all stored ones, so the list is empty before the found
    // records are attached. The counter goes on from 8, giving 9 to 11.
    EXPECT_EQ((std::vector<Seen>{{9, "X", 522000}, {10, "Y", 506000}, {11, "Z", 650000}}), Contents(list));
    EXPECT_EQ(0, scanmerge::MergeTerrestrialList(list, nullptr, counter));
    FreeProgramList(list);
}

// The order is satellite nodes from first to last, then cable, then terrestrial, with the numbers
// kept. The sources are released separately at the end, so a record shared with the favorites
// would be freed twice.
TEST(ScanMergeFavoriteTest, FavoritesAreCopiesOfSatelliteCableAndTerrestrialInOrder) {
    SatelliteListNode* satellites = Node("0192", {Group(11778, {{1, "S1", 11778, 1}, {2, "S2", 11778, 2}})});
    satellites->next = Node("0130", {Group(10992, {{3, "S3", 10992, 1}})});
    ChannelRecord* cable = Chain({{4, "C1", 330000, 1}});
    ChannelRecord* terrestrial = Chain({{5, "T1", 506000, 1}});
    ChannelRecord* favorites = scanmerge::BuildFavoriteList(satellites, cable, terrestrial);
    EXPECT_EQ((std::vector<Seen>{{1, "S1", 11778}, {2, "S2", 11778}, {3, "S3", 10992}, {4, "C1", 330000},
                                 {5, "T1", 506000}}),
              Contents(favorites));
    for (const ChannelRecord* record = favorites; record; record = record->next) {
        // The cable and terrestrial chains hold one record each, so comparing with their heads
        // covers them completely.
        EXPECT_NE(cable, record);
        EXPECT_NE(terrestrial, record);
    }
    FreeProgramList(favorites);
    EXPECT_EQ(nullptr, scanmerge::BuildFavoriteList(nullptr, nullptr, nullptr));
    FreeSatelliteNodes(satellites);
    FreeProgramList(cable);
    FreeProgramList(terrestrial);
}

// Tallies add up over several calls. The first call finds one program with a video PID and two
// without; the second stops after the head and raises only tv to 2. A count of 0 or a null list
// adds nothing.
TEST(ScanMergeCountTest, VideoPidMakesTvAndTheCountBoundsTheWalk) {
    ChannelRecord* chain = Chain({{0, "A", 1, 1}, {0, "B", 1, 2}, {0, "C", 1, 3}});
    chain->service1.videoPid = 0x100;
    scanmerge::ProgramTally tally;
    scanmerge::CountFoundPrograms(chain, 3, tally);
    EXPECT_EQ(1, tally.tv);
    EXPECT_EQ(2, tally.radio);
    scanmerge::CountFoundPrograms(chain, 1, tally);
    scanmerge::CountFoundPrograms(chain, 0, tally);
    scanmerge::CountFoundPrograms(nullptr, 5, tally);
    EXPECT_EQ(2, tally.tv);
    EXPECT_EQ(2, tally.radio);
    FreeProgramList(chain);
}

// The channel counts from 1, so channel 3 reads table[2], 62250, into lof1. For 0, negative
// channels and 4, which is past the three entries, lof1 keeps the block's -7.
TEST(ScanMergeAnalogTest, AnalogRecordTakesTheTableEntryOfItsChannelWhenThereIsOne) {
    const int32_t table[] = {48250, 55250, 62250};
    ScanTuneBlock block{};
    block.lof1 = -7;
    block.frequency = 123;
    ChannelRecord found{};
    found.deviceSlot = 2;
    found.tunerInput = 1;
    struct Case {
        int channel;
        int32_t word2;
    };
    const Case cases[] = {{1, 48250}, {3, 62250}, {4, -7}, {0, -7}, {-5, -7}};
    for (const Case& c : cases) {
        ChannelRecord* record = scanmerge::MakeAnalogScanRecord(c.channel, block, found, table, 3);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.word2, record->tuning.lof1) << c.channel;
        EXPECT_EQ(123, record->tuning.frequency);
        EXPECT_EQ(4u, record->sourceType);
        // Channel -5 is stored modulo 2^32, as 4294967291, while the names are made from the
        // signed value and read "TV -5" and "Provider-5".
        EXPECT_EQ(static_cast<uint32_t>(c.channel), record->channelNumber);
        EXPECT_EQ(static_cast<uint32_t>(c.channel), record->service1.inputCode);
        EXPECT_EQ("TV " + std::to_string(c.channel), record->service1.programName);
        EXPECT_EQ("Provider" + std::to_string(c.channel), record->service1.provider);
        EXPECT_STREQ(record->service1.programName, record->service2.nameCopy);
        EXPECT_EQ(1, record->service1.videoPid);
        EXPECT_EQ(1, record->service2.streamKind);
        EXPECT_EQ(2u, record->deviceSlot);
        EXPECT_EQ(1u, record->tunerInput);
        EXPECT_EQ(nullptr, record->next);
        delete record;
    }
    // A null table with a count of 0 is allowed and leaves lof1 as the block has it, even for a
    // channel number that would fit a table.
    ChannelRecord* record = scanmerge::MakeAnalogScanRecord(2, block, found, nullptr, 0);
    EXPECT_EQ(-7, record->tuning.lof1);
    delete record;
}

// The merged list as the list files write it: stored records keep every
// byte the merge does not own, found ones are written as they came.
class ScanMergeSavedListTest : public ::testing::Test {
protected:
    ScanMergeSavedListTest() {
        std::filesystem::create_directories(JoinPath(folder_.Path(), "List"));
        std::filesystem::create_directories(JoinPath(folder_.Path(), "Favorite List"));
    }
    std::string File(const char* name) const { return JoinPath(JoinPath(folder_.Path(), "List"), name); }

    // Header, record count, then the records without gaps. Input files and expected files come
    // from this one builder, so a comparison covers the header and the count along with the
    // records.
    static Bytes ListFile(const char* header, const std::vector<Bytes>& records) {
        Bytes all = HeaderBytes(header);
        Append(all, CountBytes(static_cast<uint32_t>(records.size())));
        for (const Bytes& record : records)
            Append(all, record);
        return all;
    }
    // Records read from a file, as the list store reads them on every build.
    ChannelRecord* FromBytes(const Bytes& bytes, DWORD kind, const char* header, const char* name) {
        // A second folder is used because the file name is the same as that of the list under
        // test, which would otherwise be overwritten.
        const std::string scratch = JoinPath(scratch_.Path(), "List");
        std::filesystem::create_directories(scratch);
        // One record per file, so the loaded list has a single entry. A test that needs more links
        // the results through next itself.
        WriteFileBytes(JoinPath(scratch, name), ListFile(header, {bytes}));
        return ChannelListFiles(&store_, CString(scratch_.Path().c_str()), CString()).Load(kind, false);
    }
    // The fixture record as the merge leaves it: number and name changed.
    static Bytes Renamed(Bytes bytes, uint32_t number, const char* name) {
        // The number lies at offset 64, the name in 256 bytes from 253 and its copy in 60 bytes
        // from 780. Both name fields are cleared first, since leftovers of a longer name would
        // break a byte comparison. A null name changes only the number, for programs that came
        // with a name.
        PutU32(bytes, 64, number);
        if (name) {
            std::memset(bytes.data() + 253, 0, 256);
            PutText(bytes, 253, name);
            std::memset(bytes.data() + 780, 0, 60);
            PutText(bytes, 780, name);
        }
        return bytes;
    }

    TempFolder folder_;
    TempFolder scratch_;
    CChannelList store_;
};

TEST_F(ScanMergeSavedListTest, MergedCableListIsSavedByteForByte) {
    const Bytes sport = FixtureRecord({4, "Sport", 330000, 6900, 256});
    const Bytes film = FixtureRecord({9, "Film", 346000, 6900, 256});
    WriteFileBytes(File("Cable.lst"), ListFile("QVPGLIST VERSION3.0  DCT", {sport, film}));
    const ChannelListFiles files(&store_, CString(folder_.Path().c_str()), CString());
    ChannelRecord* list = files.Load(kListCable, false);
    ASSERT_NE(nullptr, list);

    // Film comes back nameless, one new program is found.
    Bytes filmAgain = FixtureRecord({9, "Film", 346000, 6900, 256});
    // Makes the record look freshly scanned: no number and a placeholder name, but the same
    // frequency and PID, so it still matches the stored Film.
    PutU32(filmAgain, 64, 0);
    std::memset(filmAgain.data() + 253, 0, 256);
    PutText(filmAgain, 253, "No Name");
    const Bytes fresh = FixtureRecord({33, "", 354000, 6900, 256});
    ChannelRecord* found = FromBytes(filmAgain, kListCable, "QVPGLIST VERSION3.0  DCT", "Cable.lst");
    ASSERT_NE(nullptr, found);
    found->next = FromBytes(fresh, kListCable, "QVPGLIST VERSION3.0  DCT", "Cable.lst");
    uint32_t counter = 9;
    ASSERT_EQ(1, scanmerge::MergeCableList(list, found, counter));
    ASSERT_TRUE(files.Save(list, kListCable));

    // The saved record is the found one with the stored number and name put in. The name is copied
    // as the whole 256-byte field of the stored record, and the shorter copy at 780 is rewritten
    // to match.
    Bytes filmExpected = filmAgain;
    PutU32(filmExpected, 64, 9);
    std::memset(filmExpected.data() + 253, 0, 256);
    std::memcpy(filmExpected.data() + 253, film.data() + 253, 256);
    std::memset(filmExpected.data() + 780, 0, 60);
    PutText(filmExpected, 780, "Film");
    // Sport was not found again and stays unchanged to the byte. The new program arrived with
    // number 33 but gets 10, the next after 9, and "TV 10" for its empty name.
    EXPECT_EQ(ListFile("QVPGLIST VERSION3.0  DCT", {sport, filmExpected, Renamed(fresh, 10, "TV 10")}),
              ReadFileBytes(File("Cable.lst")));
    FreeProgramList(list);
}

TEST_F(ScanMergeSavedListTest, MergedTerrestrialListAndItsFavoritesAreSavedByteForByte) {
    const Bytes kept = FixtureRecord({2, "Kept", 522000, 8, 0});
    const Bytes dropped = FixtureRecord({3, "Dropped", 650000, 8, 0});
    WriteFileBytes(File("Terrestrial.lst"), ListFile("QVPGLIST VERSION3.0  DTT", {kept, dropped}));
    const ChannelListFiles files(&store_, CString(folder_.Path().c_str()), CString());
    ChannelRecord* list = files.Load(kListTerrestrial, false);
    ASSERT_NE(nullptr, list);
    const Bytes fresh = FixtureRecord({0, "Fresh", 650000, 8, 0});
    uint32_t counter = 3;
    ChannelRecord* found = FromBytes(fresh, kListTerrestrial, "QVPGLIST VERSION3.0  DTT", "Terrestrial.lst");
    ASSERT_NE(nullptr, found);
    ASSERT_EQ(1, scanmerge::MergeTerrestrialList(list, found, counter));
    ASSERT_TRUE(files.Save(list, kListTerrestrial));
    // Dropped shares 650000 with Fresh and is gone. Fresh has a name, so only its number changes,
    // from 0 to 4.
    EXPECT_EQ(ListFile("QVPGLIST VERSION3.0  DTT", {kept, Renamed(fresh, 4, nullptr)}),
              ReadFileBytes(File("Terrestrial.lst")));

    // The favorites hold the same records in the same order, so their file differs from the
    // terrestrial one only in its header.
    ChannelRecord* favorites = scanmerge::BuildFavoriteList(nullptr, nullptr, list);
    ASSERT_TRUE(files.Save(favorites, kListFavorite));
    EXPECT_EQ(ListFile("QVPGLIST VERSION3.0  ALL", {kept, Renamed(fresh, 4, nullptr)}),
              ReadFileBytes(JoinPath(JoinPath(folder_.Path(), "Favorite List"), "MyFavorite.lst")));
    FreeProgramList(favorites);
    FreeProgramList(list);
}

}  // namespace
