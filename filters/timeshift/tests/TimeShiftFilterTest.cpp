// qvts.dll through COM and the platform's filter graph: the class object,
// registration, the interfaces and pins of "DVB Time-Shift", live
// pass-through from a file source, and time shifting with a live source and
// a pulling consumer: part files, reading back, seeking, fast forward and
// backward, back to live and stopping.
#include <gtest/gtest.h>

#include <vfwmsgs.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dshow/MissingGuids.h"
#include "dshow/Streams.h"
#include "filters/pullsource/PullSourceFilter.h"
#include "filters/timeshift/tests/StreamFixtures.h"
#include "filters/timeshift/tests/TempFolder.h"
#include "filters/timeshift/TimeShiftIds.h"
#include "lumarq/ComRef.h"
#include "lumarq/TimeShiftInterfaces.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "testsupport/Com.h"
#include "testsupport/WaitFor.h"

using namespace timeshift_test;
using lumarq::test::kHangLimitMs;
using lumarq::test::WaitFor;

namespace {

using lumarq::test::RefCount;

constexpr LONGLONG KiB = 1024;
constexpr LONGLONG MiB = 1024 * 1024;
// 1 MiB that the ring keeps beyond the configured buffer size: with a buffer of 2 MiB the tests
// expect a part file of 3 MiB.
constexpr LONGLONG kGuard = 0x100000;

// The library under test, loaded as a COM client would.
class QvtsModule {
public:
    using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    using NoArgumentFn = HRESULT(WINAPI*)();

    // If the library does not load, the entry points stay null and Loaded() reports false, so
    // ComFixture::SetUp fails the test before a null pointer is called.
    QvtsModule() {
        module = LoadLibraryA("qvts.dll");
        if (!module)
            return;
        getClassObject = reinterpret_cast<GetClassObjectFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        canUnloadNow =
            reinterpret_cast<NoArgumentFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
        registerServer =
            reinterpret_cast<NoArgumentFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
        unregisterServer =
            reinterpret_cast<NoArgumentFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    }
    // Unloading removes the code behind every object the library made, so all references to such
    // objects must be released before this runs.
    ~QvtsModule() {
        if (module)
            FreeLibrary(module);
    }
    // All four entry points have to be found; one missing export counts as not loaded.
    bool Loaded() const { return getClassObject && canUnloadNow && registerServer && unregisterServer; }

    // Goes straight to the class object of the loaded module and not through the registry, so the
    // tests work whether or not the filter is registered. The factory reference is dropped on
    // return, leaving the caller with the one reference to the new object.
    template <typename T>
    HRESULT Create(REFCLSID clsid, REFIID iid, T** object) {
        ComRef<IClassFactory> factory;
        HRESULT hr = getClassObject(clsid, IID_IClassFactory, factory.putVoid());
        if (FAILED(hr))
            return hr;
        return factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(object));
    }

    HMODULE module = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    NoArgumentFn canUnloadNow = nullptr;
    NoArgumentFn registerServer = nullptr;
    NoArgumentFn unregisterServer = nullptr;
};

// The result code is dropped: an unknown name shows up as a null reference, which the caller's
// next assertion has to catch.
ComRef<IPin> FindPin(IBaseFilter* filter, const WCHAR* name) {
    ComRef<IPin> pin;
    filter->FindPin(name, pin.put());
    return pin;
}

// ---------------------------------------------------------------- test filters

// A live source: position records served through IAsyncReader. It hands
// out bytes only while its gate lets them through, as a live source has
// only what was broadcast so far; a read that waits for the gate gives up
// when the reader is flushed.
class LiveStream : public IByteStream {
public:
    using Gate = std::function<bool()>;

    HRESULT SetPointer(LONGLONG position) override {
        m_position = position;
        return S_OK;
    }
    // Serves count bytes at m_position once the gate is open. Both the gate failure and the flush
    // return before the buffer or m_position is touched, so a cancelled read consumes nothing and
    // the next one starts at the same byte.
    // StoppingWhileTheUpstreamHoldsBackItsDataStopsTheWriterNormally depends on that.
    HRESULT Read(BYTE* buffer, LONG count, BOOL, LONG* bytesRead) override {
        *bytesRead = 0;
        if (!Open()) {
            // Counted around the wait alone, so a test can tell that a read really is held back
            // here, and afterwards that it has left.
            ++waitingReads;
            bool open = WaitFor([&] { return Open() || m_engine->IsFlushing(); });
            --waitingReads;
            // The wait also ends when the engine starts flushing, with the gate still closed;
            // asking the gate again tells the two cases apart.
            if (!open || !Open())
                return VFW_E_WRONG_STATE;
        }
        PositionRecords(m_position, buffer, count);
        m_position += count;
        // Keeps the maximum because the stream can be read again from an earlier position: after a
        // read up to 3 MiB, a new read from 0 leaves served at 3 MiB.
        served = std::max<LONGLONG>(served, m_position);
        *bytesRead = count;
        return S_OK;
    }
    // Announces the whole length as available at once, though the gate may hold the bytes back; a
    // reader learns of the delay from a blocked Read and not from this answer.
    LONGLONG Size(LONGLONG* available) override {
        if (available)
            *available = kSize;
        return kSize;
    }
    LONG Alignment() override { return 1; }
    void Lock() override { m_lock.Lock(); }
    void Unlock() override { m_lock.Unlock(); }

    void SetEngine(CRequestIo* engine) { m_engine = engine; }
    // None: every byte may go.
    void SetGate(Gate gate) {
        // Open() runs the gate under this same lock, so once SetGate returns, no other thread is
        // still inside the old gate and whatever it captured may go away. A waiting read takes the
        // lock anew for each check and therefore picks up the new gate.
        CAutoLock lock(&m_gateLock);
        m_gate = std::move(gate);
    }

    // 856 GiB, far beyond what the tests read, so the end of the stream plays no part in them.
    static constexpr LONGLONG kSize = 0xD600000000;
    std::atomic<LONG> waitingReads{0};
    std::atomic<LONGLONG> served{0};  // the end of the furthest read

private:
    bool Open() {
        CAutoLock lock(&m_gateLock);
        return !m_gate || m_gate();
    }

    CCritSec m_lock;
    // Separate from m_lock, so that changing the gate does not depend on who holds the stream's
    // own lock.
    CCritSec m_gateLock;
    Gate m_gate;
    CRequestIo* m_engine = nullptr;
    LONGLONG m_position = 0;
};

class LiveSource : public CPullSourceFilter {
public:
    // The base class is constructed before the stream member, so at that point it can take no more
    // than the stream's address. The engine is connected in the body, when both exist; Read needs
    // it to notice a flush.
    LiveSource() : CPullSourceFilter(TEXT("Live source"), nullptr, CLSID_NULL, &stream, L"Stream 1", nullptr) {
        stream.SetEngine(RequestIo());
        CMediaType type(&MEDIATYPE_Stream);
        type.SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
        SetOutputType(type);
    }
    // Flushing releases a read that still waits for the gate. It has to happen in this body,
    // because the stream member that such a read uses is destroyed right after it.
    ~LiveSource() override { RequestIo()->BeginFlush(); }

    LiveStream stream;
};

// A pulling consumer that connects only to "Stream Out", so that rendering
// the source always goes through the time-shift filter.
class ConsumerPin : public CBasePin {
public:
    ConsumerPin(CBaseFilter* filter, CCritSec* lock)
        : CBasePin(TEXT("Consumer input"), filter, lock, nullptr, L"Input", PINDIR_INPUT) {}
    ~ConsumerPin() override { Drop(); }

    // Any subtype of the stream major type will do. The base class connects on S_OK alone, so
    // S_FALSE is a refusal.
    HRESULT CheckMediaType(const CMediaType* type) override {
        return *type->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE;
    }
    HRESULT CheckConnect(IPin* pin) override {
        PIN_INFO info = {};
        if (FAILED(pin->QueryPinInfo(&info)))
            return E_FAIL;
        // QueryPinInfo hands out the owning filter with a reference added; without this release
        // each connection attempt would keep that filter alive.
        if (info.pFilter)
            info.pFilter->Release();
        if (lstrcmpW(info.achName, L"Stream Out") != 0)
            return E_FAIL;
        return CBasePin::CheckConnect(pin);
    }
    // The connection stands or falls with the peer's IAsyncReader: if the query fails, its error
    // fails the connection. An earlier reader is dropped first so that its reference is not
    // overwritten.
    HRESULT CompleteConnect(IPin* peer) override {
        Drop();
        return peer->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader));
    }
    HRESULT BreakConnect() override {
        Drop();
        return S_OK;
    }
    // The consumer fetches its data through reader, so pushed end-of-stream and flush notices have
    // nothing to act on here.
    STDMETHODIMP EndOfStream() override { return S_OK; }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }

    // An owned reference, set by CompleteConnect and dropped by BreakConnect or the destructor;
    // null while the pin is not connected.
    IAsyncReader* reader = nullptr;

private:
    void Drop() {
        if (reader)
            reader->Release();
        reader = nullptr;
    }
};

class Consumer : public CBaseFilter {
public:
    Consumer() : CBaseFilter(TEXT("Consumer"), nullptr, &m_lock, CLSID_NULL), input(this, &m_lock) {}
    int GetPinCount() override { return 1; }
    // Returned without an added reference, as the base class expects; the pin is a member and
    // lives as long as the filter.
    CBasePin* GetPin(int n) override { return n == 0 ? &input : nullptr; }
    // Counted: whoever stops the graph stops this filter too.
    STDMETHODIMP Stop() override {
        ++stops;
        return CBaseFilter::Stop();
    }
    std::atomic<LONG> stops{0};

    // Reads through Request and WaitForNext in samples of the reader's
    // allocator, as a splitter does; the bytes come back in order.
    HRESULT Pull(LONG length, std::vector<BYTE>* out, LONG sampleSize = 64 * 1024) {
        // Keeps one request in flight at a time, which is what makes the bytes come back in order.
        // m_position runs on over all calls and is not reset by a seek or a new connection; the
        // tests expect the time-shift filter to deliver from its own play position regardless, for
        // instance record 0 after Rerender.
        if (!input.reader)
            return VFW_E_NOT_CONNECTED;
        HRESULT hr = EnsureAllocator(sampleSize);
        if (FAILED(hr))
            return hr;
        while (length > 0) {
            IMediaSample* sample = nullptr;
            hr = m_allocator->GetBuffer(&sample, nullptr, nullptr, 0);
            if (FAILED(hr))
                return hr;
            // Pull(256 KiB) with the default sample size becomes four requests of 64 KiB; the last
            // request is cut to what is left.
            LONG size = std::min<LONG>(length, sampleSize);
            // IAsyncReader takes byte positions as sample times, scaled by UNITS (10,000,000):
            // byte 65536 becomes 655,360,000,000. The stop time minus the start time gives the
            // length of the read.
            REFERENCE_TIME start = m_position * UNITS;
            REFERENCE_TIME stop = (m_position + size) * UNITS;
            sample->SetTime(&start, &stop);
            hr = input.reader->Request(sample, 0);
            if (SUCCEEDED(hr)) {
                IMediaSample* done = nullptr;
                DWORD_PTR cookie = 0;
                hr = input.reader->WaitForNext(kHangLimitMs, &done, &cookie);
                if (SUCCEEDED(hr)) {
                    BYTE* data = nullptr;
                    done->GetPointer(&data);
                    // The actual length counts, not the requested one: after a short sample the
                    // loop asks again from the byte that follows it.
                    out->insert(out->end(), data, data + done->GetActualDataLength());
                    m_position += done->GetActualDataLength();
                    length -= done->GetActualDataLength();
                }
                // A sample accepted by Request comes back through WaitForNext as done; if none
                // came back, the reference from GetBuffer is released directly. Either way one
                // release answers each GetBuffer, otherwise the allocator's four buffers would run
                // out and GetBuffer would block.
                if (done)
                    done->Release();
                else
                    sample->Release();
            } else {
                sample->Release();
            }
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    }
    // Reads to the end of a finite upstream with SyncReadAligned, which
    // reports the bytes of the last, short sample.
    HRESULT PullToEnd(std::vector<BYTE>* out) {
        HRESULT hr = EnsureAllocator(64 * 1024);
        if (FAILED(hr))
            return hr;
        for (;;) {
            IMediaSample* sample = nullptr;
            hr = m_allocator->GetBuffer(&sample, nullptr, nullptr, 0);
            if (FAILED(hr))
                return hr;
            REFERENCE_TIME start = m_position * UNITS;
            REFERENCE_TIME stop = (m_position + 64 * 1024) * UNITS;
            sample->SetTime(&start, &stop);
            hr = input.reader->SyncReadAligned(sample);
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            // Appended before the result is checked, because the read that reports the end with
            // S_FALSE still carries data. A file of 1,886,956 bytes gives 28 full samples of
            // 65,536 and a last one of 51,948.
            out->insert(out->end(), data, data + sample->GetActualDataLength());
            m_position += sample->GetActualDataLength();
            sample->Release();
            // S_FALSE ends the loop as well as a failure does, and the caller sees which of them
            // it was.
            if (hr != S_OK)
                return hr;
        }
    }
    // Does nothing without an allocator, so it can be called again from the fixture and the
    // destructor. Clearing the pointer makes the next read ask the current connection for a new
    // allocator, which is needed after Rerender has replaced the connection.
    void ReleaseAllocator() {
        if (m_allocator) {
            m_allocator->Decommit();
            m_allocator->Release();
        }
        m_allocator = nullptr;
    }
    ~Consumer() override { ReleaseAllocator(); }

private:
    HRESULT EnsureAllocator(LONG sampleSize) {
        // The first caller's sample size holds until ReleaseAllocator; a test that wants larger
        // samples has to release the allocator first.
        if (m_allocator)
            return S_OK;
        // Four buffers of sampleSize bytes, alignment 1, no prefix. No preferred allocator is
        // passed, so the choice is left to the reader, and the reference that comes back belongs
        // to this filter.
        ALLOCATOR_PROPERTIES props = {4, sampleSize, 1, 0};
        HRESULT hr = input.reader->RequestAllocator(nullptr, &props, &m_allocator);
        if (FAILED(hr))
            return hr;
        return m_allocator->Commit();
    }

    CCritSec m_lock;
    IMemAllocator* m_allocator = nullptr;
    LONGLONG m_position = 0;

public:
    // Declared after m_lock, since the pin is given that lock: it is constructed later and
    // destroyed earlier than the lock.
    ConsumerPin input;
};

// Checks that bytes are position records from `from` on.
::testing::AssertionResult RecordsFrom(const std::vector<BYTE>& bytes, LONGLONG from) {
    // Compares against freshly generated records, so from need not be a multiple of 8.
    std::vector<BYTE> expected(bytes.size());
    PositionRecords(from, expected.data(), static_cast<LONG>(expected.size()));
    if (bytes == expected)
        return ::testing::AssertionSuccess();
    // For the message only: the first eight bytes, low byte first, are read as a position. The
    // number makes sense when the bytes start on a record; fewer than eight bytes give a partial
    // value.
    LONGLONG first = 0;
    for (int i = 0; i < 8 && i < static_cast<int>(bytes.size()); ++i)
        first |= static_cast<LONGLONG>(bytes[i]) << (8 * i);
    return ::testing::AssertionFailure() << "expected records from " << from << ", the first record says " << first;
}

// The position of the first record in bytes that start on a record.
LONGLONG FirstRecord(const std::vector<BYTE>& bytes) {
    // Needs at least eight bytes. They are stored low byte first: 00 00 08 00 00 00 00 00 reads as
    // 0x80000, stream position 512 KiB.
    LONGLONG first = 0;
    for (int i = 0; i < 8; ++i)
        first |= static_cast<LONGLONG>(bytes[i]) << (8 * i);
    return first;
}

struct ComFixture : ::testing::Test {
    // As a member of the base fixture it is destroyed after the members of the derived ones, and
    // after TearDown, so the library stays loaded while they let go of their objects.
    QvtsModule qvts;
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ASSERT_TRUE(qvts.Loaded());
    }
    // COM references must be gone by now: those local to a test end with its body, and
    // GraphFixture resets its own before it calls this.
    void TearDown() override { CoUninitialize(); }
};

// ---------------------------------------------------------------- object

TEST_F(ComFixture, TheFilterAnswersItsInterfacesAndNamesItsPins) {
    ComRef<IBaseFilter> filter;
    ASSERT_EQ(S_OK, qvts.Create(CLSID_TimeShiftFilter, IID_IBaseFilter, filter.put()));
    // One reference shows that the class factory kept none; the same check after the queries below
    // shows that each interface gave its reference back.
    EXPECT_EQ(1u, RefCount(filter.get()));

    for (REFIID iid : {IID_IMediaFilter, IID_IPersist, IID_ISpecifyPropertyPages, IID_ITimeShiftControl,
                       IID_IDvdBurnControl}) {
        ComRef<IUnknown> unknown;
        EXPECT_EQ(S_OK, filter->QueryInterface(iid, unknown.putVoid()));
    }
    ComRef<IUnknown> none;
    // Pulling is offered by the "Stream Out" pin, where ConsumerPin asks for it, and not by the
    // filter object.
    EXPECT_EQ(E_NOINTERFACE, filter->QueryInterface(IID_IAsyncReader, none.putVoid()));
    EXPECT_EQ(1u, RefCount(filter.get()));

    CLSID clsid = {};
    ASSERT_EQ(S_OK, filter->GetClassID(&clsid));
    EXPECT_EQ(CLSID_TimeShiftFilter, clsid);

    ComRef<IEnumPins> pins;
    ASSERT_EQ(S_OK, filter->EnumPins(pins.put()));
    const WCHAR* names[] = {L"Stream In", L"Stream Out"};
    PIN_DIRECTION directions[] = {PINDIR_INPUT, PINDIR_OUTPUT};
    for (int i = 0; i < 2; ++i) {
        ComRef<IPin> pin;
        ASSERT_EQ(S_OK, pins->Next(1, pin.put(), nullptr));
        PIN_INFO info = {};
        ASSERT_EQ(S_OK, pin->QueryPinInfo(&info));
        EXPECT_STREQ(names[i], info.achName);
        EXPECT_EQ(directions[i], info.dir);
        info.pFilter->Release();
    }
    ComRef<IPin> extra;
    EXPECT_EQ(S_FALSE, pins->Next(1, extra.put(), nullptr));

    // "Stream In" pulls: it takes any type but no pushed samples.
    ComRef<IPin> input = FindPin(filter.get(), L"Stream In");
    ComRef<IMemInputPin> memInput;
    EXPECT_EQ(E_NOINTERFACE, input->QueryInterface(IID_IMemInputPin, memInput.putVoid()));
    AM_MEDIA_TYPE audio = {};
    audio.majortype = MEDIATYPE_Stream;
    audio.subtype = MEDIASUBTYPE_MPEG2_AUDIO;
    EXPECT_EQ(S_OK, input->QueryAccept(&audio));
    audio.majortype = MEDIATYPE_Video;
    EXPECT_EQ(S_OK, input->QueryAccept(&audio));
    ComRef<IPin> output = FindPin(filter.get(), L"Stream Out");
    ComRef<IEnumMediaTypes> types;
    EXPECT_EQ(VFW_E_NOT_CONNECTED, output->EnumMediaTypes(types.put()));

    // The library counts its live objects, so it must refuse to unload here. After the four resets
    // nothing of it is held any more, and an answer other than S_OK means that a reference was
    // leaked.
    EXPECT_EQ(S_FALSE, qvts.canUnloadNow());
    output.Reset();
    input.Reset();
    pins.Reset();
    filter.Reset();
    EXPECT_EQ(S_OK, qvts.canUnloadNow()) << "an object of the library is still alive";
}

TEST_F(ComFixture, WithoutABurnerTwoPagesAndEveryBurnCallRefuses) {
    ComRef<IBaseFilter> filter;
    ASSERT_EQ(S_OK, qvts.Create(CLSID_TimeShiftFilter, IID_IBaseFilter, filter.put()));
    ComRef<ISpecifyPropertyPages> specify;
    ASSERT_EQ(S_OK, filter->QueryInterface(IID_ISpecifyPropertyPages, specify.putVoid()));
    CAUUID pages = {};
    ASSERT_EQ(S_OK, specify->GetPages(&pages));
    ASSERT_EQ(2u, pages.cElems);
    EXPECT_EQ(CLSID_TimeShiftSettingPage, pages.pElems[0]);
    EXPECT_EQ(CLSID_TimeShiftStatusPage, pages.pElems[1]);
    // GetPages allocates the array with the COM task allocator and leaves it to the caller to
    // free.
    CoTaskMemFree(pages.pElems);

    ComRef<IDvdBurnControl> burn;
    ASSERT_EQ(S_OK, filter->QueryInterface(IID_IDvdBurnControl, burn.putVoid()));
    BYTE flag = 7;
    EXPECT_EQ(S_OK, burn->IsDeviceEnabled(&flag));
    EXPECT_EQ(0, flag);
    EXPECT_EQ(S_OK, burn->IsBurning(&flag));
    EXPECT_EQ(0, flag);
    // Starts at 7 so that a call that succeeds without writing its result is noticed; bytes below
    // does the same.
    int count = 7;
    EXPECT_EQ(S_OK, burn->GetDeviceCnt(&count));
    EXPECT_EQ(0, count);
    char name[MAX_PATH] = "x";
    EXPECT_EQ(E_FAIL, burn->GetDeviceName(0, name));
    EXPECT_EQ(E_FAIL, burn->StartBurn());
    EXPECT_EQ(E_FAIL, burn->StopBurn());
    EXPECT_EQ(E_FAIL, burn->SetRecordType(1));
    EXPECT_EQ(E_FAIL, burn->FinalizeDisc(0, nullptr));
    LONGLONG bytes = 7;
    EXPECT_EQ(S_OK, burn->GetBurnedBytes(&bytes));
    EXPECT_EQ(0, bytes);
    // Setting the window and ending a burn are accepted even without a device, unlike the calls
    // above that would need one.
    EXPECT_EQ(S_OK, burn->SetNotifyWindow(nullptr));
    EXPECT_EQ(S_OK, burn->EndBurn(1));
}

TEST_F(ComFixture, SettingsRefuseWhatDoesNotFit) {
    ComRef<ITimeShiftControl> control;
    ASSERT_EQ(S_OK, qvts.Create(CLSID_TimeShiftFilter, IID_ITimeShiftControl, control.put()));
    char path[260] = {};
    ASSERT_EQ(S_OK, control->GetPath(path));
    EXPECT_STREQ("c:\\timeshift", path);
    // The limit includes the terminating null: 259 characters and the null fill the 260 bytes that
    // GetPath writes to, 260 characters would not fit.
    EXPECT_EQ(E_INVALIDARG, control->SetPath(std::string(260, 'a').c_str()));
    EXPECT_EQ(S_OK, control->SetPath(std::string(259, 'a').c_str()));
    ASSERT_EQ(S_OK, control->GetPath(path));
    EXPECT_EQ(std::string(259, 'a'), path);

    LONGLONG size = 0;
    ASSERT_EQ(S_OK, control->GetBufferSize(&size));
    // 96 MiB less the 1 MiB guard, so the default reads back as 95 MiB.
    EXPECT_EQ(0x6000000 - kGuard, size);
    EXPECT_EQ(E_INVALIDARG, control->SetBufferSize(0));
    EXPECT_EQ(E_INVALIDARG, control->SetBufferSize(-5));
    ASSERT_EQ(S_OK, control->SetBufferSize(50 * MiB));
    ASSERT_EQ(S_OK, control->GetBufferSize(&size));
    EXPECT_EQ(50 * MiB, size);

    // The drive text is only read; with or without the backslash it is the
    // same drive.
    ULONGLONG bare = 1;
    ULONGLONG rooted = 2;
    const char drive[] = "c:";
    ASSERT_EQ(S_OK, control->GetFreeSpace(drive, &bare));
    EXPECT_STREQ("c:", drive);
    ASSERT_EQ(S_OK, control->GetFreeSpace("C:\\", &rooted));
    ULARGE_INTEGER free = {};
    GetDiskFreeSpaceExA("c:\\", &free, nullptr, nullptr);
    // The filter keeps a reserve: with more than 300 MiB free it reports 100 MiB less than the
    // drive has, otherwise 0. So 1024 MiB free reads as 924 MiB, and exactly 300 MiB as 0. The
    // comparisons below allow 64 MiB because other programs may use the drive between the calls.
    ULONGLONG expected = free.QuadPart > 0x12C00000 ? free.QuadPart - 0x6400000 : 0;
    EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(bare), 64.0 * MiB);
    EXPECT_NEAR(static_cast<double>(bare), static_cast<double>(rooted), 64.0 * MiB);
    ULONGLONG missing = 9;
    EXPECT_EQ(E_FAIL, control->GetFreeSpace("q:", &missing));
    // A failed query also clears the result, so a caller that ignores the error does not go on
    // with an old number.
    EXPECT_EQ(0u, missing);

    int state = 7;
    ASSERT_EQ(S_OK, control->GetState(&state));
    EXPECT_EQ(0, state);
    EXPECT_EQ(E_FAIL, control->SetPosition(0)) << "not time shifting";
    EXPECT_EQ(E_FAIL, control->Rerender()) << "no upstream";
}

TEST_F(ComFixture, RegistrationWritesTheFilterAndItsPagesAndRemovesThem) {
    // Looks for the InprocServer32 subkey, the one COM reads to find the library; a bare CLSID key
    // does not count as registered.
    auto exists = [](const char* clsid) {
        HKEY key = nullptr;
        std::string path = std::string("CLSID\\") + clsid + "\\InprocServer32";
        LONG result = RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
        if (result == ERROR_SUCCESS)
            RegCloseKey(key);
        return result == ERROR_SUCCESS;
    };
    // Other tests of the prefix use the registered filter: leave it as found.
    const bool registeredBefore = exists("{46B443C1-9674-11D6-83AD-00E04C4CC6B4}");
    ASSERT_EQ(S_OK, qvts.registerServer());
    char name[MAX_PATH] = {};
    DWORD bytes = sizeof(name);
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueA(HKEY_CLASSES_ROOT, "CLSID\\{46B443C1-9674-11D6-83AD-00E04C4CC6B4}",
                                          nullptr, RRF_RT_REG_SZ, nullptr, name, &bytes));
    EXPECT_STREQ("DVB Time-Shift", name);
    // RegGetValueA replaced this with the length it wrote, so the full buffer size has to be
    // restored before the next query.
    bytes = sizeof(name);
    EXPECT_EQ(ERROR_SUCCESS,
              RegGetValueA(HKEY_CLASSES_ROOT, "CLSID\\{46B443C1-9674-11D6-83AD-00E04C4CC6B4}\\InprocServer32",
                           "ThreadingModel", RRF_RT_REG_SZ, nullptr, name, &bytes));
    EXPECT_STREQ("Both", name);
    EXPECT_TRUE(exists("{065E3741-9656-11D6-83C8-00E04C4CC6B4}"));
    EXPECT_TRUE(exists("{CDB768A1-9644-11D6-83C9-00E04C4CC6B4}"));
    EXPECT_TRUE(exists("{D956DF22-9A04-4677-B14D-D429FBDB1513}"));

    // Unlike QvtsModule::Create this goes through the registry, which proves that the written keys
    // are enough for an ordinary COM client.
    ComRef<IBaseFilter> filter;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_TimeShiftFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     filter.putVoid()));
    filter.Reset();

    ASSERT_EQ(S_OK, qvts.unregisterServer());
    EXPECT_FALSE(exists("{46B443C1-9674-11D6-83AD-00E04C4CC6B4}"));
    EXPECT_FALSE(exists("{065E3741-9656-11D6-83C8-00E04C4CC6B4}"));
    EXPECT_FALSE(exists("{D956DF22-9A04-4677-B14D-D429FBDB1513}"));

    if (registeredBefore) {
        EXPECT_EQ(S_OK, qvts.registerServer());
    }
}

// ---------------------------------------------------------------- graphs

struct GraphFixture : ComFixture {
    TempFolder folder;
    // Initialised from folder, so it has to stay declared after it. Part files take this prefix
    // followed by a number.
    std::string prefix = folder.File("ts");
    ComRef<IGraphBuilder> graph;
    ComRef<IMediaControl> control;
    ComRef<IBaseFilter> timeShift;
    ComRef<ITimeShiftControl> shift;
    // The same object as consumerFilter, kept as its own class to reach Pull and the pin. It owns
    // nothing and is valid as long as consumerFilter holds its reference.
    Consumer* consumer = nullptr;
    ComRef<IBaseFilter> consumerFilter;

    void SetUp() override {
        ComFixture::SetUp();
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                         graph.putVoid()));
        ASSERT_EQ(S_OK, graph->QueryInterface(IID_IMediaControl, control.putVoid()));
        ASSERT_EQ(S_OK, qvts.Create(CLSID_TimeShiftFilter, IID_IBaseFilter, timeShift.put()));
        ASSERT_EQ(S_OK, timeShift->QueryInterface(IID_ITimeShiftControl, shift.putVoid()));
        ASSERT_EQ(S_OK, shift->SetPath(prefix.c_str()));
        consumer = new Consumer;
        // A new base-class filter starts with a count of zero. This reference is the one that
        // consumerFilter takes over in the next line, and it keeps the consumer alive apart from
        // the graph.
        consumer->AddRef();
        *consumerFilter.put() = consumer;
        // Added under a foreign name on purpose: AFileUpstreamPassesThroughLiveUnchanged checks
        // that the filter goes on reporting its own.
        ASSERT_EQ(S_OK, graph->AddFilter(timeShift.get(), L"Some Other Name"));
        ASSERT_EQ(S_OK, graph->AddFilter(consumer, L"Consumer"));
    }
    // Stops first, so that time shifting has ended and its part files are gone before the
    // temporary folder is removed. Then the allocator is released, and then every COM reference,
    // since the base class shuts COM down. The null checks cover a SetUp that failed half-way.
    void TearDown() override {
        if (control.get())
            control->Stop();
        if (consumer)
            consumer->ReleaseAllocator();
        shift.Reset();
        timeShift.Reset();
        control.Reset();
        graph.Reset();
        consumerFilter.Reset();
        ComFixture::TearDown();
    }
    void ConnectThrough(IPin* sourcePin) {
        ComRef<IPin> input = FindPin(timeShift.get(), L"Stream In");
        ComRef<IPin> output = FindPin(timeShift.get(), L"Stream Out");
        // The input goes first: "Stream Out" passes on the type that "Stream In" was given and has
        // none to offer before. ConnectDirect keeps the graph from putting other filters in
        // between.
        ASSERT_EQ(S_OK, graph->ConnectDirect(sourcePin, input.get(), nullptr));
        ASSERT_EQ(S_OK, graph->ConnectDirect(output.get(), &consumer->input, nullptr));
    }
    // GetState waits for a pending state change, up to the hang limit, so the answer is the
    // settled state and not one in transition.
    FILTER_STATE GraphState() {
        OAFilterState state = -1;
        control->GetState(kHangLimitMs, &state);
        return static_cast<FILTER_STATE>(state);
    }
    int TimeShiftState() {
        // Starts at -1, which is none of the states the tests expect, so a failed call cannot pass
        // for "not time shifting" (0).
        int state = -1;
        shift->GetState(&state);
        return state;
    }
    LONGLONG Available() {
        LONGLONG value = -1;
        shift->GetAvailableLength(&value);
        return value;
    }
    LONGLONG PlayPosition() {
        LONGLONG value = -1;
        shift->GetPlayPosition(&value);
        return value;
    }
    int Pushing() {
        int value = -1;
        shift->IsPushing(&value);
        return value;
    }
    std::vector<BYTE> Pull(LONG length) {
        std::vector<BYTE> bytes;
        // A seek re-renders the graph: the consumer's allocator belongs to
        // the connection it was made for.
        EXPECT_EQ(S_OK, consumer->Pull(length, &bytes));
        return bytes;
    }
};

TEST_F(GraphFixture, AFileUpstreamPassesThroughLiveUnchanged) {
    // A transport stream of the simulated broadcast, played from a file.
    const sim::ParseResult parsed = sim::LoadBroadcastFile(SIM_DEFAULT_BROADCAST_PATH);
    ASSERT_TRUE(parsed.Ok());
    sim::TransportStreamGenerator generator(parsed.broadcast, parsed.broadcast.muxes.front(), sim::GeneratorOptions{});
    // 10,037 packets, 1,886,956 bytes: not a multiple of the 64 KiB samples, so the last read has
    // to come back short.
    std::vector<BYTE> file(188 * 10000 + 188 * 37);
    generator.NextPackets(file.data(), file.size() / 188);
    std::string path = folder.File("live.ts");
    WriteWholeFile(path, file.data(), static_cast<DWORD>(file.size()));

    ComRef<IBaseFilter> source;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     source.putVoid()));
    ComRef<IFileSourceFilter> fileSource;
    ASSERT_EQ(S_OK, source->QueryInterface(IID_IFileSourceFilter, fileSource.putVoid()));
    std::wstring widePath(path.begin(), path.end());
    ASSERT_EQ(S_OK, fileSource->Load(widePath.c_str(), nullptr));
    ASSERT_EQ(S_OK, graph->AddFilter(source.get(), L"File"));
    ComRef<IEnumPins> pins;
    source->EnumPins(pins.put());
    ComRef<IPin> sourcePin;
    ASSERT_EQ(S_OK, pins->Next(1, sourcePin.put(), nullptr));
    ConnectThrough(sourcePin.get());

    // "Stream Out" offers what "Stream In" was given.
    AM_MEDIA_TYPE upstreamType = {};
    AM_MEDIA_TYPE offered = {};
    ASSERT_EQ(S_OK, sourcePin->ConnectionMediaType(&upstreamType));
    ASSERT_EQ(S_OK, consumer->input.ConnectionMediaType(&offered));
    EXPECT_EQ(upstreamType.majortype, offered.majortype);
    EXPECT_EQ(upstreamType.subtype, offered.subtype);
    FreeMediaType(upstreamType);
    FreeMediaType(offered);

    ASSERT_TRUE(SUCCEEDED(control->Run()));
    std::vector<BYTE> bytes;
    EXPECT_EQ(S_FALSE, consumer->PullToEnd(&bytes)) << "the file's end is a short read";
    EXPECT_EQ(file.size(), bytes.size());
    EXPECT_TRUE(bytes == file) << "the bytes changed on their way";
    EXPECT_EQ(0, TimeShiftState());
    // Playing without a pause records nothing, so no part file may appear.
    EXPECT_FALSE(FileExists(prefix + "0"));

    FILTER_INFO info = {};
    ASSERT_EQ(S_OK, timeShift->QueryFilterInfo(&info));
    EXPECT_STREQ(L"DVB Time-Shift", info.achName);
    // QueryFilterInfo adds a reference to the graph, which would otherwise outlive the test.
    if (info.pGraph)
        info.pGraph->Release();
}

TEST_F(GraphFixture, ADownstreamThatDoesNotPullCannotConnect) {
    auto* source = new LiveSource;
    source->AddRef();
    ASSERT_EQ(S_OK, graph->AddFilter(source, L"Source"));
    ComRef<IPin> input = FindPin(timeShift.get(), L"Stream In");
    ASSERT_EQ(S_OK, graph->ConnectDirect(source->OutputPin(), input.get(), nullptr));

    ComRef<IBaseFilter> renderer;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     renderer.putVoid()));
    ASSERT_EQ(S_OK, graph->AddFilter(renderer.get(), L"Renderer"));
    ComRef<IEnumPins> pins;
    renderer->EnumPins(pins.put());
    ComRef<IPin> rendererInput;
    ASSERT_EQ(S_OK, pins->Next(1, rendererInput.put(), nullptr));
    ComRef<IPin> output = FindPin(timeShift.get(), L"Stream Out");
    // The type matches what the source delivers and the null renderer takes any, so the refusal
    // can only come from the way the data is moved: the renderer waits to be pushed to.
    AM_MEDIA_TYPE type = {};
    type.majortype = MEDIATYPE_Stream;
    type.subtype = MEDIASUBTYPE_MPEG2_TRANSPORT;
    EXPECT_TRUE(FAILED(graph->ConnectDirect(output.get(), rendererInput.get(), &type)));
    // Removing the filter disconnects its pin and drops the graph's reference before the test
    // gives up its own.
    graph->RemoveFilter(source);
    source->Release();
}

// The live source through the filter to the consumer; time shifting with a
// small ring. The source hands out data only while the time-shift writer is
// less than `window` bytes ahead of the reader (W - R: the available history
// less the play position), and holds still during a push so that the push
// reaches the live edge: the reader keeps pace on a machine of any speed.
// Live, it hands out what is asked.
struct TimeShiftFixture : GraphFixture {
    LiveSource* source = nullptr;
    LONGLONG buffer = 2 * MiB;
    // Has to stay below buffer, so that the writer stops before it can run over a reader that
    // stands still. Both values are read in SetUp, so a derived fixture sets them in its
    // constructor.
    LONGLONG window = MiB;

    void SetUp() override {
        GraphFixture::SetUp();
        source = new LiveSource;
        source->AddRef();
        source->stream.SetGate([this] {
            // With 1.5 MiB available and the play position at 0.75 MiB the writer is 0.75 MiB
            // ahead and the gate is open; at 1.75 MiB it is a full window ahead and the gate
            // closes until the consumer reads on.
            return TimeShiftState() == 0 || (Available() - PlayPosition() < window && Pushing() == 0);
        });
        ASSERT_EQ(S_OK, graph->AddFilter(source, L"Source"));
        ConnectThrough(source->OutputPin());
        ASSERT_EQ(S_OK, shift->SetBufferSize(buffer));
    }
    // The gate calls into shift, which the base class is about to reset, so it has to go first;
    // this also frees a writer that waits in it. The source is released last, when the graph no
    // longer uses it.
    void TearDown() override {
        if (source)
            source->stream.SetGate(nullptr);
        GraphFixture::TearDown();
        if (source)
            source->Release();
    }
    std::string Part0() const { return prefix + "0"; }
};

TEST_F(TimeShiftFixture, PausingARunningGraphRecordsAndReadingBackGivesTheExactBytes) {
    // Start-up pauses from stopped: no time shifting.
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    // Only a pause out of the running state starts a recording; this one merely gets the graph
    // ready.
    EXPECT_EQ(0, TimeShiftState());
    EXPECT_FALSE(FileExists(Part0()));
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    std::vector<BYTE> live = Pull(MiB);
    ASSERT_TRUE(RecordsFrom(live, 0)) << "live bytes";

    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    EXPECT_EQ(1, TimeShiftState());
    EXPECT_TRUE(FileExists(Part0()));
    // Recording goes on while nobody reads.
    ASSERT_TRUE(WaitFor([&] { return FileSize(Part0()) >= window / 2; })) << "the part file does not grow";

    // Reading back goes on exactly where live play stopped, also over
    // several laps of the ring (12 MiB through a 3 MiB ring).
    ULONGLONG checksum = 0;
    ULONGLONG expected = 0;
    LONGLONG from = MiB;
    for (int i = 0; i < 48; ++i) {
        std::vector<BYTE> bytes = Pull(256 * KiB);
        std::vector<BYTE> reference(bytes.size());
        PositionRecords(from, reference.data(), static_cast<LONG>(reference.size()));
        for (size_t k = 0; k < bytes.size(); ++k) {
            // Each step multiplies the sum so far, so the order counts as well as the values:
            // bytes 1, 2 give 1000005 and bytes 2, 1 give 2000007. One comparison at the end then
            // covers all 12 MiB. Overflow wraps, as defined for unsigned numbers, and does so
            // alike on both sides.
            checksum = checksum * 1000003 + bytes[k];
            expected = expected * 1000003 + reference[k];
        }
        from += static_cast<LONGLONG>(bytes.size());
    }
    EXPECT_EQ(expected, checksum) << "bytes lost or repeated in the ring";
    // The history stops growing at the buffer size, though several times as much was written; the
    // file is larger by the guard.
    EXPECT_EQ(buffer, Available());
    EXPECT_EQ(buffer + kGuard, FileSize(Part0())) << "one part, as big as the ring";

    ASSERT_EQ(S_OK, control->Stop());
    EXPECT_EQ(0, TimeShiftState());
    EXPECT_FALSE(FileExists(Part0())) << "stop deletes the parts";
}

// Enough history recorded while paused to seek in; a larger ring.
struct SeekFixture : TimeShiftFixture {
    // A wider window lets the writer record 2 MiB ahead of a reader that stands still, enough to
    // seek and push in. It is still half the buffer, so nothing is overwritten meanwhile.
    SeekFixture() {
        buffer = 4 * MiB;
        window = 2 * MiB;
    }
};

TEST_F(SeekFixture, SeekingRewindingFastForwardingAndGoingBackToLive) {
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    std::vector<BYTE> live = Pull(512 * KiB);
    ASSERT_TRUE(RecordsFrom(live, 0));
    const LONGLONG start = 512 * KiB;  // stream position where time shifting began
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    ASSERT_EQ(1, TimeShiftState());
    // The writer fills its window while nobody reads, then holds still (but
    // for the one block it may have been handed meanwhile).
    ASSERT_TRUE(WaitFor([&] { return Available() >= window; }));

    // Only the playable history can be reached.
    EXPECT_EQ(E_INVALIDARG, shift->SetPosition(Available() + 0x10000));
    // Positions count from the oldest kept byte, not from the start of the stream. The ring has
    // not wrapped yet, so 0 is stream position 0x80000 and the seek to 0x20000 must deliver
    // records from 0xA0000.
    EXPECT_EQ(E_INVALIDARG, shift->SetPosition(-1));
    ASSERT_EQ(S_OK, shift->SetPosition(0x20000));
    EXPECT_EQ(State_Paused, GraphState()) << "a seek keeps a paused graph paused";
    EXPECT_EQ(1, TimeShiftState()) << "the seek's stop keeps time shifting";
    EXPECT_TRUE(FileExists(Part0()));
    std::vector<BYTE> bytes = Pull(64 * KiB);
    ASSERT_TRUE(RecordsFrom(bytes, start + 0x20000));

    // Rewind: the pattern holds no pictures, so the push runs back to the
    // start of the recording and ends by itself; play goes on one block
    // after the reader.
    ASSERT_EQ(S_OK, shift->StartPushBackward(1));
    // The last pull left the reader at 0x30000. The push finds nothing to show, ends within the
    // next pull, and play goes on 0x40000 further at 0x70000, which is stream position 0xF0000.
    EXPECT_EQ(1, Pushing());
    bytes = Pull(64 * KiB);
    EXPECT_EQ(0, Pushing());
    ASSERT_TRUE(RecordsFrom(bytes, start + 0x30000 + 0x40000));
    ASSERT_EQ(S_OK, shift->EndPushBackward(1));
    EXPECT_EQ(State_Running, GraphState()) << "the end of a push runs the graph";
    // EndPushBackward is what moves playback to where the rewind arrived: 0x10000 after the oldest
    // byte, stream position 0x90000.
    bytes = Pull(64 * KiB);
    ASSERT_TRUE(RecordsFrom(bytes, start + 0x10000)) << "playback just after the oldest kept byte";

    // Fast forward: to the live edge, where normal play takes over.
    ASSERT_EQ(S_OK, shift->StartPushForward(1));
    EXPECT_EQ(1, Pushing());
    // The gate holds the source still during a push, so the live edge does not run away from it.
    // The limit of 50 pulls, 3.125 MiB, turns a push that does not end into a failed check instead
    // of a hang.
    for (int i = 0; i < 50 && Pushing(); ++i)
        bytes = Pull(64 * KiB);
    EXPECT_EQ(0, Pushing());
    // What the writer had at most not stored yet when the seek began.
    const LONGLONG liveEdge = source->stream.served - CTimeShiftStream::kWriteBatch - CTimeShiftStream::kWriterBlock;
    // The bound above is taken before this call because later reads raise served, which would put
    // the bound beyond the place this seek could reach.
    ASSERT_EQ(S_OK, shift->EndPushForward(1));
    EXPECT_EQ(1, TimeShiftState());
    bytes = Pull(64 * KiB);
    // The exact landing point depends on how far the writer had got, so the first record names it;
    // the bytes must then run on from there without a gap and lie no earlier than the bound.
    LONGLONG atLive = FirstRecord(bytes);
    ASSERT_TRUE(RecordsFrom(bytes, atLive));
    EXPECT_GE(atLive, liveEdge) << "playback at the live edge";

    // Back to live: time shifting ends, the parts go, the source plays on.
    ASSERT_EQ(S_OK, shift->Rerender());
    EXPECT_EQ(0, TimeShiftState());
    EXPECT_FALSE(FileExists(Part0()));
    EXPECT_EQ(State_Running, GraphState());
    // The new connection reads the upstream from its start.
    consumer->ReleaseAllocator();
    bytes = Pull(64 * KiB);
    ASSERT_TRUE(RecordsFrom(bytes, 0));
}

TEST_F(TimeShiftFixture, AnOverrunWhilePausedMovesTheReaderWithoutDrivingTheGraph) {
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    const LONGLONG start = static_cast<LONGLONG>(Pull(64 * KiB).size());
    // A seek stops and restarts the graph, which the consumer counts. If this number stays the
    // same, the filter moved the reader without touching the graph.
    const LONG stopsBefore = consumer->stops;
    // Nothing reads, and the source no longer waits for the reader: the
    // writer runs over the reader.
    source->stream.SetGate(nullptr);
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    const LONGLONG ring = buffer + kGuard;
    // Two laps of the 3 MiB ring past the start, 6 MiB in all, so the writer has certainly passed
    // the reader that stands still.
    ASSERT_TRUE(WaitFor([&] { return source->stream.served >= start + 2 * ring; }));
    EXPECT_EQ(State_Paused, GraphState());
    EXPECT_EQ(1, TimeShiftState());
    EXPECT_EQ(stopsBefore, consumer->stops.load()) << "the overrun drove the graph";
    // The reader was moved on to kept bytes: at least past the first
    // overrun's oldest byte.
    std::vector<BYTE> bytes = Pull(64 * KiB);
    LONGLONG first = FirstRecord(bytes);
    ASSERT_TRUE(RecordsFrom(bytes, first));
    EXPECT_GE(first, start + kGuard - CTimeShiftStream::kOverrunMargin);

    ASSERT_EQ(S_OK, control->Stop());
    EXPECT_FALSE(FileExists(Part0()));
}

TEST_F(TimeShiftFixture, APartFileThatCannotBeMadeRaisesAnErrorInsteadOfRecording) {
    const char text[] = "a file of the user's";
    // With the prefix "mine" the first part would be called "mine0", which this file already
    // occupies.
    WriteWholeFile(folder.File("mine0"), text, sizeof(text));
    ComRef<IMediaEvent> events;
    ASSERT_EQ(S_OK, graph->QueryInterface(IID_IMediaEvent, events.putVoid()));
    struct Case {
        const char* what;
        std::string prefix;
    };
    const Case cases[] = {
        {"no such folder", folder.File("missing\\ts")},
        {"a file with the first part's name", folder.File("mine")},
    };
    // Runs on over the cases: the graph is not stopped in between, so the second case must
    // continue at 64 KiB, where the first one left off.
    LONGLONG live = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(S_OK, shift->SetPath(c.prefix.c_str()));
        ASSERT_TRUE(SUCCEEDED(control->Run()));
        // Pausing succeeds although recording cannot start; the failure is reported by the state
        // that stays 0 and by the event below.
        ASSERT_TRUE(SUCCEEDED(control->Pause()));
        EXPECT_EQ(0, TimeShiftState());
        long code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        bool aborted = false;
        // Other graph events may come first and are skipped. When no event arrives within the
        // limit, GetEvent fails, the loop ends and the expectation below reports it.
        while (!aborted && events->GetEvent(&code, &first, &second, kHangLimitMs) == S_OK) {
            aborted = code == EC_ERRORABORT && FAILED(static_cast<HRESULT>(first));
            // Event parameters can hold allocated data, so each event is freed, including the one
            // that ends the loop; first is evaluated before that.
            events->FreeEventParams(code, first, second);
        }
        EXPECT_TRUE(aborted);
        // Live play goes on.
        ASSERT_TRUE(SUCCEEDED(control->Run()));
        std::vector<BYTE> bytes = Pull(64 * KiB);
        ASSERT_TRUE(RecordsFrom(bytes, live));
        live += static_cast<LONGLONG>(bytes.size());
    }
    EXPECT_EQ(static_cast<LONGLONG>(sizeof(text)), FileSize(folder.File("mine0"))) << "the user's file was changed";
}

// The writer waits in an upstream that has nothing to give: stopping the
// graph cancels its read (a forced end would fail this program), and the
// next time shifting and stop work as well.
TEST_F(TimeShiftFixture, StoppingWhileTheUpstreamHoldsBackItsDataStopsTheWriterNormally) {
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    LONGLONG live = static_cast<LONGLONG>(Pull(64 * KiB).size());
    source->stream.SetGate([] { return false; });
    // The second round shows that a cancelled writer leaves the filter able to record again from a
    // stopped graph.
    for (LONG round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(SUCCEEDED(control->Run()));
        ASSERT_TRUE(SUCCEEDED(control->Pause()));
        ASSERT_EQ(1, TimeShiftState());
        // Stop must meet a writer that is already inside the upstream's read; without this wait it
        // could come first and the cancel would go untested.
        ASSERT_TRUE(WaitFor([&] { return source->stream.waitingReads == 1; }));
        ASSERT_EQ(S_OK, control->Stop());
        EXPECT_EQ(0, TimeShiftState());
        EXPECT_FALSE(FileExists(Part0()));
        // Zero here means that the held read had returned before Stop did, so no writer is left
        // behind in the source.
        EXPECT_EQ(0, source->stream.waitingReads.load());
    }
    // Live again, from the byte after the last one played: the cancelled
    // reads took nothing.
    source->stream.SetGate(nullptr);
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    std::vector<BYTE> bytes = Pull(64 * KiB);
    ASSERT_TRUE(RecordsFrom(bytes, live));
}

}  // namespace
