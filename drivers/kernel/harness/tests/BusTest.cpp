// What a driver meets below and beside it: the bus child answering
// query-interface requests through its seam, the device's driver key, the
// device interfaces and other drivers' devices opened by link; and its
// locks across system threads.

#include <gtest/gtest.h>

#include <vector>

#include "drivers/kernel/harness/BridgeAdapter.h"
#include "drivers/kernel/harness/KernelHarness.h"

namespace {

// Records each data byte that reaches the port. The 0 it returns comes out of the bridge as
// STATUS_SUCCESS.
class FakeI2c : public tuner::I2cPort {
public:
    uint32_t Open(tuner::I2cControl* control) override {
        // A fixed cookie shows that the port's answer travels back to the driver: the test expects
        // 7 in its own control block after Open.
        control->cookie = 7;
        ++opens;
        return 0;
    }
    uint32_t Close(tuner::I2cControl*) override { return 0; }
    uint32_t Access(tuner::I2cControl* control) override {
        bytes.push_back(control->data);
        return 0;
    }

    int opens = 0;
    std::vector<uint8_t> bytes;
};

class FakeGpio : public tuner::GpioPort {
public:
    bool Read(uint32_t* lines) override {
        *lines = values;
        return true;
    }
    bool Write(uint32_t value, uint32_t mask) override {
        // Lines outside the mask keep their state: with values 0x03, value 0x10 and mask 0x10 the
        // result is 0x13.
        values = (values & ~mask) | (value & mask);
        return true;
    }
    bool EnableOutput(uint32_t value, uint32_t mask) override { return Write(value, mask); }

    uint32_t values = 0;
};

class BusTest : public ::testing::Test {
protected:
    // The harness keeps its state behind free functions shared by all tests, so it is cleared on
    // both sides of each one.
    void SetUp() override { kharness::Reset(); }
    void TearDown() override { kharness::Reset(); }
};

// Wakes the sender when the request completes. STATUS_MORE_PROCESSING_REQUIRED stops the
// completion here, so the IRP stays with QueryInterface, which still has to read its status and
// free it.
NTSTATUS SignalDone(PDEVICE_OBJECT, PIRP, PVOID context) {
    KeSetEvent(static_cast<PKEVENT>(context), IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// A query-interface request as a driver sends it to the device below.
NTSTATUS QueryInterface(PDEVICE_OBJECT target, const GUID& type, USHORT size, PVOID buffer) {
    PIRP irp = IoAllocateIrp(target->StackSize, FALSE);
    // A PnP request starts out as not supported. A device that does not know the interface leaves
    // this value alone, and the caller can tell that nobody answered.
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->MajorFunction = IRP_MJ_PNP;
    stack->MinorFunction = IRP_MN_QUERY_INTERFACE;
    stack->Parameters.QueryInterface.InterfaceType = &type;
    stack->Parameters.QueryInterface.Size = size;
    stack->Parameters.QueryInterface.Version = kBridgeInterfaceVersion;
    stack->Parameters.QueryInterface.Interface = static_cast<PINTERFACE>(buffer);
    // The three TRUE flags run SignalDone on success, error and cancel alike, so the wait below
    // ends whatever the outcome.
    IoSetCompletionRoutine(irp, SignalDone, &done, TRUE, TRUE, TRUE);
    // The event lives on this stack and the completion routine writes to it, so a pending request
    // has to be waited for before the function returns.
    if (IoCallDriver(target, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    // Taken from the IRP because IoCallDriver's own result is just STATUS_PENDING when the request
    // completes later.
    const NTSTATUS status = irp->IoStatus.Status;
    IoFreeIrp(irp);
    return status;
}

// Sends the same requests in both completion modes; the driver's side must see no difference
// between them.
TEST_F(BusTest, QueryInterfaceReachesTheBridgeNowOrLater) {
    for (bool later : {false, true}) {
        SCOPED_TRACE(later ? "completed later" : "completed at once");
        // Gives the second pass a harness without the first pass's device. The completion mode is
        // chosen after the reset, not before it.
        kharness::Reset();
        kharness::CompleteQueriesLater(later);
        FakeI2c i2c;
        FakeGpio gpio;
        kharness::BridgeAdapter bridge(&i2c, &gpio, 0x4711);
        PDEVICE_OBJECT pdo = kharness::CreatePhysicalDevice(&bridge);

        BRIDGE_I2C_INTERFACE bus{};
        // ASSERT rather than EXPECT, because the calls below go through function pointers that
        // stay null in the zeroed structure if the query fails.
        ASSERT_EQ(STATUS_SUCCESS, QueryInterface(pdo, GUID_BRIDGE_I2C_INTERFACE, sizeof(bus), &bus));
        BRIDGE_I2C_CONTROL control{};
        EXPECT_EQ(STATUS_SUCCESS, bus.Open(bus.DeviceArgument, &control));
        EXPECT_EQ(7u, control.Cookie);
        control.Data = 0x5A;
        EXPECT_EQ(STATUS_SUCCESS, bus.Access(bus.DeviceArgument, &control));
        EXPECT_EQ(std::vector<uint8_t>{0x5A}, i2c.bytes);
        // By the PnP rule an interface is handed out already referenced, so the count is 1
        // although the driver never called InterfaceReference. The dereference below gives that
        // one back.
        EXPECT_EQ(1, bridge.I2cReferences());
        bus.InterfaceDereference(bus.Context);
        EXPECT_EQ(0, bridge.I2cReferences());

        BRIDGE_GPIO_INTERFACE lines{};
        ASSERT_EQ(STATUS_SUCCESS, QueryInterface(pdo, GUID_BRIDGE_GPIO_INTERFACE, sizeof(lines), &lines));
        BRIDGE_GPIO_CONTROL access{};
        // The third argument is 1 to open the lines here and 0 to close them further down.
        ASSERT_EQ(STATUS_SUCCESS, lines.OpenClose(pdo, lines.Header, 1, &access));
        ULONG mask = 0x10;
        ULONG value = 0x10;
        access.Command = BRIDGE_GPIO_WRITE;
        // Mask and Value are passed by pointer, so both locals must live until Access has
        // returned.
        access.Mask = &mask;
        access.Value = &value;
        EXPECT_EQ(STATUS_SUCCESS, lines.Access(pdo, lines.Header, &access));
        EXPECT_EQ(0x10u, gpio.values);
        // The same request with a header of 0 is refused: the driver has to pass back the Header
        // it got from the query.
        EXPECT_EQ(STATUS_INVALID_PARAMETER, lines.Access(pdo, 0, &access));
        EXPECT_EQ(STATUS_SUCCESS, lines.OpenClose(pdo, lines.Header, 0, &access));

        // Here the interface buffer is a message, not a table of functions. The code goes in with
        // the query and Answer comes back in the same structure, in this case the 0x4711 given to
        // the bridge above.
        BRIDGE_NOTICE notice{BRIDGE_NOTICE_IDENTITY, 0};
        EXPECT_EQ(STATUS_SUCCESS, QueryInterface(pdo, GUID_BRIDGE_NOTICE_INTERFACE, sizeof(notice), &notice));
        EXPECT_EQ(0x4711u, notice.Answer);
        bridge.FailIdentity();
        // Filled anew so that the earlier answer is not carried into this request. FailIdentity
        // affects the identity notice but not the retune notice sent after it.
        notice = {BRIDGE_NOTICE_IDENTITY, 0};
        EXPECT_EQ(STATUS_UNSUCCESSFUL, QueryInterface(pdo, GUID_BRIDGE_NOTICE_INTERFACE, sizeof(notice), &notice));
        notice = {BRIDGE_NOTICE_BEFORE_RETUNE, 0};
        EXPECT_EQ(STATUS_SUCCESS, QueryInterface(pdo, GUID_BRIDGE_NOTICE_INTERFACE, sizeof(notice), &notice));
        // The refused identity request is recorded as well, so three notices are listed in the
        // order sent, though just two succeeded.
        const std::vector<ULONG> asked = {BRIDGE_NOTICE_IDENTITY, BRIDGE_NOTICE_IDENTITY, BRIDGE_NOTICE_BEFORE_RETUNE};
        EXPECT_EQ(asked, bridge.Notices());
    }
}

TEST_F(BusTest, MissingInterfacesLeaveTheStatusAsSent) {
    kharness::BridgeAdapter component(nullptr, nullptr, 1);
    PDEVICE_OBJECT pdo = kharness::CreatePhysicalDevice(&component);
    PDEVICE_OBJECT bare = kharness::CreatePhysicalDevice(nullptr);
    BRIDGE_I2C_INTERFACE bus{};
    // The bridge has no I2C port behind it, so it leaves both the status and the zeroed buffer
    // untouched.
    EXPECT_EQ(STATUS_NOT_SUPPORTED, QueryInterface(pdo, GUID_BRIDGE_I2C_INTERFACE, sizeof(bus), &bus));
    EXPECT_EQ(nullptr, bus.Open);
    BRIDGE_NOTICE notice{BRIDGE_NOTICE_IDENTITY, 0};
    // This device has no bridge at all, so even the notice interface, which needs no port, goes
    // unanswered.
    EXPECT_EQ(STATUS_NOT_SUPPORTED, QueryInterface(bare, GUID_BRIDGE_NOTICE_INTERFACE, sizeof(notice), &notice));
}

TEST_F(BusTest, DriverKeyValuesComeAsPartialInformation) {
    PDEVICE_OBJECT pdo = kharness::CreatePhysicalDevice(nullptr);
    const ULONG value = 0x10;
    kharness::SetDriverKeyValue(pdo, L"DriverData", L"TSGenSimulator", REG_DWORD, &value, sizeof(value));

    HANDLE driverKey = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, IoOpenDeviceRegistryKey(pdo, PLUGPLAY_REGKEY_DRIVER, KEY_READ, &driverKey));
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, L"DriverData");
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, driverKey, nullptr);
    HANDLE data = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, ZwOpenKey(&data, KEY_READ, &attributes));
    EXPECT_EQ(0u, kharness::ProcessHandlesMade()) << "kernel handles only";
    OBJECT_ATTRIBUTES processWide;
    // The same key opened without OBJ_KERNEL_HANDLE. This handle is counted as one made in the
    // process, which takes the counter from 0 to 1.
    InitializeObjectAttributes(&processWide, &name, OBJ_CASE_INSENSITIVE, driverKey, nullptr);
    HANDLE visible = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, ZwOpenKey(&visible, KEY_READ, &processWide));
    EXPECT_EQ(1u, kharness::ProcessHandlesMade()) << "one the calling process could see";
    EXPECT_EQ(STATUS_SUCCESS, ZwClose(visible));

    // The offset of Data, not sizeof, is the fixed part, because the structure's size also takes
    // in the first data byte and padding. It is 12 here, so a 4-byte value needs 16.
    const ULONG header = offsetof(KEY_VALUE_PARTIAL_INFORMATION, Data);
    // With a header of 12, lengths 16 and 20 succeed and both report 16 as needed. Length 14 holds
    // the header but not the data and overflows; length 11 does not even hold the header and is
    // too small. The lower-case name shows that the lookup ignores case, and a missing value
    // leaves needed at 0.
    struct Case {
        const wchar_t* value;
        ULONG length;
        NTSTATUS status;
        ULONG needed;
    } const cases[] = {
        {L"TSGenSimulator", header + 4, STATUS_SUCCESS, header + 4},
        {L"tsgensimulator", header + 8, STATUS_SUCCESS, header + 4},
        {L"TSGenSimulator", header + 2, STATUS_BUFFER_OVERFLOW, header + 4},
        {L"TSGenSimulator", header - 1, STATUS_BUFFER_TOO_SMALL, header + 4},
        {L"Missing", header + 4, STATUS_OBJECT_NAME_NOT_FOUND, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Aligned so that it can be read as the structure; 32 bytes cover the longest length, 20.
        alignas(8) UCHAR buffer[32] = {};
        ULONG needed = 0;
        UNICODE_STRING valueName;
        RtlInitUnicodeString(&valueName, c.value);
        EXPECT_EQ(c.status, ZwQueryValueKey(data, &valueName, KeyValuePartialInformation, buffer, c.length, &needed));
        EXPECT_EQ(c.needed, needed);
        // Contents are compared on full success only, since the overflow case has room for two of
        // the four data bytes.
        if (c.status == STATUS_SUCCESS) {
            auto* information = reinterpret_cast<PKEY_VALUE_PARTIAL_INFORMATION>(buffer);
            EXPECT_EQ(ULONG(REG_DWORD), information->Type);
            EXPECT_EQ(4u, information->DataLength);
            EXPECT_EQ(value, *reinterpret_cast<ULONG*>(information->Data));
        }
    }

    UNICODE_STRING written;
    RtlInitUnicodeString(&written, L"Written");
    ULONG byte = 5;
    EXPECT_EQ(STATUS_SUCCESS, ZwSetValueKey(data, &written, 0, REG_DWORD, &byte, sizeof(byte)));
    kharness::RefuseRegistryWrites(true);
    EXPECT_EQ(STATUS_ACCESS_DENIED, ZwSetValueKey(data, &written, 0, REG_DWORD, &byte, sizeof(byte)));
    ULONG type = 0;
    std::vector<uint8_t> stored;
    // Reads the value back from the harness's side, past the handles. A DWORD of 5 is stored low
    // byte first, as 5, 0, 0, 0.
    ASSERT_TRUE(kharness::GetDriverKeyValue(pdo, L"DriverData", L"Written", &type, &stored));
    EXPECT_EQ((std::vector<uint8_t>{5, 0, 0, 0}), stored);

    // The attributes hold a pointer to name, not a copy, so changing name makes the same
    // attributes ask for another key.
    RtlInitUnicodeString(&name, L"Elsewhere");
    HANDLE missing = nullptr;
    EXPECT_EQ(STATUS_OBJECT_NAME_NOT_FOUND, ZwOpenKey(&missing, KEY_READ, &attributes));
    EXPECT_EQ(STATUS_SUCCESS, ZwClose(data));
    EXPECT_EQ(STATUS_SUCCESS, ZwClose(driverKey));
    // The handle died with the first close, and a second one is reported rather than ignored.
    EXPECT_EQ(STATUS_INVALID_HANDLE, ZwClose(driverKey));
}

TEST_F(BusTest, InterfacesAreRecordedListedAndOpened) {
    static constexpr GUID kClass = {0xACC7948A, 0xF6EB, 0x4932, {0xBD, 0x3D, 0x6E, 0x40, 0xAF, 0x71, 0x77, 0x07}};
    PDEVICE_OBJECT pdo = kharness::CreatePhysicalDevice(nullptr);
    UNICODE_STRING link{};
    // Registering only records the interface, still disabled. It is enabled in a second step,
    // through the link returned here.
    ASSERT_EQ(STATUS_SUCCESS, IoRegisterDeviceInterface(pdo, &kClass, nullptr, &link));
    EXPECT_FALSE(kharness::DeviceInterfaces().at(0).enabled);
    EXPECT_EQ(STATUS_SUCCESS, IoSetDeviceInterfaceState(&link, TRUE));
    EXPECT_TRUE(kharness::DeviceInterfaces().at(0).enabled);
    // The link's buffer belongs to the caller and has to be freed; the pool report at the end of
    // the test is expected to be empty.
    RtlFreeUnicodeString(&link);

    kharness::BridgeAdapter component(nullptr, nullptr, 0x22);
    PDEVICE_OBJECT other = kharness::CreateInterfaceDevice(KSCATEGORY_BDA_RECEIVER_COMPONENT,
                                                           L"\\??\\PCI#VEN_14F1&DEV_8802#1#{receiver}", &component);
    PWSTR list = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, IoGetDeviceInterfaces(&KSCATEGORY_BDA_RECEIVER_COMPONENT, nullptr, 0, &list));
    // The list is a run of strings closed by an empty one. With a single device, reading it as one
    // string gives the whole link.
    EXPECT_STREQ(L"\\??\\PCI#VEN_14F1&DEV_8802#1#{receiver}", list);
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, list);
    PFILE_OBJECT file = nullptr;
    PDEVICE_OBJECT device = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, IoGetDeviceObjectPointer(&name, FILE_ALL_ACCESS, &file, &device));
    // name points into the list, so the list can be freed only after the open that uses it.
    ExFreePool(list);
    EXPECT_EQ(other, device);
    EXPECT_EQ(1u, kharness::OpenFileObjects(other));
    BRIDGE_NOTICE notice{BRIDGE_NOTICE_IDENTITY, 0};
    EXPECT_EQ(STATUS_SUCCESS, QueryInterface(device, GUID_BRIDGE_NOTICE_INTERFACE, sizeof(notice), &notice));
    EXPECT_EQ(0x22u, notice.Answer);
    // The file object is what keeps the device open, so it is released after the last use of
    // device, and the open count falls from 1 to 0.
    ObDereferenceObject(file);
    EXPECT_EQ(0u, kharness::OpenFileObjects(other));
    EXPECT_EQ("", kharness::DescribeOutstandingPool());
}

// Each counter has its own lock: underMutex goes with mutex, underSpin with spin. Both locks must
// be initialised before the first thread starts.
struct Counting {
    FAST_MUTEX mutex;
    KSPIN_LOCK spin;
    int underMutex;
    int underSpin;
};

VOID NTAPI CountMany(PVOID context) {
    auto* counting = static_cast<Counting*>(context);
    for (int i = 0; i < 2000; ++i) {
        ExAcquireFastMutex(&counting->mutex);
        // Read and write are kept as separate steps to leave a gap that only the mutex closes.
        // Without it, two threads that both saw 10 would both store 11 and a count would be lost.
        const int seen = counting->underMutex;
        counting->underMutex = seen + 1;
        ExReleaseFastMutex(&counting->mutex);
        // Each holder keeps the level it came from in its own local and hands it back on release.
        KIRQL irql;
        KeAcquireSpinLock(&counting->spin, &irql);
        ++counting->underSpin;
        KeReleaseSpinLock(&counting->spin, irql);
    }
}

TEST(KernelLocks, FastMutexesAndSpinLocksKeepThreadsApart) {
    kharness::Reset();
    Counting counting{};
    ExInitializeFastMutex(&counting.mutex);
    KeInitializeSpinLock(&counting.spin);
    PVOID threads[3] = {};
    for (PVOID& thread : threads) {
        HANDLE handle = nullptr;
        ASSERT_EQ(STATUS_SUCCESS,
                  PsCreateSystemThread(&handle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr, CountMany, &counting));
        // Waiting needs the thread object, so the handle is turned into a reference. The handle
        // can then be closed while the thread runs on.
        ASSERT_EQ(STATUS_SUCCESS,
                  ObReferenceObjectByHandle(handle, SYNCHRONIZE, *PsThreadType, KernelMode, &thread, nullptr));
        ZwClose(handle);
    }
    // The test's own thread joins in as the fourth, so each counter must reach 4 * 2000 = 8000.
    CountMany(&counting);
    for (PVOID thread : threads) {
        // The threads use counting on this stack, so all have to end before the counters are read
        // without a lock and before the function returns.
        EXPECT_EQ(STATUS_SUCCESS, KeWaitForSingleObject(thread, Executive, KernelMode, FALSE, nullptr));
        ObDereferenceObject(thread);
    }
    EXPECT_EQ(8000, counting.underMutex);
    EXPECT_EQ(8000, counting.underSpin);
    kharness::Reset();
}

}  // namespace
