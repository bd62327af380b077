// The harness's behaviour that a driver relies on, through the test driver.

#include <gtest/gtest.h>

#include <cstring>

#include "drivers/kernel/harness/BridgeAdapter.h"
#include "drivers/kernel/harness/KernelHarness.h"
#include "drivers/kernel/harness/tests/TestDriver.h"

// Defined in a C file, hence the C linkage. The types must match that definition by hand, as no
// shared header declares it.
extern "C" long GuardedProbe(void* address, unsigned long long length, unsigned long alignment, int write);

namespace {

using kharness::Reply;

// Kernel waits take a negative value as relative, so -10 * kMillisecond, or -100000, means 10 ms
// from now.
constexpr LONGLONG kMillisecond = 10000;  // in 100 ns units

class KernelHarnessTest : public ::testing::Test {
protected:
    // The test driver keeps its own record of what it has seen, apart from the harness. Both are
    // cleared, because tests compare running totals such as stateSteps.
    void SetUp() override {
        kharness::Reset();
        testdriver::Reset();
    }
    void TearDown() override { kharness::Reset(); }
};

// The test driver on a started device, its filter and input pin open.
class OpenDevice {
public:
    // Follows the order the PnP manager imposes: load the driver, add it to the device, start it,
    // then open a filter and a pin on that filter. The checks are EXPECT because gtest's ASSERT
    // returns from the function, which a constructor does not allow.
    OpenDevice() : m_driver(TestDriverEntry) {
        pdo = kharness::CreatePhysicalDevice(nullptr);
        EXPECT_EQ(STATUS_SUCCESS, m_driver.AddDevice(pdo, &fdo));
        EXPECT_EQ(STATUS_SUCCESS, m_driver.Start(fdo));
        EXPECT_EQ(STATUS_SUCCESS, kharness::OpenFilter(fdo, kharness::FilterFactories(fdo).at(0), &filter));
        EXPECT_EQ(STATUS_SUCCESS, kharness::OpenPin(filter, 0, &pin));
    }
    ~OpenDevice() {
        // The pin goes first, as a filter with an open pin refuses to close. The driver is a
        // member and is destroyed after this body, so both files are closed while it still exists.
        kharness::Close(pin);
        kharness::Close(filter);
    }

    kharness::Driver& Driver() { return m_driver; }

    PDEVICE_OBJECT pdo = nullptr;
    PDEVICE_OBJECT fdo = nullptr;
    PFILE_OBJECT filter = nullptr;
    PFILE_OBJECT pin = nullptr;

private:
    kharness::Driver m_driver;
};

constexpr GUID kUnknownSet = {0x0D1B2C3D, 0x4E5F, 0x4061, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

TEST_F(KernelHarnessTest, PropertiesGoByAutomationTableWithTheSizesChecked) {
    // Node0 to Node2 must stay last and in sequence: the default branch below gets the node number
    // by subtracting Node0, so Node2 becomes 2.
    enum class To { Filter, Pin, Node0, Node1, Node2 };
    struct Case {
        const char* name;
        To to;
        const GUID* set;
        ULONG id;
        ULONG flags;
        ULONG dataSize;
        NTSTATUS status;
        ULONG_PTR information;
    };
    // Each row is one request and its expected reply. The pin item is 4 bytes long: a size of 0
    // asks for the length and gets STATUS_BUFFER_OVERFLOW with 4, a size of 3 is too small and
    // reports 0, and a size of 16 succeeds but reports the 4 bytes used. That item is known to the
    // pin alone, so the filter and the node answer STATUS_NOT_FOUND for the same set and id. For
    // kSizeAnswered the status of the size query is the handler's own, STATUS_MORE_ENTRIES.
    const Case cases[] = {
        {"pin item", To::Pin, &testdriver::kTestSet, testdriver::kPinId, KSPROPERTY_TYPE_GET, 4, STATUS_SUCCESS, 4},
        {"size asked", To::Pin, &testdriver::kTestSet, testdriver::kPinId, KSPROPERTY_TYPE_GET, 0,
         STATUS_BUFFER_OVERFLOW, 4},
        {"short data", To::Pin, &testdriver::kTestSet, testdriver::kPinId, KSPROPERTY_TYPE_GET, 3,
         STATUS_BUFFER_TOO_SMALL, 0},
        {"more data than needed", To::Pin, &testdriver::kTestSet, testdriver::kPinId, KSPROPERTY_TYPE_GET, 16,
         STATUS_SUCCESS, 4},
        {"no set handler", To::Pin, &testdriver::kTestSet, testdriver::kPinId, KSPROPERTY_TYPE_SET, 4,
         STATUS_NOT_FOUND, 0},
        {"pin item on the filter", To::Filter, &testdriver::kTestSet, testdriver::kPinId, KSPROPERTY_TYPE_GET, 4,
         STATUS_NOT_FOUND, 0},
        {"unknown set", To::Pin, &kUnknownSet, 0, KSPROPERTY_TYPE_GET, 4, STATUS_NOT_FOUND, 0},
        {"unknown id", To::Pin, &testdriver::kTestSet, 9, KSPROPERTY_TYPE_GET, 4, STATUS_NOT_FOUND, 0},
        {"neither get nor set", To::Pin, &testdriver::kTestSet, testdriver::kPinId,
         KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_SET, 4, STATUS_INVALID_PARAMETER, 0},
        {"node item", To::Node1, &testdriver::kTestSet, testdriver::kNodeWide, KSPROPERTY_TYPE_GET, 8,
         STATUS_SUCCESS, 8},
        {"node item, short data", To::Node1, &testdriver::kTestSet, testdriver::kNodeWide, KSPROPERTY_TYPE_GET, 4,
         STATUS_BUFFER_TOO_SMALL, 0},
        {"node item from the pin's table", To::Node0, &testdriver::kTestSet, testdriver::kPinId, KSPROPERTY_TYPE_GET,
         4, STATUS_NOT_FOUND, 0},
        {"no such node", To::Node2, &testdriver::kTestSet, testdriver::kNodeWide, KSPROPERTY_TYPE_GET, 8,
         STATUS_INVALID_DEVICE_REQUEST, 0},
        {"handler answers the size", To::Filter, &testdriver::kTestSet, testdriver::kSizeAnswered,
         KSPROPERTY_TYPE_GET, 0, STATUS_MORE_ENTRIES, 4},
        {"handler fills the data", To::Filter, &testdriver::kTestSet, testdriver::kSizeAnswered, KSPROPERTY_TYPE_GET,
         4, STATUS_SUCCESS, 4},
        {"node check on a plain property", To::Filter, &testdriver::kTestSet, testdriver::kValidatedNode,
         KSPROPERTY_TYPE_GET, 4, STATUS_INVALID_PARAMETER, 0},
    };
    // One device serves all rows, since no row changes its state: the two that carry the set flag
    // are refused.
    OpenDevice device;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UCHAR data[16] = {};
        Reply reply{};
        switch (c.to) {
        case To::Filter:
            // A size of 0 goes with a null buffer, the form in which a caller asks for the length.
            reply = kharness::Property(device.filter, *c.set, c.id, c.flags, c.dataSize ? data : nullptr, c.dataSize);
            break;
        case To::Pin:
            reply = kharness::Property(device.pin, *c.set, c.id, c.flags, c.dataSize ? data : nullptr, c.dataSize);
            break;
        default:
            // Node requests are sent through the pin's file, so the node's table is reached from a
            // pin as well as from the filter.
            reply = kharness::NodeProperty(device.pin, ULONG(c.to) - ULONG(To::Node0), *c.set, c.id, c.flags,
                                           c.dataSize ? data : nullptr, c.dataSize);
            break;
        }
        EXPECT_EQ(c.status, reply.status);
        EXPECT_EQ(c.information, reply.information);
    }
}

TEST_F(KernelHarnessTest, NodePropertiesReachTheirNodeAndCarryItsId) {
    OpenDevice device;
    // Node 0 gets 100 and node 1 gets 101 through the pin; the loop below reads them through the
    // filter. Both values are written before either is read, so a handler that ignored the node id
    // would return 101 for node 0 and fail.
    for (ULONG node : {0u, 1u}) {
        ULONG value = 100 + node;
        EXPECT_EQ(STATUS_SUCCESS, kharness::NodeProperty(device.pin, node, testdriver::kTestSet,
                                                         testdriver::kNodeValue, KSPROPERTY_TYPE_SET, &value, 4)
                                      .status);
    }
    for (ULONG node : {0u, 1u}) {
        ULONG value = 0;
        const Reply reply = kharness::NodeProperty(device.filter, node, testdriver::kTestSet, testdriver::kNodeValue,
                                                   KSPROPERTY_TYPE_GET, &value, 4);
        EXPECT_EQ(STATUS_SUCCESS, reply.status);
        EXPECT_EQ(100 + node, value);
    }
    // Starts at 7 so that the 0 read back must have been written by the handler. It matches the
    // pin number OpenDevice opened.
    ULONG id = 7;
    EXPECT_EQ(STATUS_SUCCESS,
              kharness::Property(device.pin, testdriver::kTestSet, testdriver::kPinId, KSPROPERTY_TYPE_GET, &id, 4)
                  .status);
    EXPECT_EQ(0u, id);
}

TEST_F(KernelHarnessTest, ShortOrUnknownRequestsAreRefusedBeforeAnyHandler) {
    OpenDevice device;
    // One whole node request serves all rows, and just the length sent changes. The topology flag
    // is what makes the node id after the property a required part; zeroed, it names node 0.
    KSP_NODE node{};
    node.Property.Set = testdriver::kTestSet;
    node.Property.Id = testdriver::kNodeValue;
    node.Property.Flags = KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_TOPOLOGY;
    ULONG data = 0;
    // 16 bytes hold the set's GUID but neither id nor flags. sizeof(KSPROPERTY) is 24, a whole
    // identifier that still lacks the node id, and the full KSP_NODE passes. The last row shows
    // that a good buffer does not help an unsupported control code.
    struct Case {
        const char* name;
        ULONG code;
        ULONG requestSize;
        NTSTATUS status;
    } const cases[] = {
        {"shorter than an identifier", IOCTL_KS_PROPERTY, 16, STATUS_INVALID_BUFFER_SIZE},
        {"node request without its node id", IOCTL_KS_PROPERTY, sizeof(KSPROPERTY), STATUS_INVALID_BUFFER_SIZE},
        {"whole node request", IOCTL_KS_PROPERTY, sizeof(KSP_NODE), STATUS_SUCCESS},
        {"another control code", IOCTL_KS_ENABLE_EVENT, sizeof(KSP_NODE), STATUS_INVALID_DEVICE_REQUEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The raw entry point is used because the Property and NodeProperty helpers take no
        // request length.
        EXPECT_EQ(c.status, kharness::DeviceControl(device.pin, c.code, &node, c.requestSize, &data, 4).status);
    }
}

TEST_F(KernelHarnessTest, MethodsGoByAutomationTableWithTheSizesChecked) {
    OpenDevice device;
    // Starts at a value other than the expected one, so the result must come from the handler.
    ULONG state = 9;
    const Reply asked = kharness::Method(device.filter, KSMETHODSETID_BdaChangeSync, KSMETHOD_BDA_GET_CHANGE_STATE,
                                         KSMETHOD_TYPE_READ, nullptr, 0, nullptr, 0);
    // As with properties, an output size of 0 asks for the length: the reply fails with the 4
    // bytes needed.
    EXPECT_EQ(STATUS_BUFFER_OVERFLOW, asked.status);
    EXPECT_EQ(4u, asked.information);
    const Reply got = kharness::Method(device.filter, KSMETHODSETID_BdaChangeSync, KSMETHOD_BDA_GET_CHANGE_STATE,
                                       KSMETHOD_TYPE_READ, nullptr, 0, &state, 4);
    EXPECT_EQ(STATUS_SUCCESS, got.status);
    EXPECT_EQ(ULONG(BDA_CHANGES_COMPLETE), state);
    // The pin pair is missing from the request.
    EXPECT_EQ(STATUS_INVALID_BUFFER_SIZE,
              kharness::Method(device.filter, KSMETHODSETID_BdaDeviceConfiguration, KSMETHOD_BDA_CREATE_TOPOLOGY,
                               KSMETHOD_TYPE_WRITE, nullptr, 0, nullptr, 0)
                  .status);
    // The filter answers methods of this set but the pin has no entry for this one, so the request
    // is not passed up from pin to filter.
    EXPECT_EQ(STATUS_NOT_FOUND, kharness::Method(device.pin, KSMETHODSETID_BdaChangeSync, KSMETHOD_BDA_START_CHANGES,
                                                 KSMETHOD_TYPE_NONE, nullptr, 0, nullptr, 0)
                                    .status);
}

TEST_F(KernelHarnessTest, ChangeTransactionJoinsTheTopologyAtCommit) {
    OpenDevice device;
    // Sends a method to the filter and keeps just the status. A null out goes with a size of 0, so
    // methods without a result can share the helper with the state query.
    auto method = [&](const GUID& set, ULONG id, ULONG flags, const void* extra, ULONG extraSize, ULONG* out) {
        return kharness::Method(device.filter, set, id, flags, extra, extraSize, out, out ? 4 : 0).status;
    };
    // Pin 0 joined to pin 1 is accepted, and the same two pins the other way round are refused.
    const ULONG pair[2] = {0, 1};
    const ULONG reversed[2] = {1, 0};
    ULONG state = 0;
    EXPECT_EQ(STATUS_SUCCESS, method(KSMETHODSETID_BdaChangeSync, KSMETHOD_BDA_START_CHANGES, 0, nullptr, 0, nullptr));
    EXPECT_EQ(STATUS_SUCCESS, method(KSMETHODSETID_BdaDeviceConfiguration, KSMETHOD_BDA_CREATE_TOPOLOGY,
                                     KSMETHOD_TYPE_WRITE, pair, sizeof(pair), nullptr));
    // A refused pair does not spoil the transaction: the state below is still pending, and the
    // commit joins the good pair alone.
    EXPECT_EQ(STATUS_INVALID_PARAMETER, method(KSMETHODSETID_BdaDeviceConfiguration, KSMETHOD_BDA_CREATE_TOPOLOGY,
                                               KSMETHOD_TYPE_WRITE, reversed, sizeof(reversed), nullptr));
    EXPECT_EQ(STATUS_SUCCESS, method(KSMETHODSETID_BdaChangeSync, KSMETHOD_BDA_GET_CHANGE_STATE, KSMETHOD_TYPE_READ,
                                     nullptr, 0, &state));
    EXPECT_EQ(ULONG(BDA_CHANGES_PENDING), state);
    // Created but not committed, the pair is not yet part of the topology. A change that joined it
    // at once would fail here.
    EXPECT_TRUE(kharness::BdaTopology(kharness::FilterOf(device.filter)).empty());
    EXPECT_EQ(STATUS_SUCCESS, method(KSMETHODSETID_BdaChangeSync, KSMETHOD_BDA_CHECK_CHANGES, 0, nullptr, 0, nullptr));
    EXPECT_EQ(STATUS_SUCCESS, method(KSMETHODSETID_BdaChangeSync, KSMETHOD_BDA_COMMIT_CHANGES, 0, nullptr, 0, nullptr));
    EXPECT_EQ(STATUS_SUCCESS, method(KSMETHODSETID_BdaChangeSync, KSMETHOD_BDA_GET_CHANGE_STATE, KSMETHOD_TYPE_READ,
                                     nullptr, 0, &state));
    EXPECT_EQ(ULONG(BDA_CHANGES_COMPLETE), state);
    const std::vector<std::pair<ULONG, ULONG>> joined = {{0, 1}};
    EXPECT_EQ(joined, kharness::BdaTopology(kharness::FilterOf(device.filter)));
}

TEST_F(KernelHarnessTest, PinStatesAreWalkedOneStepAtATimeAndStopAtARefusal) {
    OpenDevice device;
    PKSPIN pin = kharness::PinOf(device.pin);
    // The harness goes through the states between: STOP to ACQUIRE, ACQUIRE to PAUSE, PAUSE to
    // RUN. That makes three handler calls, the last of them from PAUSE.
    EXPECT_EQ(STATUS_SUCCESS, kharness::SetPinState(device.pin, KSSTATE_RUN));
    EXPECT_EQ(3, testdriver::Seen().stateSteps);
    EXPECT_EQ(KSSTATE_PAUSE, testdriver::Seen().lastFrom);
    EXPECT_EQ(KSSTATE_RUN, pin->DeviceState);
    EXPECT_EQ(STATUS_SUCCESS, kharness::SetPinState(device.pin, KSSTATE_STOP));
    // The way down takes the same three steps in reverse, and the counter runs on from 3 to 6.
    EXPECT_EQ(6, testdriver::Seen().stateSteps);
    EXPECT_EQ(KSSTATE_STOP, testdriver::Seen().lastTo);

    // The step to ACQUIRE succeeds and the one to PAUSE is refused. The walk ends there with the
    // handler's status, and the pin stays at ACQUIRE instead of going back to STOP.
    testdriver::Seen().refuseStepTo = KSSTATE_PAUSE;
    EXPECT_EQ(STATUS_DEVICE_BUSY, kharness::SetPinState(device.pin, KSSTATE_RUN));
    EXPECT_EQ(KSSTATE_ACQUIRE, pin->DeviceState);
    // A state beyond RUN reaches the pin as it is.
    EXPECT_EQ(STATUS_SUCCESS, kharness::SetPinState(device.pin, KSSTATE(4)));
    // RUN is 3, so 4 is the first value past the enumeration; it is neither clamped to RUN nor
    // refused by the harness.
    EXPECT_EQ(KSSTATE(4), testdriver::Seen().lastTo);
}

TEST_F(KernelHarnessTest, PinInstancesAndClosingFollowTheDescriptors) {
    OpenDevice device;
    PFILE_OBJECT second = nullptr;
    // OpenDevice already holds pin 0, so this second instance is one too many. Number 2 in the
    // next call names no pin, as the filter has pins 0 and 1, and gets a different status.
    EXPECT_EQ(STATUS_INVALID_DEVICE_REQUEST, kharness::OpenPin(device.filter, 0, &second));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, kharness::OpenPin(device.filter, 2, &second));
    // Pin 0 is still open, so the filter refuses and stays usable for the open that follows.
    EXPECT_EQ(STATUS_INVALID_DEVICE_STATE, kharness::Close(device.filter));
    EXPECT_EQ(STATUS_SUCCESS, kharness::OpenPin(device.filter, 1, &second));
    // Has to be closed here: OpenDevice closes just its own pin, and a pin left open would keep
    // the filter from closing.
    EXPECT_EQ(STATUS_SUCCESS, kharness::Close(second));
}

TEST_F(KernelHarnessTest, DataIntersectionGoesToThePinsHandler) {
    // 64 is the size of a whole KSDATARANGE, 16 bytes of header and three GUIDs of 16. A range
    // claiming 63 is no match, whatever its contents. A buffer of 10 is too short for the answer,
    // so the reply carries the 64 bytes needed.
    struct Case {
        const char* name;
        ULONG formatSize;
        bool antenna;
        ULONG bufferSize;
        NTSTATUS status;
        ULONG_PTR information;
    } const cases[] = {
        {"whole range", 64, true, 64, STATUS_SUCCESS, 64},
        {"range one byte short", 63, true, 64, STATUS_NO_MATCH, 0},
        {"buffer too small", 64, true, 10, STATUS_BUFFER_OVERFLOW, 64},
        {"other format", 64, false, 64, STATUS_NO_MATCH, 0},
    };
    OpenDevice device;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built with the stream type, which pin 0 does not match; rows marked antenna swap in the
        // type it does.
        KSDATARANGE range = {{c.formatSize, 0, 0, 0, {STATICGUIDOF(KSDATAFORMAT_TYPE_STREAM)},
                              {STATICGUIDOF(KSDATAFORMAT_SUBTYPE_NONE)}, {STATICGUIDOF(KSDATAFORMAT_SPECIFIER_NONE)}}};
        if (c.antenna)
            range.MajorFormat = KSDATAFORMAT_TYPE_BDA_ANTENNA;
        UCHAR data[64] = {};
        const Reply reply = kharness::DataIntersection(device.filter, 0, &range, data, c.bufferSize);
        EXPECT_EQ(c.status, reply.status);
        EXPECT_EQ(c.information, reply.information);
        if (NT_SUCCESS(reply.status)) {
            // The reply is a raw byte buffer, so the GUID is compared in place, 16 bytes from
            // offset 16.
            EXPECT_EQ(0, std::memcmp(&KSDATAFORMAT_TYPE_BDA_ANTENNA, data + offsetof(KSDATARANGE, MajorFormat), 16));
        }
    }
}

TEST_F(KernelHarnessTest, UserBuffersOfARequestAreProbed) {
    OpenDevice device;
    KSPROPERTY property{testdriver::kTestSet, testdriver::kPinId, KSPROPERTY_TYPE_GET};
    ULONG data = 0;
    // Each bad row spoils one pointer. 0xFFFFF80000001000 is in the kernel's half of the address
    // space and fails against the user limit. 0x10 is below the limit but lies on no page, so the
    // limit alone would let it through. The request buffer is covered as well as the data.
    struct Case {
        const char* name;
        void* request;
        void* data;
        kharness::Origin origin;
        NTSTATUS status;
    } const cases[] = {
        {"good buffers", &property, &data, kharness::kFrom64bitProgram, STATUS_SUCCESS},
        {"data above the user limit", &property, reinterpret_cast<void*>(0xFFFFF80000001000),
         kharness::kFrom32bitProgram, STATUS_ACCESS_VIOLATION},
        {"data on no page", &property, reinterpret_cast<void*>(0x10), kharness::kFrom64bitProgram,
         STATUS_ACCESS_VIOLATION},
        {"request on no page", reinterpret_cast<void*>(0x10), &data, kharness::kFrom64bitProgram,
         STATUS_ACCESS_VIOLATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The exception raised for a bad buffer must not escape into the test: DeviceControl has
        // to turn it into the status of the reply.
        const Reply reply =
            kharness::DeviceControl(device.pin, IOCTL_KS_PROPERTY, c.request, sizeof(property), c.data, 4, c.origin);
        EXPECT_EQ(c.status, reply.status);
    }
}

TEST_F(KernelHarnessTest, ProbesRaiseForAddressesAUserMayNotUse) {
    // Aligned to 8 so that buffer itself suits the alignment of 4, and buffer + 1 surely does not.
    alignas(8) static UCHAR buffer[64];
    auto at = [](ULONG_PTR address) { return reinterpret_cast<void*>(address); };
    // A status of 0 means that no exception was raised. The range at 0x7FFFFFFF0000 - 8 starts in
    // user space but ends 8 bytes past the limit. 0xFFFFFFFFFFFFFFF0 plus 32 wraps to 0x10, which
    // would look low enough if the end alone were compared. A length of 0 passes even at a kernel
    // address, because there is nothing to check.
    struct Case {
        const char* name;
        void* address;
        unsigned long long length;
        unsigned long alignment;
        int write;
        long status;
    } const cases[] = {
        {"read of a buffer", buffer, sizeof(buffer), 4, 0, 0},
        {"write of a buffer", buffer, sizeof(buffer), 4, 1, 0},
        {"misaligned", buffer + 1, 8, 4, 0, STATUS_DATATYPE_MISALIGNMENT},
        {"ending above the user limit", at(0x7FFFFFFF0000 - 8), 16, 1, 0, STATUS_ACCESS_VIOLATION},
        {"kernel address", at(0xFFFFF80000000000), 4, 1, 0, STATUS_ACCESS_VIOLATION},
        {"wrapping round", at(0xFFFFFFFFFFFFFFF0), 32, 1, 0, STATUS_ACCESS_VIOLATION},
        {"nothing to probe", at(0xFFFFF80000000000), 0, 1, 1, 0},
        // Reading is only checked against the limit; writing touches the pages.
        {"read on no page", at(0x10), 4, 1, 0, 0},
        {"write on no page", at(0x10), 4, 1, 1, STATUS_ACCESS_VIOLATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status, GuardedProbe(c.address, c.length, c.alignment, c.write));
    }
    // The end of a range may touch the limit but not pass it: with the limit at buffer + 8, a
    // length of 8 ends on it and is accepted, and 9 ends one byte beyond and raises.
    kharness::SetUserAddressLimit(reinterpret_cast<ULONG_PTR>(buffer) + 8);
    EXPECT_EQ(0, GuardedProbe(buffer, 8, 1, 0));
    EXPECT_EQ(STATUS_ACCESS_VIOLATION, GuardedProbe(buffer, 9, 1, 0));
}

TEST_F(KernelHarnessTest, TimeOutsAndDelaysMoveTheVirtualClock) {
    LARGE_INTEGER interval;
    // With no other thread to run, the delay moves the virtual clock by its full 10 ms.
    interval.QuadPart = -10 * kMillisecond;
    EXPECT_EQ(STATUS_SUCCESS, KeDelayExecutionThread(KernelMode, FALSE, &interval));
    EXPECT_EQ(ULONGLONG(10 * kMillisecond), kharness::VirtualTime());

    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    LARGE_INTEGER timeout;
    // A timeout of 0 polls: the wait looks at the event once and leaves the clock alone.
    timeout.QuadPart = 0;
    EXPECT_EQ(STATUS_TIMEOUT, KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &timeout));
    timeout.QuadPart = -50 * kMillisecond;
    EXPECT_EQ(STATUS_TIMEOUT, KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &timeout));
    // 10 ms from the delay, nothing from the poll and 50 ms from the wait that timed out make 60.
    EXPECT_EQ(ULONGLONG(60 * kMillisecond), kharness::VirtualTime());
    // An absolute deadline already past times out without turning the clock back.
    timeout.QuadPart = 5 * kMillisecond;
    EXPECT_EQ(STATUS_TIMEOUT, KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &timeout));
    EXPECT_EQ(ULONGLONG(60 * kMillisecond), kharness::VirtualTime());

    KeSetEvent(&event, IO_NO_INCREMENT, FALSE);
    timeout.QuadPart = 0;
    // A notification event stays set until it is cleared, so the second wait succeeds as well.
    EXPECT_EQ(STATUS_SUCCESS, KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &timeout));
    EXPECT_EQ(STATUS_SUCCESS, KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &timeout));
    KEVENT single;
    // Created already signalled. A synchronization event lets one wait through and resets itself,
    // so the next poll times out.
    KeInitializeEvent(&single, SynchronizationEvent, TRUE);
    EXPECT_EQ(STATUS_SUCCESS, KeWaitForSingleObject(&single, Executive, KernelMode, FALSE, &timeout));
    EXPECT_EQ(STATUS_TIMEOUT, KeWaitForSingleObject(&single, Executive, KernelMode, FALSE, &timeout));
    EXPECT_EQ(ULONGLONG(60 * kMillisecond), kharness::VirtualTime());
}

// Shared by the test and its thread. ticks has no lock: the test reads it only while the thread is
// blocked on go or after done is set.
struct Ticker {
    KEVENT done;
    KEVENT go;
    int ticks;
};

// Waits for go when asked to, then ticks five times 20 ms and signals.
VOID NTAPI Tick(PVOID context) {
    auto* ticker = static_cast<Ticker*>(context);
    KeWaitForSingleObject(&ticker->go, Executive, KernelMode, FALSE, nullptr);
    for (int i = 0; i < 5; ++i) {
        LARGE_INTEGER interval;
        interval.QuadPart = -20 * kMillisecond;
        // Blocks this thread until the virtual clock is 20 ms further on, so the five rounds take
        // 100 ms of virtual time.
        KeDelayExecutionThread(KernelMode, FALSE, &interval);
        ++ticker->ticks;
    }
    KeSetEvent(&ticker->done, IO_NO_INCREMENT, FALSE);
}

TEST_F(KernelHarnessTest, SystemThreadsRunBeforeALaterTimeOut) {
    Ticker ticker{};
    // Both events must be ready before the thread is created, as Tick waits on go as soon as it
    // runs.
    KeInitializeEvent(&ticker.done, NotificationEvent, FALSE);
    KeInitializeEvent(&ticker.go, NotificationEvent, FALSE);
    HANDLE handle = nullptr;
    ASSERT_EQ(STATUS_SUCCESS,
              PsCreateSystemThread(&handle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr, Tick, &ticker));
    EXPECT_EQ(1u, kharness::SystemThreadsStarted());
    EXPECT_EQ(1u, kharness::ProcessHandlesMade()) << "no OBJ_KERNEL_HANDLE";
    PVOID thread = nullptr;
    // The object's type is checked against the one asked for. A thread handle taken for a file is
    // refused and gives no reference that would need releasing.
    EXPECT_EQ(STATUS_OBJECT_TYPE_MISMATCH,
              ObReferenceObjectByHandle(handle, SYNCHRONIZE, *IoFileObjectType, KernelMode, &thread, nullptr));
    ASSERT_EQ(STATUS_SUCCESS,
              ObReferenceObjectByHandle(handle, SYNCHRONIZE, *PsThreadType, KernelMode, &thread, nullptr));
    // The reference taken above keeps the thread object valid without the handle.
    EXPECT_EQ(STATUS_SUCCESS, ZwClose(handle));

    // The thread is blocked until go: a delay here passes at once.
    LARGE_INTEGER interval;
    interval.QuadPart = -5 * kMillisecond;
    KeDelayExecutionThread(KernelMode, FALSE, &interval);
    EXPECT_EQ(0, ticker.ticks);
    EXPECT_EQ(ULONGLONG(5 * kMillisecond), kharness::VirtualTime());

    KeSetEvent(&ticker.go, IO_NO_INCREMENT, FALSE);
    LARGE_INTEGER timeout;
    timeout.QuadPart = -1000 * kMillisecond;
    EXPECT_EQ(STATUS_SUCCESS, KeWaitForSingleObject(&ticker.done, Executive, KernelMode, FALSE, &timeout));
    EXPECT_EQ(5, ticker.ticks);
    // The clock stood at 5 ms and the thread added 5 * 20 = 100. It moved from one nearest
    // deadline to the next and never jumped to the 1000 ms timeout, which would have failed the
    // wait.
    EXPECT_EQ(ULONGLONG(105 * kMillisecond), kharness::VirtualTime());
    // The thread sets done shortly before it ends. Waiting for the thread itself makes sure it no
    // longer uses ticker, which lives on this stack.
    EXPECT_EQ(STATUS_SUCCESS, KeWaitForSingleObject(thread, Executive, KernelMode, FALSE, nullptr));
    ObDereferenceObject(thread);
}

TEST_F(KernelHarnessTest, PoolKeepsTagsUntilFreedAndCanRefuse) {
    // The low byte comes first in memory: 0x54, 0x73, 0x74, 0x31 are the characters T, s, t, 1,
    // the order the report prints.
    const ULONG tag = 0x31747354;  // "Tst1"
    PVOID kept = ExAllocatePoolWithTag(NonPagedPool, 24, tag);
    PVOID freed = ExAllocatePoolWithTag(PagedPool, 8, tag);
    ASSERT_TRUE(kept && freed);
    ExFreePoolWithTag(freed, tag);
    const auto outstanding = kharness::OutstandingPool();
    // Just the 24-byte block still held is listed; the 8-byte one left the record when it was
    // freed.
    ASSERT_EQ(1u, outstanding.size());
    EXPECT_EQ(tag, outstanding[0].tag);
    EXPECT_EQ(24u, outstanding[0].size);
    EXPECT_EQ("Tst1: 1 blocks, 24 bytes", kharness::DescribeOutstandingPool());
    // A tagged block may also be freed without naming its tag, and it leaves the record all the
    // same.
    ExFreePool(kept);
    EXPECT_EQ("", kharness::DescribeOutstandingPool());

    // The argument is the number of allocations to refuse: the next one returns null and the one
    // after it succeeds.
    kharness::FailPoolAllocations(1);
    EXPECT_EQ(nullptr, ExAllocatePoolWithTag(NonPagedPool, 4, tag));
    PVOID again = ExAllocatePoolWithTag(NonPagedPool, 4, tag);
    EXPECT_NE(nullptr, again);
    ExFreePoolWithTag(again, tag);
}

TEST_F(KernelHarnessTest, RemovalRunsTheObjectBagAndLeavesNoPool) {
    {
        kharness::Driver driver(TestDriverEntry);
        ASSERT_EQ(STATUS_SUCCESS, driver.EntryStatus());
        PDEVICE_OBJECT pdo = kharness::CreatePhysicalDevice(nullptr);
        PDEVICE_OBJECT fdo = nullptr;
        ASSERT_EQ(STATUS_SUCCESS, driver.AddDevice(pdo, &fdo));
        ASSERT_EQ(STATUS_SUCCESS, driver.Start(fdo));
        ASSERT_EQ(1u, kharness::FilterFactories(fdo).size());
        EXPECT_TRUE(kharness::FactoryCacheUpdated(kharness::FilterFactories(fdo)[0]));
        EXPECT_TRUE(KsGetDeviceForDeviceObject(fdo)->Started);
        EXPECT_EQ(STATUS_SUCCESS, driver.Stop(fdo));
        EXPECT_FALSE(KsGetDeviceForDeviceObject(fdo)->Started);
        EXPECT_EQ(STATUS_SUCCESS, driver.SetPower(fdo, PowerDeviceD3));
        EXPECT_EQ(PowerDeviceD3, testdriver::Seen().lastPower);
        // Stopping and powering down do not release the device's memory. This also shows that the
        // report lists something before removal, so the empty one afterwards means something.
        EXPECT_NE("", kharness::DescribeOutstandingPool());
        EXPECT_EQ(STATUS_SUCCESS, driver.Remove(fdo));
        // Removal empties the object bag, which frees the context exactly once. The device is also
        // detached, so nothing is left on top of pdo.
        EXPECT_EQ(1, testdriver::Seen().contextsFreed);
        EXPECT_EQ(nullptr, pdo->AttachedDevice);
    }
    // Checked outside the block, once the driver object has been destroyed too.
    EXPECT_EQ("", kharness::DescribeOutstandingPool());
    // The record of registered interfaces outlives the device, so it can still be read here.
    const auto interfaces = kharness::DeviceInterfaces();
    ASSERT_EQ(1u, interfaces.size());
    EXPECT_TRUE(IsEqualGUID(KSCATEGORY_BDA_NETWORK_TUNER, interfaces[0].interfaceClass));
    EXPECT_EQ(L"{5C6E2D7A-0B83-4F04-A157-336C1E9024B8}", interfaces[0].referenceString);
}

TEST_F(KernelHarnessTest, AFailedAddLeavesNeitherDeviceNorPool) {
    // Each row arms one failure, and a count of 0 arms none. When the bag refuses, it has taken no
    // ownership, so whatever the driver allocated before that has to be freed on the way out.
    struct Case {
        const char* name;
        ULONG failedAllocations;
        ULONG failedBagAdds;
        NTSTATUS status;
    } const cases[] = {
        {"no pool for the context", 1, 0, STATUS_INSUFFICIENT_RESOURCES},
        {"object bag refuses", 0, 1, STATUS_INSUFFICIENT_RESOURCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kharness::Driver driver(TestDriverEntry);
        PDEVICE_OBJECT pdo = kharness::CreatePhysicalDevice(nullptr);
        // Armed after the driver and the device below exist, so that the failure falls inside
        // AddDevice and not in the set-up.
        kharness::FailPoolAllocations(c.failedAllocations);
        kharness::FailObjectBagAdds(c.failedBagAdds);
        PDEVICE_OBJECT fdo = nullptr;
        EXPECT_EQ(c.status, driver.AddDevice(pdo, &fdo));
        EXPECT_EQ(nullptr, pdo->AttachedDevice);
        // This field heads the driver's list of devices, so null means that the half-made device
        // was deleted as well as detached.
        EXPECT_EQ(nullptr, driver.Object()->DeviceObject);
        // Checked while the driver object still exists, so the failed add itself must have cleaned
        // up, not the destructor.
        EXPECT_EQ("", kharness::DescribeOutstandingPool());
    }
}

TEST_F(KernelHarnessTest, AFailedFilterInitialisationFailsTheOpen) {
    kharness::Driver driver(TestDriverEntry);
    PDEVICE_OBJECT pdo = kharness::CreatePhysicalDevice(nullptr);
    PDEVICE_OBJECT fdo = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, driver.AddDevice(pdo, &fdo));
    ASSERT_EQ(STATUS_SUCCESS, driver.Start(fdo));
    // Adding and starting have succeeded by now; the armed failure is met when the filter is
    // opened, and the open returns its status unchanged.
    kharness::FailNextBdaInit(STATUS_INSUFFICIENT_RESOURCES);
    PFILE_OBJECT filter = nullptr;
    EXPECT_EQ(STATUS_INSUFFICIENT_RESOURCES, kharness::OpenFilter(fdo, kharness::FilterFactories(fdo)[0], &filter));
    // The failure is used up by one open. That the same factory now opens shows that the failed
    // attempt did not leave it unusable.
    EXPECT_EQ(STATUS_SUCCESS, kharness::OpenFilter(fdo, kharness::FilterFactories(fdo)[0], &filter));
    EXPECT_EQ(STATUS_SUCCESS, kharness::Close(filter));
}

}  // namespace
