// The saved guide store: byte-exact file round trip, files that end early or
// claim more than they hold, and the store's service rules.
#include "guide/EpgRecordStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "testsupport/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first, as the file stores it. The cast to unsigned makes each shift work on plain
// bits, so negatives come out in two's complement: -7 gives F9 FF FF FF.
void PutI32(Bytes& bytes, int32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    }
}

// Builds a fixed-size field: zeros first, then as much of the text as fits. A text shorter than
// the field therefore ends in NUL, while one of the field's full size or longer leaves no
// terminator.
void PutText(Bytes& bytes, const std::string& text, std::size_t size) {
    Bytes field(size, 0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), size));
    bytes.insert(bytes.end(), field.begin(), field.end());
}

// An event's 584 bytes as the source filter delivers them.
Bytes EventBytes(const std::string& start, const std::string& title, const std::string& description, uint8_t flag,
                 uint8_t reserved) {
    // The fields must add up to kEpgEventSize: 32 + 32 + 256 + 256 + 1 + 7 = 584. Event() and the
    // memcmp checks read that many bytes from the result.
    Bytes bytes;
    PutText(bytes, start, 32);
    PutText(bytes, "00:30:00", 32);
    PutText(bytes, title, 256);
    PutText(bytes, description, 256);
    bytes.push_back(flag);
    // These seven bytes belong to no field the tests read by name. Filling them with a chosen
    // value lets the round trip show that they are carried along too.
    bytes.insert(bytes.end(), 7, reserved);
    return bytes;
}

// The count is passed apart from the events, so that a block can claim more events than it holds,
// or a negative number. A block takes 264 bytes plus 584 for each event given.
Bytes BlockBytes(const std::string& name, int32_t number, const std::vector<Bytes>& events, int32_t count) {
    Bytes bytes;
    PutText(bytes, name, 256);
    PutI32(bytes, number);
    PutI32(bytes, count);
    for (const Bytes& event : events) {
        bytes.insert(bytes.end(), event.begin(), event.end());
    }
    return bytes;
}

// The honest form: the count matches the events given.
Bytes BlockBytes(const std::string& name, int32_t number, const std::vector<Bytes>& events) {
    return BlockBytes(name, number, events, static_cast<int32_t>(events.size()));
}

// The header is written as given and not checked against the blocks, which lets a case claim too
// many, none or a negative number.
Bytes FileBytes(int32_t header, const std::vector<Bytes>& blocks) {
    Bytes bytes;
    PutI32(bytes, header);
    for (const Bytes& block : blocks) {
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

// Works on its own copy, so the caller's bytes stay whole for the next cut. The size should not
// exceed the current one, as resize would then append zeros.
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// The stream closes when the function returns, so the bytes are in the file before the test loads
// it. Old content is discarded.
void Write(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stream buffer iterators take the bytes as they are, without skipping white space. A file that
// cannot be opened gives an empty result.
Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies raw bytes over the struct, which relies on EpgEvent being trivially copyable and no
// larger than the 584 bytes built here.
EpgEvent Event(const std::string& title) {
    const Bytes bytes = EventBytes("108,05,12  20:00:00", title, "About " + title, 1, 0);
    EpgEvent event;
    std::memcpy(&event, bytes.data(), sizeof event);
    return event;
}

// The length search stops at the field's 256 bytes, so a title without a terminator is not read
// past its end.
std::string Title(const EpgEvent& event) { return std::string(event.title, strnlen(event.title, 256)); }

// Texts of 255 characters here and in kSport fill a 256-byte field up to its last byte, which
// stays NUL.
const Bytes kNews = EventBytes("108,05,12  20:00:00", "News", std::string(255, 'd'), 1, 0xA5);
const Bytes kFilm = EventBytes("104,08,09  02:40:20", "Film", "", 0, 0);
const Bytes kSport = EventBytes("08,05,12 21:00:00", std::string(255, 't'), "Highlights", 1, 0x01);

TEST(EpgRecordStore, FileRoundTripIsByteExact) {
    lumarq::test::TempFolder folder;
    const Bytes fixture = FileBytes(2, {BlockBytes("BBC One", 101, {kNews, kFilm}), BlockBytes("ZDF", -7, {kSport})});
    Write(folder.File("RecordEpgFile.txt"), fixture);

    EpgRecordStore store;
    ASSERT_TRUE(store.LoadEpgRecordFile(folder.File("RecordEpgFile.txt")));
    ASSERT_EQ(2u, store.Entries().size());
    const EpgServiceEntry& first = store.Entries()[0];
    EXPECT_EQ("BBC One", first.name);
    EXPECT_EQ(101, first.channelNumber);
    ASSERT_EQ(2u, first.events.size());
    // Compares the whole event, including the bytes after each text's terminator and the seven
    // reserved ones.
    EXPECT_EQ(0, std::memcmp(&first.events[0], kNews.data(), kEpgEventSize));
    EXPECT_EQ(0, std::memcmp(&first.events[1], kFilm.data(), kEpgEventSize));
    EXPECT_EQ(std::string(255, 'd'), std::string(first.events[0].description));
    EXPECT_EQ(-7, store.Entries()[1].channelNumber);
    EXPECT_FALSE(store.LastLoad().truncated);

    // Saved under a second name, so that the comparison cannot pass on the untouched input file.
    ASSERT_TRUE(store.SaveEpgRecordFile(folder.File("saved.txt")));
    EXPECT_EQ(fixture, Read(folder.File("saved.txt")));
}

TEST(EpgRecordStore, DamagedFilesGiveTheirWholeBlocks) {
    const Bytes a = BlockBytes("A", 1, {kNews});
    const Bytes b = BlockBytes("B", 2, {kFilm, kSport});
    // The sizes behind the cuts below: a is 264 + 584 = 848 bytes, b is 264 + 2 * 584 = 1432, the
    // file 4 + 848 + 1432 = 2284. One byte less spoils only b's last event, yet b is dropped
    // whole, with its complete first event. A cut at 4 + 848 + 100 = 952 ends inside b's name.
    const Bytes twoBlocks = FileBytes(2, {a, b});
    const struct {
        const char* name;
        Bytes file;
        std::vector<std::string> names;  // of the entries read
        std::vector<std::size_t> eventCounts;
        bool truncated;
        // Entries with events only, so it can be less than the number read: E without events and A
        // with one are both read, but the saved header is 1.
        int32_t savedHeader;
    } cases[] = {
        {"empty file", {}, {}, {}, false, 0},
        {"header cut short", Bytes{2, 0}, {}, {}, true, 0},
        {"header 0 with blocks after it", FileBytes(0, {a}), {}, {}, false, 0},
        {"negative header", FileBytes(-1, {a}), {}, {}, false, 0},
        {"header 3, one block", FileBytes(3, {a}), {"A"}, {1}, true, 1},
        {"huge header, one block", FileBytes(0x7FFFFFFF, {a}), {"A"}, {1}, true, 1},
        {"cut inside the second block's events", Cut(twoBlocks, twoBlocks.size() - 1), {"A"}, {1}, true, 1},
        {"cut inside the second block's header", Cut(twoBlocks, 4 + a.size() + 100), {"A"}, {1}, true, 1},
        {"huge event count", FileBytes(2, {a, BlockBytes("B", 2, {kFilm}, 0x7FFFFFFF)}), {"A"}, {1}, true, 1},
        {"block without events is read, not saved", FileBytes(2, {BlockBytes("E", 5, {}), a}), {"E", "A"}, {0, 1},
         false, 1},
        {"negative event count", FileBytes(2, {BlockBytes("N", 5, {}, -3), a}), {"N", "A"}, {0, 1}, false, 1},
    };
    lumarq::test::TempFolder folder;
    const std::string path = folder.File("RecordEpgFile.txt");
    for (const auto& c : cases) {
        Write(path, c.file);
        EpgRecordStore store;
        // A damaged file still loads with true; only the report and the entries tell what was
        // lost.
        EXPECT_TRUE(store.LoadEpgRecordFile(path)) << c.name;
        std::vector<std::string> names;
        std::vector<std::size_t> counts;
        for (const EpgServiceEntry& entry : store.Entries()) {
            names.push_back(entry.name);
            counts.push_back(entry.events.size());
        }
        EXPECT_EQ(c.names, names) << c.name;
        EXPECT_EQ(c.eventCounts, counts) << c.name;
        EXPECT_EQ(c.truncated, store.LastLoad().truncated) << c.name;

        // Saving over the damaged file must repair it: the new header counts the blocks written,
        // not those the old header claimed, so loading it again finds nothing truncated.
        ASSERT_TRUE(store.SaveEpgRecordFile(path)) << c.name;
        const Bytes saved = Read(path);
        // Guards the four-byte copy below, which would otherwise read past a shorter file.
        ASSERT_GE(saved.size(), 4u) << c.name;
        int32_t header;
        std::memcpy(&header, saved.data(), 4);
        EXPECT_EQ(c.savedHeader, header) << c.name;
        EpgRecordStore again;
        ASSERT_TRUE(again.LoadEpgRecordFile(path)) << c.name;
        EXPECT_FALSE(again.LastLoad().truncated) << c.name;
        EXPECT_EQ(static_cast<std::size_t>(c.savedHeader), again.Entries().size()) << c.name;
    }
}

TEST(EpgRecordStore, ALongNameIsCutAndAMissingFileIsNoStore) {
    lumarq::test::TempFolder folder;
    Bytes block = BlockBytes("", 1, {kNews});
    std::memset(block.data(), 'n', 256);  // no terminator in the field
    Write(folder.File("long.txt"), FileBytes(1, {block}));
    EpgRecordStore store;
    ASSERT_TRUE(store.LoadEpgRecordFile(folder.File("long.txt")));
    ASSERT_EQ(1u, store.Entries().size());
    // The field holds 256 characters, but the entry's name keeps at most 255, which leaves room
    // for the NUL when it is saved.
    EXPECT_EQ(std::string(255, 'n'), store.Entries()[0].name);

    // The same store still holds the entry from long.txt, so this also shows that a failed load
    // empties it.
    EXPECT_FALSE(store.LoadEpgRecordFile(folder.File("none.txt")));
    EXPECT_TRUE(store.LastLoad().missing);
    EXPECT_TRUE(store.Entries().empty());
}

TEST(EpgRecordStore, ServicesAreReplacedInPlaceOrAppended) {
    EpgRecordStore store;
    const EpgEvent news = Event("News");
    const EpgEvent films[] = {Event("Film 1"), Event("Film 2")};
    EXPECT_FALSE(store.StoreEpgService("BBC One", 101, nullptr, 1));
    EXPECT_FALSE(store.StoreEpgService("BBC One", 101, &news, 0));
    EXPECT_TRUE(store.Entries().empty());

    // An empty store takes its first service, so that a file holding none
    // still learns the channel being watched.
    EXPECT_TRUE(store.StoreEpgService("BBC One", 101, &news, 1));
    EXPECT_TRUE(store.StoreEpgService("ZDF", 7, &news, 1));
    // Matches the first entry despite the case: its events go from one to two, while its place and
    // its spelling "BBC One" stay.
    EXPECT_TRUE(store.StoreEpgService("bbc ONE", 101, films, 2));
    // The same name under another number is a service of its own and becomes the third entry.
    EXPECT_TRUE(store.StoreEpgService("BBC One", 102, &news, 1));
    // ZDF exists already, so a refused call could still have damaged it; the check for "News"
    // below shows that its events are kept.
    EXPECT_FALSE(store.StoreEpgService("ZDF", 7, films, -1));

    ASSERT_EQ(3u, store.Entries().size());
    EXPECT_EQ("BBC One", store.Entries()[0].name);
    ASSERT_EQ(2u, store.Entries()[0].events.size());
    EXPECT_EQ("Film 2", Title(store.Entries()[0].events[1]));
    EXPECT_EQ("ZDF", store.Entries()[1].name);
    EXPECT_EQ("News", Title(store.Entries()[1].events[0]));
    EXPECT_EQ(102, store.Entries()[2].channelNumber);
}

TEST(EpgRecordStore, TheWatchedChannelGoesIntoTheFile) {
    lumarq::test::TempFolder folder;
    const std::string path = folder.File("RecordEpgFile.txt");
    const EpgEvent news = Event("News");
    const EpgEvent film = Event("Film");

    EpgRecordStore store;
    // Without events the call fails before anything is written, so no file appears.
    EXPECT_FALSE(store.StoreCurrentEpgEvents(path, "BBC One", 101, &news, 0));
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(store.StoreCurrentEpgEvents(path, "BBC One", 101, &news, 1));
    ASSERT_TRUE(store.StoreCurrentEpgEvents(path, "ZDF", 7, &news, 1));

    // Another window's copy sees both and replaces one in place.
    EpgRecordStore other;
    // This store starts empty. ZDF can only survive the save because the file is loaded first.
    ASSERT_TRUE(other.StoreCurrentEpgEvents(path, "BBC ONE", 101, &film, 1));
    EpgRecordStore reader;
    ASSERT_TRUE(reader.LoadEpgRecordFile(path));
    ASSERT_EQ(2u, reader.Entries().size());
    EXPECT_EQ("BBC One", reader.Entries()[0].name);
    EXPECT_EQ("Film", Title(reader.Entries()[0].events[0]));
    EXPECT_EQ("ZDF", reader.Entries()[1].name);

    // A truncated file keeps its whole blocks and gains the channel.
    const Bytes full = Read(path);
    // Two blocks of one event make 4 + 2 * 848 = 1700 bytes. Cutting 10 ends the file inside ZDF's
    // event, so only BBC One is still whole.
    Write(path, Cut(full, full.size() - 10));
    // The store still holds ZDF in memory from its earlier calls. Loading replaces that copy, so
    // the file ends up with BBC One and ARD, not three services.
    ASSERT_TRUE(store.StoreCurrentEpgEvents(path, "ARD", 1, &news, 1));
    ASSERT_TRUE(reader.LoadEpgRecordFile(path));
    ASSERT_EQ(2u, reader.Entries().size());
    EXPECT_EQ("BBC One", reader.Entries()[0].name);
    EXPECT_EQ("ARD", reader.Entries()[1].name);
}

TEST(EpgRecordStore, AFileThatCannotBeReadIsNotReplaced) {
    lumarq::test::TempFolder folder;
    const std::string path = folder.File("RecordEpgFile.txt");
    // A directory under the file's name stands for a path that exists but cannot be read as a
    // file.
    std::filesystem::create_directory(path);
    std::filesystem::create_directory(folder.File("RecordEpgFile.txt/kept"));
    const EpgEvent news = Event("News");
    EpgRecordStore store;
    EXPECT_FALSE(store.StoreCurrentEpgEvents(path, "BBC One", 101, &news, 1));
    // Were this reported as missing, the store would take the path for a new file and write to it.
    EXPECT_FALSE(store.LastLoad().missing);
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("RecordEpgFile.txt/kept")));
}

}  // namespace
