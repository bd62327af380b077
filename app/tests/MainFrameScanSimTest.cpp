// A terrestrial list scan through the frame on the simulated receivers: the
// job starts the device scan, the progress dialog releases it, the frame
// takes the receiver's notices, the scan ends in the summary, and the found
// programs are merged into the saved terrestrial list.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/MainFrame.h"
#include "app/tests/ScanDialogAnswers.h"
#include "app/tests/SimFrameTestFixture.h"
#include "device/ProgramListFile.h"
#include "scan/TerrScanTask.h"

namespace {

// Two multiplexes; one service without a name of its own.
const char kDescription[] =
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=506000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=3101 name=\"Terra One\" pmt=0x100 video=0x201 audio=0x202\n"
    "service id=3102 name=\"Terra Radio\" pmt=0x110 audio=0x212\n"
    "mux family=terrestrial frequency=522000 bandwidth=8 modulation=qam64 network=3 tsid=32\n"
    "service id=3201 name=\"No Name\" pmt=0x100 video=0x201 audio=0x202\n";

class ScanSimTestApp : public CWinApp {
public:
    ScanSimTestApp() : CWinApp("Frame Scan Simulated Tests") {}
};
ScanSimTestApp g_app;

// A missing file gives an empty vector, so a list that was never saved fails the comparison as a
// size mismatch. The streambuf iterators copy the bytes unchanged, white space included.
std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MainFrameScanSimTest : public lumarq::test::SimFrameTest {
protected:
    MainFrameScanSimTest()
        : SimFrameTest("lumarq_scansim_",
                       "String160=Radio\r\nString161=Channel:\r\nString162=Scan Result\r\nString176=Scan Progress\r\n",
                       kDescription) {}
};

}  // namespace

TEST_F(MainFrameScanSimTest, TerrestrialListScanEndsInTheSummaryAndSavesTheMergedList) {
    NewFrame();
    ShowFrame();
    ASSERT_TRUE(CreateDirectoryA(folder_.File("List").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    // A plain static window that is never shown. It merely gives the scan a valid owner handle,
    // and what the scan tells it is not checked here.
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The test never deletes the job. Once the scan has ended the frame no longer holds it, so the
    // pointer is not used after ScanList returns.
    auto* job = new CTerrScanTask(frame_->GetScanHost());
    frame_->SetTerrScanJob(job);

    std::string summary;
    // Taken here because the same call inside the lambda would return the answering thread's own
    // id instead of the one that owns the dialogs.
    const DWORD windowThread = GetCurrentThreadId();
    // ScanList does not return until the summary is closed, so a second thread has to be waiting
    // to answer it before the call begins.
    std::thread answer([&] { summary = lumarq::test::AnswerScanSummary(windowThread); });
    const bool found = job->ScanList(lumarq::test::TransponderList({506000, 522000}, 8), owner);
    answer.join();
    DestroyWindow(owner);

    EXPECT_TRUE(found);
    // Services 3101 and 3201 carry a video pid and count as TV; 3102 has audio alone and counts as
    // radio.
    EXPECT_EQ("2 TV, 1 Radio", summary);
    EXPECT_EQ(nullptr, frame_->GetTerrScanJob());
    // The first scan numbers from 1; the nameless program is named by its number.
    struct Expected {
        const char* name;
        uint32_t number;
        int serviceId;
        int32_t frequency;
    };
    const Expected expected[] = {
        {"Terra One", 1, 3101, 506000}, {"Terra Radio", 2, 3102, 506000}, {"TV 3", 3, 3201, 522000}};
    // The expected file is put together in memory as the header, a four-byte count and then the
    // raw records in list order.
    std::vector<char> file(ProgramListFile::kHeaderSize, 0);
    std::memcpy(file.data(), "QVPGLIST VERSION3.0  DTT", ProgramListFile::kHeaderSize);
    const uint32_t count = 3;
    // The range from &count to &count + 1 covers the four bytes of the number as they lie in
    // memory.
    file.insert(file.end(), reinterpret_cast<const char*>(&count), reinterpret_cast<const char*>(&count + 1));
    const ChannelRecord* record = frame_->GetTerrestrialList();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(nullptr, record);
        EXPECT_STREQ(e.name, record->service1.programName);
        EXPECT_EQ(e.number, record->channelNumber);
        EXPECT_EQ(e.serviceId, record->service2.serviceId);
        EXPECT_EQ(e.frequency, record->tuning.frequency);
        EXPECT_EQ(3u, record->sourceType);
        EXPECT_EQ(1u, record->shown);
        if (e.number == 3) {
            EXPECT_STREQ("TV 3", record->service2.nameCopy);
        }
        // On disk as in memory, without the links.
        ChannelRecord stored = *record;
        // Links are addresses of this run and the saved file holds nulls in their place. They are
        // cleared in a copy, because the loop still needs record->next.
        stored.part1Link = nullptr;
        stored.part2Link = nullptr;
        stored.next = nullptr;
        const char* bytes = reinterpret_cast<const char*>(&stored);
        file.insert(file.end(), bytes, bytes + kChannelRecordSize);
        record = record->next;
    }
    // After three steps the chain must be at its end, which rules out a fourth program.
    EXPECT_EQ(nullptr, record);
    EXPECT_EQ(file, FileBytes(folder_.File("List\\Terrestrial.lst")));
    EXPECT_EQ(3, [this] {
        int n = 0;
        for (const ChannelRecord* f = frame_->GetFavoriteList(); f != nullptr; f = f->next)
            ++n;
        return n;
    }()) << "the favourites are made again from the lists";
}
