/*
 * Checks CSatelliteFile as a scan job that drives the frame and device manager through
 * SatelliteScanHost. FakeHost plays that side: it logs calls in order, copies what StartScan
 * receives and gives preset answers. A scan that starts goes through selector, mode, start and
 * then the dialogs, while a refused one ends with ForgetJob. Much of the checking is about
 * ownership: of the transponder list, of the job itself, which can be deleted inside the dialogs,
 * and of the found programs gathered as transponder groups.
 */
#include "scan/stores/SatelliteFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/ChannelList.h"
#include "scan/stores/tests/StoreFixtures.h"

using namespace storetest;

namespace {

// The frame and device manager as the job sees them, recording each call.
class FakeHost : public SatelliteScanHost {
public:
    bool HasDeviceManager() override { return hasDevices; }
    void ForgetJob(const CObject* job) override {
        forgotten = job;
        calls.push_back("forget");
    }
    int PositionerSatellite() override { return positioner; }
    void SetSatelliteSelector(int power) override { calls.push_back("selector " + std::to_string(power)); }
    void SetScanType(int mode) override { calls.push_back("mode " + std::to_string(mode)); }
    // Runs before the dialogs, which may free the list, so the frequency and count are copied now
    // instead of being read through started later.
    bool StartScan(const ScanParamBlock& b, TransponderRecord* list) override {
        block = b;
        started = list;
        // -1 marks a run in which no job was set for release, so no count was taken.
        countAtStart = release ? release->GetTransponderCount() : -1;
        firstFrequency = list ? list->frequency : 0;
        calls.push_back("start");
        return startAnswer;
    }
    void ClearProgressLayoutFlag() override { calls.push_back("compact"); }
    bool RunScanDialogs() override {
        calls.push_back("dialogs");
        // The list goes first, as freeing it needs a live job. Afterwards the job method that
        // called this runs on a deleted object and may not touch its members again; found belongs
        // to the host and stays valid.
        if (release) {  // the frame releases the job inside the dialogs
            release->FreeTransponderList();
            delete release;
        }
        return found;
    }

    int positioner = 0;
    bool hasDevices = true;
    bool startAnswer = true;
    const CObject* forgotten = nullptr;
    bool found = true;
    // When set, this must be a job made with new, because RunScanDialogs deletes it.
    CSatelliteFile* release = nullptr;
    ScanParamBlock block{};
    TransponderRecord* started = nullptr;
    int32_t countAtStart = -1;
    int32_t firstFrequency = 0;
    std::vector<std::string> calls;
};

// The key 0192 is also the one in the stored databases below, which is how a whole-satellite scan
// finds its records.
SatScanSettings Settings() {
    return {"0192", "Astra 1", 2, 0, 3, 1, 1, 9750, 10600, 1};
}

// Flattens the block so that one comparison covers these fields in a fixed order.
std::vector<int32_t> Words(const ScanParamBlock& b) {
    return {b.step,    b.lnbType, b.lof1,       b.lof2,  b.frequency,     b.rate,
            b.modulation, b.tone22k, b.simpleA, b.simpleB, b.switchPort, b.power, b.satModulation};
}

ChannelRecord* Found(int32_t frequency, int32_t rate, int32_t polarisation) {
    ChannelRecord* record = new ChannelRecord{};
    record->tuning.frequency = frequency;
    record->tuning.rate = rate;
    // The polarisation travels in tuning.modulation and is expected back as the group's
    // polarization.
    record->tuning.modulation = polarisation;
    return record;
}

}  // namespace

TEST(SatelliteScanJobTest, ListScanHandsTheSettingsToTheDeviceLayer) {
    struct Case {
        int positioner;
        int32_t word0;
    };
    // Positions 0, 3 and 5 reach the block's step unchanged; 6 and -1 are out of range and become
    // 0.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{5, 5}, Case{6, 0}, Case{-1, 0}}) {
        FakeHost host;
        host.positioner = c.positioner;
        host.found = false;
        CSatelliteFile job("", {}, &host);
        job.SetScanSettings(Settings());
        TransponderRecord* list = new TransponderRecord{};
        // Only its address matters, as an opaque owner that GetOwnerWindow must hand back.
        int owner = 0;
        EXPECT_FALSE(job.ScanList(list, &owner));
        EXPECT_EQ(host.calls, (std::vector<std::string>{"selector 1", "mode 5", "start", "compact", "dialogs"}));
        EXPECT_EQ(Words(host.block), (std::vector<int32_t>{c.word0, 1, 9750, 10600, 0, 0, 0, 2, 1, 0, 3, 1, 0}));
        EXPECT_EQ(host.started, list);
        EXPECT_EQ(job.GetTransponderList(), list);
        EXPECT_EQ(job.GetOwnerWindow(), &owner);
        // With release unset the host frees nothing, so the list is still held by the job after
        // the dialogs.
        job.FreeTransponderList();
    }
}

// A scan that does not start opens no dialog and leaves the frame; the job
// keeps its list for its creator to free.
TEST(SatelliteScanJobTest, ScanThatDoesNotStartOpensNoDialogAndIsNotKeptByTheFrame) {
    lumarq::test::TempFolder folder;
    WriteBytes(folder.File("satellite.dlt"),
               SatelliteDatabase({{"G", {{"Astra 1_0192.lst", "", {{11836, 27500, 1, 20, 0}}}}}}));
    struct Case {
        const char* name;
        bool hasDevices;
        bool wholeSatellite;
        std::vector<std::string> calls;
    };
    // Without a device manager the job is forgotten before a selector or mode is set; with one,
    // both are set before StartScan refuses. Mode 5 belongs to a list scan, mode 4 to a whole
    // satellite.
    const Case cases[] = {
        {"list, no device manager", false, false, {"forget"}},
        {"list refused", true, false, {"selector 1", "mode 5", "start", "forget"}},
        {"whole satellite, no device manager", false, true, {"forget"}},
        {"whole satellite refused", true, true, {"selector 1", "mode 4", "start", "forget"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.hasDevices = c.hasDevices;
        host.startAnswer = false;
        CSatelliteFile job(folder.Path(), {}, &host);
        job.SetScanSettings(Settings());
        EXPECT_FALSE(c.wholeSatellite ? job.ScanWholeSatellite() : job.ScanList(new TransponderRecord{}, nullptr));
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(host.forgotten, &job);
        // A list scan keeps the caller's list even when it fails. A whole-satellite scan gets its
        // list only if a device manager is present, so that one row ends without a list.
        const bool holdsList = !c.wholeSatellite || c.hasDevices;
        EXPECT_EQ(holdsList, job.GetTransponderList() != nullptr);
        job.FreeTransponderList();
        EXPECT_EQ(job.GetTransponderList(), nullptr);
    }

    // Without a frame nothing is asked of anyone.
    CSatelliteFile noFrame("", {});
    EXPECT_FALSE(noFrame.ScanWholeSatellite());
    EXPECT_FALSE(noFrame.ScanList(new TransponderRecord{}, nullptr));
    noFrame.FreeTransponderList();
}

TEST(SatelliteScanJobTest, WholeSatelliteScansTheStoredTransponders) {
    lumarq::test::TempFolder folder;
    WriteBytes(folder.File("satellite.dlt"),
               SatelliteDatabase({{"G", {{"Astra 1_0192.lst", "", {{11836, 27500, 1, 20, 0}, {11953, 27500, 1, 23, 0}}}}}}));
    FakeHost host;
    host.positioner = 4;  // not used for a whole satellite
    // Made with new because the host deletes it during the dialogs. Once ScanWholeSatellite
    // returns, the pointer is stale, so the checks below read only the host.
    CSatelliteFile* job = new CSatelliteFile(folder.Path(), {}, &host);
    job->SetScanSettings(Settings());
    host.release = job;
    EXPECT_TRUE(job->ScanWholeSatellite());
    // There is no compact call here, whereas the list scan makes one between start and dialogs.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"selector 1", "mode 4", "start", "dialogs"}));
    EXPECT_EQ(host.block.step, 0);
    EXPECT_EQ(host.firstFrequency, 11836);  // the list went with the job
    EXPECT_EQ(host.countAtStart, 2);
}

TEST(SatelliteScanJobTest, FoundProgramsBecomeTransponderGroups) {
    FakeHost host;
    CSatelliteFile job("", {}, &host);
    job.SetScanSettings(Settings());
    // A null program with count 0 creates the result with its names but adds no group, which is
    // why the count below is 2 after three calls.
    job.AddFoundProgram(nullptr, 0);
    ASSERT_NE(job.GetResult(), nullptr);
    EXPECT_EQ(job.GetResult()->displayName, CString("Astra 1"));
    EXPECT_EQ(job.GetResult()->listName, CString("0192"));
    EXPECT_EQ(job.GetResult()->groups, nullptr);

    ChannelRecord* first = Found(11836, 27500, 1);
    ChannelRecord* second = Found(12188, 27500, 0);
    job.AddFoundProgram(first, 3);
    job.AddFoundProgram(second, 1);
    // Counts groups, one per call with a record, not the 3 + 1 programs announced.
    EXPECT_EQ(job.GetResultCount(), 2);
    EXPECT_EQ(job.GetLastFoundPrograms(), second);
    const TransponderGroup* group = job.GetResult()->groups;
    ASSERT_NE(group, nullptr);
    // The number is the one passed in, not a walked length: first is a single record.
    EXPECT_EQ(group->count, 3u);
    EXPECT_EQ(group->frequency, 11836);
    EXPECT_EQ(group->symbolRate, 27500);
    EXPECT_EQ(group->polarization, 1);
    EXPECT_EQ(group->records, first);
    ASSERT_NE(group->next, nullptr);
    EXPECT_EQ(group->next->records, second);
    EXPECT_EQ(group->next->next, nullptr);

    // The frame takes the result; here the test frees it.
    for (TransponderGroup* g = job.GetResult()->groups; g;) {
        TransponderGroup* next = g->next;
        // Records from Found are single, so one delete per group is enough.
        delete g->records;
        delete g;
        g = next;
    }
    delete job.GetResult();

    // With neither host nor scan settings nothing is collected, and the record stays with the
    // caller, who has to free it.
    CSatelliteFile database("", {});
    ChannelRecord* unused = Found(1, 2, 3);
    database.AddFoundProgram(unused, 1);
    EXPECT_EQ(database.GetResult(), nullptr);
    delete unused;
}
