/*
 * Checks how CRecordFileCatalog loads and saves its text store and how it manages its entries.
 * SaveOrLoad with 0 loads and with 1 saves, and returns 1 on success and 0 on failure. Entries are
 * made on the heap and handed over with Add; the tests delete only an entry that was refused.
 * Saving looks at the recordings on disk to set kind and creation time, so some tests write tiny
 * MPEG files while others use paths whose files are gone.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "recordings/ProfileStore.h"
#include "recordings/RecordFileCatalog.h"
#include "testsupport/TempFolder.h"

namespace {

// Binary mode keeps the carriage returns, which the exact comparisons with the stored text need. A
// missing file reads as empty.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces an existing file. The temporary stream closes at the end of the statement, so the bytes
// are written before the next call opens the file.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The caller gets ownership. The setters receive pointers to local strings that end with this
// function, yet the tests read the texts afterwards, so an entry must hold its own copies. Kind
// and creation time are left unset.
CRecordFileInfo* MakeEntry(const std::string& name, const std::string& path, int length) {
    auto* entry = new CRecordFileInfo;
    const CString n(name.c_str()), p(path.c_str());
    entry->FileName(&n);
    entry->FilePath(&p);
    entry->SetLength(length);
    return entry;
}

// Joins name, path, length, kind and creation time in seconds, so that one comparison covers an
// entire entry; an entry with nothing set gives "||0||0".
std::string Describe(CRecordFileInfo& e) {
    return std::string(e.FileName()) + "|" + std::string(e.GetPath()) + "|" + std::to_string(e.GetLength()) + "|" +
           std::string(e.GetFileType()) + "|" + std::to_string(e.GetCreateTime().GetTime());
}

// A pack header's worth of bytes, then a PES header of the stream id with
// MPEG-2 marker bits.
std::string PesFile(unsigned char streamId) {
    // 64 zero bytes, a 14-byte PES header and 200 filler bytes. The stream id follows the start
    // code 0 0 1: 0xE0 is video and 0xC0 is audio. The flags announce a time stamp in five header
    // bytes, and its value is 0.
    std::string bytes(64, '\0');
    const unsigned char header[] = {0, 0, 1, streamId, 0, 16, 0x80, 0x80, 5, 0x21, 0, 1, 0, 1};
    bytes.append(reinterpret_cast<const char*>(header), sizeof header);
    bytes.append(200, '\xff');
    return bytes;
}

// Entries whose files are gone keep their kind and get creation time 0.
const char kTwoEntries[] =
    "[FILE_NUM]\r\nNumber=2\r\n"
    "[File_0]\r\nFileName=Terra One(05-01-26 20-00-00)\r\nFilePath=C:\\Rec\\gone.mpg\r\nFileLength=1800\r\n"
    "FileType=TV\r\nCreateTime=0\r\n"
    "[File_1]\r\nFileName=Radio Eins\r\nFilePath=C:\\Rec\\radio.mpg\r\nFileLength=-2\r\nFileType=RADIO\r\n"
    "CreateTime=0\r\n";

class RecordFileCatalogTest : public ::testing::Test {
protected:
    lumarq::test::TempFolder folder_;
    // Uses folder_, which therefore has to be declared first.
    const std::string path_ = folder_.File("Record.rcd");
};

}  // namespace

TEST_F(RecordFileCatalogTest, SavesTheKnownTextAndLoadsItBackUnchanged) {
    WriteBytes(path_, kTwoEntries);
    CRecordFileCatalog catalog;
    ASSERT_EQ(catalog.SaveOrLoad(path_.c_str(), 0), 1);
    ASSERT_EQ(catalog.GetCount(), 2);
    EXPECT_EQ(Describe(*catalog.GetAt(0)), "Terra One(05-01-26 20-00-00)|C:\\Rec\\gone.mpg|1800|TV|0");
    EXPECT_EQ(Describe(*catalog.GetAt(1)), "Radio Eins|C:\\Rec\\radio.mpg|-2|RADIO|0");
    // An index equal to the count is out of range and gives null.
    EXPECT_EQ(catalog.GetAt(2), nullptr);
    // Saves over the file it was loaded from, so equal bytes also fix the order of sections and
    // keys and the line ends.
    ASSERT_EQ(catalog.SaveOrLoad(path_.c_str(), 1), 1);
    EXPECT_EQ(ReadBytes(path_), kTwoEntries);

    CRecordFileCatalog empty;
    // Saving an empty catalogue over the two entries must leave no section of theirs behind.
    ASSERT_EQ(empty.SaveOrLoad(path_.c_str(), 1), 1);
    EXPECT_EQ(ReadBytes(path_), "[FILE_NUM]\r\nNumber=0\r\n");
}

// A save finds the kind and creation time of each file afresh.
TEST_F(RecordFileCatalogTest, SavingDetectsKindAndCreationTimeOfExistingFiles) {
    const std::string tv = folder_.File("tv.mpg"), radio = folder_.File("radio.mpg");
    WriteBytes(tv, PesFile(0xE0));
    WriteBytes(radio, PesFile(0xC0));
    CRecordFileCatalog catalog;
    // MakeEntry sets no kind, so the kinds checked below can only come from the save looking into
    // the files.
    catalog.Add(MakeEntry("tv", tv, 10));
    catalog.Add(MakeEntry("radio", radio, 20));
    ASSERT_EQ(catalog.SaveOrLoad(path_.c_str(), 1), 1);

    // A second catalogue makes sure that the values come from the store and not from the entries
    // in memory.
    CRecordFileCatalog loaded;
    ASSERT_EQ(loaded.SaveOrLoad(path_.c_str(), 0), 1);
    ASSERT_EQ(loaded.GetCount(), 2);
    const char* kinds[] = {"TV", "RADIO"};
    for (int i = 0; i < 2; ++i) {
        CRecordFileInfo& entry = *loaded.GetAt(i);
        EXPECT_EQ(std::string(entry.GetFileType()), kinds[i]);
        EXPECT_NE(entry.GetCreateTime().GetTime(), 0);
        // The stored time, read back from text, must equal what the file itself reports now.
        EXPECT_EQ(entry.GetCreateTime().GetTime(), entry.ReadCreationTime().GetTime());
        EXPECT_EQ(std::string(entry.GetCreateTimeText()),
                  std::string(entry.ReadCreationTime().Format("%m/%d/%y %I:%M:%S %p")));
        EXPECT_EQ(std::string(entry.GetFolderPath()), folder_.Path() + "\\");
    }
    // The test stream carries a single time stamp, and the answer is the length of 10 given to the
    // entry.
    EXPECT_EQ(loaded.GetAt(0)->ProbePlayLength(), 10);

    // An entry whose file does not exist gets harmless answers: a question mark for the time, 0
    // seconds, empty folder and kind, and -2 as play length. The folder text is empty although the
    // folder itself exists.
    CRecordFileInfo gone;
    const CString missing(folder_.File("gone.mpg").c_str());
    gone.FilePath(&missing);
    EXPECT_EQ(std::string(gone.GetCreateTimeText()), "?");
    EXPECT_EQ(gone.ReadCreationTime().GetTime(), 0);
    EXPECT_EQ(std::string(gone.GetFolderPath()), "");
    EXPECT_EQ(std::string(gone.DetectFileType()), "");
    EXPECT_EQ(gone.ProbePlayLength(&missing), -2);
}

TEST_F(RecordFileCatalogTest, BadFilesLoadWhatTheyHoldAndNoMore) {
    const std::string longName(300, 'y');
    // Has no path or kind, and a length of "12x" that must read as 12. 3000000000 is above
    // 2147483647, so the creation time would not survive a signed 32-bit conversion.
    const std::string entry0 = "[File_0]\r\nFileName=Film\r\nFileLength=12x\r\nCreateTime=3000000000\r\n";
    // A missing or empty file is a successful load of nothing, while a count of -1 is an error.
    // 4294967296 is 2 to the power of 32, which becomes 0 in 32 bits, so the stored entry is not
    // loaded. A count of 2 with one stored section still yields two entries.
    const struct {
        const char* name;
        const char* bytes;  // null: no file
        std::string extra;
        int result;
        int count;
        std::string first;
    } cases[] = {
        {"missing", nullptr, "", 1, 0, ""},
        {"empty", "", "", 1, 0, ""},
        {"count -1", "[FILE_NUM]\r\nNumber=-1\r\n", entry0, 0, 0, ""},
        {"count wrapped", "[FILE_NUM]\r\nNumber=4294967296\r\n", entry0, 1, 0, ""},
        {"more counted than stored", "[FILE_NUM]\r\nNumber=2\r\n", entry0, 1, 2, "Film||12||3000000000"},
        {"names cut at 255", "[FILE_NUM]\r\nNumber=1\r\n",
         "[File_0]\r\nFileName=" + longName + "\r\nFilePath=" + longName + "\r\n", 1, 1,
         std::string(255, 'y') + "|" + std::string(255, 'y') + "|0||0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileA(path_.c_str());
        if (c.bytes != nullptr)
            WriteBytes(path_, c.bytes + c.extra);
        CRecordFileCatalog catalog;
        EXPECT_EQ(catalog.SaveOrLoad(path_.c_str(), 0), c.result);
        ASSERT_EQ(catalog.GetCount(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(Describe(*catalog.GetAt(0)), c.first);
            // When the count promises more than the file holds, the last entry exists but is
            // blank; with one entry the last is the first.
            EXPECT_EQ(Describe(*catalog.GetAt(c.count - 1)), c.count > 1 ? "||0||0" : c.first);
        }
    }
    EXPECT_EQ(CRecordFileCatalog().SaveOrLoad("", 0), 0);
}

TEST_F(RecordFileCatalogTest, AFailedSaveKeepsTheOldStore) {
    WriteBytes(path_, kTwoEntries);
    // A directory under the name of the temporary file keeps the save from writing there, so it
    // has to fail while the old store is still whole.
    const std::string temp = static_cast<const char*>(StoreTempPath(path_.c_str()));
    ASSERT_TRUE(::CreateDirectoryA(temp.c_str(), nullptr));
    CRecordFileCatalog catalog;
    catalog.Add(MakeEntry("new", "C:\\new.mpg", 1));
    EXPECT_EQ(catalog.SaveOrLoad(path_.c_str(), 1), 0);
    EXPECT_EQ(ReadBytes(path_), kTwoEntries);
    ASSERT_TRUE(::RemoveDirectoryA(temp.c_str()));
}

TEST(RecordFileCatalogEntriesTest, PathsAreUniqueWithoutRegardToCase) {
    CRecordFileCatalog catalog;
    CRecordFileInfo* first = MakeEntry("a", "C:\\Rec\\Film.mpg", 0);
    EXPECT_EQ(catalog.Add(first), 1);
    // Adding the same object twice is refused, so it is held only once.
    EXPECT_EQ(catalog.Add(first), 0);
    CRecordFileInfo* twin = MakeEntry("b", "c:\\rec\\FILM.MPG", 0);
    // The twin is another object with another name, so the match rests on the path alone, compared
    // without regard to case.
    EXPECT_EQ(catalog.Contains(twin), 1);
    EXPECT_EQ(catalog.Add(twin), 0);
    // Add refused the twin, so it still belongs to the test; the accepted entries are not deleted
    // here.
    delete twin;
    EXPECT_EQ(catalog.Add(nullptr), 0);
    // Null counts as already held, in line with Add refusing it.
    EXPECT_EQ(catalog.Contains(nullptr), 1);
    EXPECT_EQ(catalog.Add(MakeEntry("b", "C:\\Rec\\Other.mpg", 0)), 1);
    EXPECT_EQ(catalog.GetCount(), 2);
    catalog.Remove(first);
    EXPECT_EQ(catalog.GetCount(), 1);
    // After the removal the remaining entry moves down to index 0.
    EXPECT_EQ(std::string(catalog.GetAt(0)->FileName()), "b");
}

TEST(RecordFileCatalogEntriesTest, MakeUniqueNameCountsOnPastTakenNames) {
    // A free name stays as it is. For a taken one, the part after its last underscore is replaced
    // by a number counted up from 0: "Film_2009" becomes "Film_0" and "X_Y_Z" becomes "X_Y_0".
    // With "A", "A_0" and "A_1" held the result is "A_2", whatever their order, and case does not
    // matter.
    const struct {
        std::vector<std::string> held;
        std::string name;
        std::string expected;
    } cases[] = {
        {{"News"}, "Film", "Film"},
        {{"Film_2009"}, "Film_2009", "Film_0"},
        {{"News", "News_0"}, "News", "News_1"},
        {{"news_0", "NEWS"}, "News", "News_1"},
        {{"A_1", "A_0", "A"}, "A", "A_2"},
        {{"x_y_z"}, "X_Y_Z", "X_Y_0"},
    };
    for (const auto& c : cases) {
        CRecordFileCatalog catalog;
        // Numbers the paths, C:\0, C:\1 and so on, because Add would refuse a second entry with
        // the same path.
        int i = 0;
        for (const std::string& held : c.held)
            catalog.Add(MakeEntry(held, "C:\\" + std::to_string(i++), 0));
        CString name(c.name.c_str());
        catalog.MakeUniqueName(name);
        EXPECT_EQ(std::string(name), c.expected) << c.name;
    }
}
