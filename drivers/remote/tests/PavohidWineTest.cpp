// Pavohid.sys under Wine on the remote receiver's stand-in bus driver, both
// installed from their INFs by the 64-bit device installer, in a prefix made
// for this run: the HID class's view of the device, the reports a 32-bit
// program reads from it, and removal of the receiver. (Wine 8.0 makes one HID
// device of all top-level collections and takes it for a keyboard by its
// first; its class driver gives a keyboard's reports to readers only, never
// as raw input, so the reports are read here rather than taken as WM_INPUT.)
#include <windows.h>

#include <setupapi.h>
// The kit's HID header declares C functions without saying so.
extern "C" {
#include <hidsdi.h>
}

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "sim/remote/SimRemoteControl.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::RunProgramToEnd;
using lumarq::test::WindowsPath;

using Report = std::vector<unsigned char>;

constexpr USHORT kVendorId = 0x7A51;
constexpr USHORT kProductId = 0x5C0D;
constexpr USHORT kVersionNumber = 0x1015;

constexpr char kBusHardwareId[] = "Root\\LumarqSimRemote";
constexpr char kReceiverHardwareId[] = "QVRemote\\IrReceiver";

// Runs the 64-bit device installer; its exit code, or -1 when it could not
// be started or did not end.
long RunInstaller(const std::string& arguments) {
    return RunProgramToEnd("\"" + WindowsPath(SIM_DEVINSTALL_PATH) + "\" " + arguments);
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~Handle() {
        if (IsOpen())
            CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// The stand-in's control device.
class Receiver {
public:
    Receiver()
        : m_device(CreateFileA(sim::remote::kControlDevicePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr)) {}
    bool IsOpen() const { return m_device.IsOpen(); }

    // Holds a code of the remote type for the minidriver's next query.
    bool Press(int32_t code, int32_t remoteType) {
        const int32_t input[2] = {code, remoteType};
        DWORD returned = 0;
        return DeviceIoControl(m_device.Get(), sim::remote::kSetCodeRequest, const_cast<int32_t*>(input),
                               sizeof(input), nullptr, 0, &returned, nullptr);
    }

    // The number of queries answered so far; -1 on failure.
    long Answers() {
        int32_t answers = -1;
        DWORD returned = 0;
        if (!DeviceIoControl(m_device.Get(), sim::remote::kSetCodeRequest, nullptr, 0, &answers, sizeof(answers),
                             &returned, nullptr) ||
            returned != sizeof(answers))
            return -1;
        return answers;
    }

    bool Plug(bool plugged) {
        int32_t input = plugged ? 1 : 0;
        DWORD returned = 0;
        return DeviceIoControl(m_device.Get(), sim::remote::kPlugRequest, &input, sizeof(input), nullptr, 0,
                               &returned, nullptr);
    }

    // Whether the bus lists the receiver to the system (it has asked since
    // the last plugging).
    bool Listed() {
        int32_t listed = 0;
        DWORD returned = 0;
        return DeviceIoControl(m_device.Get(), sim::remote::kPlugRequest, nullptr, 0, &listed, sizeof(listed),
                               &returned, nullptr) &&
               returned == sizeof(listed) && listed == 1;
    }

private:
    Handle m_device;
};

// True when the system has a present device with the hardware id.
bool DevicePresent(const std::string& hardwareId) {
    HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    for (DWORD i = 0; !found && SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        char ids[1024] = {};
        if (SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(ids),
                                              sizeof(ids) - 2, nullptr))
            found = _stricmp(ids, hardwareId.c_str()) == 0;
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

// The paths of the present HID collections of the remote.
std::vector<std::string> RemoteCollectionPaths() {
    std::vector<std::string> paths;
    GUID hidClass;
    HidD_GetHidGuid(&hidClass);
    HDEVINFO set = SetupDiGetClassDevsA(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return paths;
    SP_DEVICE_INTERFACE_DATA item = {};
    item.cbSize = sizeof(item);
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidClass, i, &item); ++i) {
        union {
            SP_DEVICE_INTERFACE_DETAIL_DATA_A detail;
            char bytes[1024];
        } buffer = {};
        buffer.detail.cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        if (!SetupDiGetDeviceInterfaceDetailA(set, &item, &buffer.detail, sizeof(buffer) - 1, nullptr, nullptr))
            continue;
        Handle device(CreateFileA(buffer.detail.DevicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
        HIDD_ATTRIBUTES attributes = {};
        attributes.Size = sizeof(attributes);
        if (device.IsOpen() && HidD_GetAttributes(device.Get(), &attributes) && attributes.VendorID == kVendorId)
            paths.emplace_back(buffer.detail.DevicePath);
    }
    SetupDiDestroyDeviceInfoList(set);
    return paths;
}

Handle OpenCollection(const std::string& path, DWORD flags = 0) {
    return Handle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              flags, nullptr));
}

bool GetCaps(HANDLE device, HIDP_CAPS* caps) {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!HidD_GetPreparsedData(device, &preparsed))
        return false;
    const bool ok = HidP_GetCaps(preparsed, caps) == HIDP_STATUS_SUCCESS;
    HidD_FreePreparsedData(preparsed);
    return ok;
}

class PavohidUnderWine : public ::testing::Test {
protected:
    // The receiver's bus first, whose child then waits without a driver;
    // Pavohid is installed for that child, which Wine starts only when the
    // receiver is plugged in anew.
    static void SetUpTestSuite() {
        ASSERT_EQ(0, RunInstaller(Quoted(WindowsPath(SIM_REMOTE_INF_PATH)) + " " + kBusHardwareId));
        ASSERT_TRUE(lumarq::test::WaitFor([] { return Receiver().IsOpen(); }));
        Receiver receiver;
        ASSERT_TRUE(lumarq::test::WaitFor([&] { return receiver.Listed() && DevicePresent(kReceiverHardwareId); }));
        ASSERT_EQ(0, RunInstaller("--update " + Quoted(WindowsPath(PAVOHID_INF_PATH)) + " " + kReceiverHardwareId));
        ASSERT_TRUE(receiver.Plug(false));
        ASSERT_TRUE(lumarq::test::WaitFor([&] { return !receiver.Listed(); }));
        ASSERT_TRUE(receiver.Plug(true));
        ASSERT_TRUE(lumarq::test::WaitFor([] { return !RemoteCollectionPaths().empty(); }))
            << RemoteCollectionPaths().size() << " collections";
    }
};

TEST_F(PavohidUnderWine, HidClassGetsTheAttributes) {
    for (const std::string& path : RemoteCollectionPaths()) {
        Handle device = OpenCollection(path);
        ASSERT_TRUE(device.IsOpen()) << path;
        HIDD_ATTRIBUTES attributes = {};
        attributes.Size = sizeof(attributes);
        ASSERT_TRUE(HidD_GetAttributes(device.Get(), &attributes)) << path;
        EXPECT_EQ(kVendorId, attributes.VendorID) << path;
        EXPECT_EQ(kProductId, attributes.ProductID) << path;
        EXPECT_EQ(kVersionNumber, attributes.VersionNumber) << path;
    }
}

// Per top-level collection: its usage, its input report and the usages of
// its one-bit fields (ranges expanded; fields of usage 0 left out, as Wine's
// parser leaves them out).
using CollectionKey = std::tuple<USHORT, USHORT, UCHAR>;  // usage page, usage, report id
using CollectionUsages = std::map<CollectionKey, std::vector<USHORT>>;

bool AddCollections(HANDLE device, CollectionUsages* collections) {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!HidD_GetPreparsedData(device, &preparsed))
        return false;
    HIDP_LINK_COLLECTION_NODE nodes[16] = {};
    ULONG nodeCount = 16;
    HIDP_BUTTON_CAPS buttons[64] = {};
    USHORT buttonCount = 64;
    const bool ok = HidP_GetLinkCollectionNodes(nodes, &nodeCount, preparsed) == HIDP_STATUS_SUCCESS &&
                    HidP_GetButtonCaps(HidP_Input, buttons, &buttonCount, preparsed) == HIDP_STATUS_SUCCESS;
    for (USHORT i = 0; ok && i < buttonCount; ++i) {
        const HIDP_BUTTON_CAPS& field = buttons[i];
        const HIDP_LINK_COLLECTION_NODE& node = nodes[field.LinkCollection];
        auto& usages = (*collections)[{node.LinkUsagePage, node.LinkUsage, field.ReportID}];
        const USHORT first = field.IsRange ? field.Range.UsageMin : field.NotRange.Usage;
        const USHORT last = field.IsRange ? field.Range.UsageMax : field.NotRange.Usage;
        for (unsigned usage = first; usage <= last; ++usage)
            usages.push_back(static_cast<USHORT>(usage));
    }
    HidD_FreePreparsedData(preparsed);
    return ok;
}

std::vector<USHORT> Range(USHORT first, USHORT last) {
    std::vector<USHORT> usages;
    for (unsigned usage = first; usage <= last; ++usage)
        usages.push_back(static_cast<USHORT>(usage));
    return usages;
}

std::vector<USHORT> Joined(std::vector<USHORT> a, const std::vector<USHORT>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(PavohidUnderWine, EachCollectionOfTheReportDescriptorHasItsCaps) {
    CollectionUsages collections;
    size_t keyboardInputLength = 0;
    for (const std::string& path : RemoteCollectionPaths()) {
        Handle device = OpenCollection(path);
        ASSERT_TRUE(device.IsOpen()) << path;
        ASSERT_TRUE(AddCollections(device.Get(), &collections)) << path;
        HIDP_CAPS caps = {};
        ASSERT_TRUE(GetCaps(device.Get(), &caps)) << path;
        EXPECT_EQ(0, caps.NumberInputValueCaps) << path;
        EXPECT_EQ(0, caps.OutputReportByteLength) << path;
        EXPECT_EQ(0, caps.FeatureReportByteLength) << path;
        if (caps.UsagePage == 0x01 && caps.Usage == 0x06)
            keyboardInputLength = caps.InputReportByteLength;
    }
    // The keyboard's report is the longest: id, modifiers, a constant byte and six keys.
    EXPECT_EQ(9u, keyboardInputLength);
    const CollectionUsages expected = {
        {{0x01, 0x06, 1}, Joined(Range(0xE0, 0xE7), Range(0x00, 0x65))},
        {{0x0C, 0x01, 2},
         {0xE9, 0xEA, 0xE2, 0x209, 0x02, 0x8D, 0x9C, 0x9D, 0xB0, 0xB7, 0xB1, 0xB2, 0xB3, 0xB4, 0xB6, 0xB5}},
        {{0xFFBC, 0x88, 4}, {0xAA, 0x46, 0x24, 0x47, 0x49, 0x4A, 0x4D, 0x80, 0x24}},
        {{0xFFBC, 0x88, 3}, {0x48, 0x4B, 0x4C, 0x25}},
        {{0x01, 0x80, 17}, {0x82}},
    };
    EXPECT_EQ(expected, collections);
}

// The reads of a program on the remote's HID device: each report that the
// driver completes a read of the HID class with, as long as the device's
// longest input report.
class ReportReader {
public:
    explicit ReportReader(const std::string& path)
        : m_device(OpenCollection(path, FILE_FLAG_OVERLAPPED)),
          m_done(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        HIDP_CAPS caps = {};
        if (m_device.IsOpen() && GetCaps(m_device.Get(), &caps))
            m_buffer.resize(caps.InputReportByteLength);
    }
    // A cancelled read still completes into this object's OVERLAPPED and
    // buffer: wait for that before they are gone.
    ~ReportReader() {
        if (m_pending && CancelIo(m_device.Get())) {
            DWORD read = 0;
            GetOverlappedResult(m_device.Get(), &m_overlapped, &read, TRUE);
        }
    }
    ReportReader(const ReportReader&) = delete;
    ReportReader& operator=(const ReportReader&) = delete;

    bool IsOpen() const { return m_device.IsOpen() && !m_buffer.empty(); }

    // Takes every report that has come, keeping one read pending.
    void Poll() {
        for (;;) {
            if (!m_pending && !Start())
                return;
            DWORD read = 0;
            if (!GetOverlappedResult(m_device.Get(), &m_overlapped, &read, FALSE)) {
                if (GetLastError() != ERROR_IO_INCOMPLETE)
                    m_pending = false;
                return;
            }
            m_pending = false;
            m_reports.emplace_back(m_buffer.begin(), m_buffer.begin() + read);
        }
    }

    const std::vector<Report>& Reports() {
        Poll();
        return m_reports;
    }

private:
    bool Start() {
        m_overlapped = {};
        m_overlapped.hEvent = m_done.Get();
        ResetEvent(m_done.Get());
        if (!ReadFile(m_device.Get(), m_buffer.data(), static_cast<DWORD>(m_buffer.size()), nullptr, &m_overlapped) &&
            GetLastError() != ERROR_IO_PENDING)
            return false;
        m_pending = true;
        return true;
    }

    Handle m_device;
    Handle m_done;
    OVERLAPPED m_overlapped = {};
    bool m_pending = false;
    std::vector<unsigned char> m_buffer;
    std::vector<Report> m_reports;
};

// A report padded with zeros to the device's input report length.
Report Padded(Report report, size_t length) {
    report.resize(length, 0);
    return report;
}

TEST_F(PavohidUnderWine, KeyReachesAProgramAsPressAndReleaseUnlessTheTypeHasNoTable) {
    Receiver receiver;
    ASSERT_TRUE(receiver.IsOpen());
    const std::vector<std::string> paths = RemoteCollectionPaths();
    ASSERT_EQ(1u, paths.size());
    ReportReader reader(paths.front());
    ASSERT_TRUE(reader.IsOpen());

    ASSERT_TRUE(receiver.Press(0x54, 4));
    ASSERT_TRUE(lumarq::test::WaitFor([&] { return reader.Reports().size() >= 2; }));
    const size_t length = reader.Reports().front().size();
    const std::vector<Report> keyReports = {Padded({0x10, 0x03, 0x00}, length), Padded({0x10, 0x00, 0x00}, length)};
    EXPECT_EQ(keyReports, reader.Reports());

    // A remote without a table: the code is fetched and the next query
    // answered, and nothing is reported.
    const long answers = receiver.Answers();
    ASSERT_TRUE(receiver.Press(0x54, 0xFFFF));
    ASSERT_TRUE(lumarq::test::WaitFor([&] { return receiver.Answers() >= answers + 2; }));
    EXPECT_EQ(2u, reader.Reports().size());

    // The type's table again: the very next reports are the key's.
    ASSERT_TRUE(receiver.Press(0x54, 4));
    ASSERT_TRUE(lumarq::test::WaitFor([&] { return reader.Reports().size() >= 4; }));
    EXPECT_EQ(keyReports, std::vector<Report>(reader.Reports().begin() + 2, reader.Reports().end()));
}

// Last: the receiver goes, and comes back.
TEST_F(PavohidUnderWine, UnpluggingTheReceiverEndsPendingReadsAndPluggingBringsItBack) {
    const std::vector<std::string> paths = RemoteCollectionPaths();
    ASSERT_FALSE(paths.empty());
    Handle device = OpenCollection(paths.front(), FILE_FLAG_OVERLAPPED);
    ASSERT_TRUE(device.IsOpen());
    HIDP_CAPS caps = {};
    ASSERT_TRUE(GetCaps(device.Get(), &caps));
    std::vector<unsigned char> buffer(caps.InputReportByteLength);
    Handle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped = {};
    overlapped.hEvent = done.Get();
    ASSERT_FALSE(ReadFile(device.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, &overlapped));
    ASSERT_EQ(static_cast<DWORD>(ERROR_IO_PENDING), GetLastError());

    Receiver receiver;
    ASSERT_TRUE(receiver.Plug(false));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done.Get(), lumarq::test::kHangLimitMs));
    DWORD read = 0;
    EXPECT_FALSE(GetOverlappedResult(device.Get(), &overlapped, &read, FALSE));
    EXPECT_TRUE(lumarq::test::WaitFor([] { return RemoteCollectionPaths().empty(); }));
    ASSERT_FALSE(receiver.Listed());

    // The system removes device stacks one at a time: the remote comes back
    // only once the driver's removal has ended, which waits for the reads it
    // held to be completed.
    ASSERT_TRUE(receiver.Plug(true));
    EXPECT_TRUE(lumarq::test::WaitFor([] { return !RemoteCollectionPaths().empty(); }));
}

}  // namespace
