// Source filter whose output pins each push samples from a worker thread.
#pragma once

#include <dshow.h>

#include <vector>

#include "dshow/Filter.h"
#include "dshow/Pin.h"
#include "dshow/Thread.h"

class CSourceStream;

// Holds its stream pins (each pin adds itself when constructed) and deletes
// those still there when destroyed. Derived filters may offer further pins
// by overriding GetPinCount and GetPin.
class CSource : public CBaseFilter {
public:
    CSource(LPCTSTR objectName, LPUNKNOWN outer, CLSID clsid, HRESULT* phr);
    CSource(LPCTSTR objectName, LPUNKNOWN outer, CLSID clsid);
    ~CSource() override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // The filter lock.
    CCritSec* pStateLock() { return &m_cStateLock; }

    HRESULT AddPin(CSourceStream* stream);
    HRESULT RemovePin(CSourceStream* stream);

protected:
    std::vector<CSourceStream*> m_streams;
    CCritSec m_cStateLock;
};

// An output pin whose thread fills and delivers samples from Pause until
// Stop. FillBuffer returns S_OK to deliver the sample, S_FALSE at the end of
// the stream, or an error (the graph then gets EC_ERRORABORT); both end the
// stream with end-of-stream downstream.
class CSourceStream : public CBaseOutputPin, protected CAMThread {
public:
    CSourceStream(LPCTSTR objectName, HRESULT* phr, CSource* filter, LPCWSTR pinName);
    ~CSourceStream() override;

    HRESULT Active() override;
    HRESULT Inactive() override;

    // The base offers the one type of GetMediaType(CMediaType*) and accepts
    // exactly that.
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    virtual HRESULT GetMediaType(CMediaType* type);

protected:
    virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
    // On the worker thread: when it starts, when it ends, and each time
    // delivery starts.
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }
    virtual HRESULT OnThreadStartPlay() { return S_OK; }
    // Fills and delivers until a command arrives or the stream ends.
    virtual HRESULT DoBufferProcessingLoop();

    enum Command : DWORD { CMD_INIT, CMD_PAUSE, CMD_STOP, CMD_EXIT };

    CSource* m_pSourceFilter;

private:
    DWORD ThreadProc() override;
    void StopThread();
};
