// Channel scans through the device manager on the registered receivers, as
// the scan pages and the progress dialog drive them: the device each scan
// type picks, the start and its refusals, list and range scans of each
// family and what they find, the off-frequency retry, the automatic LNB
// search and the stop. The main window here is the test's own and records
// the scan notices.
#include "device/DeviceManager.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device/DeviceGraph.h"
#include "lumarq/TransponderRecord.h"
#include "lumarq/WindowMessages.h"
#include "testsupport/Com.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::WaitFor;

// The slot numbers the tests expect for the four receivers. Chosen devices, expected picks and
// state queries all go through these constants.
constexpr int kTerrestrialSlot = 0;
constexpr int kAtscSlot = 1;
constexpr int kCableSlot = 2;
constexpr int kSatelliteSlot = 3;

// Tight enough that a tune 167 kHz off misses its multiplex.
constexpr DWORD kToleranceKhz = 100;

// Frequencies here are in kHz in every family, while the satellite scan list below gives MHz, so
// 11778000 here is 11778 there. The terrestrial muxes differ in bandwidth (8, 7 and 6 MHz) so that
// detection can be told apart, and the one at 650167 sits 167 kHz above its round channel for the
// off-frequency retry. Changing a mux here changes the expected counts in the tests that cross its
// frequency.
const char kDescription[] =
    "network id=1 name=\"Sat\" position=19.2E\n"
    "network id=2 name=\"Cable\"\n"
    "network id=3 name=\"Terra\"\n"
    "mux family=satellite frequency=11778000 symbolrate=27500 polarisation=horizontal modulation=qpsk "
    "network=1 tsid=11\n"
    "service id=101 name=\"Sat One\" pmt=0x100 video=0x101 audio=0x102\n"
    "service id=102 name=\"Sat Pay\" pmt=0x110 video=0x111 audio=0x112 scrambled=yes\n"
    "mux family=satellite frequency=12188000 symbolrate=27500 polarisation=vertical modulation=qpsk "
    "network=1 tsid=12\n"
    "service id=121 name=\"Sat Radio\" pmt=0x120 audio=0x122\n"
    "mux family=cable frequency=346000 symbolrate=6900 modulation=qam64 network=2 tsid=21\n"
    "service id=201 name=\"Cable One\" pmt=0x100 video=0x101 audio=0x102\n"
    "mux family=cable frequency=362000 symbolrate=6875 modulation=qam256 network=2 tsid=22\n"
    "service id=221 name=\"Cable Pay\" pmt=0x100 video=0x101 audio=0x102 scrambled=yes\n"
    "service id=222 name=\"Cable Radio\" pmt=0x110 audio=0x112\n"
    "mux family=terrestrial frequency=474000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=301 name=\"Terra Eight\" pmt=0x100 video=0x101 audio=0x102\n"
    "mux family=terrestrial frequency=522000 bandwidth=7 modulation=qam64 network=3 tsid=32\n"
    "service id=321 name=\"Terra Seven\" pmt=0x100 video=0x101 audio=0x102\n"
    "mux family=terrestrial frequency=602000 bandwidth=6 modulation=qam64 network=3 tsid=33\n"
    "service id=331 name=\"Terra Six\" pmt=0x100 video=0x101 audio=0x102\n"
    "mux family=terrestrial frequency=650167 bandwidth=8 modulation=qam64 network=3 tsid=34\n"
    "service id=341 name=\"Terra Off\" pmt=0x100 video=0x101 audio=0x102\n";

// What a found record says, for comparing with the description.
struct Found {
    // The values come from both service parts of the record: name, video pid and scrambled from
    // service1, service id and audio pid from service2.
    std::string name;
    int serviceId;
    // 0 for a radio service, which has no video stream in the description.
    int videoPid;
    int audioPid;
    int scrambled;
    // The tests expect 1 for satellite, 2 for cable and 3 for terrestrial.
    int sourceType;
    // A copy, because the record it comes from is deleted as soon as it has been noted.
    ScanTuneBlock tuning;
    int shown;
};

// The test's main window: counts the scan notices and takes the chains.
class ScanWindow {
public:
    // Must run on the thread that later pumps, since a window's messages go to the thread that
    // created it. The class is not unregistered, so for a second ScanWindow in the same process
    // RegisterClassW fails and CreateWindowW uses the class that is already there.
    ScanWindow() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &ScanWindow::Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ScanTestMain";
        RegisterClassW(&windowClass);
        // Message-only: the scan needs no display.
        m_window = CreateWindowW(L"ScanTestMain", L"main", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        // The messages sent during CreateWindowW arrive before this pointer is set, which is why
        // Proc checks for null.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ScanWindow() { DestroyWindow(m_window); }

    HWND Window() const { return m_window; }
    // Has to run between two scans of one test as well: with finished still at 1,
    // PumpUntilFinished would return at once. The hook is dropped too, because the tests' lambdas
    // capture by reference and would outlive what they refer to.
    void Clear() {
        progress.clear();
        programs.clear();
        found.clear();
        finished = 0;
        onProgress = nullptr;
    }
    // Handles the notices until the scan finished.
    bool PumpUntilFinished() {
        // Notices reach Proc while this thread fetches messages; PeekMessageW also delivers those
        // sent from other threads. The test is for more than 0 rather than exactly 1, so that a
        // doubled finish notice ends the wait and is caught by the caller's own count.
        return WaitFor([&] {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            return finished > 0;
        });
    }

    // What the block words mean depends on what the sender pointed at: a range scan's tune block
    // reads by its field names, whereas a list scan's transponder record is merely laid over them.
    std::vector<std::pair<WPARAM, ScanTuneBlock>> progress;  // step, block or record words
    // One entry for each step that reported, 0 included, so the size of this vector is also the
    // number of steps completed.
    std::vector<int> programs;                               // count of each programs notice
    std::vector<Found> found;
    int finished = 0;
    // Runs inside the progress notice, after it has been recorded. A test uses it to ask for a
    // stop at a known step.
    std::function<void(WPARAM)> onProgress;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ScanWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self)
            self->Handle(message, wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    void Handle(UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_APP_SCAN_PROGRESS) {
            // Stays zeroed when the notice carries no pointer, which the cable list test relies
            // on.
            ScanTuneBlock copy = {};
            if (lParam)
                std::memcpy(&copy, reinterpret_cast<const void*>(lParam), sizeof(int32_t) * 13);
            // The 13 32-bit words, 52 bytes, are copied now, so the tests don't depend on the
            // sender's memory after the notice.
            progress.emplace_back(wParam, copy);
            if (onProgress)
                onProgress(wParam);
        } else if (message == WM_APP_SCAN_PROGRAMS) {
            programs.push_back(static_cast<int>(lParam));
            // The notice hands over ownership of the chain: wParam is its head, or null when the
            // step found nothing, and lParam the count. Both are kept separately, so a count that
            // disagrees with the chain shows up in the tests.
            for (auto* record = reinterpret_cast<ChannelRecord*>(wParam); record;) {
                found.push_back({record->service1.programName, record->service2.serviceId,
                                 record->service1.videoPid, record->service2.audioPid, record->service1.scrambled,
                                 static_cast<int>(record->sourceType), record->tuning,
                                 static_cast<int>(record->shown)});
                // Read before the delete, since the link lies inside the record being freed.
                ChannelRecord* next = record->next;
                delete record;
                record = next;
            }
        } else if (message == WM_APP_SCAN_FINISHED) {
            ++finished;
        }
    }

    HWND m_window = nullptr;
};

// A list of transponders, linked, as a scan page hands it over.
class TransponderList {
public:
    // The links are set after the vector has been moved into the member, so they point at its
    // final storage. For three records, 0 links to 1 and 1 to 2, and the last keeps the null it
    // came with. The vector must not grow afterwards, and a copied list would still link into its
    // source, so lists are passed by reference.
    explicit TransponderList(std::vector<TransponderRecord> records) : m_records(std::move(records)) {
        // Written as i + 1 < size so that an empty list doesn't wrap around at size - 1.
        for (std::size_t i = 0; i + 1 < m_records.size(); ++i)
            m_records[i].next = &m_records[i + 1];
        // Taken after linking, so that the next pointers are part of what Unchanged compares.
        m_bytes.assign(reinterpret_cast<const char*>(m_records.data()),
                       reinterpret_cast<const char*>(m_records.data() + m_records.size()));
    }
    // Points into this object, so the list has to outlive the scan. The tests keep it in a local
    // until the scan has finished.
    const TransponderRecord* Head() const { return m_records.data(); }
    // Compares the raw bytes, links included, so a scan that writes a detected rate or a shifted
    // frequency back into the caller's list is noticed.
    bool Unchanged() const {
        return std::memcmp(m_bytes.data(), m_records.data(), m_bytes.size()) == 0;
    }

private:
    std::vector<TransponderRecord> m_records;
    std::string m_bytes;
};

// The units depend on the family. Frequency is in kHz for terrestrial and cable and in MHz for
// satellite; rate is the bandwidth in MHz for terrestrial and the symbol rate otherwise, with 0
// for not given. Modulation is the QAM size for cable, while the satellite list passes 1 for its
// horizontal mux and 0 for its vertical one.
TransponderRecord Transponder(int frequency, int rate, int modulation, int satModulation = 0) {
    // Zeroing leaves next null, which ends the chain for a single record and for the last one of a
    // list.
    TransponderRecord record = {};
    record.frequency = frequency;
    record.rate = rate;
    record.modulation = modulation;
    record.satModulation = satModulation;
    return record;
}

class ScanRig {
public:
    // The order matters: the simulated receivers are set up by the member, then the tolerance is
    // stored, then the windows are handed over, and Initshow comes last, so that everything is in
    // place before it runs.
    ScanRig() : m_sim(kDescription, 60) {
        const DWORD tolerance = kToleranceKhz;
        WCHAR path[MAX_PATH];
        // The call's return value is the length without the terminator, and it is evaluated before
        // the string reads the buffer.
        const std::wstring exe(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
        // The key is named after the running program's file alone: a path ending in \Tests.exe
        // gives Programs\Tests.exe. Without a separator npos + 1 wraps to 0 and the whole string
        // is used.
        m_key = L"Software\\LumarqSim\\Programs\\" + exe.substr(exe.find_last_of(L"\\/") + 1);
        // RegSetKeyValueW creates the subkey if it isn't there yet.
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, m_key.c_str(), L"ToleranceKhz", REG_DWORD, &tolerance,
                        sizeof(tolerance));
        m_manager.SetWindows(m_main.Window(), nullptr, kVideoWindows);
        // Kept rather than checked here, because a fatal gtest assertion can't be used in a
        // constructor. The tests require 1 before they go on.
        m_initshow = m_manager.Initshow();
    }
    // Closes the devices while the main window still exists, as a scan may still have notices for
    // it. The teardown test has closed them already by this point, so CloseDevices has to accept a
    // second call.
    ~ScanRig() { m_manager.CloseDevices(); }

    CDeviceManager& Manager() { return m_manager; }
    ScanWindow& Main() { return m_main; }
    int Initshow() const { return m_initshow; }

private:
    static constexpr int kVideoWindows = 5;
    // The order of the members is also the order of lifetime: COM comes first and goes last, and
    // the manager is destroyed before the window and the simulated receivers it uses.
    lumarq::test::ComInit m_com;
    lumarq::test::SimReceiverSetup m_sim;
    std::wstring m_key;
    ScanWindow m_main;
    CDeviceManager m_manager;
    int m_initshow = 0;
};

class ScanTest : public ::testing::Test {
protected:
    // One rig serves the whole suite, so what a test sets on the manager carries over to the next
    // one: the chosen device, the scan type, the symbol rates. SetUp restores just the window's
    // record and the off-frequency switch; a test that depends on anything else has to set it
    // itself.
    static void SetUpTestSuite() { s_rig = new ScanRig(); }
    static void TearDownTestSuite() {
        delete s_rig;
        s_rig = nullptr;
    }
    void SetUp() override {
        // A failure here makes gtest skip the test body, so no scan starts on devices that didn't
        // open.
        ASSERT_EQ(1, s_rig->Initshow());
        main().Clear();
        manager().SetOffFrequencyScan(0);
    }

    CDeviceManager& manager() { return s_rig->Manager(); }
    ScanWindow& main() { return s_rig->Main(); }

    // Starts the scan on the chosen device, releases it as the progress
    // dialog does and handles its notices to the end.
    void Scan(int type, int chosen, const ScanParamBlock& block, const TransponderList& list) {
        // The device and the type are settings of the manager that StartScan reads, so both come
        // before it. The fatal assertions below leave this helper alone; the calling test
        // continues with whatever was recorded.
        manager().ChooseDevice(0, chosen);
        manager().SetScanType(type);
        ASSERT_TRUE(manager().StartScan(&block, list.Head()));
        // Asked after the start, because the picked device can differ from the chosen one: a
        // satellite scan runs on the satellite slot whichever was chosen.
        const int device = manager().GetScanningDevice();
        EXPECT_EQ(kStateScanning, manager().GetDeviceState(device));
        ASSERT_NE(nullptr, manager().GetScanEvent());
        // The started scan waits for this event before its first step. That is why the state above
        // can be checked without a race against a short scan finishing.
        SetEvent(manager().GetScanEvent());
        ASSERT_TRUE(main().PumpUntilFinished());
        // Waited for separately, since the finish notice may be handled before the device has gone
        // back to stopped. The next start in the same test needs it stopped.
        ASSERT_TRUE(WaitFor([&] { return manager().GetDeviceState(device) == kStateStopped; }));
        EXPECT_EQ(1, main().finished);
        EXPECT_TRUE(list.Unchanged());
    }

    static ScanRig* s_rig;
};

ScanRig* ScanTest::s_rig = nullptr;

// The chosen device stays if it suits the type, as the ATSC receiver does for a terrestrial range
// although slot 0 would do too. Otherwise a suitable receiver is picked, and if none exists the
// chosen one is used.
TEST_F(ScanTest, EachTypePicksItsDeviceOrFallsBackToTheChosenOne) {
    struct Case {
        int type;
        int chosen;
        // -1 when the type itself is outside the known range, as with 11 and -1.
        int picked;
    };
    const Case cases[] = {
        {CDeviceGraph::kScanTerrestrialList, kCableSlot, kTerrestrialSlot},
        {CDeviceGraph::kScanTerrestrialRange, kAtscSlot, kAtscSlot},
        {CDeviceGraph::kScanCableList, kTerrestrialSlot, kCableSlot},
        {CDeviceGraph::kScanCableRange, kCableSlot, kCableSlot},
        {CDeviceGraph::kScanSatelliteList, kTerrestrialSlot, kSatelliteSlot},
        {CDeviceGraph::kScanSatellite, kCableSlot, kSatelliteSlot},
        {CDeviceGraph::kScanTerrestrialSatellite, kSatelliteSlot, kTerrestrialSlot},
        // No receiver has a ClearQAM kind: the chosen one scans.
        {CDeviceGraph::kScanClearQamList, kCableSlot, kCableSlot},
        {CDeviceGraph::kScanClearQamRange, kSatelliteSlot, kSatelliteSlot},
        {11, kCableSlot, -1},
        {-1, kCableSlot, -1},
    };
    for (const Case& c : cases) {
        // Set again for each case, because the pick depends on it.
        manager().ChooseDevice(0, c.chosen);
        EXPECT_EQ(c.picked, manager().PickScanDevice(c.type)) << "type " << c.type;
    }
}

TEST_F(ScanTest, StartsThatAreRefusedStartNothing) {
    // A list that would scan well, so that each refusal comes from the case's own values.
    const TransponderList list({Transponder(474000, 8, 0)});
    ScanParamBlock block = {};
    manager().ChooseDevice(0, kCableSlot);
    struct Case {
        const char* name;
        int type;
        int step;
        int rate;
        bool withList;
    };
    // A range step of 0 or below would never reach the end frequency, hence the refusal of 0 and
    // -6 alike. A bandwidth of 0 is valid for a terrestrial range and means detection; it is the
    // negative one that is refused.
    const Case cases[] = {
        {"type above 10", 11, 0, 0, true},
        // The analog scans wait for the analog capture graph; their pages
        // hand no list.
        {"analog scan", CDeviceGraph::kScanAnalog, 0, 0, true},
        {"analog scan without a list", CDeviceGraph::kScanAnalog, 0, 0, false},
        {"analog satellite list", CDeviceGraph::kScanAnalogSatellite, 0, 0, true},
        {"cable range step 0", CDeviceGraph::kScanCableRange, 0, 0, true},
        {"ClearQAM range step below 0", CDeviceGraph::kScanClearQamRange, -6, 0, true},
        {"terrestrial range with a negative bandwidth", CDeviceGraph::kScanTerrestrialRange, 0, -8, true},
        {"no list", CDeviceGraph::kScanTerrestrialList, 0, 0, false},
    };
    for (const Case& c : cases) {
        // The block is shared between the cases, so both fields are written each time and nothing
        // carries over from the case before.
        block.step = c.step;
        block.rate = c.rate;
        manager().SetScanType(c.type);
        EXPECT_FALSE(manager().StartScan(&block, c.withList ? list.Head() : nullptr)) << c.name;
        // All four slots are looked at, not just the picked one, since a refusal must leave no
        // device in the scanning state.
        for (int slot : {kTerrestrialSlot, kAtscSlot, kCableSlot, kSatelliteSlot})
            EXPECT_EQ(kStateStopped, manager().GetDeviceState(slot)) << c.name;
        EXPECT_EQ(nullptr, manager().GetScanEvent()) << c.name << ": nothing for a dialog to release";
    }
}

TEST_F(ScanTest, AStopBeforeTheReleaseEndsTheScanAndASecondStartIsRefused) {
    const TransponderList list({Transponder(474000, 8, 0)});
    const ScanParamBlock block = {};
    manager().ChooseDevice(0, kTerrestrialSlot);
    manager().SetScanType(CDeviceGraph::kScanTerrestrialList);
    ASSERT_TRUE(manager().StartScan(&block, list.Head()));
    EXPECT_EQ(kStateScanning, manager().GetDeviceState(kTerrestrialSlot));
    // Same arguments as the start that just succeeded: the refusal is due to the scan already
    // holding the device.
    EXPECT_FALSE(manager().StartScan(&block, list.Head()));

    // The event is not set in this test, so the stop request by itself has to wake the waiting
    // scan and lead it to its finish notice.
    manager().SetScanStopRequest(1);
    ASSERT_TRUE(main().PumpUntilFinished());
    ASSERT_TRUE(WaitFor([&] { return manager().GetDeviceState(kTerrestrialSlot) == kStateStopped; }));
    // No step was begun, so there is neither a progress nor a programs notice, just the finish.
    EXPECT_TRUE(main().progress.empty());
    EXPECT_TRUE(main().programs.empty());
}

TEST_F(ScanTest, TerrestrialListFindsItsServicesAndReportsEmptyChannels) {
    // No mux lies at 700000, so the middle entry has to report 0 programs and the scan has to go
    // on to 522000.
    const TransponderList list({Transponder(474000, 8, 0), Transponder(700000, 8, 0), Transponder(522000, 7, 0)});
    Scan(CDeviceGraph::kScanTerrestrialList, kTerrestrialSlot, ScanParamBlock{}, list);

    ASSERT_EQ(3u, main().progress.size());
    // Steps are counted from 1. For a terrestrial list the recorded words are a transponder
    // record's, whose first word, its frequency, lands in the field called step.
    EXPECT_EQ(1u, main().progress[0].first);
    EXPECT_EQ(3u, main().progress[2].first);
    // The notice points at the transponder itself.
    EXPECT_EQ(522000, main().progress[2].second.step);
    EXPECT_EQ((std::vector<int>{1, 0, 1}), main().programs);
    ASSERT_EQ(2u, main().found.size());
    const Found& eight = main().found[0];
    EXPECT_EQ("Terra Eight", eight.name);
    EXPECT_EQ(301, eight.serviceId);
    EXPECT_EQ(0x101, eight.videoPid);
    EXPECT_EQ(0x102, eight.audioPid);
    EXPECT_EQ(0, eight.scrambled);
    EXPECT_EQ(3, eight.sourceType);
    EXPECT_EQ(474000, eight.tuning.frequency);
    // For terrestrial the rate is the bandwidth in MHz.
    EXPECT_EQ(8, eight.tuning.rate);
    EXPECT_EQ("Terra Seven", main().found[1].name);
    EXPECT_EQ(522000, main().found[1].tuning.frequency);
    EXPECT_EQ(7, main().found[1].tuning.rate);
}

TEST_F(ScanTest, OffFrequencyRetryStoresTheShiftedFrequency) {
    // The mux is at 650167, 167 kHz away and beyond the 100 kHz tolerance, so the plain scan finds
    // nothing. With the switch on, the retry at 650000 + 167 hits it exactly.
    const TransponderList list({Transponder(650000, 8, 0)});
    Scan(CDeviceGraph::kScanTerrestrialList, kTerrestrialSlot, ScanParamBlock{}, list);
    EXPECT_EQ((std::vector<int>{0}), main().programs);

    main().Clear();
    manager().SetOffFrequencyScan(1);
    Scan(CDeviceGraph::kScanTerrestrialList, kTerrestrialSlot, ScanParamBlock{}, list);
    ASSERT_EQ(1u, main().found.size());
    EXPECT_EQ("Terra Off", main().found[0].name);
    // The shifted frequency goes into the found record; the caller's list keeps 650000, as Scan
    // checks.
    EXPECT_EQ(650167, main().found[0].tuning.frequency);
}

TEST_F(ScanTest, TerrestrialRangeDetectsTheBandwidth) {
    struct Case {
        int muxKhz;
        int bandwidth;
        const char* name;
    };
    const Case cases[] = {{474000, 8, "Terra Eight"}, {522000, 7, "Terra Seven"}, {602000, 6, "Terra Six"}};
    for (const Case& c : cases) {
        main().Clear();
        ScanParamBlock block = {};
        // Starting 1000 kHz below the mux makes two steps: 473000 misses 474000 by far more than
        // the tolerance, and the second step is on it. The rate stays 0, which asks for the
        // bandwidth to be detected.
        block.frequency = c.muxKhz - 1000;
        // A range scan takes its end frequency from the head of the list.
        const TransponderList end({Transponder(c.muxKhz, 0, 0)});
        Scan(CDeviceGraph::kScanTerrestrialRange, kTerrestrialSlot, block, end);
        // A null pointer reads the number of steps without changing it.
        EXPECT_EQ(2, manager().SetScanPosition(nullptr)) << c.name;
        EXPECT_EQ((std::vector<int>{0, 1}), main().programs) << c.name;
        ASSERT_EQ(1u, main().found.size()) << c.name;
        EXPECT_EQ(c.name, main().found[0].name);
        EXPECT_EQ(c.muxKhz, main().found[0].tuning.frequency);
        EXPECT_EQ(c.bandwidth, main().found[0].tuning.rate);
    }
}

TEST_F(ScanTest, TerrestrialRangeWithoutAnEndTakesTheWholeBandAndLeavesTheListAlone) {
    const TransponderList end({Transponder(0, 0, 0)});
    ScanParamBlock block = {};
    // With a bandwidth given, that is also the step width.
    block.rate = 8;
    // Stops within the first progress notice, so the whole band isn't walked.
    main().onProgress = [&](WPARAM) { manager().SetScanStopRequest(1); };
    Scan(CDeviceGraph::kScanTerrestrialRange, kTerrestrialSlot, block, end);
    // 40,000 to 860,000 kHz in 8 MHz steps; stopped after the first.
    EXPECT_EQ(103, manager().SetScanPosition(nullptr));
    ASSERT_EQ(1u, main().progress.size());
    EXPECT_EQ(40000, main().progress[0].second.frequency);
    // The step in progress at the stop still delivers its programs notice.
    EXPECT_EQ(1u, main().programs.size());
    // A non-null pointer sets the position, here back to 0.
    int reset = 0;
    EXPECT_EQ(0, manager().SetScanPosition(&reset));
}

TEST_F(ScanTest, AStopBetweenStepsEndsWithoutFurtherNotices) {
    ScanParamBlock block = {};
    // The step is in MHz while the frequencies are in kHz: from 306000 to 402000 is 96000, or 12
    // steps of 8000, and with the first one 13.
    block.step = 8;
    block.frequency = 306000;
    block.modulation = 64;
    const TransponderList end({Transponder(402000, 0, 0)});
    main().onProgress = [&](WPARAM step) {
        if (step == 2)
            manager().SetScanStopRequest(1);
    };
    Scan(CDeviceGraph::kScanCableRange, kCableSlot, block, end);
    EXPECT_EQ(13, manager().SetScanPosition(nullptr));
    // The stop arrives during step 2, which still completes with both of its notices; step 3 isn't
    // begun.
    EXPECT_EQ(2u, main().progress.size());
    EXPECT_EQ(2u, main().programs.size());
}

TEST_F(ScanTest, CableListTriesTheSymbolRatesOfAnEntryWithout) {
    // The first entry brings its own rate of 6900 and doesn't need these. The second has 0, and
    // its mux runs at 6875, so two rates must fail before the third locks. The zeros are unused
    // places.
    const int32_t rates[6] = {6111, 6900, 6875, 0, 0, 0};
    manager().SetScanSymbolRates(rates, 6);
    const TransponderList list({Transponder(346000, 6900, 64), Transponder(362000, 0, 256)});
    Scan(CDeviceGraph::kScanCableList, kCableSlot, ScanParamBlock{}, list);

    EXPECT_EQ(0, main().progress[0].second.frequency) << "cable progress carries no record";
    EXPECT_EQ((std::vector<int>{1, 2}), main().programs);
    ASSERT_EQ(3u, main().found.size());
    // The tuning is left empty and not compared here; the rates that locked are checked against
    // expectedRate instead.
    const Found expected[] = {
        {"Cable One", 201, 0x101, 0x102, 0, 2, {}, 1},
        {"Cable Pay", 221, 0x101, 0x102, 1, 2, {}, 1},
        {"Cable Radio", 222, 0, 0x112, 0, 2, {}, 1},
    };
    const int expectedRate[] = {6900, 6875, 6875};
    for (std::size_t i = 0; i < 3; ++i) {
        const Found& found = main().found[i];
        EXPECT_EQ(expected[i].name, found.name);
        EXPECT_EQ(expected[i].serviceId, found.serviceId);
        EXPECT_EQ(expected[i].videoPid, found.videoPid);
        EXPECT_EQ(expected[i].audioPid, found.audioPid);
        EXPECT_EQ(expected[i].scrambled, found.scrambled);
        EXPECT_EQ(expected[i].sourceType, found.sourceType);
        EXPECT_EQ(expected[i].shown, found.shown);
        EXPECT_EQ(expectedRate[i], found.tuning.rate) << found.name;
    }
}

TEST_F(ScanTest, ClearQamListOnTheChosenCableReceiverTriesQam64Then256) {
    // Neither entry names a QAM size. The mux at 346000 locks at the first attempt with 64, the
    // one at 362000 at the second with 256.
    const TransponderList list({Transponder(346000, 0, 0), Transponder(362000, 0, 0)});
    Scan(CDeviceGraph::kScanClearQamList, kCableSlot, ScanParamBlock{}, list);

    EXPECT_EQ(kCableSlot, manager().GetScanningDevice());
    EXPECT_EQ((std::vector<int>{1, 2}), main().programs);
    ASSERT_EQ(3u, main().found.size());
    const int expectedQam[] = {64, 256, 256};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expectedQam[i], main().found[i].tuning.modulation) << main().found[i].name;
        // The QAM size never goes out as a symbol rate.
        EXPECT_EQ(0, main().found[i].tuning.rate) << main().found[i].name;
    }
}

TEST_F(ScanTest, CableRangeOfEachQamSize) {
    // Modulation stays 0, which asks for a pass over the range for each QAM size.
    ScanParamBlock block = {};
    block.step = 16;
    block.frequency = 346000;
    const TransponderList end({Transponder(362000, 0, 0)});
    // The manager keeps the rates of an earlier test in the suite, so they are cleared here.
    const int32_t rates[6] = {};
    manager().SetScanSymbolRates(rates, 6);
    Scan(CDeviceGraph::kScanCableRange, kCableSlot, block, end);
    // Five passes of two steps; the symbol rate is left to the tuner.
    EXPECT_EQ(10, manager().SetScanPosition(nullptr));
    // The passes run one after the other, two steps each. Index 4 is the first step of the third
    // pass, QAM 64 at 346000; index 9 is the second step of the fifth, QAM 256 at 362000.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0, 0, 2}), main().programs);
    ASSERT_EQ(3u, main().found.size());
    EXPECT_EQ(64, main().found[0].tuning.modulation);
    EXPECT_EQ(256, main().found[2].tuning.modulation);
}

TEST_F(ScanTest, SatelliteListFindsTheUniversalLnbAndKeepsIt) {
    const TransponderList list({Transponder(11778, 27500, 1, 20), Transponder(12188, 27500, 0, 20)});
    Scan(CDeviceGraph::kScanSatelliteList, kSatelliteSlot, ScanParamBlock{}, list);

    // The progress notice's record leads with the summary.
    ASSERT_EQ(2u, main().progress.size());
    // These are a transponder record's words under the tune block's field names: step holds the
    // frequency, lnbType the symbol rate and lof1 the modulation.
    const ScanTuneBlock& summary = main().progress[0].second;
    EXPECT_EQ((std::vector<int32_t>{11778, 27500, 1, 0, 1, 0}),
              (std::vector<int32_t>{summary.step, summary.lnbType, summary.lof1, summary.lof2, summary.frequency,
                                    summary.rate}));
    EXPECT_EQ((std::vector<int>{2, 1}), main().programs);
    ASSERT_EQ(3u, main().found.size());
    const char* names[] = {"Sat One", "Sat Pay", "Sat Radio"};
    const int scrambled[] = {0, 1, 0};
    const int frequencies[] = {11778, 11778, 12188};
    for (std::size_t i = 0; i < 3; ++i) {
        const Found& found = main().found[i];
        EXPECT_EQ(names[i], found.name);
        EXPECT_EQ(scrambled[i], found.scrambled);
        EXPECT_EQ(1, found.sourceType);
        // Found through the LNB search, and shown like every other find.
        EXPECT_EQ(1, found.shown);
        EXPECT_EQ(frequencies[i], found.tuning.frequency);
        EXPECT_EQ(27500, found.tuning.rate);
        // The universal LNB has oscillators at 10600 and 9750 MHz. Both muxes lie in its high
        // band, so 11778 comes down to 1178 MHz and 12188 to 1588. The second transponder's
        // service carries the same LNB values.
        EXPECT_EQ(1, found.tuning.lnbType) << found.name;
        EXPECT_EQ(10600, found.tuning.lof1) << found.name;
        EXPECT_EQ(9750, found.tuning.lof2) << found.name;
    }
}

// Its own receivers: the devices close under a running scan.
TEST(ScanTeardownTest, ClosingTheDevicesStopsARunningScan) {
    // Closing the devices of the suite's shared rig would leave its other tests without receivers.
    ScanRig rig;
    ASSERT_EQ(1, rig.Initshow());
    ScanWindow& main = rig.Main();
    main.Clear();
    ScanParamBlock block = {};
    // 13 steps from 306000 to 402000, long enough that the scan is still under way after its
    // first.
    block.step = 8;
    block.frequency = 306000;
    block.modulation = 64;
    const TransponderList end({Transponder(402000, 0, 0)});
    rig.Manager().ChooseDevice(0, kCableSlot);
    rig.Manager().SetScanType(CDeviceGraph::kScanCableRange);
    ASSERT_TRUE(rig.Manager().StartScan(&block, end.Head()));
    SetEvent(rig.Manager().GetScanEvent());
    // Waits for a first programs notice, so that the devices close under a scan that has been
    // released and is working.
    ASSERT_TRUE(WaitFor([&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        return !main.programs.empty();
    }));

    rig.Manager().CloseDevices();
    // Nothing pumps messages after CloseDevices, so the finish notice has to have reached the
    // window by the time it returns.
    EXPECT_EQ(1, main.finished);
    // Fewer programs notices than steps shows that the scan was cut short and didn't just run to
    // its end.
    EXPECT_LT(main.programs.size(), 13u);
    EXPECT_TRUE(end.Unchanged());
}

}  // namespace
