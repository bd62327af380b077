// Small filters on the base classes for the tests and the bench: a source
// that pushes numbered samples and a sink that counts what arrives.
#pragma once

#include <atomic>

#include "dshow/Streams.h"
#include "lumarq/ComRef.h"
#include "testsupport/Com.h"

namespace dshow_test {

using lumarq::test::RefCount;

// Shared by the source's output and the sink's input, so both ends offer the same type.
inline CMediaType StreamType() {
    CMediaType type(&MEDIATYPE_Stream);
    type.SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
    type.SetFormatType(&FORMAT_None);
    return type;
}

class CountingSource;

// Each sample: its number in the first byte, times in sample units, full
// length. After `limit` samples (0: never) the stream ends.
class CountingStream : public CSourceStream {
public:
    CountingStream(CountingSource* filter, HRESULT* phr);

    HRESULT GetMediaType(CMediaType* type) override {
        *type = StreamType();
        return S_OK;
    }
    // Starts from the request as it came in, so the alignment and prefix already in it survive,
    // and replaces only count and size. An alignment of zero or less becomes 1. An allocator may
    // grant less than was asked, so smaller buffers are refused.
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
        ALLOCATOR_PROPERTIES wanted = *request;
        wanted.cBuffers = bufferCount;
        wanted.cbBuffer = bufferSize;
        if (wanted.cbAlign <= 0)
            wanted.cbAlign = 1;
        ALLOCATOR_PROPERTIES actual = {};
        HRESULT hr = allocator->SetProperties(&wanted, &actual);
        if (FAILED(hr))
            return hr;
        return actual.cbBuffer < bufferSize ? E_FAIL : S_OK;
    }

    // These settings are plain fields: set the buffer values before connecting and the limit
    // before the stream runs.
    LONG bufferCount = 4;
    LONG bufferSize = 188 * 64;
    LONGLONG limit = 0;
    // Atomic because the stream's thread writes it while a test reads it. It advances when a
    // sample is filled, before the base class passes that sample on.
    std::atomic<LONGLONG> delivered{0};
    std::atomic<int> threadsEnded{0};

protected:
    // S_FALSE ends the stream. With a limit of 3, samples 0, 1 and 2 are filled and the fourth
    // call stops.
    HRESULT FillBuffer(IMediaSample* sample) override {
        if (limit != 0 && next >= limit)
            return S_FALSE;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        // Only the low byte fits, so sample 256 carries 0 again. Sample 3 runs from time 30 to 40.
        data[0] = static_cast<BYTE>(next);
        REFERENCE_TIME start = next * 10;
        REFERENCE_TIME stop = start + 10;
        sample->SetTime(&start, &stop);
        sample->SetActualDataLength(sample->GetSize());
        ++next;
        delivered = next;
        return S_OK;
    }
    // Numbering restarts with each play, so the first sample after a stop is 0 again.
    HRESULT OnThreadStartPlay() override {
        next = 0;
        return S_OK;
    }
    HRESULT OnThreadDestroy() override {
        ++threadsEnded;
        return S_OK;
    }

private:
    LONGLONG next = 0;
};

class CountingSource : public CSource {
public:
    CountingSource() : CSource(TEXT("Counting source"), nullptr, CLSID_NULL) {
        HRESULT hr = S_OK;
        stream = new CountingStream(this, &hr);
    }
    CountingStream* stream;
};

// Defined down here because passing the filter on as a CSource needs the complete CountingSource
// class.
inline CountingStream::CountingStream(CountingSource* filter, HRESULT* phr)
    : CSourceStream(TEXT("Counting stream"), phr, filter, L"Out") {}

class CountingSink;

class CountingInputPin : public CBaseInputPin {
public:
    CountingInputPin(CBaseFilter* filter, CCritSec* lock)
        : CBaseInputPin(TEXT("Counting input"), filter, lock, nullptr, L"In") {}

    // Only the major type is compared; a stream of another subtype is accepted too.
    HRESULT CheckMediaType(const CMediaType* type) override {
        return *type->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE;
    }
    HRESULT GetMediaType(int position, CMediaType* type) override {
        if (position < 0)
            return E_INVALIDARG;
        if (position > 0)
            return VFW_S_NO_MORE_ITEMS;
        *type = StreamType();
        return S_OK;
    }
    // The base class judges the sample first, and one it turns away is not counted. The expected
    // number is the count so far, cut to a byte like the source's. After one lost sample, the
    // later ones mismatch too: if 5 is missing, 6 arrives when 5 is expected, then 7 when 6 is.
    STDMETHODIMP Receive(IMediaSample* sample) override {
        HRESULT hr = CBaseInputPin::Receive(sample);
        if (hr != S_OK)
            return hr;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        if (data[0] != static_cast<BYTE>(samples))
            ++outOfOrder;
        bytes += sample->GetActualDataLength();
        ++samples;
        return S_OK;
    }
    STDMETHODIMP EndOfStream() override {
        HRESULT hr = CBaseInputPin::EndOfStream();
        ++endOfStream;
        // Set after the counter, so a waiting test sees the new count. The event is manual-reset
        // and stays set once the stream has ended.
        ended.Set();
        return hr;
    }
    STDMETHODIMP BeginFlush() override {
        ++flushes;
        return CBaseInputPin::BeginFlush();
    }

    std::atomic<LONGLONG> samples{0};
    std::atomic<LONGLONG> bytes{0};
    std::atomic<LONG> outOfOrder{0};
    std::atomic<LONG> endOfStream{0};
    std::atomic<LONG> flushes{0};
    CAMEvent ended{TRUE};
};

class CountingSink : public CBaseFilter {
public:
    CountingSink() : CBaseFilter(TEXT("Counting sink"), nullptr, &m_lock, CLSID_NULL), input(this, &m_lock) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &input : nullptr; }

private:
    // Declared before the pin that uses it, so it is constructed earlier and destroyed later.
    CCritSec m_lock;

public:
    CountingInputPin input;
};

}  // namespace dshow_test
