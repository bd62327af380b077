// The "DVB Splitter" stand-in: a thin COM shell around StreamSplitter. Its
// pin "Input" pulls the stream through the upstream IAsyncReader on a thread
// of its own; while it connects it reads until it knows the streams and then
// makes its output pins "Video" and "Audio". That thread also calls the
// subtitle callback, once per DVB subtitle display set.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dshow/Streams.h"
#include "lumarq/SplitterInterfaces.h"
#include "sim/sourcefilters/DeliveryQueue.h"
#include "sim/sourcefilters/SplitterCallLog.h"
#include "sim/sourcefilters/StreamSplitter.h"

class CDvbSplitterFilter;

class CSplitterInputPin : public CBasePin {
public:
    CSplitterInputPin(CDvbSplitterFilter* filter, CCritSec* lock, HRESULT* phr);
    ~CSplitterInputPin() override;

    // Any byte stream: the content decides.
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;

    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

    // The upstream reader while connected (no reference added), else null.
    IAsyncReader* Reader() const { return m_reader; }

private:
    CDvbSplitterFilter* m_splitter;
    IAsyncReader* m_reader = nullptr;
};

// Delivers from a thread of its own (DeliveryQueue) while the filter runs;
// what the output switches cover is dropped there, so that nothing passes
// a switch once it is off but a sample the downstream filter holds now.
class CSplitterOutputPin : public CBaseOutputPin {
public:
    CSplitterOutputPin(CDvbSplitterFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name,
                       sim::StreamKind kind, const CMediaType& type, long bufferSize, long bufferCount,
                       std::size_t queueLength);

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT Active() override;
    HRESULT Inactive() override;

    // From the reading thread; waits while the queue is full. Nothing while
    // the pin is not connected.
    void Queue(const uint8_t* data, std::size_t size, bool afterGap);
    void QueueEndOfStream();
    // Drops what waits and ends the delivery thread.
    void StopDelivery() { m_queue.Stop(); }
    // Drops what waits.
    void DropWaiting() { m_queue.Clear(); }
    void PassBeginFlush();
    void PassEndFlush();

private:
    // Copies the unit into as many samples as it needs.
    HRESULT DeliverUnit(const uint8_t* data, std::size_t size, bool afterGap);

    CDvbSplitterFilter* m_splitter;
    sim::StreamKind m_kind;
    CMediaType m_type;
    long m_bufferSize;
    long m_bufferCount;
    bool m_discontinuity = true;
    sim::DeliveryQueue m_queue;
};

// The interfaces the device layer and the receive filter call.
class CSplitterControls : public ITsVideoOutput,
                          public ITsSplitterControl,
                          public ITsSplitterPreview,
                          public ITsTrickControl,
                          public ISimSplitterCallLog {
public:
    explicit CSplitterControls(CDvbSplitterFilter* splitter) : m_splitter(splitter) {}
    virtual ~CSplitterControls() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // ITsVideoOutput
    STDMETHODIMP_(int) EnableVideoOutput(int on) override;
    // ITsSplitterControl
    STDMETHODIMP_(int) SetOption(int value) override;
    STDMETHODIMP_(int) Unused2() override;
    STDMETHODIMP_(int) GetAudioType(int* type) override;
    STDMETHODIMP_(int) GetAspectRatio(int* ratio) override;
    STDMETHODIMP_(int) GetProgressiveFlag(int* progressive) override;
    STDMETHODIMP_(int) SetStartValue(int value) override;
    // ITsSplitterPreview
    STDMETHODIMP_(int) SetSubtitleCallback(SplitterSubtitleCallback callback) override;
    STDMETHODIMP_(int) GetPreviewPicture(BYTE* buffer, int slot) override;
    STDMETHODIMP_(int) SetPreviewTarget(void* target) override;
    STDMETHODIMP_(int) SelectDvbSubtitle(int pidAndPage, int ancillaryPage) override;
    STDMETHODIMP_(int) GetSubtitleInfo(int kind, void* block) override;
    STDMETHODIMP_(int) SetOutputSwitch(int on) override;
    // ITsTrickControl
    STDMETHODIMP_(int) SetTrickSpeed(int factor) override;
    STDMETHODIMP_(int) GetRenderFlag(int* flag) override;
    // ISimSplitterCallLog
    STDMETHODIMP_(int) TakeCallLog(char* buffer, int size) override;

private:
    CDvbSplitterFilter* m_splitter;
};

class CDvbSplitterFilter : public CBaseFilter {
public:
    // How much a connection reads at most while it learns the streams.
    static constexpr DWORD kProbeTimeMs = 3000;
    static constexpr std::size_t kProbeBytes = 8 * 1024 * 1024;
    // One read of the upstream stream.
    static constexpr LONG kReadBytes = 188 * 20;

    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);
    ~CDvbSplitterFilter() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP Stop() override;

    // From the input pin.
    HRESULT OnInputConnected(IAsyncReader* reader);
    void OnInputDisconnected();
    void OnEndOfStream();
    void OnBeginFlush();
    void OnEndFlush();

    // For the interfaces. Video off drops what waits and holds the video.
    void SetVideoOutput(bool on);
    // The output switch holds neither video nor audio (live play never sets
    // it back on): off drops what waits to be delivered and stops the
    // subtitle callbacks, on lets them run again.
    void SetOutputSwitch(bool on);
    // Called on the reading thread for each display set of the followed
    // subtitle stream, with its PID; null stops the calls.
    void SetSubtitleCallback(SplitterSubtitleCallback callback);
    // Follows only that subtitle stream and composition page; false when
    // the program has no such stream.
    bool SelectSubtitle(uint16_t pid, uint16_t compositionPage);
    // Whether the video output lets a stream of this kind out.
    bool Passes(sim::StreamKind kind) const;
    bool HasAudio();
    bool VideoFormat(sim::VideoSequence& format);
    std::vector<uint8_t> DvbSubtitleInfo();
    // The test-only call log.
    void LogCall(const std::string& call);
    std::string TakeCallLog();

private:
    CDvbSplitterFilter(LPUNKNOWN outer, HRESULT* phr);

    void MakeOutputPins();
    void RemoveOutputPins();
    void StartReading();
    void StopReading();
    void StopStreaming();
    void ReadLoop(IAsyncReader* reader);

    CCritSec m_lock;
    CSplitterInputPin m_input;
    std::unique_ptr<CSplitterOutputPin> m_video;
    std::unique_ptr<CSplitterOutputPin> m_audio;
    CSplitterControls m_controls;

    struct PendingUnit {
        sim::StreamKind kind;
        std::vector<uint8_t> data;
        bool afterGap;
    };
    // Feeds the splitter and delivers what came out after the lock is
    // released: a delivery may wait for a paused renderer.
    void FeedAndDeliver(const uint8_t* data, std::size_t size);

    std::mutex m_splitterLock;
    sim::StreamSplitter m_splitter;
    std::vector<PendingUnit> m_pending;
    std::vector<uint16_t> m_pendingDisplaySets;
    // Held while a callback runs, so that once the switch is off or the
    // callback changed no call of the old state is still on its way.
    std::mutex m_callbackLock;
    SplitterSubtitleCallback m_subtitleCallback = nullptr;
    std::thread m_reader;
    std::atomic<bool> m_stopReading{false};
    std::atomic<bool> m_flushing{false};
    std::atomic<bool> m_videoOutput{true};
    std::atomic<bool> m_outputSwitch{true};
    std::mutex m_callLogLock;
    std::string m_callLog;
};
