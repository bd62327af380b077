// The "DVB Source" stand-in: a thin COM shell around LiveSource. Its pin
// "Stream 1" is an asynchronous reader of the live stream; its interfaces
// are those the device layer calls (lumarq/SourceFilterInterfaces.h), split
// over small objects that share the filter's reference count.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "dshow/Streams.h"
#include "lumarq/SourceFilterInterfaces.h"
#include "sim/sourcefilters/LiveSource.h"
#include "sim/sourcefilters/SimBroadcastConfig.h"

// Named ahead because the pin's constructor takes the filter, while the filter holds the pin by
// value and so has to be defined after it.
class CDvbSourceFilter;

// "Stream 1": every read takes the next bytes of the live stream (positions
// are not kept), waiting up to kReadTimeout for them.
class CLiveStreamPin : public CBasePin, public IAsyncReader {
public:
    // Since Request reads on the calling thread, this is also the time for which one Request can
    // hold its caller when no data arrives.
    static constexpr std::chrono::milliseconds kReadTimeout{500};

    // The stream is borrowed and not owned, so the queue must outlive the pin.
    CLiveStreamPin(CDvbSourceFilter* filter, CCritSec* lock, sim::LiveByteQueue* stream, HRESULT* phr);

    // CBasePin and IAsyncReader each bring an IUnknown. These three overrides serve both with the
    // base pin's versions, so references taken through either interface go to one count, the
    // filter's.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return CBasePin::QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return CBasePin::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CBasePin::Release(); }
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    // An output pin receives no stream notifications.
    STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }

    // IAsyncReader
    STDMETHODIMP RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                  IMemAllocator** actual) override;
    STDMETHODIMP Request(IMediaSample* sample, DWORD_PTR user) override;
    // VFW_E_TIMEOUT can have two meanings: with a null sample this wait ran out, and with a sample
    // the read behind that sample did.
    STDMETHODIMP WaitForNext(DWORD timeoutMs, IMediaSample** sample, DWORD_PTR* user) override;
    STDMETHODIMP SyncReadAligned(IMediaSample* sample) override;
    // Two calls with position 0 and length 188 give 376 consecutive bytes of the stream, not the
    // same 188 twice.
    STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
    STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

private:
    // The outcome of one Request, kept until WaitForNext collects it. The sample pointer holds no
    // reference, and user is the caller's own value, returned as it came.
    struct Done {
        IMediaSample* sample;
        DWORD_PTR user;
        HRESULT result;
    };

    // Fills the buffer completely or reports an error; there is no success with fewer bytes.
    HRESULT ReadInto(BYTE* buffer, LONG length);
    HRESULT ReadSample(IMediaSample* sample);

    // Points to the output queue inside the filter's m_source, which does its own locking;
    // m_doneLock does not cover it.
    sim::LiveByteQueue* m_stream;
    // Guards m_done and m_flushing. It is not held while a read waits for data.
    std::mutex m_doneLock;
    // Signalled when a result is queued and when a flush begins, the two events that can end the
    // wait in WaitForNext.
    std::condition_variable m_doneChanged;
    std::deque<Done> m_done;
    // True from the start of BeginFlush until EndFlush has reopened the stream. It stops Request
    // and WaitForNext; the synchronous reads do not look at it and depend on the stream's own
    // flush.
    bool m_flushing = false;
};

// Front ends, LNB power, tone burst and the link to the dump.
class CSourceTuningInterfaces : public IDvbSourceSwitch,
                                public IDvbSourcePower,
                                public IDvbSourceToneBurst,
                                public IDvbSourceCAData {
public:
    // Both pointers are borrowed from the filter that contains this object. The constructor only
    // stores them, so it can run while the filter is still being built.
    CSourceTuningInterfaces(CUnknown* owner, sim::LiveSource* source) : m_owner(owner), m_source(source) {}
    virtual ~CSourceTuningInterfaces() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDvbSourceSwitch
    STDMETHODIMP_(int) SetSelector(int value) override;
    STDMETHODIMP_(int) GetFrontEndCount(int* count) override;
    STDMETHODIMP_(int) GetFrontEndType(int index, int* typeCode) override;
    STDMETHODIMP_(int) GetCurrentFrontEnd(int* index) override;
    STDMETHODIMP_(int) SelectFrontEnd(int index) override;
    // IDvbSourcePower
    STDMETHODIMP_(int) PowerCommand1() override;
    STDMETHODIMP_(int) Unused2() override;
    STDMETHODIMP_(int) PowerCommand3() override;
    STDMETHODIMP_(int) Unused4() override;
    STDMETHODIMP_(int) SetLnbPower(int on) override;
    // IDvbSourceToneBurst
    STDMETHODIMP_(int) Unused1() override;
    STDMETHODIMP_(int) SetToneBurstA(int value) override;
    STDMETHODIMP_(int) SetToneBurstB(int value) override;
    // IDvbSourceCAData
    STDMETHODIMP_(int) SetModelCode(int model) override;
    STDMETHODIMP_(int) SetTunerValue(int value) override;
    STDMETHODIMP_(int) ReadSection(BYTE* buffer, int* length) override;
    STDMETHODIMP_(int) ReadLastSection(BYTE* buffer, int* length) override;
    STDMETHODIMP_(int) SetStreamInput(int flag, int value) override;

private:
    // Held without a reference on purpose: a counted one would be the filter holding itself, and
    // its count would never reach 0.
    CUnknown* m_owner;
    sim::LiveSource* m_source;
};

// Subtitles, scan abort, preview grab, options and the audio PID.
class CSourceServiceInterfaces : public IDvbSourceAux, public IDvbSourceAudio, public IDvbSourceSubtitle {
public:
    CSourceServiceInterfaces(CUnknown* owner, sim::LiveSource* source) : m_owner(owner), m_source(source) {}
    virtual ~CSourceServiceInterfaces() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDvbSourceAux
    STDMETHODIMP_(int) GetSubtitleInfo(int kind, void* block) override;
    // Accepts the same kinds as GetSubtitleInfo, 1 and 2.
    STDMETHODIMP_(int) StopSubtitle(int kind) override;
    STDMETHODIMP_(int) AbortScan() override;
    STDMETHODIMP_(int) BeginPreviewGrab(void* recordData, const char* pathPrefix, int slot) override;
    STDMETHODIMP_(int) EndPreviewGrab() override;
    STDMETHODIMP_(int) GetPreviewGrabStatus(int* status, int* value) override;
    STDMETHODIMP_(int) SetOption(int option, int value) override;
    // IDvbSourceAudio
    STDMETHODIMP_(int) SetAudioPid(int pid) override;
    // IDvbSourceSubtitle
    STDMETHODIMP_(int) Unused1() override;
    STDMETHODIMP_(int) Unused2() override;
    STDMETHODIMP_(int) Unused3() override;
    STDMETHODIMP_(int) Unused4() override;
    // The ancillary page is ignored. The composition page travels in the upper half of the first
    // argument, and 1 is the answer for success.
    STDMETHODIMP_(int) SelectDvbSubtitle(int pidAndPage, int ancillaryPage) override;

private:
    CUnknown* m_owner;
    sim::LiveSource* m_source;
};

// The teletext pages of the selected service, as the source keeps them
// while teletext is open. Pages are decimal, 100 to 899; every answer of 0
// is success.
class CSourceTeletext : public IDvbSourceTeletext {
public:
    CSourceTeletext(CUnknown* owner, sim::LiveSource* source) : m_owner(owner), m_source(source) {}
    virtual ~CSourceTeletext() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP_(int) Reset() override;
    STDMETHODIMP_(int) Unused2() override;
    STDMETHODIMP_(int) Open(int value1, int value2, int value3, int value4, int value5) override;
    STDMETHODIMP_(int) Close() override;
    // Here 0 means that the page can be fetched with GetPage, and 1 that it cannot yet.
    STDMETHODIMP_(int) IsPageReady(int page, int subpage) override;
    STDMETHODIMP_(int) Redraw() override;
    // Both pointers are required; a null one gives a failure and no step.
    STDMETHODIMP_(int) GetNextPage(int* page, int* subpage) override;
    STDMETHODIMP_(int) GetPrevPage(int* page, int* subpage) override;
    STDMETHODIMP_(int) GetPage(int page, int subpage, BYTE* buffer) override;
    STDMETHODIMP_(int) GetShownPage(int* page, int* subpage) override;
    STDMETHODIMP_(int) SetSubtitle(int page, int text, int value) override;

private:
    CUnknown* m_owner;
    sim::LiveSource* m_source;
};

// Services the stand-in has no hardware for: CI module and positioner.
// Each answers as "not available".
class CSourceAbsentServices : public IDvbSourceCI, public IDvbSourcePositioner {
public:
    // Takes no source, unlike the other helpers, because none of its answers depends on the
    // stream.
    explicit CSourceAbsentServices(CUnknown* owner) : m_owner(owner) {}
    virtual ~CSourceAbsentServices() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDvbSourceCI
    STDMETHODIMP_(int) GetStatus(int* state, int* state2) override;
    STDMETHODIMP_(int) GetApplicationInfo(BYTE* info) override;
    STDMETHODIMP_(int) EnterMenu() override;
    STDMETHODIMP_(int) GetMenu(CIMenuData* menu, int* type) override;
    STDMETHODIMP_(int) SendMenuAnswer(CIMenuData* menu, int type) override;
    STDMETHODIMP_(int) CloseMenu() override;
    // IDvbSourcePositioner
    STDMETHODIMP_(int) DriveEast(int steps) override;
    STDMETHODIMP_(int) DriveWest(int steps) override;
    STDMETHODIMP_(int) Halt() override;
    STDMETHODIMP_(int) SetEastLimit() override;
    STDMETHODIMP_(int) SetWestLimit() override;
    STDMETHODIMP_(int) LimitsOff() override;
    STDMETHODIMP_(int) LimitsOn() override;
    STDMETHODIMP_(int) GotoReference() override;
    STDMETHODIMP_(int) GotoAngle(double satellitePosition, double siteLongitude, double siteLatitude,
                                 double* angle, double* elevation) override;
    STDMETHODIMP_(int) StorePosition(int position) override;
    STDMETHODIMP_(int) GotoPosition(int position) override;

private:
    CUnknown* m_owner;
};

// The COM object itself. It implements the main control interface directly and contains the
// helpers for the others as members, so one reference count governs the lifetime of them all.
class CDvbSourceFilter : public CBaseFilter, public IDvbSourceControl {
public:
    // The only way to create the filter, as the constructors are private. The new object has a
    // count of 0 until the class factory takes the first reference.
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);
    ~CDvbSourceFilter() override;

    // Defines the three IUnknown methods, which CBaseFilter and IDvbSourceControl both declare,
    // and sends them to the owner; this is what makes aggregation work.
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    // A start from the stopped state begins with live bytes.
    STDMETHODIMP Pause() override;

    // IDvbSourceControl
    STDMETHODIMP_(int) SetLnb(int lnbType, int lof1, int lof2) override;
    STDMETHODIMP_(int) Unused2() override;
    STDMETHODIMP_(int) Tune(int frequency, int rate, int polarization, int tone, int diseqcPort) override;
    STDMETHODIMP_(int) SetPids(int zero, int videoPid, int audioPid, int conditionalAccess, int pcrPid,
                               int serviceId, int reserved1, int reserved2) override;
    STDMETHODIMP_(int) StartProgramQuery() override;
    // Both pointers are required. A status is delivered through the first one, while the return
    // value tells only whether the call was valid.
    STDMETHODIMP_(int) PollProgramQuery(int* status, int* count) override;
    STDMETHODIMP_(int) FillRecords(ServicePart1* part1, ServicePart2* part2) override;
    STDMETHODIMP_(int) GetSignal(int* locked, int* strength, int* quality) override;
    STDMETHODIMP_(int) StartRecording(const char* path, int value1, int value2) override;
    STDMETHODIMP_(int) StopRecording() override;
    STDMETHODIMP_(int) GetEventCount(int* count) override;
    // The array must have room for count entries; fewer may be filled.
    STDMETHODIMP_(int) GetEvents(EpgEvent* events, int count) override;
    STDMETHODIMP_(int) RefreshProgramData() override;
    STDMETHODIMP_(int) Unused14() override;
    STDMETHODIMP_(int) SetDataFolder(const char* folder) override;

private:
    CDvbSourceFilter(LPUNKNOWN outer, HRESULT* phr);
    // Does the real construction from a given configuration; the other constructor only loads one
    // and passes it on.
    CDvbSourceFilter(LPUNKNOWN outer, HRESULT* phr, const sim::SimBroadcastConfig& config);

    // Shared by the filter and its pin for state changes and connections. The reads of the pin do
    // not take it, so a waiting read does not block a state change.
    CCritSec m_lock;
    // The order of the members matters. The pin and the helpers point into the source, so it is
    // declared before them; it is then built first and destroyed last of these.
    sim::LiveSource m_source;
    CLiveStreamPin m_pin;
    CSourceTuningInterfaces m_tuning;
    CSourceServiceInterfaces m_services;
    CSourceTeletext m_teletext;
    CSourceAbsentServices m_absent;
};
