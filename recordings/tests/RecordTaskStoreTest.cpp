/*
 * Checks that a task list is saved as an exact text and read back from it, that damaged files load
 * in a defined way, and that a failed save leaves the old file untouched. SaveOrLoad does both
 * directions: 1 as its second argument saves and 0 loads, and it returns 1 for success. Tests
 * either compare the raw bytes of the file or turn loaded tasks into one line of text through
 * Describe. The fixture gives each test its own folder, so listing that folder also shows whether
 * a temporary file was left behind.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "recordings/ProfileStore.h"
#include "recordings/RecordTask.h"
#include "testsupport/TempFolder.h"

namespace {

// Binary mode keeps each \r\n as it is stored; text mode on Windows would turn it into \n and hide
// a wrong line ending. A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed by the end of this statement and the
    // file can be opened again at once. Existing content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Returns a heap task for a list to own. Times are 64-bit seconds, because the second sample's
// 3000000000 is beyond the 32-bit limit of 2147483647.
CRecordTask* MakeTask(const char* channel, const char* program, int64_t start, int64_t end, int mode, int mask,
                      int range, int times, int startWeekDay, int frequency, int symbolRate, int apid,
                      int polarization) {
    auto* task = new CRecordTask;
    const CString channelName(channel), programName(program);
    task->ChannelName(&channelName);
    task->ProgramName(&programName);
    task->SetStartTime(CTime(start));
    task->SetEndTime(CTime(end));
    task->RecordMode(&mode);
    task->WeekMask(&mask);
    task->LoopRange(&range);
    task->LoopTimes(&times);
    task->StartWeekDay(&startWeekDay);
    task->Frequency(&frequency);
    task->SymbolRate(&symbolRate);
    task->Apid(&apid);
    task->Polarization(&polarization);
    return task;
}

// Every field of a task, for comparing what a load gave.
std::string Describe(CRecordTask& t) {
    // Two names of at most 255 characters and the numbers fit well within this buffer.
    char text[1024];
    // Frequency, symbol rate and APID are printed unsigned, so a stored -1 shows as 4294967295,
    // while Polarization keeps its sign.
    std::snprintf(text, sizeof text, "%s|%s|%lld|%lld|%d|%d|%d|%d|%d|%u|%u|%u|%d",
                  static_cast<const char*>(t.ChannelName()), static_cast<const char*>(t.ProgramName()),
                  static_cast<long long>(t.GetStartTime().GetTime()), static_cast<long long>(t.GetEndTime().GetTime()),
                  t.RecordMode(), t.WeekMask(), t.LoopRange(), t.LoopTimes(), t.StartWeekDay(),
                  static_cast<unsigned>(t.Frequency()), static_cast<unsigned>(t.SymbolRate()),
                  static_cast<unsigned>(t.Apid()), t.Polarization());
    return text;
}

// Two tasks as the schedule page makes them; the second starts after 2038.
const char kTwoTasks[] =
    "[RECORD_NUM]\r\nNumber=2\r\n"
    "[Record_0]\r\nChannelName=Terra One\r\nProgarmName=News\r\nStartTime=1767639600\r\nEndTime=1767643200\r\n"
    "RecordMode=0\r\nWeekly=0\r\nLoopRange=0\r\nLoopTimes=0\r\nStartWeekDay=2\r\nFrequency=506000\r\n"
    "SymbolRate=6900\r\nAPID=257\r\nPolarization=0\r\n"
    "[Record_1]\r\nChannelName=Sat Drei\r\nProgarmName=\r\nStartTime=3000000000\r\nEndTime=3000003600\r\n"
    "RecordMode=2\r\nWeekly=42\r\nLoopRange=1\r\nLoopTimes=-3\r\nStartWeekDay=7\r\nFrequency=4294967295\r\n"
    "SymbolRate=27500\r\nAPID=8191\r\nPolarization=-1\r\n";

// Must stay in step with kTwoTasks value for value. The frequency of -1 here is the 4294967295 in
// that text, and the repeat count of -3 is stored with its sign.
void FillTwoTasks(CRecordTaskList& list) {
    list.Add(MakeTask("Terra One", "News", 1767639600, 1767643200, 0, 0, 0, 0, 2, 506000, 6900, 257, 0));
    list.Add(MakeTask("Sat Drei", "", 3000000000LL, 3000003600LL, 2, 42, 1, -3, 7, -1, 27500, 8191, -1));
}

class RecordTaskStoreTest : public ::testing::Test {
protected:
    // Declared before path_, which is initialised from it; members are built in the order of
    // declaration.
    lumarq::test::TempFolder folder_;
    const std::string path_ = folder_.File("Schedule.sch");
};

}  // namespace

TEST_F(RecordTaskStoreTest, SavesTheKnownTextAndLoadsItBackUnchanged) {
    CRecordTaskList saved;
    FillTwoTasks(saved);
    ASSERT_EQ(saved.SaveOrLoad(path_.c_str(), 1), 1);
    EXPECT_EQ(ReadBytes(path_), kTwoTasks);
    // The file written on the way to the store must be gone after a successful save.
    EXPECT_EQ(folder_.FileNames(), std::vector<std::string>{"Schedule.sch"});

    CRecordTaskList loaded;
    ASSERT_EQ(loaded.SaveOrLoad(path_.c_str(), 0), 1);
    ASSERT_EQ(loaded.GetCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Describe(*loaded.GetAt(i)), Describe(*saved.GetAt(i)));
    // Saving what was loaded, over the existing file, must give the same bytes; this catches a
    // value changed by the round trip.
    ASSERT_EQ(loaded.SaveOrLoad(path_.c_str(), 1), 1);
    EXPECT_EQ(ReadBytes(path_), kTwoTasks);
}

TEST_F(RecordTaskStoreTest, AnEmptyScheduleIsTheCountAlone) {
    // The file starts with two tasks so that the check proves their sections are dropped, not just
    // the count changed.
    WriteBytes(path_, kTwoTasks);
    CRecordTaskList empty;
    ASSERT_EQ(empty.SaveOrLoad(path_.c_str(), 1), 1);
    EXPECT_EQ(ReadBytes(path_), "[RECORD_NUM]\r\nNumber=0\r\n");
}

// A count of -1 is a failure with result 0, while -5, a word or 4294967296, which is 0 in 32 bits,
// succeed with no tasks. A count of 3 with one stored section still gives three tasks, the others
// with empty names and zeros. Numbers that do not parse become 0, and names of 300 characters are
// cut to 255.
TEST_F(RecordTaskStoreTest, BadFilesLoadWhatTheyHoldAndNoMore) {
    const std::string longName(300, 'x');
    const std::string task0 = "[Record_0]\r\nChannelName=Terra One\r\nRecordMode=1\r\n";
    const struct {
        const char* name;
        const char* bytes;  // null: no file
        // Appended to bytes when the file is written, and unused in the row without a file.
        std::string extra;
        int result;
        int count;
        std::string first;  // Describe of the first loaded task
    } cases[] = {
        {"missing", nullptr, "", 1, 0, ""},
        {"empty", "", "", 1, 0, ""},
        {"count -1", "[RECORD_NUM]\r\nNumber=-1\r\n", task0, 0, 0, ""},
        {"count below -1", "[RECORD_NUM]\r\nNumber=-5\r\n", task0, 1, 0, ""},
        {"count wrapped", "[RECORD_NUM]\r\nNumber=4294967296\r\n", task0, 1, 0, ""},
        {"count not a number", "[RECORD_NUM]\r\nNumber=many\r\n", task0, 1, 0, ""},
        {"more counted than stored", "[RECORD_NUM]\r\nNumber=3\r\n", task0, 1, 3,
         "Terra One||0|0|1|0|0|0|0|0|0|0|0"},
        {"bad numbers read as 0", "[RECORD_NUM]\r\nNumber=1\r\n",
         "[Record_0]\r\nStartTime=soon\r\nRecordMode=x1\r\nLoopTimes=\r\nAPID=-1\r\n", 1, 1,
         "||0|0|0|0|0|0|0|0|0|4294967295|0"},
        {"names cut at 255", "[RECORD_NUM]\r\nNumber=1\r\n",
         "[Record_0]\r\nChannelName=" + longName + "\r\nProgarmName=" + longName + "\r\n", 1, 1,
         std::string(255, 'x') + "|" + std::string(255, 'x') + "|0|0|0|0|0|0|0|0|0|0|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileA(path_.c_str());
        // The previous row's file has been deleted, so a null entry really leaves nothing to open.
        if (c.bytes != nullptr)
            WriteBytes(path_, c.bytes + c.extra);
        CRecordTaskList list;
        EXPECT_EQ(list.SaveOrLoad(path_.c_str(), 0), c.result);
        ASSERT_EQ(list.GetCount(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(Describe(*list.GetAt(0)), c.first);
        }
        // The third task has no section in the file and must show the defaults alone.
        if (c.count > 2) {
            EXPECT_EQ(Describe(*list.GetAt(2)), "||0|0|0|0|0|0|0|0|0|0|0");
        }
    }
}

TEST_F(RecordTaskStoreTest, CountsAreCutAtTenThousand) {
    WriteBytes(path_, "[RECORD_NUM]\r\nNumber=2000000000\r\n");
    CRecordTaskList list;
    EXPECT_EQ(list.SaveOrLoad(path_.c_str(), 0), 1);
    // A huge count in a damaged file may not create two billion tasks.
    EXPECT_EQ(list.GetCount(), kMaxStoreElements);
}

TEST_F(RecordTaskStoreTest, LoadingAppendsAndCountMinusOneChangesNothing) {
    WriteBytes(path_, kTwoTasks);
    CRecordTaskList list;
    ASSERT_EQ(list.SaveOrLoad(path_.c_str(), 0), 1);
    ASSERT_EQ(list.SaveOrLoad(path_.c_str(), 0), 1);
    // A load adds to what the list holds, so the same file read twice gives 2 + 2 tasks; a caller
    // that wants only the file's tasks needs an empty list.
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(Describe(*list.GetAt(2)), Describe(*list.GetAt(0)));

    WriteBytes(path_, "[RECORD_NUM]\r\nNumber=-1\r\n");
    EXPECT_EQ(list.SaveOrLoad(path_.c_str(), 0), 0);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.SaveOrLoad("", 0), 0);
    EXPECT_EQ(list.SaveOrLoad("", 1), 0);
    EXPECT_EQ(list.GetCount(), 4);
}

// A save that cannot finish leaves the old store as it was, byte for byte,
// and says so; one cut off before the replace left only its new file.
TEST_F(RecordTaskStoreTest, AFailedOrCutSaveKeepsTheOldStore) {
    // The extra last line is something a save would not write, so equal bytes later prove that the
    // file was not rewritten.
    const std::string old = std::string(kTwoTasks) + "; kept as written\r\n";
    const std::string temp = static_cast<const char*>(StoreTempPath(path_.c_str()));

    WriteBytes(path_, old);
    // Stands for a save cut off before the replace: the load must take its two tasks from the
    // store and ignore the 7 counted here.
    WriteBytes(temp, "[RECORD_NUM]\r\nNumber=7\r\n");
    CRecordTaskList list;
    ASSERT_EQ(list.SaveOrLoad(path_.c_str(), 0), 1);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(ReadBytes(path_), old);

    ::DeleteFileA(temp.c_str());
    // A directory under the temporary name keeps a file of that name from being created, so the
    // save fails at its first step.
    ASSERT_TRUE(::CreateDirectoryA(temp.c_str(), nullptr));
    EXPECT_EQ(list.SaveOrLoad(path_.c_str(), 1), 0);
    EXPECT_EQ(ReadBytes(path_), old);
    ASSERT_TRUE(::RemoveDirectoryA(temp.c_str()));

    // Another program holds the store open and allows no replacing.
    HANDLE held = ::CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Sharing for reading alone forbids replacing the file while the handle is open; this save
    // fails at its last step, and must then clear its temporary file away.
    EXPECT_EQ(list.SaveOrLoad(path_.c_str(), 1), 0);
    ::CloseHandle(held);
    EXPECT_EQ(ReadBytes(path_), old);
    EXPECT_EQ(folder_.FileNames(), std::vector<std::string>{"Schedule.sch"});

    EXPECT_EQ(list.SaveOrLoad(folder_.File("missing\\Schedule.sch").c_str(), 1), 0);

    // With the obstacles gone the same list saves normally, and the extra line disappears.
    ASSERT_EQ(list.SaveOrLoad(path_.c_str(), 1), 1);
    EXPECT_EQ(ReadBytes(path_), kTwoTasks);
}
