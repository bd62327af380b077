// The device manager on devices the test hands it: the tables discovery
// fills, the analog-only and hardware-mismatch decisions, the presence test,
// slot texts, and the answers of a manager without graphs.
#include "device/DeviceManager.h"

#include <objbase.h>
#include <uuids.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "device/DeviceGraph.h"
#include "lumarq/DecoderInterfaces.h"
#include "lumarq/WindowMessages.h"
#include "testsupport/Com.h"

namespace {

using lumarq::test::ComInit;

// Stands in for the system's device lists. The manager refers to this object rather than to a
// copy: the tests change the lists after the manager is built and expect the next enumeration to
// see it. It must therefore outlive the manager.
class FakeSource : public CDeviceSource {
public:
    std::vector<SystemDevice> tuners;
    std::vector<SystemDevice> captures;
    std::vector<SystemDevice> receivers;
    std::vector<MediaClassDevice> media;
    // A failing code here makes ListDevices fail for every category, before any list is looked at.
    HRESULT failure = S_OK;

    // Picks the list by category GUID; a category it does not know gives an empty list.
    HRESULT ListDevices(REFGUID category, std::vector<SystemDevice>& devices) override {
        if (FAILED(failure))
            return failure;
        if (IsEqualGUID(category, kCategoryBdaNetworkTuner))
            devices = tuners;
        else if (IsEqualGUID(category, CLSID_VideoInputDeviceCategory))
            devices = captures;
        else if (IsEqualGUID(category, kCategoryBdaReceiverComponent))
            devices = receivers;
        else
            devices.clear();
        // An empty category is an error here, not an empty success, so the manager has to cope
        // with E_UNEXPECTED whenever a kind of device is absent.
        return devices.empty() ? E_UNEXPECTED : S_OK;
    }
    std::vector<MediaClassDevice> ListMediaDevices() override { return media; }
};

// Display names of the shape the system device enumerator gives; the ids
// of the fake devices name no device that is really installed.
SystemDevice Tuner(const std::string& friendlyName, const std::string& instance, const std::string& id) {
    // Used for capture devices as well as tuners. The bus part is in capitals while the id keeps
    // the case it is given, so matching has to work without regard to case.
    return {friendlyName, "@device:pnp:\\\\?\\PCI#VEN_1131&DEV_7160#" + instance + "#" + id};
}

// Written in capitals on purpose: the id table tests use the same id in lower case.
constexpr char kTwoPartTuner[] = "{91B0CC87-9905-4D65-A0D1-5861C6F22CBF}";
constexpr char kTwoPartCapture[] = "vid_7a51&pid_5c08&mi_00";
constexpr char kCaptureOnly[] = "{7044f869-596b-4ba0-a29f-84414fd30ec8}";  // kind 0x10000
constexpr char kClearQamDevice[] = "{fc65e31b-ae38-4a01-8ea8-43c5e794b67e}";  // table 3, kind 4

// Receives the messages a manager sends to its main window.
class MainWindow {
public:
    // Registering the class again for a second object fails, but the class from the first call
    // stays registered, so creating the window still works.
    MainWindow() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "DeviceManagerTestWindow";
        RegisterClassA(&windowClass);
        // A message-only window is never shown and still receives messages sent to its handle.
        m_window = CreateWindowA("DeviceManagerTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, this);
        // The pointer is stored after creation, so messages that arrive during CreateWindowA find
        // none. Procedure checks for that.
        SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // Messages sent during destruction can still reach this object, which is sound because the
    // members are destroyed after this body has run.
    ~MainWindow() { DestroyWindow(m_window); }
    HWND Handle() const { return m_window; }

    struct Message {
        UINT id;
        // A copy of the characters wParam points to, made while the message is handled, so the
        // test does not depend on the sender's buffer later.
        std::string text;
        LPARAM lParam;
    };
    std::vector<Message> graphEvents;

private:
    // Records graph events and passes each message on to the default procedure. The tests run no
    // message loop, so an event is seen only if it is sent; a posted one would stay in the queue.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self && message == WM_APP_GRAPH_EVENT)
            self->graphEvents.push_back({message, reinterpret_cast<const char*>(wParam), lParam});
        return DefWindowProcA(window, message, wParam, lParam);
    }
    HWND m_window = nullptr;
};

TEST(DeviceManagerDiscovery, TunersAreEnteredInIdTableOrderWithoutSkippedNames) {
    FakeSource source;
    // Two of the five must drop out: "Virtual Sat" by its friendly name although its id is known,
    // and "Unknown" because its id has no row.
    source.tuners = {
        Tuner("Sat A", "4&aa", "{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}"),     // row 21
        Tuner("Terr", "4&bb", "{C024EDE2-8F63-4489-9A2D-3C16623614BB}"),      // row 26
        Tuner("Virtual Sat", "4&cc", "{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}"),
        Tuner("Unknown", "4&dd", "{00000000-0000-0000-0000-000000000000}"),
        Tuner("Sat B", "4&ee", "{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}"),
    };
    // Sat A gets slot number 2 and Sat B gets 0, while the terrestrial tuner has no record, which
    // gives the three forms of slot text checked below.
    source.media = {{"PCI\\VEN_1131&DEV_7160\\4&AA", 2, "PCI bus 5"}, {"PCI\\VEN_1131&DEV_7160\\4&EE", 0, ""}};
    CDeviceManager manager(source);
    ASSERT_EQ(S_OK, manager.EnumDevices(kCategoryBdaNetworkTuner, 1));

    EXPECT_EQ(3, manager.GetTunerCount());
    ASSERT_NE(nullptr, manager.GetDeviceDescriptor(2));
    // Row 21 comes before row 26; of the two devices of row 21 the one
    // found later comes first.
    EXPECT_EQ("{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}", DescriptorId(*manager.GetDeviceDescriptor(0)));
    // UI number 0 gives the instance in capitals as the text.
    EXPECT_STREQ("4&EE", manager.GetDeviceDescriptor(0)->firstText);
    EXPECT_STREQ("Slot 2, PCI bus 5", manager.GetDeviceDescriptor(1)->firstText);
    EXPECT_EQ(28, manager.GetDeviceDescriptor(1)->model);
    // The device wrote this id in capitals; the descriptor holds the row's lower-case form.
    EXPECT_EQ("{c024ede2-8f63-4489-9a2d-3c16623614bb}", DescriptorId(*manager.GetDeviceDescriptor(2)));
    EXPECT_STREQ("", manager.GetDeviceDescriptor(2)->firstText);
    EXPECT_EQ(30, manager.GetDeviceDescriptor(2)->model);
    // The kinds are ORed, not added: the two devices of row 21 share a kind, and the three
    // together give 9.
    EXPECT_EQ(static_cast<DWORD>(1 | 8), manager.GetAllDeviceKinds());
}

TEST(DeviceManagerDiscovery, EnumerationFailuresAreReported) {
    FakeSource source;
    CDeviceManager manager(source);
    // The source's code comes through unchanged, so a caller can tell an empty category from a COM
    // failure.
    EXPECT_EQ(E_UNEXPECTED, manager.EnumDevices(kCategoryBdaNetworkTuner, 1));
    source.failure = REGDB_E_CLASSNOTREG;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, manager.EnumDevices(CLSID_VideoInputDeviceCategory, 0));
    // A failed enumeration must not add a kind to the mask.
    EXPECT_EQ(0u, manager.GetAllDeviceKinds());
}

TEST(DeviceManagerDiscovery, TheSlotTextIsNeverKeptFromAnEarlierDevice) {
    FakeSource source;
    source.media = {{"PCI\\X\\4&AA", 3, "PCI bus 1"}};
    CDeviceManager manager(source);
    // Room for seven characters and the terminator, so "PCI bus 1" is cut after "bus".
    char location[8] = {};
    EXPECT_EQ(3, manager.GetPciSlotLabel("@device:pnp:pci#x#4&aa#{id}", kCategoryBdaNetworkTuner, location,
                                         sizeof(location)));
    EXPECT_STREQ("Slot 3, PCI bus 1", manager.GetSlotText());
    // The location is cut to the buffer it is given.
    EXPECT_STREQ("PCI bus", location);
    EXPECT_EQ(0, manager.GetPciSlotLabel("@device:pnp:pci#x#4&bb#{id}", kCategoryBdaNetworkTuner, location,
                                         sizeof(location)));
    // An unknown instance empties the slot text, yet the location buffer keeps what the first call
    // wrote. Callers must not read the location as belonging to the second device.
    EXPECT_STREQ("", manager.GetSlotText());
    EXPECT_STREQ("PCI bus", location);
    // A null buffer of size 0 is accepted when the name has too few pieces.
    EXPECT_EQ(0, manager.GetPciSlotLabel("short", kCategoryBdaNetworkTuner, nullptr, 0));
}

TEST(DeviceManagerDiscovery, TheTwoPartReceiverWithOnePartMissingStopsDiscovery) {
    // Declared first, so COM is still initialised when the managers below are destroyed.
    ComInit com;
    struct Case {
        const char* name;
        std::vector<SystemDevice> tuners;
        std::vector<SystemDevice> captures;
        bool mismatch;
    };
    const Case cases[] = {
        {"tuner alone", {Tuner("T", "1", kTwoPartTuner)}, {}, true},
        {"capture alone", {}, {Tuner("C", "1", kTwoPartCapture)}, true},
        {"both parts", {Tuner("T", "1", kTwoPartTuner)}, {Tuner("C", "1", kTwoPartCapture)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource source;
        source.tuners = c.tuners;
        source.captures = c.captures;
        // Declared before the manager and so destroyed after it, which keeps the window handle
        // valid for the manager's whole life.
        MainWindow window;
        CDeviceManager manager(source);
        HWND videoWindows[1] = {nullptr};
        // The window has to be set before Initshow, since the mismatch is reported during that
        // call.
        manager.SetWindows(window.Handle(), videoWindows, 1);
        // No graph is opened in any case, as the fake devices have no filters. The message is thus
        // the sign that tells a mismatch from a normal run.
        EXPECT_EQ(0, manager.Initshow());
        EXPECT_EQ(nullptr, manager.GetGraph(0));
        if (c.mismatch) {
            ASSERT_EQ(1u, window.graphEvents.size());
            EXPECT_EQ("nq31a", window.graphEvents[0].text);
            EXPECT_EQ(10, window.graphEvents[0].lParam);
        } else {
            EXPECT_TRUE(window.graphEvents.empty());
        }
        manager.CloseDevices();
    }
}

TEST(DeviceManagerDiscovery, AnalogOnlyNeedsNoTunerAndNoClearQamDevice) {
    ComInit com;
    {
        FakeSource source;
        source.captures = {Tuner("Capture", "1", kCaptureOnly)};
        CDeviceManager manager(source);
        // One capture device and no tuner make Initshow return 1 and switch to analog operation.
        EXPECT_EQ(1, manager.Initshow());
        EXPECT_TRUE(manager.IsAnalogOnlyMode());
        EXPECT_EQ(0, manager.GetAnalogDevice());
        EXPECT_EQ(1, manager.GetDeviceCount());
        EXPECT_EQ(1, manager.GetTunerCount());
        // The index equals the device count: device 0 is the analog one, and file playback sits
        // just behind it at 1.
        EXPECT_EQ(1, manager.GetFilePlayDevice());
        // The analog device comes from the capture table, so it has no descriptor here even though
        // the tuner count is 1.
        EXPECT_EQ(nullptr, manager.GetDeviceDescriptor(0));
        // In analog operation the answer does not depend on the index, not even for 5 with a
        // single device.
        EXPECT_TRUE(manager.IsAnalogTVDevice(5));
        EXPECT_FALSE(manager.IsFMDevice(0));
        EXPECT_EQ(0, manager.SelectDeviceForSource(0, 3, 1));
        EXPECT_EQ(static_cast<DWORD>(0x10000), manager.GetAllDeviceKinds());
        // The file-playback graph of analog operation lies beyond the count
        // and is closed too.
        ASSERT_NE(nullptr, manager.GetGraph(1));
        EXPECT_EQ(kPlaySourceFilePlayback, manager.GetGraph(1)->GetPlaySourceType());
        manager.CloseDevices();
        EXPECT_EQ(nullptr, manager.GetGraph(1));
    }
    {
        FakeSource source;
        source.captures = {Tuner("Capture", "1", kCaptureOnly)};
        // The ClearQAM device alone is enough to rule out analog operation, even though no graph
        // can be built for it.
        source.tuners = {Tuner("ClearQAM", "2", kClearQamDevice)};
        CDeviceManager manager(source);
        // The ClearQAM device finds no installed filter: no graph at all.
        EXPECT_EQ(0, manager.Initshow());
        EXPECT_FALSE(manager.IsAnalogOnlyMode());
        EXPECT_EQ(0, manager.GetTunerCount());
        // The kinds come from discovery, so both devices are in the mask while the graph and tuner
        // counts are 0.
        EXPECT_EQ(static_cast<DWORD>(0x10000 | 4), manager.GetAllDeviceKinds());
        manager.CloseDevices();
    }
}

TEST(DeviceManagerDiscovery, InitshowStartsFromEmptyTables) {
    ComInit com;
    FakeSource source;
    source.tuners = {Tuner("A", "1", "{c024ede2-8f63-4489-9a2d-3c16623614bb}"),
                     Tuner("B", "2", "{c45c6825-6837-43c0-b415-1468ee3d2c6f}")};
    CDeviceManager manager(source);
    // Returns the number of graphs, which is 0 without installed filters; the tables are filled
    // all the same, as the next line shows.
    EXPECT_EQ(0, manager.Initshow());
    EXPECT_EQ(2, manager.GetTunerCount());
    manager.CloseDevices();
    // The first receiver was unplugged and plugged in again, the second is
    // gone.
    source.tuners.pop_back();
    EXPECT_EQ(0, manager.Initshow());
    // One, not three: entries from the first run must not remain beside the new ones.
    EXPECT_EQ(1, manager.GetTunerCount());
    // The receiver that came back is numbered from 0 again, not counted on from its earlier entry.
    EXPECT_EQ(0, manager.GetDeviceDescriptor(0)->instance);
    manager.CloseDevices();
}

TEST(DeviceManagerDiscovery, PresenceTestLooksForTheSupportedRowsOnly) {
    struct Case {
        const char* friendlyName;
        const char* id;
        BOOL present;
    };
    const Case cases[] = {
        {"Any", "{7e31303f-ddef-433d-9d2e-81be65655ffc}", TRUE},       // row 50
        {"Virtual", "{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}", TRUE},   // no skip list here
        {"Any", "{33f72cf2-94b5-49e1-bd17-01c00778ffff}", FALSE},      // row 45
        {"Any", "{16bf6d30-22ce-4b70-b2a2-e54b13d2f474}", FALSE},      // row 56
    };
    for (const Case& c : cases) {
        FakeSource source;
        source.tuners = {Tuner(c.friendlyName, "1", c.id)};
        CDeviceManager manager(source);
        // The presence test does its own listing and needs neither EnumDevices nor Initshow before
        // it.
        EXPECT_EQ(c.present, manager.IsSupportedDevicePresent()) << c.id;
    }
    FakeSource none;
    // The empty source answers with E_UNEXPECTED, which the presence test must turn into FALSE.
    EXPECT_FALSE(CDeviceManager(none).IsSupportedDevicePresent());
}

TEST(DeviceManagerConventions, AManagerWithoutGraphsGivesTheNoDeviceAnswers) {
    FakeSource source;
    CDeviceManager manager(source);
    // Without a start the count is 4, not 0, so callers must not take it as proof that graphs
    // exist.
    EXPECT_EQ(4, manager.GetDeviceCount());
    EXPECT_EQ(-1, manager.GetFilePlayDevice());
    EXPECT_EQ(0, manager.GetGraphMode(-1));
    // The setter hands back the mode it was given even though there is no graph to store it in;
    // SetDeviceState below does the same, even with -1.
    EXPECT_EQ(9, manager.SetGraphMode(1, 9));
    EXPECT_EQ(2, manager.GetDeviceState(3));
    EXPECT_EQ(2, manager.GetDeviceState(CDeviceManager::kLastStartedDevice));
    EXPECT_EQ(3, manager.SetDeviceState(1, 3));
    EXPECT_EQ(-1, manager.SetDeviceState(1, -1));
    // Zero is also a valid device index, so this answer alone does not show that a device was
    // found. FindDeviceForSource below uses -1 for that.
    EXPECT_EQ(0, manager.FindDeviceByState(2));
    EXPECT_EQ(0, manager.FindDeviceByGraphMode(7));
    // True because no device contradicts it. The state asked for plays no part.
    EXPECT_TRUE(manager.AllDevicesInState(5));
    EXPECT_EQ(0, manager.CountActiveDevices());
    EXPECT_EQ(0, manager.GetLastActiveDevice());
    EXPECT_EQ(0, manager.GetButtonStateMask(1, 4));
    EXPECT_EQ(1, manager.GetPlaySourceType(0));
    EXPECT_EQ(0, manager.GetDeviceKind(0));
    EXPECT_EQ(0, manager.GetDeviceListKind(0));
    EXPECT_EQ(nullptr, manager.GetPlayingChannel(0));
    EXPECT_FALSE(manager.IsPlayThreadRunning());
    EXPECT_FALSE(manager.IsAnalogTVDevice(0));
    EXPECT_FALSE(manager.IsClearQAMDevice(0));
    EXPECT_EQ(0, manager.IsCIDevice(0));
    uint8_t info[256];
    // The answer 0 is all that is checked; the buffer starts uninitialised and its contents are
    // not read afterwards.
    EXPECT_EQ(0, manager.GetDeviceInfo(info, sizeof(info), 0));
    EXPECT_EQ(0, manager.GetDriverInfo(info, sizeof(info), 0));
    EXPECT_EQ(0, manager.GetExtraRfInputCount(0));
    EXPECT_EQ(-1, manager.GetRfInputIndex(2));
    EXPECT_EQ(0, manager.SetSatelliteSelector(1));
    EXPECT_EQ(0, manager.ChooseDevice(0, -1));
    EXPECT_EQ(0, manager.GetChosenDevice());
    EXPECT_EQ(-1, manager.FindDeviceForSource(0, 0, 1));
    EXPECT_EQ(-1, manager.FindDeviceForSource(0, 0, 998));
    EXPECT_EQ(-1, manager.FindPairedDevice(kTwoPartCapture));
    EXPECT_EQ(0, manager.ActivateAnalogDevice());
    EXPECT_EQ(0, manager.SwitchDeviceMode(3, 0));
    // Without graphs the last argument decides: 2 succeeds, while 3 and 4 fail.
    EXPECT_EQ(1, manager.EnsureDeviceMode(0, 0, 2));
    EXPECT_EQ(0, manager.EnsureDeviceMode(0, 0, 3));
    EXPECT_EQ(0, manager.EnsureDeviceMode(0, 0, 4));
    EXPECT_EQ(1, manager.CloseDevices());  // the USB back-end was never there
}

TEST(DeviceManagerConventions, TunerInputMap) {
    FakeSource source;
    CDeviceManager manager(source);
    // Without graphs no default is made: the map stays "not stored".
    EXPECT_EQ(100, manager.GetDefaultTunerInputMap()[0]);
    // A null table is ignored although the sizes are not zero, so the map still reads 100.
    manager.SetTunerInputMap(nullptr, 4, 2);
    EXPECT_EQ(100, manager.GetDefaultTunerInputMap()[0]);
    // The third column is there to be skipped: the first two values of each row are stored, and
    // the row width of 3 has to be used as the step, or a 9 would end up in the map.
    const int table[3][3] = {{1, 2, 9}, {3, 4, 9}, {5, 6, 9}};
    manager.SetTunerInputMap(&table[0][0], 3, 3);
    const int* map = manager.GetDefaultTunerInputMap();
    // The map has four rows of two. Three rows were given, so the last pair is filled with zeros
    // and no longer holds the 100 of an unset map.
    const int expected[8] = {1, 2, 3, 4, 5, 6, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, map, sizeof(expected)));
}

TEST(DeviceManagerConventions, PairedCaptureDeviceByType) {
    FakeSource source;
    CDeviceManager manager(source);
    DeviceDescriptor descriptor = {};
    // The test owns this string and frees it at the end, so the manager may read the id but must
    // not release it.
    descriptor.id = SysAllocString(L"{f2f5d5a5-f937-41b7-9bff-0aa6c4b9b054}");
    // The same two ids pair for type 2 and not for type 1, so the type has to reach the
    // comparison.
    EXPECT_EQ(1, manager.IsPairedCaptureDevice(&descriptor, "{7e31303f-ddef-433d-9d2e-81be65655ffc}", 2));
    EXPECT_EQ(0, manager.IsPairedCaptureDevice(&descriptor, "{7e31303f-ddef-433d-9d2e-81be65655ffc}", 1));
    // This id is the sibling half of the descriptor's id, and type 0 accepts such a pair as well.
    EXPECT_EQ(1, manager.IsPairedCaptureDevice(&descriptor, "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}", 0));
    // A null descriptor is answered with 0 before its id is read.
    EXPECT_EQ(0, manager.IsPairedCaptureDevice(nullptr, "x", 0));
    SysFreeString(descriptor.id);
}

}  // namespace
