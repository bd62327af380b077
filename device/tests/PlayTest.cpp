// Playing channels and files on the simulated receivers through the device
// manager, as the main window does: play requests and their messages, the
// play thread's stops, time shift and recorded-file playback. Runs under
// Xvfb (the video windows are real windows).
#include "device/DeviceManager.h"

#include <objbase.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "device/DeviceGraph.h"
#include "lumarq/WindowMessages.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "sim/sourcefilters/SplitterCallLog.h"
#include "testsupport/BroadcastChannels.h"
#include "testsupport/Com.h"
#include "testsupport/ShownPicture.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::ChannelRecordsOfDescription;
using lumarq::test::HasConnectedInput;
using lumarq::test::ServiceRgb;
using lumarq::test::ShownPixel;
using lumarq::test::WaitFor;

// The simulated receivers in slot order, then the file-playback graph.
constexpr int kTerrestrialSlot = 0;
constexpr int kCableSlot = 2;
constexpr int kSatelliteSlot = 3;
// The highest index as well: loops that run up to and including it visit all the graphs the cases
// use.
constexpr int kPlaybackSlot = 4;

// The order of the muxes counts: the recorded-file case takes muxes[2], the terrestrial one.
// Service names are the keys Record looks up, so they must stay distinct. Sat Radio has no video
// PID, which makes it the radio case.
const char kDescription[] =
    "network id=1 name=\"Sat\" position=19.2E\n"
    "network id=2 name=\"Cable\"\n"
    "network id=3 name=\"Terra\"\n"
    "mux family=satellite frequency=11778000 symbolrate=27500 polarisation=horizontal modulation=qpsk "
    "network=1 tsid=11\n"
    "service id=101 name=\"Sat One\" pmt=0x100 video=0x101 audio=0x102\n"
    "service id=102 name=\"Sat Two\" pmt=0x110 video=0x111 audio=0x112\n"
    "service id=103 name=\"Sat Radio\" pmt=0x120 audio=0x122\n"
    "mux family=cable frequency=346000 symbolrate=6900 modulation=qam64 network=2 tsid=21\n"
    "service id=201 name=\"Cable One\" pmt=0x100 video=0x101 audio=0x102\n"
    "mux family=terrestrial frequency=474000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=301 name=\"Terra One\" pmt=0x100 video=0x101 audio=0x102\n"
    "service id=302 name=\"Terra Two\" pmt=0x110 video=0x111 audio=0x112\n";

// A window that records the private messages it gets, sent or posted.
class MainWindow {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    // The result of registering the class is not looked at: a second rig in the same process finds
    // the class already there, with the same procedure, and its window is created from that.
    MainWindow() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &MainWindow::Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"PlayTestMain";
        RegisterClassW(&windowClass);
        m_window = CreateWindowW(L"PlayTestMain", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        // Set after CreateWindowW has returned, so the messages sent during creation find no
        // object and go straight to the default procedure.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // Destroys the child video windows along with the main one. The messages this sends lie below
    // WM_USER, so none is recorded.
    ~MainWindow() { DestroyWindow(m_window); }

    HWND Window() const { return m_window; }
    // A reference to the live list: it grows with the next pump, so indexes taken from it stay
    // good while references to its elements may not.
    const std::vector<Message>& Messages() const { return m_messages; }
    void Clear() { m_messages.clear(); }
    // The handler runs inside the window procedure, on the thread that pumps. An empty function
    // turns it off; a handler that captures locals must be removed before they go out of scope.
    void OnMessage(std::function<void(const Message&)> handler) { m_handler = std::move(handler); }

    std::size_t Count(UINT message) const {
        std::size_t count = 0;
        for (const Message& m : m_messages)
            count += m.message == message ? 1 : 0;
        return count;
    }
    // Handles messages, posted ones too, until the condition holds.
    bool PumpUntil(const std::function<bool()>& condition) {
        // The queue is emptied before the condition is looked at, so a condition that is true from
        // the start makes this a plain drain of what is waiting.
        return WaitFor([&] {
            MSG msg;
            // With no window given, the call serves all windows of this thread, the video windows
            // too. It also lets in messages sent from other threads, so a thread blocked in
            // SendMessage gets its answer here.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            return condition();
        });
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Covers the WM_APP range as well, since that lies above WM_USER. Ordinary window messages
        // would only clutter the order the cases check.
        if (self && message >= WM_USER) {
            // Recorded before the handler runs, so a handler that looks at the list or the counts
            // finds its own message there.
            self->m_messages.push_back({message, wParam, lParam});
            if (self->m_handler)
                self->m_handler(self->m_messages.back());
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    std::vector<Message> m_messages;
    std::function<void(const Message&)> m_handler;
};

// The main window, its video windows and a device manager on the simulated
// receivers, whose tuners lock after the given delay (they read it when the
// device manager builds its graphs).
class PlayRig {
public:
    // The simulation has to be in place before Initshow builds the graphs, and the windows must
    // exist before SetWindows hands them over; hence the order of the members and of the steps
    // here.
    explicit PlayRig(DWORD lockDelayMs) : m_sim(kDescription, lockDelayMs) {
        for (HWND& video : m_videos) {
            video = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, m_main.Window(), nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        }
        ShowWindow(m_main.Window(), SW_SHOW);
        m_manager.SetWindows(m_main.Window(), m_videos, kVideoWindows);
        // Kept for the cases to assert on, since a fatal googletest assertion cannot be used in a
        // constructor.
        m_initshow = m_manager.Initshow();
    }
    // Runs before any member is destroyed, so the graphs close while their windows, the simulated
    // receivers and COM are all still there.
    ~PlayRig() { m_manager.CloseDevices(); }

    CDeviceManager& Manager() { return m_manager; }
    MainWindow& Main() { return m_main; }
    lumarq::test::SimReceiverSetup& Sim() { return m_sim; }
    int Initshow() const { return m_initshow; }

private:
    // As many windows as there are slots, 0 to kPlaybackSlot.
    static constexpr int kVideoWindows = 5;
    // Declaration order is build order and, reversed, teardown order. COM comes first so that it
    // outlasts the members below.
    lumarq::test::ComInit m_com;
    lumarq::test::SimReceiverSetup m_sim;
    MainWindow m_main;
    HWND m_videos[kVideoWindows] = {};
    CDeviceManager m_manager;
    int m_initshow = 0;
};

// Finds a record by the exact program name and returns a copy, which the cases may change at will.
// An unknown name marks the test as failed and hands back a default record, so the test itself
// runs on.
ChannelRecord Record(const char* name) {
    // Built on the first call and kept, so the description is turned into records once for the
    // whole run.
    static const std::vector<ChannelRecord> records = ChannelRecordsOfDescription(kDescription);
    for (const ChannelRecord& record : records) {
        if (std::strcmp(record.service1.programName, name) == 0)
            return record;
    }
    ADD_FAILURE() << "no record " << name;
    return {};
}

// Gives the position of the first such message, or the size of the list when there is none.
// ASSERT_LT(first, second) therefore fails when the first is missing, but passes when only the
// second is, so a case must have waited for the second before it compares.
std::size_t IndexOf(const std::vector<MainWindow::Message>& messages, UINT message) {
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].message == message)
            return i;
    }
    return messages.size();
}

// All cases share one rig, because building the device graphs is part of making it. State left on
// a device would reach the next case, so TearDown brings the devices back to stopped.
class PlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_rig = new PlayRig(80); }
    static void TearDownTestSuite() {
        delete s_rig;
        s_rig = nullptr;
    }
    void SetUp() override {
        // A fatal failure here skips the body of the case, so none runs on devices that did not
        // come up.
        ASSERT_EQ(1, s_rig->Initshow());
        s_rig->Sim().SetLockDelay(80);
        main().Clear();
        main().OnMessage(nullptr);
    }
    void TearDown() override {
        // The handler may hold references to locals of the case, which are gone by now. It has to
        // go before the steps below can deliver another message.
        main().OnMessage(nullptr);
        // A case that failed half-way may have left a push or the ring
        // running: the push ends, the ring pauses and goes back to live
        // before the devices stop, so the next case starts on a graph as
        // the cases leave it.
        for (int i = 0; i <= kPlaybackSlot; ++i) {
            // Read once per device, before the push is ended, so the range check below still sees
            // the pushing state. A device that was pushing backward, the upper end of that range,
            // is thus paused and taken back to live as well.
            const int state = manager().GetDeviceState(i);
            if (state == kStateTimeShiftForward)
                manager().StopFastForward(1, i);
            else if (state == kStateTimeShiftBackward)
                manager().StopFastBackward(1, i);
            if (state >= kStateTimeShiftPaused && state <= kStateTimeShiftBackward) {
                // Command 7 pauses the ring and command 2 goes back to live; the time-shift cases
                // show both.
                manager().TimeShiftControl(7, i);
                manager().TimeShiftControl(2, i);
            }
        }
        // A loop of its own, so no device is stopped until all rings have been taken back to live.
        for (int i = 0; i <= kPlaybackSlot; ++i)
            manager().StopDevice(i);
        // Delivers what the stops have posted, so that SetUp of the next case can clear it away.
        main().PumpUntil([] { return true; });
    }

    CDeviceManager& manager() { return s_rig->Manager(); }
    MainWindow& main() { return s_rig->Main(); }

    static PlayRig* s_rig;
};

PlayRig* PlayTest::s_rig = nullptr;

// --- Play requests ----------------------------------------------------------

TEST_F(PlayTest, BadRequestsChangeNothing) {
    const int current = manager().GetCurrentDevice();
    EXPECT_EQ(0, manager().PlayChannel(nullptr));
    // The source types for which ChoosePlayDevice answers -1 even with satellite devices present.
    // The record is otherwise a good one, so the type alone causes the refusal.
    for (uint32_t sourceType : {4u, 10u, 0u, 999u}) {
        ChannelRecord record = Record("Sat One");
        record.sourceType = sourceType;
        EXPECT_EQ(0, manager().PlayChannel(&record)) << sourceType;
    }
    ChannelRecord noSlot = Record("Sat One");
    // Past the last slot, 4. For satellite an unknown slot is refused, not replaced by another
    // device.
    noSlot.deviceSlot = 9;
    EXPECT_EQ(0, manager().PlayChannel(&noSlot));
    EXPECT_EQ(0, manager().TimeShiftControl(1, 12));
    EXPECT_FALSE(manager().SetPlayPosition(0, 0, 12));
    // Returns nothing to check; the states and the current device read below show that an index
    // past the end had no effect.
    manager().StopDevice(12);
    EXPECT_EQ(current, manager().GetCurrentDevice());
    for (int i = 0; i <= kPlaybackSlot; ++i) {
        EXPECT_EQ(kStateStopped, manager().GetDeviceState(i)) << i;
        EXPECT_FALSE(manager().GetGraph(i)->HasPlayThread()) << i;
    }
    EXPECT_TRUE(main().Messages().empty());
}

// A lock that does not come within the poll (nothing is on air at the
// frequency): the attempt warns, then completes, with the real device index,
// and the device keeps its state.
TEST_F(PlayTest, ALockThatNeverComesWarnsThenCompletesPerFamily) {
    // One case per family, each on a slot that holds a receiver of that family.
    struct Case {
        const char* name;
        int slot;
    };
    for (const Case& c : {Case{"Sat One", kSatelliteSlot}, Case{"Cable One", kCableSlot},
                          Case{"Terra One", kTerrestrialSlot}}) {
        SCOPED_TRACE(c.name);
        main().Clear();
        ChannelRecord record = Record(c.name);
        record.deviceSlot = c.slot;
        // Moves away from the family's one mux. The step is 40 for satellite (source type 1) and
        // 40000 for the others, because the record holds satellite frequencies in a unit a
        // thousand times larger.
        record.tuning.frequency += record.sourceType == 1 ? 40 : 40000;
        ASSERT_EQ(1, manager().PlayChannel(&record));
        // Waits for exactly one: a second completion handled in the same pump would make the count
        // 2, and the wait would fail.
        ASSERT_TRUE(main().PumpUntil([&] { return main().Count(WM_PLAYCALL_COMPLETE) == 1; }));
        // The completion message comes from the play thread itself, so the thread may still be on
        // its way out when the message is here.
        ASSERT_TRUE(main().PumpUntil([&] { return !manager().GetGraph(c.slot)->HasPlayThread(); }));
        const auto& messages = main().Messages();
        // Starts at the size of the list, meaning not found. Without a warning the comparison
        // after the loop fails, as size is not less than the completion's index.
        std::size_t warning = messages.size();
        std::size_t complete = messages.size();
        for (std::size_t i = 0; i < messages.size(); ++i) {
            if (messages[i].message == WM_APP_PLAY_WARNING) {
                warning = i;
                EXPECT_EQ(static_cast<WPARAM>(c.slot), messages[i].wParam);
                EXPECT_EQ(1, messages[i].lParam);
            }
            if (messages[i].message == WM_PLAYCALL_COMPLETE) {
                complete = i;
                EXPECT_EQ(0u, messages[i].wParam);
                EXPECT_EQ(c.slot, messages[i].lParam);
            }
        }
        EXPECT_LT(warning, complete);
        EXPECT_EQ(0u, main().Count(WM_APP_RENDER_COMPLETE));
        // Stopped is the state the device had before the request, so a failed attempt has not
        // moved it to live.
        EXPECT_EQ(kStateStopped, manager().GetDeviceState(c.slot));
        // The graph keeps the record it was asked to play.
        ASSERT_NE(nullptr, manager().GetPlayingChannel(c.slot));
        EXPECT_STREQ(c.name, manager().GetPlayingChannel(c.slot)->service1.programName);
        // Needed inside the loop, as TearDown runs once, after all three families.
        manager().StopDevice(c.slot);
    }
}

// One play thread per graph: each request cancels the one before, no
// attempt completes twice, and the last one completes.
TEST_F(PlayTest, RapidSwitchesCompleteEachAttemptAtMostOnce) {
    // Neighbouring names differ on purpose: asking for the program that is already playing
    // restarts nothing, and so would start no new attempt.
    const char* names[] = {"Terra One", "Terra Two", "Terra One", "Terra Two", "Terra One"};
    std::vector<ChannelRecord> records;
    // The list is complete before the first request, so the addresses handed to PlayChannel do not
    // move while attempts are running.
    for (const char* name : names)
        records.push_back(Record(name));
    // No message is pumped between the requests, so they follow one another as fast as PlayChannel
    // returns.
    for (ChannelRecord& record : records)
        manager().PlayChannel(&record);
    // First the last thread ends, then at least one completion is seen, then the queue is drained.
    // Only after that are the counts final.
    ASSERT_TRUE(main().PumpUntil([&] { return !manager().GetGraph(kTerrestrialSlot)->HasPlayThread(); }));
    ASSERT_TRUE(main().PumpUntil([&] { return main().Count(WM_PLAYCALL_COMPLETE) >= 1; }));
    main().PumpUntil([] { return true; });
    // Five requests allow one to five completions, since a cancelled attempt may end without one.
    // A warning is followed by the completion of its attempt, so there cannot be more warnings
    // than completions.
    EXPECT_LE(main().Count(WM_PLAYCALL_COMPLETE), records.size());
    EXPECT_LE(main().Count(WM_APP_PLAY_WARNING), main().Count(WM_PLAYCALL_COMPLETE));
    EXPECT_EQ(WM_PLAYCALL_COMPLETE, main().Messages().back().message);
    EXPECT_STREQ("Terra One", manager().GetPlayingChannel(kTerrestrialSlot)->service1.programName);
    EXPECT_EQ(kStateLive, manager().GetDeviceState(kTerrestrialSlot));
}

// --- Time shift ---------------------------------------------------------------

// The time-shift filter's control, with the free space of every drive
// answered by a figure of the test, for as long as the object lives: the
// real drive's free space moves while other programs write. The drives
// asked are noted.
class FixedFreeSpace {
public:
    // Swaps the graph's control for the wrapper. The graph must outlive this object, which puts
    // the real control back at the end.
    FixedFreeSpace(CDeviceGraph* graph, ULONGLONG freeBytes)
        : m_graph(graph), m_real(graph->GetTimeShiftControl()), m_wrapper(new Wrapper(m_real, freeBytes)) {
        // Holds the real control through the swap, whatever the graph does with its own pointer.
        // The wrapper takes no reference and relies on this one.
        m_real->AddRef();
        m_graph->SetTimeShiftControl(m_wrapper);
    }
    // The real control goes back before the wrapper is released. If the graph has been given
    // another control in the meantime, that one stays.
    ~FixedFreeSpace() {
        if (m_graph->GetTimeShiftControl() == m_wrapper)
            m_graph->SetTimeShiftControl(m_real);
        m_wrapper->Release();
        m_real->Release();
    }
    // A copy would release both controls a second time.
    FixedFreeSpace(const FixedFreeSpace&) = delete;
    FixedFreeSpace& operator=(const FixedFreeSpace&) = delete;

    const std::vector<std::string>& DrivesAsked() const { return m_wrapper->drives; }

private:
    // Answers GetFreeSpace itself and passes the other time-shift calls on, so the ring under test
    // is the real one and just its idea of the disk is fixed.
    struct Wrapper final : ITimeShiftControl {
        Wrapper(ITimeShiftControl* inner, ULONGLONG freeBytes) : inner(inner), freeBytes(freeBytes) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
            if (!out)
                return E_POINTER;
            *out = nullptr;
            // Other interfaces are refused, not looked up on the inner control: the caller would
            // otherwise get a pointer that leads past the wrapper.
            if (iid != IID_IUnknown && iid != IID_ITimeShiftControl)
                return E_NOINTERFACE;
            *out = static_cast<ITimeShiftControl*>(this);
            AddRef();
            return S_OK;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references)); }
        STDMETHODIMP_(ULONG) Release() override {
            // The count is kept in a local because the object, and its member with it, may be gone
            // by the return.
            const LONG left = InterlockedDecrement(&references);
            if (left == 0)
                delete this;
            return static_cast<ULONG>(left);
        }
        STDMETHODIMP GetFreeSpace(const char* drive, ULONGLONG* free) override {
            // Noted before the output pointer is checked, so a refused call shows up as well. A
            // null drive gets a readable mark, as a std::string cannot be built from null.
            drives.push_back(drive ? drive : "(null)");
            if (!free)
                return E_POINTER;
            *free = freeBytes;
            return S_OK;
        }
        STDMETHODIMP SetPath(const char* p) override { return inner->SetPath(p); }
        STDMETHODIMP GetPath(char* p) override { return inner->GetPath(p); }
        STDMETHODIMP SetPosition(LONGLONG o) override { return inner->SetPosition(o); }
        STDMETHODIMP GetPlayPosition(LONGLONG* o) override { return inner->GetPlayPosition(o); }
        STDMETHODIMP GetAvailableLength(LONGLONG* l) override { return inner->GetAvailableLength(l); }
        STDMETHODIMP GetBufferSize(LONGLONG* s) override { return inner->GetBufferSize(s); }
        STDMETHODIMP SetBufferSize(LONGLONG s) override { return inner->SetBufferSize(s); }
        STDMETHODIMP GetState(int* t) override { return inner->GetState(t); }
        STDMETHODIMP Rerender() override { return inner->Rerender(); }
        STDMETHODIMP StartPushForward(int p) override { return inner->StartPushForward(p); }
        STDMETHODIMP SetForward() override { return inner->SetForward(); }
        STDMETHODIMP StartPushBackward(int p) override { return inner->StartPushBackward(p); }
        STDMETHODIMP SetBackward() override { return inner->SetBackward(); }
        STDMETHODIMP EndPushForward(int e) override { return inner->EndPushForward(e); }
        STDMETHODIMP EndPushBackward(int e) override { return inner->EndPushBackward(e); }
        STDMETHODIMP IsPushing(int* p) override { return inner->IsPushing(p); }
        STDMETHODIMP SetRenderFlag(int f) override { return inner->SetRenderFlag(f); }

        // Starts at one for the FixedFreeSpace that creates it, whose destructor gives that
        // reference up.
        LONG references = 1;
        ITimeShiftControl* inner;
        ULONGLONG freeBytes;
        std::vector<std::string> drives;
    };

    CDeviceGraph* m_graph;
    ITimeShiftControl* m_real;
    Wrapper* m_wrapper;
};

TEST_F(PlayTest, TimeShiftSizesTheRingToTheDrivesFreeSpaceAndMovesTheStates) {
    // The result is ignored, since the folder may be there from an earlier case.
    CreateDirectoryA("C:\\x", nullptr);
    CDeviceGraph* graph = manager().GetGraph(kSatelliteSlot);
    // SetTimeShiftPath takes no slot, so the satellite device is made the current one first; the
    // path is then read back from that device's graph.
    manager().ActivateVideoWindow(nullptr, TRUE, kSatelliteSlot);
    ASSERT_EQ(kSatelliteSlot, manager().GetCurrentDevice());
    ASSERT_TRUE(manager().SetTimeShiftPath("C:\\x\\ring"));
    EXPECT_FALSE(manager().SetTimeShiftPath(nullptr));
    // The limit is tried from both sides: 260 characters are refused and 259 taken, which with the
    // terminating null makes 260. The refused calls leave the earlier path standing.
    EXPECT_FALSE(manager().SetTimeShiftPath(std::string(260, 'a').c_str()));
    EXPECT_STREQ("C:\\x\\ring", graph->GetTimeShiftPath());
    EXPECT_TRUE(manager().SetTimeShiftPath(std::string(259, 'a').c_str()));
    // The 259-character path was accepted and is now the one in force, so the usable one has to be
    // set again before the ring starts.
    ASSERT_TRUE(manager().SetTimeShiftPath("C:\\x\\ring"));
    // Set by hand because this case plays no channel, which is what otherwise gives the graph its
    // mode.
    manager().SetGraphMode(kGraphModeLiveTv, kSatelliteSlot);

    ASSERT_NE(nullptr, graph->GetTimeShiftControl());
    // Past 4 GiB, so that no half of it is lost on the way.
    const ULONGLONG freeBytes = (5ULL << 30) + 12345;
    // Has to be in place before command 1, which asks for the free space while it starts the ring.
    FixedFreeSpace fixed(graph, freeBytes);
    ASSERT_EQ(1, manager().TimeShiftControl(1, kSatelliteSlot));
    // One question, for the root of the drive cut out of C:\x\ring, not for the whole path.
    EXPECT_EQ((std::vector<std::string>{"C:\\"}), fixed.DrivesAsked());
    LONGLONG ring = 0;
    // Goes through the wrapper to the real filter, so this is the size the filter holds, not the
    // figure the wrapper gave.
    ASSERT_EQ(S_OK, graph->GetTimeShiftControl()->GetBufferSize(&ring));
    EXPECT_EQ(static_cast<LONGLONG>(freeBytes), ring);
    EXPECT_EQ(kStateTimeShiftPaused, manager().GetDeviceState(kSatelliteSlot));

    EXPECT_EQ(1, manager().TimeShiftControl(6, kSatelliteSlot));
    EXPECT_EQ(kStateTimeShiftRunning, manager().GetDeviceState(kSatelliteSlot));
    EXPECT_EQ(1, manager().TimeShiftControl(7, kSatelliteSlot));
    EXPECT_EQ(kStateTimeShiftPaused, manager().GetDeviceState(kSatelliteSlot));
    // Command 3 is refused for a paused ring, and the refusal must not move the state.
    EXPECT_EQ(0, manager().TimeShiftControl(3, kSatelliteSlot));
    EXPECT_EQ(kStateTimeShiftPaused, manager().GetDeviceState(kSatelliteSlot));

    // Going back to live takes half a second or more. The steady clock is used because a change of
    // the system time cannot disturb it.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(1, manager().TimeShiftControl(2, kSatelliteSlot));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(kStateLive, manager().GetDeviceState(kSatelliteSlot));
}

// What the splitter of a graph was asked since the last look.
std::string TakeSplitterCalls(CDeviceGraph* graph) {
    // Finds the splitter by its name in the playback graph and empties its call log. Failures come
    // back as a text, so they show up in the comparison of the caller instead of ending the test
    // here.
    IBaseFilter* splitter = nullptr;
    if (FAILED(graph->GetPlaybackGraph()->FindFilterByName(L"DVB Splitter", &splitter)))
        return "no splitter";
    ISimSplitterCallLog* log = nullptr;
    const HRESULT found = splitter->QueryInterface(IID_ISimSplitterCallLog, reinterpret_cast<void**>(&log));
    // Released before the result is checked, so the reference from FindFilterByName is given back
    // on both paths.
    splitter->Release();
    if (FAILED(found))
        return "no call log";
    char calls[1024];
    const int length = log->TakeCallLog(calls, sizeof(calls));
    log->Release();
    // A negative length means that no log could be taken; otherwise the length, not a terminator,
    // bounds the text.
    return length < 0 ? "no call log" : std::string(calls, static_cast<std::size_t>(length));
}

// Trick play in time shift: a push starts with the splitter's render flag
// handed to the time-shift filter, then the graph pauses, the splitter's
// input is flushed and the graph runs again; ending a push reads the flag
// first.
TEST_F(PlayTest, TrickPlayInTimeShiftDrivesTheSplitterInOrder) {
    CreateDirectoryA("C:\\x", nullptr);
    ChannelRecord record = Record("Sat One");
    record.deviceSlot = kSatelliteSlot;
    ASSERT_EQ(1, manager().PlayChannel(&record));
    ASSERT_TRUE(main().PumpUntil([&] { return main().Count(WM_PLAYCALL_COMPLETE) == 1; }));
    ASSERT_EQ(kStateLive, manager().GetDeviceState(kSatelliteSlot));
    ASSERT_TRUE(manager().SetTimeShiftPath("C:\\x\\ring"));
    // Command 1 leaves the ring paused and command 6 sets it running, so the first push starts
    // from a running ring.
    ASSERT_EQ(1, manager().TimeShiftControl(1, kSatelliteSlot));
    ASSERT_EQ(1, manager().TimeShiftControl(6, kSatelliteSlot));
    CDeviceGraph* graph = manager().GetGraph(kSatelliteSlot);
    // Throws away the calls made by the play and by the start of the ring, so that the first step
    // finds just its own.
    TakeSplitterCalls(graph);

    const std::string pushStart = "GetRenderFlag Pause BeginFlush EndFlush Run";
    // The order of the steps matters: each acts on the state the one before left, with the speed
    // set while the forward push is on.
    const struct {
        const char* step;
        std::function<void()> call;
        std::string expected;
    } steps[] = {
        {"start forward", [&] { manager().StartFastForward(kSatelliteSlot); }, pushStart},
        {"speed", [&] { manager().SetTrickSpeed(4, kSatelliteSlot); }, "SetTrickSpeed(4)"},
        {"stop forward", [&] { manager().StopFastForward(1, kSatelliteSlot); }, "GetRenderFlag"},
        {"start backward", [&] { manager().StartFastBackward(kSatelliteSlot); }, pushStart},
        {"stop backward", [&] { manager().StopFastBackward(1, kSatelliteSlot); }, "GetRenderFlag"},
    };
    // What follows is the time-shift filter's own (ending a push restarts
    // the graph at the jump).
    for (const auto& step : steps) {
        step.call();
        // Compares the start of the log alone. For "GetRenderFlag" that is the first 13
        // characters, whatever follows. A log shorter than expected comes back whole and so does
        // not match. Taking the log also empties it for the next step.
        EXPECT_EQ(step.expected, TakeSplitterCalls(graph).substr(0, step.expected.size())) << step.step;
    }
    // Ending the backward push brings the state back to running, the one it had before the pushes.
    EXPECT_EQ(kStateTimeShiftRunning, manager().GetDeviceState(kSatelliteSlot));
    EXPECT_EQ(1, manager().TimeShiftControl(2, kSatelliteSlot));
}

// Time shift asked for as soon as the play request completed, while the
// graph may still be carrying out its run: the ring starts all the same, in
// the folder named, and going back to live removes it; so does a second
// start. A folder that cannot take the ring fails the start and leaves live
// TV running.
TEST_F(PlayTest, TimeShiftRightAfterThePlayStartsTheRingOrFailsAndStaysLive) {
    lumarq::test::TempFolder folder("lumarq_ring_");
    ChannelRecord record = Record("Cable One");
    record.deviceSlot = kCableSlot;
    ASSERT_EQ(1, manager().PlayChannel(&record));
    ASSERT_TRUE(main().PumpUntil([&] { return main().Count(WM_PLAYCALL_COMPLETE) == 1; }));
    ASSERT_EQ(kStateLive, manager().GetDeviceState(kCableSlot));
    CDeviceGraph* graph = manager().GetGraph(kCableSlot);
    // Borrowed from the graph, hence no Release here, unlike the media control below, which
    // QueryInterface hands over with a reference.
    ITimeShiftControl* control = graph->GetTimeShiftControl();
    ASSERT_NE(nullptr, control);
    IMediaControl* media = nullptr;
    ASSERT_EQ(S_OK, graph->GetPlaybackGraph()->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&media)));
    // The ring's first file is the given path with a 0 added: "ring" becomes "ring0". Its presence
    // on disk shows whether the ring exists.
    const std::string firstPart = folder.File("ring0");

    ASSERT_TRUE(manager().SetTimeShiftPath(folder.File("ring").c_str()));
    int shifting = 0;
    // Back to live keeps the filter in the chain: a second start works too.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(1, manager().TimeShiftControl(1, kCableSlot)) << round;
        EXPECT_EQ(kStateTimeShiftPaused, manager().GetDeviceState(kCableSlot)) << round;
        // Asks the filter itself, since the device's state alone would not show that the ring
        // really started.
        EXPECT_EQ(S_OK, control->GetState(&shifting));
        EXPECT_EQ(1, shifting) << "the ring did not start in round " << round;
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(firstPart.c_str())) << firstPart;
        EXPECT_EQ(1, manager().TimeShiftControl(2, kCableSlot));
        EXPECT_EQ(kStateLive, manager().GetDeviceState(kCableSlot));
        // Going back to live has removed the file, so its reappearance in the second round proves
        // a new start.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(firstPart.c_str())) << firstPart;
    }

    // The folder "missing" is never made, so the filter has nowhere to create the ring's files.
    ASSERT_TRUE(manager().SetTimeShiftPath(folder.File("missing\\ring").c_str()));
    EXPECT_EQ(0, manager().TimeShiftControl(1, kCableSlot));
    EXPECT_EQ(kStateLive, manager().GetDeviceState(kCableSlot));
    EXPECT_EQ(S_OK, control->GetState(&shifting));
    EXPECT_EQ(0, shifting);
    // Begins as stopped, so a call that leaves it untouched cannot pass for a running graph.
    OAFilterState state = State_Stopped;
    // Waits for a change of state that is still under way, up to the limit. S_OK, unlike the
    // intermediate-state code, says that the change is done.
    EXPECT_EQ(S_OK, media->GetState(lumarq::test::kHangLimitMs, &state));
    EXPECT_EQ(State_Running, state) << "live TV does not run on";
    media->Release();
}

// The size is passed in two 32-bit halves, and the cases lie where comparing the halves wrongly
// would give another answer.
TEST_F(PlayTest, TheRingIsLimitedAcrossFourGibibytesButNeverGrown) {
    CDeviceGraph* graph = manager().GetGraph(kCableSlot);
    ITimeShiftControl* control = graph->GetTimeShiftControl();
    ASSERT_NE(nullptr, control);
    const LONGLONG fourGiB = 4LL << 30;
    struct Case {
        LONGLONG current;
        LONGLONG requested;
        LONGLONG expected;
    };
    // From 4 GiB to one byte less, the high half falls from 1 to 0 while the low half rises from 0
    // to 0xFFFFFFFF, so the low half alone would look like growth. In the last case the high
    // halves are equal and the low ones are 0x80000000 and 0x7FFFFFFF, which a signed comparison
    // would put in the wrong order.
    for (const Case& c : {Case{fourGiB, fourGiB - 1, fourGiB - 1}, Case{fourGiB, fourGiB + 1, fourGiB},
                          Case{fourGiB - 1, fourGiB, fourGiB - 1}, Case{6 * fourGiB, 5 * fourGiB, 5 * fourGiB},
                          Case{fourGiB + 0x80000000LL, fourGiB + 0x7FFFFFFFLL, fourGiB + 0x7FFFFFFFLL}}) {
        ASSERT_EQ(S_OK, control->SetBufferSize(c.current));
        // The first cast keeps the low 32 bits and the shift gives the high ones: 4 GiB + 1 is
        // passed as low 1, high 1.
        manager().LimitTimeShiftBufferSize(static_cast<DWORD>(c.requested), static_cast<LONG>(c.requested >> 32),
                                           kCableSlot);
        LONGLONG size = 0;
        ASSERT_EQ(S_OK, control->GetBufferSize(&size));
        EXPECT_EQ(c.expected, size) << c.current << " limited to " << c.requested;
    }
}

// --- Recorded files -------------------------------------------------------------

TEST_F(PlayTest, ATransportStreamFilePlaysToItsEnd) {
    lumarq::test::TempFolder folder("lumarq_play_");
    const std::string path = folder.File("mux.ts");
    const sim::ParseResult parsed = sim::ParseBroadcast(kDescription);
    ASSERT_TRUE(parsed.Ok());
    // Index 2 is the terrestrial mux, the third in the description.
    sim::TransportStreamGenerator generator(parsed.broadcast, parsed.broadcast.muxes[2],
                                            sim::GeneratorOptions::StartingNow());
    // About one second of the stream: bits per second over 8 gives bytes, over the packet size
    // gives packets. The division rounds down, so the file ends on a whole packet.
    const std::size_t packets = static_cast<std::size_t>(generator.BitRate() / 8 / sim::kTsPacketSize);
    std::vector<uint8_t> data(packets * sim::kTsPacketSize);
    generator.NextPackets(data.data(), packets);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is opened for playback.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());

    // The refused requests come first, while nothing plays: they must leave the current device,
    // the playback state and the message list as they were.
    const int current = manager().GetCurrentDevice();
    EXPECT_EQ(0, manager().PlayRecordedFile(nullptr, 1, 0));
    EXPECT_EQ(0, manager().PlayRecordedFile(folder.File("missing.ts").c_str(), 1, 0));
    EXPECT_EQ(kStateStopped, manager().GetDeviceState(kPlaybackSlot));
    EXPECT_EQ(current, manager().GetCurrentDevice());
    EXPECT_TRUE(main().Messages().empty());

    ASSERT_EQ(1, manager().PlayRecordedFile(path.c_str(), 1, 0));
    EXPECT_EQ(kStateFilePlayback, manager().GetDeviceState(kPlaybackSlot));
    EXPECT_EQ(kGraphModeFileProgramStream, manager().GetGraphMode(kPlaybackSlot));
    EXPECT_EQ(kPlaybackSlot, manager().GetCurrentDevice());
    // Starts at -1, so a call that writes nothing is not taken for an empty file.
    LONGLONG length = -1;
    manager().GetPlayLength(&length, kPlaybackSlot);
    // The reported length is 65536 bytes short of the size of the file.
    EXPECT_EQ(static_cast<LONGLONG>(data.size()) - 65536, length);
    // Reached by playing the second or so of stream to its end; nothing here stops the playback.
    ASSERT_TRUE(main().PumpUntil([&] { return main().Count(WM_APP_PLAYBACK_END) == 1; }));
    for (const MainWindow::Message& m : main().Messages()) {
        if (m.message == WM_APP_PLAYBACK_END) {
            EXPECT_EQ(static_cast<WPARAM>(kPlaybackSlot), m.wParam);
            // The end message carries the slot in wParam, whereas the render and completion
            // messages carry it in lParam.
            EXPECT_EQ(10, m.lParam);
        }
    }
}

}  // namespace

namespace {

// --- Live play ------------------------------------------------------------------

TEST_F(PlayTest, EachFamilyRendersThenCompletes) {
    struct Case {
        const char* name;
        int slot;
        int mode;
    };
    // Sat One and Sat Radio share a slot, so the second also shows that the graph changes from TV
    // to radio after a stop.
    for (const Case& c : {Case{"Sat One", kSatelliteSlot, kGraphModeLiveTv},
                          Case{"Sat Radio", kSatelliteSlot, kGraphModeLiveRadio},
                          Case{"Cable One", kCableSlot, kGraphModeLiveTv},
                          Case{"Terra One", kTerrestrialSlot, kGraphModeLiveTv}}) {
        SCOPED_TRACE(c.name);
        main().Clear();
        ChannelRecord record = Record(c.name);
        record.deviceSlot = c.slot;
        ASSERT_EQ(1, manager().PlayChannel(&record));
        ASSERT_TRUE(main().PumpUntil([&] { return main().Count(WM_PLAYCALL_COMPLETE) == 1; }));
        const auto& messages = main().Messages();
        const std::size_t rendered = IndexOf(messages, WM_APP_RENDER_COMPLETE);
        const std::size_t complete = IndexOf(messages, WM_PLAYCALL_COMPLETE);
        // The completion has been waited for above, so this fails both when the render message is
        // late and when it never came.
        ASSERT_LT(rendered, complete);
        EXPECT_EQ(c.slot, messages[rendered].lParam);
        EXPECT_EQ(0u, messages[complete].wParam);
        EXPECT_EQ(c.slot, messages[complete].lParam);
        EXPECT_EQ(0u, main().Count(WM_APP_PLAY_WARNING));
        EXPECT_EQ(kStateLive, manager().GetDeviceState(c.slot));
        EXPECT_EQ(c.mode, manager().GetGraphMode(c.slot));
        // The service's picture is in the graph's VMR9, read while the graph
        // runs (a radio service has none).
        if (c.mode == kGraphModeLiveTv) {
            IBaseFilter* vmr9 = manager().GetGraph(c.slot)->GetVmr9Renderer();
            ASSERT_TRUE(HasConnectedInput(vmr9));
            // The simulation gives each service a colour derived from its id, so the right pixel
            // proves that this service is shown and not another one.
            const uint32_t colour = ServiceRgb(static_cast<uint16_t>(record.service2.serviceId));
            uint32_t pixel = 0;
            // Polled, because the first frame may reach the renderer some time after the play
            // request has completed.
            EXPECT_TRUE(main().PumpUntil([&] { return ShownPixel(vmr9, pixel) && pixel == colour; }))
                << std::hex << "shows " << pixel << ", service colour " << colour;
            OAFilterState state = State_Stopped;
            // A wait of 0 reads the state as it is now, without giving the graph time to get
            // there.
            manager().GetGraph(c.slot)->GetMediaControl()->GetState(0, &state);
            EXPECT_EQ(State_Running, state);
        }
        // The same program again: nothing restarts (a terrestrial request
        // goes to an idle terrestrial device first, so it is left out).
        ASSERT_TRUE(main().PumpUntil([&] { return !manager().GetGraph(c.slot)->HasPlayThread(); }));
        if (record.sourceType != 3) {
            main().Clear();
            EXPECT_EQ(1, manager().PlayChannel(&record));
            // Checked straight after the call returns: a request that restarted the play would
            // have left a thread here.
            EXPECT_FALSE(manager().GetGraph(c.slot)->HasPlayThread());
            EXPECT_TRUE(main().Messages().empty());
        }
        manager().StopDevice(c.slot);
        // A stop also clears the graph's mode, so the next case cannot pass on a mode left over
        // from this one.
        EXPECT_EQ(kStateStopped, manager().GetDeviceState(c.slot));
        EXPECT_EQ(kGraphModeNone, manager().GetGraphMode(c.slot));
    }
}

// A missing graph or a failed enumeration counts as 0. Each filter handed out carries a reference,
// which is given back at once so that counting does not keep filters alive.
std::size_t FilterCount(IFilterGraph* graph) {
    std::size_t count = 0;
    IEnumFilters* filters = nullptr;
    if (graph && SUCCEEDED(graph->EnumFilters(&filters))) {
        IBaseFilter* filter = nullptr;
        while (filters->Next(1, &filter, nullptr) == S_OK) {
            ++count;
            filter->Release();
        }
        filters->Release();
    }
    return count;
}

// The snapshot holds the threads of the whole system whatever process id is passed, so they are
// sorted by owner here.
std::size_t ThreadCount() {
    std::size_t count = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    // Thread32First fails unless the size has been filled in.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

// The process's address space taken, reserved or committed.
std::size_t AddressSpaceInUse() {
    std::size_t used = 0;
    MEMORY_BASIC_INFORMATION region = {};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof(region)) == sizeof(region);) {
        if (region.State != MEM_FREE)
            used += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        // The next address must be higher than this one; a wrap at the top of the address space
        // would otherwise start the walk again.
        if (next <= at)
            break;
        at = next;
    }
    return used;
}

// Switching as the main window does, a stop that resets the decoders and
// then a play, many times over: each play connects the filters the graph
// has (a VMR9 whose pins were reset is a new one, keeping its aspect-ratio
// mode), every switch shows its picture, and the process's threads and
// address space stay as they were after the first switches. A renderer
// connected again keeps one more Direct3D device, thread and surfaces per
// switch, until a 32-bit process runs out of room.
TEST_F(PlayTest, ManyStopAndPlaySwitchesKeepTheGraphThreadsAndMemoryAsTheyWere) {
    constexpr int kSwitches = 12;
    // The figures are taken at i = 2, the third switch, once both programs have played; the nine
    // switches after it are compared with them.
    constexpr int kSettled = 2;
    CDeviceGraph* graph = manager().GetGraph(kTerrestrialSlot);
    // Set once, before the loop. As a reset can bring a new VMR9, finding letterbox after each
    // switch shows that the mode is carried over to it.
    ASSERT_EQ(S_OK, manager().SetAspectRatioMode(0, kTerrestrialSlot));
    std::size_t filters = 0;
    std::size_t threads = 0;
    std::size_t space = 0;
    for (int i = 0; i < kSwitches; ++i) {
        SCOPED_TRACE(i);
        main().Clear();
        // Comes before the stop, because it is the stop that resets the decoders.
        manager().SetDecoderReset(1, kTerrestrialSlot);
        manager().StopDevice(kTerrestrialSlot);
        ChannelRecord record = Record(i % 2 ? "Terra Two" : "Terra One");
        ASSERT_EQ(1, manager().PlayChannel(&record));
        // Both conditions in one wait: the completion message alone may come while the thread is
        // still running, and that thread would be counted below.
        ASSERT_TRUE(main().PumpUntil([&] {
            return main().Count(WM_PLAYCALL_COMPLETE) == 1 && !graph->HasPlayThread();
        }));
        ASSERT_EQ(kStateLive, manager().GetDeviceState(kTerrestrialSlot));
        const uint32_t colour = ServiceRgb(static_cast<uint16_t>(record.service2.serviceId));
        uint32_t pixel = 0;
        ASSERT_TRUE(main().PumpUntil([&] { return ShownPixel(graph->GetVmr9Renderer(), pixel) && pixel == colour; }));
        IVMRAspectRatioControl9* aspect = nullptr;
        ASSERT_EQ(S_OK, graph->GetVmr9Renderer()->QueryInterface(IID_IVMRAspectRatioControl9,
                                                                 reinterpret_cast<void**>(&aspect)));
        // Starts with the other mode, so the check holds only if the renderer really reports
        // letterbox.
        DWORD mode = VMR9ARMode_None;
        EXPECT_EQ(S_OK, aspect->GetAspectRatioMode(&mode));
        aspect->Release();
        EXPECT_EQ(static_cast<DWORD>(VMR9ARMode_LetterBox), mode);
        if (i == kSettled) {
            filters = FilterCount(graph->GetPlaybackGraph());
            threads = ThreadCount();
            space = AddressSpaceInUse();
        } else if (i > kSettled) {
            // Exact, unlike the two limits below: a filter left behind by a switch shows up at
            // once.
            EXPECT_EQ(filters, FilterCount(graph->GetPlaybackGraph()));
            // Room for threads and heaps of the system's own coming and
            // going; a leak grows by a thread and some 14 MiB per switch.
            EXPECT_LE(ThreadCount(), threads + 3);
            // With one thread leaked per switch, i = 6 would be 4 over and break the limit of 3.
            // With 14 MiB per switch, i = 5 would be 42 MiB over, past the 32 MiB allowed.
            EXPECT_LE(AddressSpaceInUse(), space + (32u << 20));
        }
    }
}

// A stop in the handler of the play thread's own message returns at once
// (waiting would hold the thread that waits for the handler); that attempt
// sends nothing more, and the graph plays the next request.
TEST_F(PlayTest, AStopInTheRenderCompleteHandlerReturnsAtOnce) {
    ChannelRecord record = Record("Terra One");
    bool stopped = false;
    main().OnMessage([&](const MainWindow::Message& m) {
        // The flag limits the stop to the first attempt; the handler may not stop again if another
        // render message comes.
        if (m.message == WM_APP_RENDER_COMPLETE && !stopped) {
            stopped = true;
            manager().StopDevice(kTerrestrialSlot);
        }
    });
    ASSERT_EQ(1, manager().PlayChannel(&record));
    ASSERT_TRUE(main().PumpUntil([&] { return stopped; }));
    EXPECT_EQ(kStateStopped, manager().GetDeviceState(kTerrestrialSlot));
    // From here on the second request has to run through undisturbed.
    main().OnMessage(nullptr);

    ChannelRecord next = Record("Terra Two");
    ASSERT_EQ(1, manager().PlayChannel(&next));
    // The list has not been cleared, so this one completion must be the second request's. Had the
    // stopped attempt sent its own as well, the count would go wrong.
    ASSERT_TRUE(main().PumpUntil([&] { return main().Count(WM_PLAYCALL_COMPLETE) == 1; }));
    // One from the attempt that was stopped and one from the attempt that ran through.
    EXPECT_EQ(2u, main().Count(WM_APP_RENDER_COMPLETE));
    EXPECT_EQ(kStateLive, manager().GetDeviceState(kTerrestrialSlot));
}

// A snapshot asked while the play thread is still busy with the picture
// chain is refused without waiting on the renderer; once the play is
// complete the picture is saved.
TEST_F(PlayTest, ASnapshotDuringThePlayIsRefusedUntilThePlayIsComplete) {
    lumarq::test::TempFolder folder("lumarq_play_shot_");
    const std::string during = folder.File("during.bmp");
    const std::string after = folder.File("after.bmp");
    CDeviceGraph* graph = manager().GetGraph(kTerrestrialSlot);
    // -1 means not asked yet. A refusal gives 0 and a saved picture 1, so the check below also
    // fails if the handler never ran.
    int duringResult = -1;
    // The render message is handled while the play thread is still at work, which makes its
    // handler the one moment when the snapshot surely falls inside the play.
    main().OnMessage([&](const MainWindow::Message& m) {
        if (m.message == WM_APP_RENDER_COMPLETE && duringResult == -1)
            duringResult = graph->SaveVideoSnapshot(during.c_str());
    });
    ChannelRecord record = Record("Terra One");
    ASSERT_EQ(1, manager().PlayChannel(&record));
    ASSERT_TRUE(main().PumpUntil([&] { return main().Count(WM_PLAYCALL_COMPLETE) == 1; }));
    main().OnMessage(nullptr);
    EXPECT_EQ(0, duringResult);
    // A refusal must not leave an empty or half-written file either.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(during.c_str()));
    const uint32_t colour = ServiceRgb(static_cast<uint16_t>(record.service2.serviceId));
    uint32_t pixel = 0;
    // The thread has to be gone and the service's picture on show before the second snapshot; the
    // completion message promises neither.
    ASSERT_TRUE(main().PumpUntil([&] {
        return !graph->HasPlayThread() && ShownPixel(graph->GetVmr9Renderer(), pixel) && pixel == colour;
    }));
    EXPECT_EQ(1, graph->SaveVideoSnapshot(after.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(after.c_str()));
}

// LNB frequencies that fit no band refuse the tune; with a retune after a
// dish move pending, the dish is asked to move.
TEST_F(PlayTest, RefusedLnbWithARetunePendingAsksForAMotorMove) {
    manager().ActivateVideoWindow(nullptr, TRUE, kSatelliteSlot);
    ASSERT_EQ(kSatelliteSlot, manager().GetCurrentDevice());
    // Takes no slot, so the satellite device has been made the current one above.
    manager().SetRetuneAfterMove(1);
    ChannelRecord record = Record("Sat Two");
    record.deviceSlot = kSatelliteSlot;
    // Given in the unit of satellite records, far below what any satellite band uses, so no LNB
    // setting can reach it.
    record.tuning.frequency = 3000;
    ASSERT_EQ(1, manager().PlayChannel(&record));
    // The motor request is the last of the three messages, so once it is here the other two can be
    // looked up.
    ASSERT_TRUE(main().PumpUntil([&] { return main().Count(WM_APP_MOTOR_MOVE) == 1; }));
    const auto& messages = main().Messages();
    const std::size_t warning = IndexOf(messages, WM_APP_PLAY_WARNING);
    const std::size_t complete = IndexOf(messages, WM_PLAYCALL_COMPLETE);
    const std::size_t motor = IndexOf(messages, WM_APP_MOTOR_MOVE);
    // The full order is warning, completion, motor move: the attempt is reported as over before
    // the dish is asked to move.
    ASSERT_LT(warning, complete);
    ASSERT_LT(complete, motor);
    EXPECT_EQ(static_cast<WPARAM>(kSatelliteSlot), messages[warning].wParam);
    EXPECT_EQ(kSatelliteSlot, messages[complete].lParam);
    EXPECT_EQ(1u, messages[motor].wParam);
    EXPECT_EQ(kSatelliteSlot, messages[motor].lParam);
    EXPECT_EQ(0u, main().Count(WM_APP_RENDER_COMPLETE));
}

// A lock that comes after the poll gave up: the attempt warns, then
// completes, and the device keeps the state it had.
TEST(SlowLockPlayTest, ALockPastThePollWarnsThenCompletesAndKeepsTheState) {
    // A rig of its own, since the tuners read the lock delay when the graphs are built and the
    // shared rig has 80 ms. Three seconds is longer than the play thread polls for a lock. The
    // shared rig is gone or not yet made at this point, as googletest does not mix the cases of
    // two suites.
    PlayRig rig(3000);
    ASSERT_EQ(1, rig.Initshow());
    CDeviceManager& manager = rig.Manager();
    MainWindow& main = rig.Main();
    struct Case {
        const char* name;
        int slot;
    };
    for (const Case& c : {Case{"Sat One", kSatelliteSlot}, Case{"Cable One", kCableSlot},
                          Case{"Terra One", kTerrestrialSlot}}) {
        SCOPED_TRACE(c.name);
        main.Clear();
        ChannelRecord record = Record(c.name);
        record.deviceSlot = c.slot;
        // Read before the request, as the claim is that the state does not change, whatever it
        // was.
        const int state = manager.GetDeviceState(c.slot);
        ASSERT_EQ(1, manager.PlayChannel(&record));
        ASSERT_TRUE(main.PumpUntil([&] { return main.Count(WM_PLAYCALL_COMPLETE) == 1; }));
        ASSERT_TRUE(main.PumpUntil([&] { return !manager.GetGraph(c.slot)->HasPlayThread(); }));
        const auto& messages = main.Messages();
        const std::size_t warning = IndexOf(messages, WM_APP_PLAY_WARNING);
        const std::size_t complete = IndexOf(messages, WM_PLAYCALL_COMPLETE);
        // The same two messages as when nothing is on air: a late lock is treated like one that
        // never comes.
        ASSERT_LT(warning, complete);
        EXPECT_EQ(static_cast<WPARAM>(c.slot), messages[warning].wParam);
        EXPECT_EQ(0u, messages[complete].wParam);
        EXPECT_EQ(c.slot, messages[complete].lParam);
        EXPECT_EQ(0u, main.Count(WM_APP_RENDER_COMPLETE));
        EXPECT_EQ(state, manager.GetDeviceState(c.slot));
        // There is no fixture here to clean up, so the device is stopped before the next family is
        // tried.
        manager.StopDevice(c.slot);
    }
}

}  // namespace
