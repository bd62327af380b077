/*
 * List files are built byte by byte in temporary folders, loaded and saved through
 * ChannelListFiles, and compared as records and as raw bytes. ListFile, Joined and the fixture
 * records make the input, ListFolder places it, and Records, NodeNames and GroupSizes flatten the
 * loaded chains for comparison. Loaded chains belong to the test, which frees them with
 * FreeProgramList or FreeSatelliteNodes. The last test needs no files: it checks the analogue
 * index and the transponder comparison on chains and groups in memory.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ChannelListFiles.h"
#include "device/ProgramListFile.h"
#include "device/tests/TestFiles.h"

namespace {

using lumarq::test::JoinPath;

// Alpha and Beta share the three values after the name and Gamma differs in all of them, so the
// satellite tests put the first two in one group and Gamma in another.
const Bytes kAlpha = FixtureRecord({7, "Alpha", 11778, 27500, 0});
const Bytes kBeta = FixtureRecord({8, "Beta", 11778, 27500, 0});
const Bytes kGamma = FixtureRecord({9, "Gamma", 12110, 22000, 1});

// These headers differ in their last three letters alone, so a file with the wrong one shows that
// the whole header counts.
constexpr const char* kDst = "QVPGLIST VERSION3.0  DST";
constexpr const char* kDct = "QVPGLIST VERSION3.0  DCT";
constexpr const char* kDtt = "QVPGLIST VERSION3.0  DTT";

// Needed for satellite files, where further blocks of count and records follow the first without a
// header of their own.
Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        Append(all, part);
    }
    return all;
}

// The layout is header, 32-bit count, records. The count is taken from the records given, so a
// file that promises more than it holds has to be made by cutting bytes off the result.
Bytes ListFile(const char* header, std::initializer_list<Bytes> records) {
    Bytes all = Joined({HeaderBytes(header), CountBytes(static_cast<uint32_t>(records.size()))});
    for (const Bytes& record : records) {
        Append(all, record);
    }
    return all;
}

// The pointers are borrowed from the chain and are dangling once it is freed. A null list gives an
// empty vector, which lets the tests count a failed load as 0 records.
std::vector<const ChannelRecord*> Records(const ChannelRecord* list) {
    std::vector<const ChannelRecord*> records;
    for (; list; list = list->next) {
        records.push_back(list);
    }
    return records;
}

// A program folder with its "List" and "Favorite List" folders.
class ListFolder {
public:
    // Both subfolders are there from the start, so a save in these tests does not have to create
    // one.
    ListFolder() {
        std::filesystem::create_directories(JoinPath(folder_.Path(), "List"));
        std::filesystem::create_directories(JoinPath(folder_.Path(), "Favorite List"));
    }
    CString Path() const { return CString(folder_.Path().c_str()); }
    // relative: "List/Cable.lst", or a file of the program folder itself
    std::string File(const std::string& relative) const {
        // Only the first slash splits, which allows for one folder level: "List/Cable.lst" becomes
        // "List" and "Cable.lst", while "CurPlayProFile.txt" stays directly in the program folder.
        const std::size_t slash = relative.find('/');
        if (slash == std::string::npos) {
            return JoinPath(folder_.Path(), relative);
        }
        return JoinPath(JoinPath(folder_.Path(), relative.substr(0, slash)), relative.substr(slash + 1));
    }
    void Put(const std::string& relative, const Bytes& bytes) const { WriteFileBytes(File(relative), bytes); }
    Bytes Get(const std::string& relative) const { return ReadFileBytes(File(relative)); }
    bool Has(const std::string& relative) const { return std::filesystem::exists(File(relative)); }

private:
    TempFolder folder_;
};

// The favourite flag goes to Load alone; Save finds its file from the kind. A null header is
// handed on to HeaderBytes as it is.
struct KindCase {
    DWORD kind;
    bool favourite;
    const char* file;
    const char* header;
};

// The blanks in the headers matter: the tag is pushed to the right so that each text is 24
// characters long, with three blanks before FM, two before ANA and one before AANA.
const KindCase kKindCases[] = {
    {kListFavorite, true, "Favorite List/MyFavorite.lst", "QVPGLIST VERSION3.0  ALL"},
    {kListCable, false, "List/Cable.lst", kDct},
    {kListTerrestrial, false, "List/Terrestrial.lst", kDtt},
    {kListFm, false, "List/FM.lst", "QVPGLIST VERSION3.0   FM"},
    {kListAnalog, false, "List/Analog.lst", "QVPGLIST VERSION3.0  ANA"},
    {kListFmScan, false, "List/FMScan.lst", nullptr},
    {kListAllAnalog, false, "List/AllAnalog.lst", "QVPGLIST VERSION3.0 AANA"},
};

TEST(ChannelListFilesTest, EachKindLoadsFromItsFileAndSavesTheSameBytes) {
    for (const KindCase& c : kKindCases) {
        ListFolder source;
        // Saving goes to a second, empty folder, so the bytes compared below can't be the fixture
        // that was loaded.
        ListFolder target;
        const Bytes fixture = ListFile(c.header, {kAlpha, kGamma});
        source.Put(c.file, fixture);
        CChannelList store;
        ChannelRecord* list = ChannelListFiles(&store, source.Path(), CString()).Load(c.kind, c.favourite);
        const auto records = Records(list);
        ASSERT_EQ(2u, records.size()) << c.file;
        EXPECT_TRUE(RecordMatches(*records[0], kAlpha)) << c.file;
        EXPECT_TRUE(RecordMatches(*records[1], kGamma)) << c.file;
        EXPECT_EQ(nullptr, store.GetHead()) << "the store keeps no chain";

        EXPECT_TRUE(ChannelListFiles(&store, target.Path(), CString()).Save(list, c.kind)) << c.file;
        EXPECT_EQ(fixture, target.Get(c.file)) << c.file;
        EXPECT_EQ(2u, Records(list).size()) << "the list stays the caller's";
        FreeProgramList(list);
    }
}

// A valid cable file lies in the folder, so the null results come from the missing store or the
// refused kind and not from missing data. The last check shows that the refused saves left that
// file alone.
TEST(ChannelListFilesTest, WithoutStoreOrForAnotherKindNothingIsReadOrWritten) {
    ListFolder folder;
    folder.Put("List/Cable.lst", ListFile(kDct, {kAlpha}));
    CChannelList store;
    EXPECT_EQ(nullptr, ChannelListFiles(nullptr, folder.Path(), CString()).Load(kListCable, false));
    EXPECT_EQ(nullptr, ChannelListFiles(&store, folder.Path(), CString()).Load(kListSatellite, false));
    EXPECT_EQ(nullptr, ChannelListFiles(&store, folder.Path(), CString()).Load(3, false));

    ChannelRecord record = MakeRecord(1, "One");
    EXPECT_FALSE(ChannelListFiles(nullptr, folder.Path(), CString()).Save(&record, kListCable));
    EXPECT_FALSE(ChannelListFiles(&store, folder.Path(), CString()).Save(&record, 3));
    EXPECT_EQ(ListFile(kDct, {kAlpha}), folder.Get("List/Cable.lst"));
}

TEST(ChannelListFilesTest, BadListFilesGiveWhatIsWholeAndStayAsTheyWere) {
    Bytes truncated = ListFile(kDct, {kAlpha, kBeta});
    // A record is longer than 100 bytes, its link alone being at offset 988, so the cut falls
    // inside Beta and leaves Alpha whole.
    truncated.resize(truncated.size() - 100);
    Bytes headerCut = HeaderBytes(kDct);
    // Ten bytes end in the middle of the header text, before any count.
    headerCut.resize(10);
    const struct {
        const char* what;
        bool present;
        Bytes bytes;
        // The number of whole records expected. In the last case the count in the file says 2, but
        // the load keeps the 1 record that is complete.
        std::size_t loaded;
    } cases[] = {
        {"missing", false, {}, 0},
        {"empty", true, {}, 0},
        {"another header", true, ListFile(kDtt, {kAlpha}), 0},
        {"header cut", true, headerCut, 0},
        {"no count", true, HeaderBytes(kDct), 0},
        {"count 0", true, ListFile(kDct, {}), 0},
        {"second record cut", true, truncated, 1},
    };
    for (const auto& c : cases) {
        ListFolder folder;
        if (c.present) {
            folder.Put("List/Cable.lst", c.bytes);
        }
        CChannelList store;
        ChannelRecord* list = ChannelListFiles(&store, folder.Path(), CString()).Load(kListCable, false);
        EXPECT_EQ(c.loaded, Records(list).size()) << c.what;
        FreeProgramList(list);
        // Loading must not create a missing file, nor, as the next check shows, repair or empty a
        // damaged one.
        EXPECT_EQ(c.present, folder.Has("List/Cable.lst")) << c.what;
        if (c.present) {
            EXPECT_EQ(c.bytes, folder.Get("List/Cable.lst")) << c.what;
        }
    }
}

TEST(ChannelListFilesTest, AMissingFileIsReadFromTheSecondFolderAndSavedToTheProgramFolder) {
    ListFolder program;
    ListFolder store2;
    store2.Put("List/Cable.lst", ListFile(kDct, {kBeta}));
    store2.Put("Favorite List/MyFavorite.lst", ListFile("QVPGLIST VERSION3.0  ALL", {kGamma}));
    CChannelList store;

    EXPECT_EQ(nullptr, ChannelListFiles(&store, program.Path(), CString()).Load(kListCable, false))
        << "no second look-up without a second folder";

    // One object serves all the loads and the save below; the two folders it was given decide
    // where it looks.
    const ChannelListFiles files(&store, program.Path(), store2.Path());
    ChannelRecord* cable = files.Load(kListCable, false);
    ASSERT_EQ(1u, Records(cable).size());
    EXPECT_TRUE(RecordMatches(*cable, kBeta));
    ChannelRecord* favourites = files.Load(kListFavorite, true);
    ASSERT_EQ(1u, Records(favourites).size());
    EXPECT_TRUE(RecordMatches(*favourites, kGamma));

    // The list was read from the second folder, yet the save writes the program folder. From then
    // on the program folder has a cable file of its own.
    EXPECT_TRUE(files.Save(cable, kListCable));
    EXPECT_EQ(ListFile(kDct, {kBeta}), program.Get("List/Cable.lst"));
    EXPECT_EQ(ListFile(kDct, {kBeta}), store2.Get("List/Cable.lst"));
    FreeProgramList(cable);
    FreeProgramList(favourites);

    program.Put("List/Cable.lst", ListFile(kDct, {kAlpha}));
    // The same object finds the file just put there, so each load reads the disk again and nothing
    // is kept from the earlier one.
    cable = files.Load(kListCable, false);
    ASSERT_EQ(1u, Records(cable).size());
    EXPECT_TRUE(RecordMatches(*cable, kAlpha)) << "the program folder's own file comes first";
    FreeProgramList(cable);
}

// Gives "listName=displayName" per node, so a list without a display name ends in the equals sign,
// as in "Hot.Bird=". The names are sorted because the order in which a folder lists its files is
// not fixed.
std::vector<std::string> NodeNames(const SatelliteListNode* node) {
    std::vector<std::string> names;
    for (; node; node = node->next) {
        names.push_back(std::string(node->listName.GetString()) + "=" + node->displayName.GetString());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the order of the groups, which is part of what is tested, and checks on the way that each
// stored count agrees with the length of its chain. A mismatch is reported but does not stop the
// test.
std::vector<std::size_t> GroupSizes(const SatelliteListNode* node) {
    std::vector<std::size_t> sizes;
    for (const TransponderGroup* group = node->groups; group; group = group->next) {
        EXPECT_EQ(group->count, Records(group->records).size());
        sizes.push_back(group->count);
    }
    return sizes;
}

// Stands in for the look-up of display names: "Astra" is the one name it knows, and any other list
// gets an empty display name.
CString NameOf(const CString& listName) { return listName == "Astra" ? CString("Astra 19.2E") : CString(); }

// Two of the eight entries may come back. Files of other kinds, a list with count 0, a text file
// with a valid satellite header and a folder whose name ends in .lst must all be passed over.
TEST(ChannelListFilesTest, SatelliteListsAreTheSatelliteFilesWithGroups) {
    ListFolder folder;
    folder.Put("List/Cable.lst", ListFile(kDct, {kAlpha}));
    folder.Put("List/Terrestrial.lst", ListFile(kDtt, {kAlpha}));
    folder.Put("List/FM.lst", ListFile("QVPGLIST VERSION3.0   FM", {kAlpha}));
    // Two groups in one file: the header with count 2, Alpha and Beta, then a bare count 1 and
    // Gamma. This loads as the sizes {2, 1}.
    folder.Put("List/Astra.lst", Joined({ListFile(kDst, {kAlpha, kBeta}), CountBytes(1), kGamma}));
    // The dot inside the name shows that just the last extension is taken off: the list is called
    // "Hot.Bird".
    folder.Put("List/Hot.Bird.lst", ListFile(kDst, {kGamma}));
    folder.Put("List/Empty.lst", ListFile(kDst, {}));
    folder.Put("List/Notes.txt", ListFile(kDst, {kGamma}));
    std::filesystem::create_directories(folder.File("List/Folder.lst"));

    CChannelList store;
    SatelliteListNode* nodes = ChannelListFiles(&store, folder.Path(), CString()).LoadSatellites(NameOf);
    EXPECT_EQ((std::vector<std::string>{"Astra=Astra 19.2E", "Hot.Bird="}), NodeNames(nodes));
    for (const SatelliteListNode* node = nodes; node; node = node->next) {
        // The nodes may come in either order, so the expected sizes are picked by name and not by
        // position.
        const auto expected = node->listName == "Astra" ? std::vector<std::size_t>{2, 1} : std::vector<std::size_t>{1};
        EXPECT_EQ(expected, GroupSizes(node)) << node->listName.GetString();
    }
    EXPECT_EQ(nullptr, store.GetHead());
    FreeSatelliteNodes(nodes);

    EXPECT_EQ(nullptr, ChannelListFiles(nullptr, folder.Path(), CString()).LoadSatellites(NameOf));
}

// Unlike Load, which falls back file by file, the satellite look-up chooses one folder as a whole.
// An empty "List" folder sends it to the second one; a single Cable.lst in the program folder
// keeps it from going there.
TEST(ChannelListFilesTest, SatelliteListsComeFromTheSecondFolderOnlyWhenTheProgramFolderHasNone) {
    ListFolder program;
    ListFolder second;
    second.Put("List/Astra.lst", ListFile(kDst, {kAlpha}));
    CChannelList store;
    SatelliteListNode* nodes = ChannelListFiles(&store, program.Path(), second.Path()).LoadSatellites(NameOf);
    EXPECT_EQ((std::vector<std::string>{"Astra=Astra 19.2E"}), NodeNames(nodes));
    FreeSatelliteNodes(nodes);

    program.Put("List/Cable.lst", ListFile(kDct, {kAlpha}));
    nodes = ChannelListFiles(&store, program.Path(), second.Path()).LoadSatellites(NameOf);
    EXPECT_EQ(nullptr, nodes) << "a program folder with list files decides, even without satellite files";
    FreeSatelliteNodes(nodes);
}

// The local record is reused for each fixture, so Append has to copy it. The list object goes out
// of scope on return, so this also relies on its destructor leaving the records alone; the chain
// then belongs to the caller.
ChannelRecord* Chain(std::initializer_list<const Bytes*> fixtures) {
    CChannelList list;
    for (const Bytes* fixture : fixtures) {
        ChannelRecord record{};
        ProgramListFile::DecodeRecord(fixture->data(), record);
        list.Append(&record);
    }
    return list.GetHead();
}

// The count is worked out from the chain, 0 for a null one, and the three tuning words stay 0. The
// group takes over the records and is released together with its node by FreeSatelliteNodes.
TransponderGroup* Group(ChannelRecord* records, TransponderGroup* next = nullptr) {
    return new TransponderGroup{static_cast<uint32_t>(Records(records).size()), 0, 0, 0, records, next};
}

TEST(ChannelListFilesTest, SavedSatelliteListsHoldTheirNonEmptyGroupsAndLoadBack) {
    ListFolder folder;
    folder.Put("List/Quiet.lst", ListFile(kDst, {kBeta}));
    // The display name comes first in the initialiser and the list name, which names the file,
    // second. Quiet is built first because Astra links to it.
    auto* quiet = new SatelliteListNode{"", "Quiet", Group(nullptr), nullptr};
    auto* astra = new SatelliteListNode{"Astra 19.2E", "Astra",
                                        Group(Chain({&kAlpha, &kBeta}), Group(nullptr, Group(Chain({&kGamma})))),
                                        quiet};
    CChannelList store;
    const ChannelListFiles files(&store, folder.Path(), CString());
    files.SaveSatellites(astra);

    // Astra's groups hold 2, 0 and 1 records. The empty one in the middle leaves no trace, not
    // even a count of 0, so the file reads 2, Alpha, Beta, 1, Gamma.
    EXPECT_EQ(Joined({ListFile(kDst, {kAlpha, kBeta}), CountBytes(1), kGamma}), folder.Get("List/Astra.lst"));
    EXPECT_EQ(ListFile(kDst, {kBeta}), folder.Get("List/Quiet.lst")) << "no group to write: the file stays";
    FreeSatelliteNodes(astra);

    SatelliteListNode* loaded = files.LoadSatellites(NameOf);
    ASSERT_NE(nullptr, loaded);
    // Quiet.lst loads as a node too, and either may come first; with two nodes, the one after a
    // first that is not Astra must be it.
    const SatelliteListNode* again = loaded->listName == "Astra" ? loaded : loaded->next;
    ASSERT_NE(nullptr, again);
    EXPECT_EQ((std::vector<std::size_t>{2, 1}), GroupSizes(again));
    FreeSatelliteNodes(loaded);
}

// Saving a null chain cuts each satellite file down to its header and a count of 0 without
// deleting it. A file is spared for its reserved name, even under a satellite header, for another
// header, or for another extension. XCable.lst shows that a reserved name has to match as a whole,
// and terrestrial.LST that its case makes no difference.
TEST(ChannelListFilesTest, SavingNoSatelliteListsEmptiesOnlyTheSatelliteFiles) {
    ListFolder folder;
    const struct {
        const char* file;
        Bytes bytes;
        bool emptied;
    } cases[] = {
        {"List/Astra.lst", ListFile(kDst, {kAlpha}), true},
        {"List/XCable.lst", ListFile(kDst, {kAlpha}), true},
        {"List/Cable.lst", ListFile(kDst, {kAlpha}), false},
        {"List/MyFavorite.lst", ListFile(kDst, {kAlpha}), false},
        {"List/terrestrial.LST", ListFile(kDst, {kAlpha}), false},
        {"List/Analog.lst", ListFile(kDst, {kAlpha}), false},
        {"List/AllAnalog.lst", ListFile(kDst, {kAlpha}), false},
        {"List/FM.lst", ListFile(kDst, {kAlpha}), false},
        {"List/FMScan.lst", ListFile(nullptr, {kAlpha}), false},
        {"List/Other.lst", ListFile(kDct, {kAlpha}), false},
        {"List/Astra.txt", ListFile(kDst, {kAlpha}), false},
    };
    for (const auto& c : cases) {
        folder.Put(c.file, c.bytes);
    }
    CChannelList store;
    // All the files lie in the folder during this one save, so each case is also tested beside the
    // others.
    ChannelListFiles(&store, folder.Path(), CString()).SaveSatellites(nullptr);
    for (const auto& c : cases) {
        EXPECT_EQ(c.emptied ? ListFile(kDst, {}) : c.bytes, folder.Get(c.file)) << c.file;
    }
}

// Puts a non-zero word where the record holds its link, as a file with a leftover pointer would.
// The record is taken by value, so the shared fixture stays unchanged.
Bytes WithLink(Bytes record) {
    PutU32(record, 988, 0x12345678);
    return record;
}

TEST(ChannelListFilesTest, TheCurrentProgramFileIsOneRecordWithANullLink) {
    ListFolder folder;
    CChannelList store;
    const ChannelListFiles files(&store, folder.Path(), CString());
    ChannelRecord current{};
    ProgramListFile::DecodeRecord(kGamma.data(), current);
    ChannelRecord other = MakeRecord(3, "Other");
    // The record is linked when it is saved. The file must still equal the fixture, and the
    // caller's link must still be in place afterwards.
    current.next = &other;

    ASSERT_TRUE(files.SaveCurrentProgram(current));
    EXPECT_EQ(kGamma, folder.Get("CurPlayProFile.txt"));
    EXPECT_EQ(&other, current.next);

    ChannelRecord read{};
    DWORD error = 0;
    EXPECT_EQ(ChannelListFiles::CurrentProgram::kRead, files.LoadCurrentProgram(read, nullptr, error));
    EXPECT_TRUE(RecordMatches(read, kGamma));

    folder.Put("CurPlayProFile.txt", WithLink(kAlpha));
    // Set beforehand, so the null expected below proves that the load clears the link, whatever
    // the file and the target held.
    read.next = &other;
    EXPECT_EQ(ChannelListFiles::CurrentProgram::kRead, files.LoadCurrentProgram(read, nullptr, error));
    EXPECT_EQ(nullptr, read.next);
    EXPECT_EQ(7u, read.channelNumber);
}

TEST(ChannelListFilesTest, ACurrentProgramFileOfAnotherSizeCountsAsMissing) {
    // One byte less and one byte more than a record: the size has to match exactly before the file
    // is used.
    Bytes shortFile = kAlpha;
    shortFile.pop_back();
    Bytes longFile = kAlpha;
    longFile.push_back(0);
    const struct {
        const char* what;
        bool present;
        Bytes bytes;
    } cases[] = {
        {"missing", false, {}}, {"empty", true, {}}, {"short", true, shortFile}, {"long", true, longFile},
    };
    ChannelRecord favourite{};
    ProgramListFile::DecodeRecord(kBeta.data(), favourite);
    ChannelRecord second = MakeRecord(2, "Second");
    favourite.next = &second;
    for (const auto& c : cases) {
        ListFolder folder;
        if (c.present) {
            folder.Put("CurPlayProFile.txt", c.bytes);
        }
        CChannelList store;
        const ChannelListFiles files(&store, folder.Path(), CString());
        // Filled with other values first, so any field that the fallback fails to overwrite would
        // show in the comparison.
        ChannelRecord read = MakeRecord(5, "Stale");
        DWORD error = 0;
        EXPECT_EQ(ChannelListFiles::CurrentProgram::kFirstFavorite, files.LoadCurrentProgram(read, &favourite, error))
            << c.what;
        EXPECT_TRUE(RecordMatches(read, kBeta)) << c.what;

        read = MakeRecord(5, "Stale");
        // Without favourites the last resort is a record of zeros with the program name "0".
        EXPECT_EQ(ChannelListFiles::CurrentProgram::kDefault, files.LoadCurrentProgram(read, nullptr, error)) << c.what;
        ChannelRecord zero{};
        std::strcpy(zero.service1.programName, "0");
        // Compares every byte, the link included, so nothing of the stale record may remain.
        EXPECT_EQ(0, std::memcmp(&zero, &read, sizeof read)) << c.what;

        if (c.present) {
            EXPECT_EQ(c.bytes, folder.Get("CurPlayProFile.txt")) << c.what;
        }
    }
}

// The five records sit at positions 0 to 4. 998 and 999 give the positions just past the end, 5
// and 6 here, and 0 and 1 for an empty chain, as 999 shows below. The repeated 9 gives its first
// position, 1, and the unknown 77 gives 0, the same answer as for the first record.
TEST(ChannelListFilesTest, AnalogIndexAndSameTransponder) {
    CChannelList analog;
    for (uint32_t number : {4u, 9u, 2u, 9u, 30u}) {
        ChannelRecord record = MakeRecord(number, "Analog");
        analog.Append(&record);
    }
    const struct {
        uint32_t number;
        int index;
    } cases[] = {{998, 5}, {999, 6}, {4, 0}, {9, 1}, {30, 4}, {77, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.index, AnalogProgramIndex(analog.GetHead(), c.number)) << c.number;
    }
    EXPECT_EQ(0, AnalogProgramIndex(nullptr, 4));
    EXPECT_EQ(1, AnalogProgramIndex(nullptr, 999));
    // Cleared by hand, since Chain above depends on the destructor not freeing the records.
    analog.Clear();

    const TransponderGroup a{1, 11778, 27500, 0, nullptr, nullptr};
    // The first entry differs in its count alone and still matches; each of the others changes one
    // of the three tuning words, and one difference is enough to fail.
    const TransponderGroup tuningWords[] = {{9, 11778, 27500, 0, nullptr, nullptr}, {1, 11779, 27500, 0, nullptr, nullptr},
                                            {1, 11778, 22000, 0, nullptr, nullptr}, {1, 11778, 27500, 1, nullptr, nullptr}};
    EXPECT_EQ(1, IsSameTransponder(&a, &tuningWords[0]));
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(0, IsSameTransponder(&a, &tuningWords[i])) << i;
    }
    // A null on either side means not the same.
    EXPECT_EQ(0, IsSameTransponder(&a, nullptr));
    EXPECT_EQ(0, IsSameTransponder(nullptr, &a));
}

}  // namespace
