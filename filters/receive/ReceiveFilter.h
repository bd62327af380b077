// "DVB Receive Filter": a pull source whose output pin "Output" serves a
// recording with trick play, or a live stream that a host writes into its
// 2 MiB buffer and that it can record as a program stream.
#pragma once

#include <dshow.h>

#include <atomic>

#include "filters/pullsource/PullSourceFilter.h"
#include "filters/receive/ReceiveStream.h"
#include "lumarq/ReceiveInterfaces.h"

class CReceiveFilter : public CPullSourceFilter,
                       public ISpecifyPropertyPages,
                       public IReceiveGraph,
                       public IReceivePlayback,
                       public IReceiveRecord {
public:
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

    CReceiveFilter(LPUNKNOWN outer, HRESULT* phr);
    ~CReceiveFilter() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IMediaFilter
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

    // IReceiveGraph
    STDMETHODIMP SetWriteIndex(int index) override;
    STDMETHODIMP GetBuffer(BYTE** liveBuffer) override;
    STDMETHODIMP SetStreamType(int type) override;
    STDMETHODIMP SetSplitterOption(int value) override;
    STDMETHODIMP ResetGraph() override;

    // IReceivePlayback
    STDMETHODIMP LoadFile(const char* path) override;
    STDMETHODIMP GetPosition(LONGLONG* position) override;
    STDMETHODIMP SetPosition(LONGLONG position) override;
    STDMETHODIMP GetLength(LONGLONG* length) override;
    STDMETHODIMP GetState(int* atEnd) override;
    STDMETHODIMP CloseFile() override;
    STDMETHODIMP StartFastForward() override;
    STDMETHODIMP StopFastForward(int keep) override;
    STDMETHODIMP StartRewind() override;
    STDMETHODIMP StopRewind(int keep) override;
    STDMETHODIMP SetRenderFlag(int renderFlag) override;

    // IReceiveRecord
    STDMETHODIMP StartRecord(const char* path, int mode, int unused) override;
    STDMETHODIMP StopRecord() override;

    // The output pin offers one type, chosen by the stream type.
    HRESULT CheckOutputType(const CMediaType* type) override;
    HRESULT GetOutputType(int position, CMediaType* type) override;

private:
    LONGLONG EndMargin();
    HRESULT RenderOutput();
    void RenderDecoderSecondOutput();
    // Ends trick play in either direction (the Stop methods).
    HRESULT EndTrickPlay(int keep, bool forward);

    CReceiveStream m_stream;
    std::atomic<int> m_streamType{1};
    std::atomic<int> m_renderFlag{0};
};
