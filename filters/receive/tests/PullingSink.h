// A downstream filter that pulls from an asynchronous reader the way a
// splitter does: its input pin "Input" takes the reader when it connects and
// reads samples in order on a thread of its own while the filter runs.
#pragma once

#include <dshow.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "dshow/Filter.h"
#include "dshow/Pin.h"
#include "dshow/PullPin.h"

namespace rcvtest {

class PullingSink;

class SinkPuller : public CPullPin {
public:
    std::vector<BYTE> Bytes() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_bytes;
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_bytes.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bytes.clear();
        error = S_OK;
        ended.Reset();
    }

    // Set when reading stopped: the end of the range or an error.
    CAMEvent ended{TRUE};
    std::atomic<HRESULT> error{S_OK};

protected:
    HRESULT Receive(IMediaSample* sample) override {
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bytes.insert(m_bytes.end(), data, data + sample->GetActualDataLength());
        return S_OK;
    }
    HRESULT EndOfStream() override {
        ended.Set();
        return S_OK;
    }
    void OnError(HRESULT hr) override {
        error = hr;
        ended.Set();
    }
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }

private:
    std::mutex m_mutex;
    std::vector<BYTE> m_bytes;
};

class PullingInputPin : public CBasePin {
public:
    PullingInputPin(CBaseFilter* filter, CCritSec* lock, LPCWSTR name)
        : CBasePin(TEXT("Pulling input"), filter, lock, nullptr, name, PINDIR_INPUT) {}

    HRESULT CheckMediaType(const CMediaType* type) override {
        return *type->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE;
    }
    HRESULT CompleteConnect(IPin* peer) override {
        HRESULT hr = puller.Connect(peer, nullptr, FALSE);
        return FAILED(hr) ? hr : CBasePin::CompleteConnect(peer);
    }
    HRESULT BreakConnect() override {
        puller.Disconnect();
        return CBasePin::BreakConnect();
    }
    HRESULT Active() override { return puller.Active(); }
    HRESULT Inactive() override { return puller.Inactive(); }
    STDMETHODIMP EndOfStream() override { return S_OK; }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }

    SinkPuller puller;
};

class PullingSink : public CBaseFilter {
public:
    PullingSink() : CBaseFilter(TEXT("Pulling sink"), nullptr, &m_lock, CLSID_NULL), input(this, &m_lock, L"Input") {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &input : nullptr; }

private:
    CCritSec m_lock;

public:
    PullingInputPin input;
};

}  // namespace rcvtest
