// "DVB Time-Shift": sits between the transport-stream source and the
// splitter. "Stream In" takes the upstream's asynchronous reader, "Stream
// Out" offers one to the splitter. Pausing a running graph starts time
// shifting into the ring of part files; stopping it ends time shifting and
// deletes them. The byte stream (CTimeShiftStream) does the work; this is
// the COM shell around it.
#pragma once

#include <dshow.h>

#include <memory>

#include "dshow/Allocator.h"
#include "dshow/PullPin.h"
#include "filters/pullsource/PullSourceFilter.h"
#include "filters/timeshift/DvdBurner.h"
#include "filters/timeshift/TimeShiftStream.h"
#include "filters/timeshift/UpstreamReader.h"
#include "lumarq/TimeShiftInterfaces.h"

class CTimeShiftFilter;
class CTimeShiftInputPin;

// The pull-pin object of "Stream In": it finds the upstream reader and
// agrees an allocator with it. It is never started: the filter reads the
// upstream itself, and a second reader would take bytes from a live source.
class CTimeShiftPullPin : public CPullPin {
public:
    explicit CTimeShiftPullPin(CTimeShiftInputPin* pin) : m_pin(pin) {}

protected:
    HRESULT Receive(IMediaSample*) override { return S_OK; }
    HRESULT EndOfStream() override;
    void OnError(HRESULT hr) override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

private:
    CTimeShiftInputPin* m_pin;
};

class CTimeShiftInputPin : public CBaseInputPin {
public:
    CTimeShiftInputPin(CTimeShiftFilter* filter, CCritSec* lock, HRESULT* phr);
    ~CTimeShiftInputPin() override;

    // No push delivery: IMemInputPin is refused.
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Every type is taken; an MPEG-2 audio stream marks the filter audio-only.
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;

    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

    // The upstream reader of the pull-pin object, AddRef'd, or null.
    IAsyncReader* UpstreamReader() { return m_pull.GetReader(); }
    void OnPullError(HRESULT hr);

private:
    CTimeShiftFilter* m_timeShiftFilter;
    CTimeShiftPullPin m_pull;
    IMemAllocator* m_sequentialAllocator = nullptr;
};

class CTimeShiftFilter : public CPullSourceFilter,
                         public ITimeShiftControl,
                         public ISpecifyPropertyPages,
                         public IDvdBurnControl,
                         private ITimeShiftEvents {
public:
    static constexpr LONGLONG kGuard = CTimeShiftStream::kGuard;

    CTimeShiftFilter(LPUNKNOWN outer, HRESULT* phr);
    ~CTimeShiftFilter() override;
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IBaseFilter
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;

    // Two pins: "Stream In" at 0, "Stream Out" at 1.
    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;

    // "Stream Out": the upstream's types; an unbounded length.
    HRESULT EnumOutputTypes(IEnumMediaTypes** types) override;
    HRESULT GetLength(LONGLONG* total, LONGLONG* available) override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

    // ITimeShiftControl
    STDMETHODIMP SetPath(const char* pathPrefix) override;
    STDMETHODIMP GetPath(char* pathPrefix) override;
    STDMETHODIMP GetFreeSpace(const char* drive, ULONGLONG* freeBytes) override;
    STDMETHODIMP SetPosition(LONGLONG offset) override;
    STDMETHODIMP GetPlayPosition(LONGLONG* offset) override;
    STDMETHODIMP GetAvailableLength(LONGLONG* length) override;
    STDMETHODIMP GetBufferSize(LONGLONG* size) override;
    STDMETHODIMP SetBufferSize(LONGLONG size) override;
    STDMETHODIMP GetState(int* timeShifting) override;
    STDMETHODIMP Rerender() override;
    STDMETHODIMP StartPushForward(int iPicturesOnly) override;
    STDMETHODIMP SetForward() override;
    STDMETHODIMP StartPushBackward(int iPicturesOnly) override;
    STDMETHODIMP SetBackward() override;
    STDMETHODIMP EndPushForward(int toLiveEdge) override;
    STDMETHODIMP EndPushBackward(int toOldest) override;
    STDMETHODIMP IsPushing(int* pushing) override;
    STDMETHODIMP SetRenderFlag(int renderFlag) override;

    // IDvdBurnControl
    STDMETHODIMP Reserved(int value) override;
    STDMETHODIMP SetNotifyWindow(HWND window) override;
    STDMETHODIMP StartBurn() override;
    STDMETHODIMP StopBurn() override;
    STDMETHODIMP IsDeviceEnabled(BYTE* enabled) override;
    STDMETHODIMP IsBurning(BYTE* burning) override;
    STDMETHODIMP SetVolumeTitle(const char* title) override;
    STDMETHODIMP SetRecordType(int type) override;
    STDMETHODIMP GetDiscStatus(int* status) override;
    STDMETHODIMP GetCurDevice(int* index) override;
    STDMETHODIMP SetCurDevice(int index) override;
    STDMETHODIMP ResetMuxer() override;
    STDMETHODIMP GetDeviceName(int index, char* name) override;
    STDMETHODIMP GetDeviceCnt(int* count) override;
    STDMETHODIMP GetBurnedBytes(LONGLONG* bytes) override;
    STDMETHODIMP FinalizeDisc(int value, HWND notifyWindow) override;
    STDMETHODIMP GetDiscCapacity(LONGLONG* capacity) override;
    STDMETHODIMP EndBurn(int value) override;
    STDMETHODIMP FinalizeMedia(int value) override;

    // From "Stream In".
    void SetAudioOnly(int audioOnly) { m_stream.SetAudioOnly(audioOnly); }
    void OnInputConnected(IPin* upstream, const CMediaType& type);
    void OnInputDisconnected();
    void DisconnectOutput();
    void PassEndOfStream();
    void PassBeginFlush();
    void PassEndFlush();

    CTimeShiftStream& Stream() { return m_stream; }

private:
    void OnTimeShiftFailed(HRESULT hr) override;
    // Stops, re-renders from the upstream pin and restarts the graph.
    HRESULT RenderFromUpstream(IGraphBuilder* graph, IPin* upstream, bool disconnectEverything);
    HRESULT RenderSecondDecoderOutput(IGraphBuilder* graph);
    FILTER_STATE CurrentState();

    std::shared_ptr<CUpstreamReader> m_upstreamReader;
    std::atomic<int> m_seeking{0};
    CTimeShiftStream m_stream;
    CCritSec m_stateLock;
    CCritSec m_seekLock;
    CDvdBurner m_burner;
    BYTE m_burning = 0;
    std::atomic<BYTE> m_resume{0};
    std::atomic<int> m_renderFlag{0};
    CTimeShiftInputPin m_inputPin;
};
