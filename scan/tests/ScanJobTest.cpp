/*
 * Drives the cable and terrestrial scan jobs against a recording frame in place of real devices. A
 * scan that can begin sets its mode, passes a parameter block and a record to StartScan and
 * returns the dialogs' answer; one that can't hands its job to ForgetJob and returns false. The
 * order of these calls is compared as a list of strings. Transponder records and found programs
 * are linked chains that a job points to but doesn't free when it is destroyed, so the tests free
 * them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scan/CableScanTask.h"
#include "scan/TerrScanTask.h"
#include "scan/stores/SatelliteFile.h"

namespace {

// The frame and its device manager as the jobs see them, recording each call.
class FakeFrame : public ScanJobHost {
public:
    bool HasDeviceManager() override { return hasDevices; }
    void ApplyScanLockCheck() override { calls.push_back("lock check"); }
    void SetScanType(int mode) override { calls.push_back("mode " + std::to_string(mode)); }
    // Copies the block and the first record's frequency at once, with -1 for no record. The bare
    // pointer is used later just for list scans, whose list the test still owns.
    bool StartScan(const ScanParamBlock& b, TransponderRecord* list) override {
        block = b;
        endFrequency = list ? list->frequency : -1;
        listAtStart = list;
        calls.push_back("start");
        return startAnswer;
    }
    void ForgetJob(const CObject* job) override {
        forgotten = job;
        calls.push_back("forget");
    }
    // The hook runs while ScanList or ScanRange is still waiting for this answer. The result comes
    // from the frame, not from the job, so a hook may delete the job.
    bool RunScanDialogs() override {
        calls.push_back("dialogs");
        if (onDialogs)
            onDialogs();
        return found;
    }

    bool hasDevices = true;
    bool startAnswer = true;
    bool found = false;
    std::function<void()> onDialogs;
    ScanParamBlock block{};
    int32_t endFrequency = 0;
    TransponderRecord* listAtStart = nullptr;
    const CObject* forgotten = nullptr;
    std::vector<std::string> calls;
};

// Flattens the block to 13 words that gtest can compare and print: step is at index 0, frequency
// at 4, rate at 5 and modulation at 6.
std::vector<int32_t> Words(const ScanParamBlock& b) {
    return {b.step,    b.lnbType, b.lof1,    b.lof2,       b.frequency, b.rate, b.modulation,
            b.tone22k, b.simpleA, b.simpleB, b.switchPort, b.power,     b.satModulation};
}

// Keeps the given order by writing through the last next pointer, which the braces make null in a
// new record. The caller has to see that the list is freed.
TransponderRecord* List(std::initializer_list<int32_t> frequencies) {
    TransponderRecord* head = nullptr;
    TransponderRecord** tail = &head;
    for (int32_t frequency : frequencies) {
        *tail = new TransponderRecord{};
        (*tail)->frequency = frequency;
        tail = &(*tail)->next;
    }
    return head;
}

// Puts each record in front of the chain, so the last one made is the head. Length 0 gives null.
ChannelRecord* Chain(int length) {
    ChannelRecord* head = nullptr;
    for (int i = 0; i < length; ++i) {
        ChannelRecord* record = new ChannelRecord{};
        record->next = head;
        head = record;
    }
    return head;
}

// Takes next before the delete, as the record can't be read afterwards. Null is allowed.
void FreeChain(ChannelRecord* chain) {
    while (chain) {
        ChannelRecord* next = chain->next;
        delete chain;
        chain = next;
    }
}

// Lends the jobs a non-null owner address; its value isn't used.
int owner = 0;

}  // namespace

TEST(ScanJobTest, EachScanHandsItsModeBlockAndEndToTheDeviceLayer) {
    struct Case {
        const char* name;
        bool list;
        std::function<bool(ScanJobHost*)> scan;
        std::vector<std::string> calls;
        std::vector<int32_t> block;  // as Words
        int32_t endFrequency;        // the record's frequency: a list's first, a range's end
    };
    // A list scan sends a block of zeros, since its values are in the list whose head StartScan
    // gets.
    const std::vector<int32_t> zero(13, 0);
    // The order is start, end, symbol rate, step, modulation. So cable becomes step 8, frequency
    // 113000, rate 6900 and modulation 256 in the block, while 858000 travels in the record.
    const CableRangeValues cable{113000, 858000, 6900, 8, 256};
    const CableRangeValues clearQam{55250, 61250, 0, 6, 64};
    const CableRangeValues autoQam{306000, 330000, 0, 8, 0};
    // The third value goes to the rate word and the last to the step word: 8 and 0 for terr, 0 and
    // 3 for wholeBand.
    const TerrRangeValues terr{474000, 858000, 8, 2, 1, 0};
    const TerrRangeValues wholeBand{40000, 0, 0, 8, 2, 3};
    const Case cases[] = {
        {"cable list", true,
         [](ScanJobHost* h) { return CCableScanTask(h).ScanList(List({306000, 314000}), &owner, false); },
         {"mode 3", "start", "dialogs"}, zero, 306000},
        {"ClearQAM list", true,
         [](ScanJobHost* h) { return CCableScanTask(h).ScanList(List({57000}), &owner, true); },
         {"mode 10", "start", "dialogs"}, zero, 57000},
        {"cable range", false,
         [&](ScanJobHost* h) {
             CCableScanTask job(h);
             job.SetRange(cable);
             return job.ScanRange(false);
         },
         {"mode 2", "start", "dialogs"}, {8, 0, 0, 0, 113000, 6900, 256, 0, 0, 0, 0, 0, 0}, 858000},
        {"cable range, every QAM size", false,
         [&](ScanJobHost* h) {
             CCableScanTask job(h);
             job.SetRange(autoQam);
             return job.ScanRange(false);
         },
         {"mode 2", "start", "dialogs"}, {8, 0, 0, 0, 306000, 0, 0, 0, 0, 0, 0, 0, 0}, 330000},
        {"ClearQAM range", false,
         [&](ScanJobHost* h) {
             CCableScanTask job(h);
             job.SetRange(clearQam);
             return job.ScanRange(true);
         },
         {"mode 9", "start", "dialogs"}, {6, 0, 0, 0, 55250, 0, 64, 0, 0, 0, 0, 0, 0}, 61250},
        {"terrestrial list", true,
         [](ScanJobHost* h) { return CTerrScanTask(h).ScanList(List({506000, 522000, 618000}), &owner); },
         {"lock check", "mode 1", "start", "dialogs"}, zero, 506000},
        {"terrestrial range", false,
         [&](ScanJobHost* h) {
             CTerrScanTask job(h);
             job.SetRange(terr);
             return job.ScanRange();
         },
         {"lock check", "mode 0", "start", "dialogs"}, {0, 0, 0, 0, 474000, 8, 0, 0, 0, 0, 0, 0, 0}, 858000},
        // Transmission mode and IQ code are never sent; the bandwidth is the rate word.
        {"terrestrial whole band, bandwidth found by the device layer", false,
         [&](ScanJobHost* h) {
             CTerrScanTask job(h);
             job.SetRange(wholeBand);
             return job.ScanRange();
         },
         {"lock check", "mode 0", "start", "dialogs"}, {3, 0, 0, 0, 40000, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the dialogs found changes the return value alone; calls, block and end frequency
        // must stay the same.
        for (bool found : {false, true}) {
            FakeFrame frame;
            frame.found = found;
            EXPECT_EQ(c.scan(&frame), found);
            EXPECT_EQ(frame.calls, c.calls);
            EXPECT_EQ(Words(frame.block), c.block);
            EXPECT_EQ(frame.endFrequency, c.endFrequency);
            // A job that started isn't handed to ForgetJob, even when nothing was found.
            EXPECT_EQ(frame.forgotten, nullptr);
            // The job is gone unreleased; a list scan's list is the test's to free.
            if (c.list)
                scanjob::FreeRecords(frame.listAtStart);
        }
    }
}

TEST(ScanJobTest, ScanThatDoesNotStartOpensNoDialogAndIsNotKeptByTheFrame) {
    struct Case {
        const char* name;
        bool hasDevices;
        bool startAnswer;
        std::function<bool(CCableScanTask&, CTerrScanTask&)> scan;
        bool terrestrial;
        std::vector<std::string> calls;
    };
    // Devices, list and owner are checked before the first recorded call, so those cases show just
    // "forget". A refusal by StartScan comes later, when the mode, and for terrestrial the lock
    // check, have already gone out.
    const Case cases[] = {
        {"cable list, no device manager", false, true,
         [](CCableScanTask& j, CTerrScanTask&) { return j.ScanList(List({306000}), &owner, false); }, false,
         {"forget"}},
        {"cable list, no list", true, true,
         [](CCableScanTask& j, CTerrScanTask&) { return j.ScanList(nullptr, &owner, false); }, false, {"forget"}},
        {"cable list, no owner", true, true,
         [](CCableScanTask& j, CTerrScanTask&) { return j.ScanList(List({306000}), nullptr, true); }, false,
         {"forget"}},
        {"cable list refused", true, false,
         [](CCableScanTask& j, CTerrScanTask&) { return j.ScanList(List({306000}), &owner, false); }, false,
         {"mode 3", "start", "forget"}},
        {"cable range refused", true, false, [](CCableScanTask& j, CTerrScanTask&) { return j.ScanRange(true); },
         false, {"mode 9", "start", "forget"}},
        {"cable range, no device manager", false, true,
         [](CCableScanTask& j, CTerrScanTask&) { return j.ScanRange(false); }, false, {"forget"}},
        // The terrestrial job makes no device manager of its own.
        {"terrestrial list, no device manager", false, true,
         [](CCableScanTask&, CTerrScanTask& j) { return j.ScanList(List({506000}), &owner); }, true, {"forget"}},
        {"terrestrial range, no device manager", false, true,
         [](CCableScanTask&, CTerrScanTask& j) { return j.ScanRange(); }, true, {"forget"}},
        {"terrestrial list refused", true, false,
         [](CCableScanTask&, CTerrScanTask& j) { return j.ScanList(List({506000}), &owner); }, true,
         {"lock check", "mode 1", "start", "forget"}},
        {"terrestrial range refused", true, false, [](CCableScanTask&, CTerrScanTask& j) { return j.ScanRange(); },
         true, {"lock check", "mode 0", "start", "forget"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFrame frame;
        frame.hasDevices = c.hasDevices;
        frame.startAnswer = c.startAnswer;
        // Set to true so that a false result can't come from the dialogs.
        frame.found = true;
        CCableScanTask cableJob(&frame);
        CTerrScanTask terrJob(&frame);
        EXPECT_FALSE(c.scan(cableJob, terrJob));
        EXPECT_EQ(frame.calls, c.calls);
        // The frame has to be told of the very job that failed, so the address is compared, not
        // just the call.
        EXPECT_EQ(frame.forgotten, c.terrestrial ? static_cast<const CObject*>(&terrJob) : &cableJob);
        // The creator frees an unstarted job's list.
        cableJob.FreeTransponderList();
        terrJob.FreeTransponderList();
        // Freeing also clears the pointer. The job that the case left alone takes the same call
        // with no list set.
        EXPECT_EQ(cableJob.GetTransponderList(), nullptr);
        EXPECT_EQ(terrJob.GetTransponderList(), nullptr);
    }

    // Without a frame nothing is asked of anyone.
    CCableScanTask cableJob;
    EXPECT_FALSE(cableJob.ScanList(List({306000}), &owner, false));
    EXPECT_FALSE(cableJob.ScanRange(false));
    cableJob.FreeTransponderList();
    CTerrScanTask terrJob;
    EXPECT_FALSE(terrJob.ScanList(List({506000}), &owner));
    EXPECT_FALSE(terrJob.ScanRange());
    terrJob.FreeTransponderList();
}

TEST(ScanJobTest, FrameReleasesTheJobInsideTheDialogsAndKeepsItsPrograms) {
    FakeFrame frame;
    frame.found = true;
    // On the heap because the hook deletes it while its own ScanList is running. Once
    // RunScanDialogs returns, ScanList must not touch a member of the job.
    CTerrScanTask* job = new CTerrScanTask(&frame);
    ChannelRecord* merged = nullptr;
    int32_t countAtDialogs = 0;
    const void* ownerAtDialogs = nullptr;
    frame.onDialogs = [&] {
        // As the frame does: programs per transponder, then the release.
        job->AddFoundProgram(Chain(2), 2);
        job->AddFoundProgram(nullptr, 0);
        job->AddFoundProgram(Chain(1), 1);
        // What the test needs is read before the release. The transponder list has to be freed
        // through the job while it exists, as DeleteScanJob leaves it alone; the programs live on
        // in merged.
        countAtDialogs = job->GetTransponderCount();
        ownerAtDialogs = job->GetOwnerWindow();
        merged = job->GetFoundPrograms();
        job->FreeTransponderList();
        DeleteScanJob(job);
    };
    EXPECT_TRUE(job->ScanList(List({506000, 522000, 618000}), &owner));
    EXPECT_EQ(countAtDialogs, 3);
    EXPECT_EQ(ownerAtDialogs, &owner);
    int length = 0;
    for (const ChannelRecord* r = merged; r; r = r->next)
        ++length;
    // 2 + 0 + 1 programs, still readable after the job is gone; the transponder without programs
    // adds no record.
    EXPECT_EQ(length, 3);
    FreeChain(merged);
}

TEST(ScanJobTest, FoundProgramsAreAppendedInOrderOnlyOnceTheFrameIsTaken) {
    FakeFrame frame;
    CCableScanTask job(&frame);
    ChannelRecord* beforeScan = Chain(1);
    job.AddFoundProgram(beforeScan, 1);  // no frame taken yet
    EXPECT_EQ(job.GetFoundPrograms(), nullptr);
    // The job didn't take the chain, so it still belongs to the test.
    FreeChain(beforeScan);

    CableRangeValues range{113000, 121000, 6900, 8, 64};
    job.SetRange(range);
    // Run for its side effect: the scan makes the job take the frame, and from then on it accepts
    // programs.
    job.ScanRange(false);
    ChannelRecord* first = Chain(2);
    ChannelRecord* empty = Chain(1);
    ChannelRecord* second = Chain(3);
    struct Add {
        ChannelRecord* chain;
        int32_t count;
    };
    // A null chain is skipped even with count 4, and a chain with count 0 even though it holds a
    // record, which is why the test frees empty itself.
    for (const Add& add : {Add{nullptr, 4}, Add{first, 2}, Add{empty, 0}, Add{second, 3}})
        job.AddFoundProgram(add.chain, add.count);
    FreeChain(empty);
    std::vector<const ChannelRecord*> order;
    for (const ChannelRecord* r = job.GetFoundPrograms(); r; r = r->next)
        order.push_back(r);
    // 2 + 3 records: first fills places 0 and 1, second places 2 to 4, so order[2] is the head of
    // second.
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], first);
    EXPECT_EQ(order[2], second);
    FreeChain(job.GetFoundPrograms());
}

TEST(ScanJobTest, DeleteScanJobFreesNoneOfWhatTheJobPointsTo) {
    FakeFrame frame;
    frame.found = true;
    TransponderRecord* cableList = List({306000, 314000});
    TransponderRecord* terrList = List({506000});
    ChannelRecord* cablePrograms = Chain(2);
    ChannelRecord* terrPrograms = Chain(1);
    // Held as CObject pointers, the form in which the one DeleteScanJob takes cable, terrestrial
    // and satellite objects alike.
    CObject* jobs[3] = {};
    {
        auto* cable = new CCableScanTask(&frame);
        // The result is unused; without this scan the job would have no frame yet and would ignore
        // the programs added next.
        cable->ScanList(cableList, &owner, false);
        cable->AddFoundProgram(cablePrograms, 2);
        auto* terr = new CTerrScanTask(&frame);
        terr->ScanList(terrList, &owner);
        terr->AddFoundProgram(terrPrograms, 1);
        jobs[0] = cable;
        jobs[1] = terr;
        jobs[2] = new CSatelliteFile("");
    }
    for (CObject* job : jobs)
        DeleteScanJob(job);
    // Still the caller's: freeing them is no double free.
    EXPECT_EQ(cableList->next->frequency, 314000);
    scanjob::FreeRecords(cableList);
    scanjob::FreeRecords(terrList);
    FreeChain(cablePrograms);
    FreeChain(terrPrograms);
}
